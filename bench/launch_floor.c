/* The floor for a launch: the least a program can do and still count as one.
 * It copies the configuration file unchanged into the temporary directory as
 * AxaptaStart.<name> and starts the client with the copy, without waiting.
 * No placeholder, no line endings, no registry: only what every launcher must
 * do, so that a launch's time can be read against it.
 *   launch_floor CLIENT FILE */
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

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* temp = getenv("TMPDIR");
  if (temp == NULL || *temp == '\0') temp = "/tmp";
  const char* name = strrchr(argv[2], '/');
  name = name != NULL ? name + 1 : argv[2];
  char copy[4096];
  if (snprintf(copy, sizeof copy, "%s/AxaptaStart.%s", temp, name) >= (int)sizeof copy) return 1;
  if (CopyFile(argv[2], copy) != 0) return 1;
  char* client_argv[] = {argv[1], copy, NULL};
  pid_t pid;
  return posix_spawn(&pid, argv[1], NULL, NULL, client_argv, environ) == 0 ? 0 : 1;
}
