// Process services: the running program's path, and finding and starting
// another program.
#ifndef KOVRA_PLATFORM_PROCESS_H_
#define KOVRA_PLATFORM_PROCESS_H_

#include <string>

#include "platform/program_finder.h"

// The running executable's full path (GetModuleFileNameA with 260 characters
// on Windows, /proc/self/exe on Linux), or "" when the system cannot tell it
// whole.
std::string ModuleFileName();

// The program that a stored client path names, found once by ResolveProgram
// (platform/program_finder.h) with this platform's file tests and switches
// ('-' on Linux; '-' and '/' on Windows), or why there is none.
ProgramSearch FindProgram(const std::string& stored);

// Whether the program part of a stored client path is a full path on this
// platform: '/...' on Linux, `X:\...` or `\\server\...` on Windows.
bool IsFullProgramPath(const std::string& stored);

// Starts the program that FindProgram found, by the name it was found by,
// with its arguments and `show_state` for its window, without a shell and
// without waiting. Throws Exception when the start fails.
void StartProgram(const ProgramAndArguments& program, int show_state);

// The line that tells the user how to choose the client on this platform, in
// the text the error box shows.
std::string ChooseClientAdvice();

#endif  // KOVRA_PLATFORM_PROCESS_H_
