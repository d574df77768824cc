/* Injected faults for the tests: a library preloaded into the real program
 * (LD_PRELOAD) that makes chosen calls fail the way a full or failing disk
 * makes them fail. KOVRA_FAIL says which:
 *   write:N   from the Nth write to a file on, the disk is full: the Nth
 *             writes half of its bytes, every later one fails with ENOSPC
 *   fsync:N   the Nth flush of a file fails with EIO
 *   fsyncdir:N  the Nth flush of a folder fails with EIO
 *   rename:N  the Nth rename fails with ENOSPC
 *   malloc:N  the Nth malloc returns NULL (memory has run out once); with
 *             KOVRA_FAIL_COUNT=FILE the number of mallocs made is written
 *             to FILE at exit, so a test knows how far to count
 * Writes and flushes count only on regular files: standard input, output and
 * error (where the error box goes) and folders pass untouched. The library
 * takes itself out of the environment at once, so programs that the program
 * starts run without it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char fail_call[16];
static long fail_at;
static long writes, fsyncs, folder_fsyncs, renames, mallocs;
static char count_file[4096];

__attribute__((constructor)) static void ReadFault(void) {
  const char* rule = getenv("KOVRA_FAIL");
  if (rule != NULL) {
    const char* colon = strchr(rule, ':');
    if (colon != NULL && (size_t)(colon - rule) < sizeof fail_call) {
      memcpy(fail_call, rule, (size_t)(colon - rule));
      fail_at = strtol(colon + 1, NULL, 10);
    }
  }
  const char* count = getenv("KOVRA_FAIL_COUNT");
  if (count != NULL && strlen(count) < sizeof count_file) strcpy(count_file, count);
  unsetenv("KOVRA_FAIL");
  unsetenv("KOVRA_FAIL_COUNT");
  unsetenv("LD_PRELOAD");
}

__attribute__((destructor)) static void WriteCount(void) {
  if (count_file[0] == '\0') return;
  FILE* file = fopen(count_file, "w");
  if (file == NULL) return;
  fprintf(file, "%ld\n", mallocs);
  fclose(file);
}

static int IsFile(int fd) {
  struct stat st;
  return fd > 2 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

static int IsFolder(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

static int Chosen(const char* call) { return fail_at > 0 && strcmp(call, fail_call) == 0; }

ssize_t write(int fd, const void* data, size_t size) {
  static ssize_t (*real_write)(int, const void*, size_t);
  if (real_write == NULL)
    real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (Chosen("write") && IsFile(fd)) {
    const long n = ++writes;
    if (n == fail_at && size > 1) return real_write(fd, data, size / 2);
    if (n >= fail_at) {
      errno = ENOSPC;
      return -1;
    }
  }
  return real_write(fd, data, size);
}

int fsync(int fd) {
  static int (*real_fsync)(int);
  if (real_fsync == NULL) real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if ((Chosen("fsync") && IsFile(fd) && ++fsyncs == fail_at) ||
      (Chosen("fsyncdir") && IsFolder(fd) && ++folder_fsyncs == fail_at)) {
    errno = EIO;
    return -1;
  }
  return real_fsync(fd);
}

int rename(const char* from, const char* to) {
  static int (*real_rename)(const char*, const char*);
  if (real_rename == NULL)
    real_rename = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  if (Chosen("rename") && ++renames == fail_at) {
    errno = ENOSPC;
    return -1;
  }
  return real_rename(from, to);
}

/* Under AddressSanitizer malloc is the sanitizer's: one taken from libc here
 * would hand it memory that it never gave out. */
#ifndef KOVRA_FAULT_SHIM_KEEPS_MALLOC
extern void* __libc_malloc(size_t size);

void* malloc(size_t size) {
  if (Chosen("malloc") && ++mallocs == fail_at) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(size);
}
#endif
