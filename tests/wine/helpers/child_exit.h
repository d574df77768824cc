// The end of a helper that started a child: waits for it, prints "exit N"
// for the test to read and ends with the child's own code.
#ifndef KOVRA_TESTS_WINE_HELPERS_CHILD_EXIT_H_
#define KOVRA_TESTS_WINE_HELPERS_CHILD_EXIT_H_

#include <windows.h>

#include <cstdio>

inline int EndWithTheChildsCode(PROCESS_INFORMATION& process) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::fflush(stdout);
  std::printf("exit %lu\n", code);
  return static_cast<int>(code);
}

#endif  // KOVRA_TESTS_WINE_HELPERS_CHILD_EXIT_H_
