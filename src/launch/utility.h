// The launch's utility module: the temporary directory and the program
// starter.
#ifndef KOVRA_LAUNCH_UTILITY_H_
#define KOVRA_LAUNCH_UTILITY_H_

#include <string>

#include "base/program_finder.h"

// The show state of a normal window (SW_SHOWNORMAL).
inline constexpr int kShowNormal = 1;

// Returns the user's temporary directory as PlatformTempPath gives it
// (platform/tempdir.h). On Windows it ends with a backslash. On Linux it
// usually ends without a slash, so the caller adds the delimiter. Throws
// Exception when there is no folder: on Windows when the system reports
// none, on Linux when no folder of the user's own can be made.
std::string GetTempDir();

// The temporary directory for the launch copy `file_name`, by
// PlatformTempPathFor: on Linux another user's file at that name in a shared
// $TMPDIR sends the copy to the user's own folder.
std::string GetTempDirFor(const std::string& file_name);

// Starts `program` with its arguments and `show_state`, and does not wait for
// it. `program` is what FindProgram found (platform/process.h). Throws
// Exception when the program cannot be started.
void RunProgram(const ProgramAndArguments& program, int show_state);

#endif  // KOVRA_LAUNCH_UTILITY_H_
