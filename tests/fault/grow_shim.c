/* A file that changes while it is read, for the tests: a library preloaded
 * into the real program (LD_PRELOAD) that, after each read from the file
 * named by KOVRA_GROW, appends as many bytes to that file as the read gave,
 * until KOVRA_GROW_LIMIT bytes have been added in all. So a reader that reads
 * to the end of the file meets the end only once the limit is reached. With
 * KOVRA_SHRINK_TO instead, the first read from the file cuts it to that many
 * bytes. The library takes itself out of the environment at once, so programs
 * that the program starts run without it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int grow_fd = -1;
static dev_t grow_dev;
static ino_t grow_ino;
static long long grow_left;
static long long shrink_to = -1;

__attribute__((constructor)) static void FindFile(void) {
  const char* name = getenv("KOVRA_GROW");
  const char* limit = getenv("KOVRA_GROW_LIMIT");
  const char* shrink = getenv("KOVRA_SHRINK_TO");
  struct stat st;
  if (name != NULL && (limit != NULL || shrink != NULL) && stat(name, &st) == 0) {
    grow_fd = open(name, O_WRONLY | O_APPEND | O_CLOEXEC);
    grow_dev = st.st_dev;
    grow_ino = st.st_ino;
    if (limit != NULL) grow_left = strtoll(limit, NULL, 10);
    if (shrink != NULL) shrink_to = strtoll(shrink, NULL, 10);
  }
  unsetenv("KOVRA_GROW");
  unsetenv("KOVRA_GROW_LIMIT");
  unsetenv("KOVRA_SHRINK_TO");
  unsetenv("LD_PRELOAD");
}

static int IsGrowing(int fd) {
  struct stat st;
  return grow_fd >= 0 && fd != grow_fd && fstat(fd, &st) == 0 && st.st_dev == grow_dev &&
         st.st_ino == grow_ino;
}

/* Appends `size` bytes of whole lines ("grown\n", the last one cut short). */
static void Grow(size_t size) {
  static const char kLine[] = "grown\n";
  char chunk[4096];
  for (size_t i = 0; i < sizeof chunk; ++i) chunk[i] = kLine[i % (sizeof kLine - 1)];
  if ((long long)size > grow_left) size = (size_t)grow_left;
  grow_left -= (long long)size;
  while (size > 0) {
    const size_t n = size < sizeof chunk ? size : sizeof chunk;
    if (write(grow_fd, chunk, n) != (ssize_t)n) return;
    size -= n;
  }
}

ssize_t read(int fd, void* buffer, size_t size) {
  static ssize_t (*real_read)(int, void*, size_t);
  if (real_read == NULL) real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  const ssize_t n = real_read(fd, buffer, size);
  if (n > 0 && grow_left > 0 && IsGrowing(fd)) Grow((size_t)n);
  if (n > 0 && shrink_to >= 0 && IsGrowing(fd)) {
    if (ftruncate(grow_fd, (off_t)shrink_to) != 0) return -1;
    shrink_to = -1;
  }
  return n;
}
