/* The floor for a launch against a large store: launch_floor's work, after
 * the least a program can do to find the client in the store. It reads
 * $XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg whole in one read, finds the
 * client's key line and the "ax32.exe" string below it (exact case, no
 * escapes, no check of the rest of the file), and starts that client with a
 * copy of the configuration, without waiting.
 *   store_floor FILE */
#define _GNU_SOURCE
#include <sys/stat.h>

#include "floor.h"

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
  return CopyAndStart(client, argv[1]);
}
