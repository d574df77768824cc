// The rule by which the program starter (platform/process.h) finds the
// program that a start command line names. Pure: each platform's
// FindProgram and StartProgram give it their own file test and switches.
#ifndef KOVRA_PLATFORM_PROGRAM_FINDER_H_
#define KOVRA_PLATFORM_PROGRAM_FINDER_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

#endif  // KOVRA_PLATFORM_PROGRAM_FINDER_H_
