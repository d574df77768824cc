// Process services: the running program's path, and starting another program.
#ifndef KOVRA_PLATFORM_PROCESS_H_
#define KOVRA_PLATFORM_PROCESS_H_

#include <string>

// The running executable's full path (GetModuleFileNameA with 260 characters
// on Windows, /proc/self/exe on Linux), or "" when the system cannot tell it
// whole.
std::string ModuleFileName();

// Starts the program that `command_line` names (see ResolveProgram), with the
// rest of the line as its arguments and `show_state` for its window, without
// a shell and without waiting. Throws Exception when no file of the command
// line can be found or the start fails.
void StartProgram(const std::string& command_line, int show_state);

#endif  // KOVRA_PLATFORM_PROCESS_H_
