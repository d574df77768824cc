// The process's own command line: the arguments that the process was started
// with.
#ifndef KOVRA_PLATFORM_COMMANDLINE_H_
#define KOVRA_PLATFORM_COMMANDLINE_H_

#include <string>
#include <vector>

// Stores the process's arguments, taken by PlatformArguments. The entry calls
// it once.
void CaptureCommandLine(int argc, char** argv);

// The number of arguments after the program name.
int ParamCount();
// Argument `index` (1 to ParamCount()), or "" when there is none.
std::string ParamStr(int index);
// The command line after argument `index`, for a switch that takes the rest
// of the line as one text. On Windows it is the raw command line after that
// argument, with its quotes and blanks unchanged. Natively it is the
// arguments after it, joined by single spaces. It is "" when nothing
// follows.
std::string ParamRest(int index);

// Each platform's half of CaptureCommandLine: the process's arguments,
// argument 0 included. The native build keeps argv as the system hands it
// over, because the shell has split it already. The Windows build ignores
// argv and splits GetCommandLineW (as UTF-8) by SplitCommandLine.
std::vector<std::string> PlatformArguments(int argc, char** argv);
// Each platform's half of ParamRest, given what PlatformArguments returned.
std::string PlatformRest(const std::vector<std::string>& arguments, int index);

#endif  // KOVRA_PLATFORM_COMMANDLINE_H_
