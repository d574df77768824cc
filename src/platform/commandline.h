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
// The command line after argument `index`, for a switch that takes the rest
// of the line as one text: on Windows the raw command line after that
// argument, its quotes and blanks as they were; natively the arguments after
// it joined by single spaces. "" when nothing follows.
std::string ParamRest(int index);

// The program's own splitting rule, argument 0 included: arguments are
// separated by runs of characters with a code of 32 or less; a stretch in
// double quotes belongs to one argument and the quotes are dropped; an empty
// pair of quotes where an argument would begin is skipped. An argument that
// comes out empty (a lone quote at the end) ends the list.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// The raw text of `command_line` after its argument `index` (0 is the
// program) as SplitCommandLine finds the arguments, or "" when the line has
// no such argument.
std::string CommandLineAfter(std::string_view command_line, int index);

// The text that a switch is given in the rest of its command line: trimmed,
// and without one pair of double quotes when the trimmed text both begins
// and ends with one. Quotes inside stay, so that a caller who wants a text
// kept exactly puts one more pair of quotes around it.
std::string SwitchText(std::string_view rest);

// Each platform's half of CaptureCommandLine: the process's arguments,
// argument 0 included. The native build keeps argv as the system hands it
// over (the shell has split it already); the Windows build ignores it and
// splits GetCommandLineA by SplitCommandLine.
std::vector<std::string> PlatformArguments(int argc, char** argv);
// Each platform's half of ParamRest, given what PlatformArguments returned.
std::string PlatformRest(const std::vector<std::string>& arguments, int index);

#endif  // KOVRA_PLATFORM_COMMANDLINE_H_
