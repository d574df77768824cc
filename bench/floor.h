/* What every launcher must do, shared by the floors: copy the configuration
 * file unchanged into the temporary directory as AxaptaStart.<name> and start
 * the client with the copy, without waiting. */
#ifndef KOVRA_BENCH_FLOOR_H_
#define KOVRA_BENCH_FLOOR_H_

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

static int CopyFile(const char* from, const char* to) {
  const int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return -1;
  static char buffer[64 * 1024];
  ssize_t n;
  while ((n = read(in, buffer, sizeof buffer)) > 0) {
    if (write(out, buffer, (size_t)n) != n) return -1;
  }
  return n == 0 && close(out) == 0 ? 0 : -1;
}

/* 0 when the copy was written and the client started, else 1. */
static int CopyAndStart(const char* client, const char* file) {
  const char* temp = getenv("TMPDIR");
  if (temp == NULL || *temp == '\0') temp = "/tmp";
  const char* name = strrchr(file, '/');
  name = name != NULL ? name + 1 : file;
  char copy[4096];
  if (snprintf(copy, sizeof copy, "%s/AxaptaStart.%s", temp, name) >= (int)sizeof copy) return 1;
  if (CopyFile(file, copy) != 0) return 1;
  char* client_argv[] = {(char*)client, copy, NULL};
  pid_t pid;
  return posix_spawn(&pid, client, NULL, NULL, client_argv, environ) == 0 ? 0 : 1;
}

#endif /* KOVRA_BENCH_FLOOR_H_ */
