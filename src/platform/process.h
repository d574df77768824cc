// Process services: the running program's path, and finding and starting
// another program.
#ifndef KOVRA_PLATFORM_PROCESS_H_
#define KOVRA_PLATFORM_PROCESS_H_

#include <string>

#include "base/program_finder.h"

// The running executable's full path, or "" when the system cannot give it
// whole.
std::string ModuleFileName();

// Finds the program that a stored client path names, or says why there is
// none. ResolveProgram (base/program_finder.h) does the search with this
// platform's file tests and switch marks ('-' on Linux; '-' and '/' on
// Windows).
ProgramSearch FindProgram(const std::string& stored);

// Why the file that FindProgram found cannot be started, or "" when it can:
// on Linux a regular file with the run bit for this user, and an ELF file or
// a script with "#!" ("Permission denied", "Exec format error"); on Windows a
// file that is no device name (NUL, CON, COM1... in any folder) and that the
// loader takes (.exe, .com).
std::string WhyCannotRun(const std::string& program);

// Whether the program part of a stored client path is a full path on this
// platform: '/...' on Linux, `X:\...` or `\\server\...` on Windows.
bool IsFullProgramPath(const std::string& stored);

// Starts the program that FindProgram found, by the name it was found by,
// with its arguments and with `show_state` for its window. It uses no shell
// and does not wait. Throws Exception when the start fails.
void StartProgram(const ProgramAndArguments& program, int show_state);

// The line of the error box that tells the user how to choose the client on
// this platform.
std::string ChooseClientAdvice();

#endif  // KOVRA_PLATFORM_PROCESS_H_
