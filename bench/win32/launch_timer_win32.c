/* Times whole launches under Windows (Wine), side by side: the commands take
 * turns, run after run, so that a busy machine slows them all alike. A run is
 * timed from CreateProcessW until the command itself exits, which is when a
 * launcher has done its part; the client it started runs on its own. Every
 * run is made in a job, and what it started is waited for, untimed, until
 * the job is empty, so that runs never overlap. Prints, per command, the
 * median and the 10th and 90th percentile of the wall time, then the ratio of
 * each command's median to the first one's.
 *   wine_launch_timer [--cold] RUNS NAME PROGRAM ARGS... [';' NAME PROGRAM ARGS...]...
 * Without --cold, each command first has one untimed turn (caches warm, and
 * a command that fails is told); with it, the first turn is timed too, for a
 * run made right after Wine was started. */
#define WIN32_LEAN_AND_MEAN
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

enum { kMaxCommands = 8, kMaxRuns = 100000, kEmptyJobWaitMs = 30000 };

struct Command {
  const wchar_t* name;
  wchar_t* line;
  double* seconds;
};

static double Now(void) {
  static LARGE_INTEGER frequency;
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / (double)frequency.QuadPart;
}

/* ARGS joined into a command line that the C runtime splits back into them. */
static wchar_t* CommandLine(wchar_t** args, int count) {
  size_t size = 1;
  for (int i = 0; i < count; ++i) size += 2 * wcslen(args[i]) + 3;
  wchar_t* line = malloc(size * sizeof *line);
  if (line == NULL) return NULL;
  wchar_t* out = line;
  for (int i = 0; i < count; ++i) {
    const wchar_t* arg = args[i];
    if (i > 0) *out++ = L' ';
    if (*arg != L'\0' && wcspbrk(arg, L" \t\"") == NULL) {
      while (*arg != L'\0') *out++ = *arg++;
      continue;
    }
    *out++ = L'"';
    size_t backslashes = 0;
    for (; *arg != L'\0'; ++arg) {
      if (*arg == L'\\') {
        ++backslashes;
        continue;
      }
      /* Backslashes before a quote are doubled, and the quote escaped. */
      if (*arg == L'"') backslashes = 2 * backslashes + 1;
      for (; backslashes > 0; --backslashes) *out++ = L'\\';
      *out++ = *arg;
    }
    /* And doubled before the closing quote. */
    for (backslashes *= 2; backslashes > 0; --backslashes) *out++ = L'\\';
    *out++ = L'"';
  }
  *out = L'\0';
  return line;
}

/* Waits until nothing that a run started is left in JOB. */
static int WaitForEmptyJob(HANDLE job) {
  for (int waited = 0; waited < kEmptyJobWaitMs; ++waited) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info;
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                   /*lpReturnLength=*/NULL)) {
      return 0;
    }
    if (info.ActiveProcesses == 0) return 1;
    Sleep(1);
  }
  return 0;
}

/* One run; returns its wall time, or a negative number when it failed. */
static double RunOnce(const struct Command* command) {
  HANDLE job = CreateJobObjectW(/*lpJobAttributes=*/NULL, /*lpName=*/NULL);
  if (job == NULL) return -1;
  STARTUPINFOW startup = {0};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  const double start = Now();
  if (!CreateProcessW(/*lpApplicationName=*/NULL, command->line, /*lpProcessAttributes=*/NULL,
                      /*lpThreadAttributes=*/NULL, /*bInheritHandles=*/FALSE, CREATE_SUSPENDED,
                      /*lpEnvironment=*/NULL, /*lpCurrentDirectory=*/NULL, &startup, &process)) {
    fwprintf(stderr, L"%ls: cannot start (error %lu)\n", command->name, GetLastError());
    CloseHandle(job);
    return -1;
  }
  const BOOL in_job = AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  const double seconds = Now() - start;
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!in_job || !WaitForEmptyJob(job)) {
    fwprintf(stderr, L"%ls: what it started could not be waited for\n", command->name);
    code = 1;
  }
  CloseHandle(job);
  if (code != 0) fwprintf(stderr, L"%ls: ended with %lu\n", command->name, code);
  return code == 0 ? seconds : -1;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  const int cold = argc > 1 && wcscmp(argv[1], L"--cold") == 0;
  if (cold) ++first;
  if (argc - first < 3) {
    fwprintf(stderr,
             L"usage: %ls [--cold] RUNS NAME PROGRAM ARGS... [';' NAME PROGRAM ARGS...]...\n",
             argv[0]);
    return 2;
  }
  const int runs = _wtoi(argv[first]);
  if (runs < 1 || runs > kMaxRuns) return 2;
  struct Command commands[kMaxCommands];
  int count = 0;
  for (int i = first + 1; i < argc && count < kMaxCommands;) {
    if (i + 1 >= argc) return 2;
    int j = i + 1;
    while (j < argc && wcscmp(argv[j], L";") != 0) ++j;
    struct Command* command = &commands[count++];
    command->name = argv[i];
    command->line = CommandLine(&argv[i + 1], j - i - 1);
    command->seconds = calloc((size_t)runs, sizeof(double));
    if (command->line == NULL || command->seconds == NULL) return 1;
    i = j + 1;
  }
  for (int c = 0; c < count && !cold; ++c) {
    if (RunOnce(&commands[c]) < 0) return 1;
  }
  for (int r = 0; r < runs; ++r) {
    for (int c = 0; c < count; ++c) {
      commands[c].seconds[r] = RunOnce(&commands[c]);
      if (commands[c].seconds[r] < 0) return 1;
    }
  }
  wprintf(L"%-12ls %10ls %10ls %10ls %8ls\n", L"command", L"median_ms", L"p10_ms", L"p90_ms",
          L"ratio");
  double base = 0;
  for (int c = 0; c < count; ++c) {
    qsort(commands[c].seconds, (size_t)runs, sizeof(double), Compare);
    const double median = commands[c].seconds[runs / 2];
    if (c == 0) base = median;
    wprintf(L"%-12ls %10.3f %10.3f %10.3f %8.2f\n", commands[c].name, median * 1e3,
            commands[c].seconds[runs / 10] * 1e3, commands[c].seconds[(runs * 9) / 10] * 1e3,
            median / base);
  }
  return 0;
}
