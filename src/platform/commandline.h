// The process's command line, and the pure rules for splitting and quoting
// command lines that every build shares.
#ifndef KOVRA_PLATFORM_COMMANDLINE_H_
#define KOVRA_PLATFORM_COMMANDLINE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Takes the process's arguments once, at the entry. The native build keeps
// argv as the system hands it over (the shell has split it already); the
// Windows build ignores it and splits GetCommandLineA by SplitCommandLine.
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

// How a Windows C runtime splits the arguments of its own command line:
// space and tab separate; 2n backslashes and a quote give n backslashes and
// toggle quoting; 2n+1 backslashes and a quote give n backslashes and a
// literal quote; other backslashes are literal; inside quotes, "" is a
// literal quote.
std::vector<std::string> SplitCrtArguments(std::string_view arguments);

// `argument` in double quotes such that SplitCrtArguments gives it back as
// one argument. For a text without quotes and trailing backslashes this is
// just the text between two quotes.
std::string QuoteArgument(std::string_view argument);

// The program part of a start command line and what follows it.
struct ProgramAndArguments {
  std::string program;    // the name to start the program by
  std::string arguments;  // the rest of the command line, for the program to split
};

// Finds which file a start command line starts. A name is tried by
// `find_file`, which returns the name to start it by when the file exists.
// A line that begins with a quote names the program up to the closing quote.
// Otherwise the program is the whole text, when it holds no quote and names a
// file, or else the longest prefix before the first quote that ends at a
// space, names a file and is followed by what is plainly arguments: after the
// blanks, nothing, a double quote, or a switch (a character of `switch_marks`
// followed by one that is not blank, as in "-x"). So a path with spaces never
// starts a program that happens to sit at a shorter prefix: not while its own
// file exists (the longest prefix wins), and not when it is missing
// (`/opt/Axapta` is not followed by arguments in `/opt/Axapta Client/Bin/ax32`).
// No name reaches into a quoted argument.
std::optional<ProgramAndArguments> ResolveProgram(
    std::string_view command_line,
    const std::function<std::optional<std::string>(const std::string&)>& find_file,
    std::string_view switch_marks);

#endif  // KOVRA_PLATFORM_COMMANDLINE_H_
