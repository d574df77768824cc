// Process services: the running program's path, and starting another program.
#ifndef KOVRA_PLATFORM_PROCESS_H_
#define KOVRA_PLATFORM_PROCESS_H_

#include <optional>
#include <string>

// The running executable's full path (GetModuleFileNameA with 260 characters
// on Windows, /proc/self/exe on Linux), or "" when the system cannot tell it
// whole.
std::string ModuleFileName();

// The file of the program that `command_line` names, found by ResolveProgram
// (platform/program_finder.h) with this platform's switches ('-' on Linux;
// '-' and '/' on Windows), as StartProgram would start it; nothing when no
// file of the line is found.
std::optional<std::string> FindProgram(const std::string& command_line);

// Starts the program that `command_line` names (see FindProgram), with the
// rest of the line as its arguments and `show_state` for its window, without
// a shell and without waiting. Throws Exception when no file of the command
// line can be found or the start fails.
void StartProgram(const std::string& command_line, int show_state);

#endif  // KOVRA_PLATFORM_PROCESS_H_
