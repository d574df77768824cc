// The utility module of the launch: the temporary directory and the program
// starter.
#ifndef KOVRA_LAUNCH_UTILITY_H_
#define KOVRA_LAUNCH_UTILITY_H_

#include <string>

#include "platform/program_finder.h"

// The show state of a normal window (SW_SHOWNORMAL).
inline constexpr int kShowNormal = 1;

// The user's temporary directory as the platform reports it, normally with
// a trailing delimiter. Throws Exception when the platform reports none or
// the folder of the user's own cannot be had (see PlatformTempPath).
std::string GetTempDir();

// Starts `program` (as FindProgram found it, platform/process.h) with its
// arguments and `show_state`, without waiting. Throws Exception when it
// cannot be started.
void RunProgram(const ProgramAndArguments& program, int show_state);

#endif  // KOVRA_LAUNCH_UTILITY_H_
