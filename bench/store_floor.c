/* The floor for a launch against a large store: launch_floor's work, after
 * the least a program can do to find the client in the store. It reads
 * $XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg whole in one read, finds the
 * client's key line and the "ax32.exe" string below it (exact case, no
 * escapes, no check of the rest of the file), and starts that client with a
 * copy of the configuration, without waiting.
 *   store_floor FILE */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

static const char kKeyLine[] = "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]";
static const char kValue[] = "\n\"ax32.exe\"=\"";

/* The store's text, whole, NUL-terminated; NULL when it cannot be read. */
static char* ReadStore(void) {
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config == NULL) return NULL;
  char path[4096];
  if (snprintf(path, sizeof path, "%s/kovra/HKEY_CLASSES_ROOT.reg", config) >= (int)sizeof path) {
    return NULL;
  }
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return NULL;
  char* text = malloc((size_t)st.st_size + 1);
  if (text == NULL || read(fd, text, (size_t)st.st_size) != st.st_size) return NULL;
  text[st.st_size] = '\0';
  close(fd);
  return text;
}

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
  if (argc != 2) return 2;
  char* text = ReadStore();
  if (text == NULL) return 1;
  char* key = strstr(text, kKeyLine);
  char* value = key != NULL ? strstr(key, kValue) : NULL;
  if (value == NULL) return 1;
  char* client = value + sizeof kValue - 1;
  char* end = strchr(client, '"');
  if (end == NULL) return 1;
  *end = '\0';
  const char* temp = getenv("TMPDIR");
  if (temp == NULL || *temp == '\0') temp = "/tmp";
  const char* name = strrchr(argv[1], '/');
  name = name != NULL ? name + 1 : argv[1];
  char copy[4096];
  if (snprintf(copy, sizeof copy, "%s/AxaptaStart.%s", temp, name) >= (int)sizeof copy) return 1;
  if (CopyFile(argv[1], copy) != 0) return 1;
  char* client_argv[] = {client, copy, NULL};
  pid_t pid;
  return posix_spawn(&pid, client, NULL, NULL, client_argv, environ) == 0 ? 0 : 1;
}
