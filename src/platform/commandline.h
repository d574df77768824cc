// The process's own command line: the arguments that the process was started
// with, and the program's rule for splitting a command line into arguments.
#ifndef KOVRA_PLATFORM_COMMANDLINE_H_
#define KOVRA_PLATFORM_COMMANDLINE_H_

#include <string>
#include <string_view>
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

// Splits a command line by the program's own rule; argument 0 is included.
// Runs of characters with a code of 32 or less separate the arguments. A
// stretch in double quotes belongs to one argument, and the quotes are
// dropped. An empty pair of quotes where an argument would begin is skipped.
// An argument that comes out empty (a lone quote at the end) ends the list.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// The raw text of `command_line` after its argument `index` (0 is the
// program). SplitCommandLine's rule finds the arguments. Returns "" when the
// line has no such argument.
std::string CommandLineAfter(std::string_view command_line, int index);

// The text that a switch takes from the rest of its command line. The text
// is trimmed. When it then begins and ends with a double quote, that one
// pair is removed. Quotes inside stay, so a caller who wants a text kept
// exactly puts one more pair of quotes around it.
std::string SwitchText(std::string_view rest);

// Each platform's half of CaptureCommandLine: the process's arguments,
// argument 0 included. The native build keeps argv as the system hands it
// over, because the shell has split it already. The Windows build ignores
// argv and splits GetCommandLineW (as UTF-8) by SplitCommandLine.
std::vector<std::string> PlatformArguments(int argc, char** argv);
// Each platform's half of ParamRest, given what PlatformArguments returned.
std::string PlatformRest(const std::vector<std::string>& arguments, int index);

#endif  // KOVRA_PLATFORM_COMMANDLINE_H_
