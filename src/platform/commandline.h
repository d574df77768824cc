// The process's own command line: the arguments it was started with, and the
// program's rule for splitting a command line into them.
#ifndef KOVRA_PLATFORM_COMMANDLINE_H_
#define KOVRA_PLATFORM_COMMANDLINE_H_

#include <string>
#include <string_view>
#include <vector>

// Takes the process's arguments once, at the entry, by PlatformArguments.
void CaptureCommandLine(int argc, char** argv);

// The number of arguments after the program name.
int ParamCount();
// Argument `index` (1 to ParamCount()), or "" when there is none.
std::string ParamStr(int index);

// The program's own splitting rule, argument 0 included: arguments are
// separated by runs of characters with a code of 32 or less; a stretch in
// double quotes belongs to one argument and the quotes are dropped; an empty
// pair of quotes where an argument would begin is skipped. An argument that
// comes out empty (a lone quote at the end) ends the list.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Each platform's half of CaptureCommandLine: the process's arguments,
// argument 0 included. The native build keeps argv as the system hands it
// over (the shell has split it already); the Windows build ignores it and
// splits GetCommandLineA by SplitCommandLine.
std::vector<std::string> PlatformArguments(int argc, char** argv);

#endif  // KOVRA_PLATFORM_COMMANDLINE_H_
