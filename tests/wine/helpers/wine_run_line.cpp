// Runs a command line exactly as it is written, the way an installer's
// ExecWait or a deployment tool starts a program: CreateProcessA with the
// raw line, waiting for the end. The line is read from a file, so that no
// quoting on the way (the shell's, wine's) touches it. How the program is
// given this helper's standard handles and console:
//   (default)     it inherits the handles, as a script that captures its
//                 output gives them
//   --console     no handles are handed over, and the console is shared, as
//                 a command prompt starts a program
//   --no-handles  neither, as Explorer starts a program
// Prints "exit <code>" and ends with that code.
// Usage: wine_run_line.exe [--console | --no-handles] FILE
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "child_exit.h"

int main(int argc, char** argv) {
  const char* how = argc == 3 ? argv[1] : "";
  const bool handles = argc == 2;
  const bool console = handles || std::strcmp(how, "--console") == 0;
  if (argc != 2 && !(argc == 3 && (console || std::strcmp(how, "--no-handles") == 0))) {
    return 125;
  }
  std::ifstream file(argv[argc - 1], std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.eof() && !file) return 125;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (handles) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(
          /*lpApplicationName=*/nullptr, line.data(),
          /*lpProcessAttributes=*/nullptr, /*lpThreadAttributes=*/nullptr,
          /*bInheritHandles=*/handles, /*dwCreationFlags=*/console ? 0 : DETACHED_PROCESS,
          /*lpEnvironment=*/nullptr, /*lpCurrentDirectory=*/nullptr, &startup, &process)) {
    std::printf("start failed: %lu\n", GetLastError());
    return 126;
  }
  return EndWithTheChildsCode(process);
}
