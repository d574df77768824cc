// The launch's utility module: the temporary directory and the program
// starter.
#ifndef KOVRA_LAUNCH_UTILITY_H_
#define KOVRA_LAUNCH_UTILITY_H_

#include <string>

#include "base/program_finder.h"

// The show state of a normal window (SW_SHOWNORMAL).
inline constexpr int kShowNormal = 1;

// The user's temporary directory, by PlatformTempPath (platform/tempdir.h).
// It may end without a delimiter, so the caller adds one when it is missing.
// Throws Exception when there is no such folder.
std::string GetTempDir();

// The temporary directory for the launch copy `file_name`, by
// PlatformTempPathFor, which steers clear of a name that another user holds.
// Ends as GetTempDir's does, and throws as it does.
std::string GetTempDirFor(const std::string& file_name);

// Starts `program`, as FindProgram found it (platform/process.h), with its
// arguments and `show_state`, and does not wait for it. Throws Exception when
// the program cannot be started.
void RunProgram(const ProgramAndArguments& program, int show_state);

#endif  // KOVRA_LAUNCH_UTILITY_H_
