// The process's own command line.
#ifndef KOVRA_PLATFORM_COMMANDLINE_H_
#define KOVRA_PLATFORM_COMMANDLINE_H_

#include <string>
#include <vector>

// Keeps the process's arguments, as PlatformArguments gives them; called once,
// before the functions below.
void CaptureCommandLine(int argc, char** argv);

// The number of arguments after the program name.
int ParamCount();
// Argument `index` (1 to ParamCount()), or "" when there is none.
std::string ParamStr(int index);
// The command line after argument `index`, for a switch that takes the rest
// of the line as one text: on Windows the raw line, quotes and blanks
// unchanged; natively the arguments after it joined by single spaces; "" when
// nothing follows.
std::string ParamRest(int index);

// Each platform's half of CaptureCommandLine: the arguments, argument 0
// included. Natively argv, which the shell has split already, less its empty
// arguments (as SplitCommandLine skips an empty pair of quotes); on Windows
// GetCommandLineW split by SplitCommandLine, argv unused.
std::vector<std::string> PlatformArguments(int argc, char** argv);
// Each platform's half of ParamRest, given what PlatformArguments returned.
std::string PlatformRest(const std::vector<std::string>& arguments, int index);

#endif  // KOVRA_PLATFORM_COMMANDLINE_H_
