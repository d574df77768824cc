/* Times whole launches as processes, side by side: the commands take turns,
 * run after run, so that a busy machine slows them all alike. A run is timed
 * until the command itself exits, which is when a launcher has done its part:
 * the client it started runs on its own (a launcher that becomes the client
 * is timed until the client ends). What it started is then waited for,
 * untimed (the timer is their subreaper), so that runs never overlap. Prints,
 * per command, the median and the 10th and 90th percentile of the wall time,
 * and the command's own peak resident memory.
 *   launch_timer RUNS NAME PROGRAM ARGS... [';' NAME PROGRAM ARGS...]... */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxCommands = 8, kMaxRuns = 100000 };

struct Command {
  const char* name;
  char** argv;
  double* seconds;
  long peak_kib;
};

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* One run; returns its wall time, or a negative number when it failed. */
static double RunOnce(struct Command* command) {
  const double start = Now();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(command->argv[0], command->argv);
    _exit(127);
  }
  int failed = 0;
  double seconds = -1;
  for (;;) {
    int status;
    struct rusage usage;
    const pid_t ended = wait4(-1, &status, 0, &usage);
    if (ended < 0) {
      if (errno == EINTR) continue;
      break; /* ECHILD: the command and all it started have ended */
    }
    if (ended != pid) continue;
    seconds = Now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = 1;
    if (usage.ru_maxrss > command->peak_kib) command->peak_kib = usage.ru_maxrss;
  }
  return failed ? -1 : seconds;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s RUNS NAME PROGRAM ARGS... [';' NAME PROGRAM ARGS...]...\n", argv[0]);
    return 2;
  }
  const int runs = atoi(argv[1]);
  if (runs < 1 || runs > kMaxRuns) return 2;
  struct Command commands[kMaxCommands];
  int count = 0;
  for (int i = 2; i < argc && count < kMaxCommands;) {
    if (i + 1 >= argc) return 2;
    struct Command* command = &commands[count++];
    command->name = argv[i];
    command->argv = &argv[i + 1];
    command->seconds = calloc((size_t)runs, sizeof(double));
    command->peak_kib = 0;
    int j = i + 1;
    while (j < argc && strcmp(argv[j], ";") != 0) ++j;
    argv[j < argc ? j : argc] = NULL; /* ends this command's arguments */
    i = j + 1;
  }
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  /* One untimed turn each: caches warm, and a command that fails is told. */
  for (int c = 0; c < count; ++c) {
    if (RunOnce(&commands[c]) < 0) {
      fprintf(stderr, "%s failed\n", commands[c].name);
      return 1;
    }
  }
  for (int r = 0; r < runs; ++r) {
    for (int c = 0; c < count; ++c) {
      commands[c].seconds[r] = RunOnce(&commands[c]);
      if (commands[c].seconds[r] < 0) {
        fprintf(stderr, "%s failed\n", commands[c].name);
        return 1;
      }
    }
  }
  printf("%-12s %10s %10s %10s %10s\n", "command", "median_ms", "p10_ms", "p90_ms", "peak_kib");
  for (int c = 0; c < count; ++c) {
    qsort(commands[c].seconds, (size_t)runs, sizeof(double), Compare);
    printf("%-12s %10.3f %10.3f %10.3f %10ld\n", commands[c].name,
           commands[c].seconds[runs / 2] * 1e3, commands[c].seconds[runs / 10] * 1e3,
           commands[c].seconds[(runs * 9) / 10] * 1e3, commands[c].peak_kib);
  }
  return 0;
}
