#include "platform/program_finder.h"

#include "platform/text.h"

namespace {

// Whether what follows a shorter prefix (after the space that ends it) is
// plainly arguments: nothing but blanks, a quoted argument, or a switch, a
// mark followed by a character that is not blank. A lone mark is no switch:
// "Axapta - Test" is a folder name, not a program and its arguments.
bool IsPlainlyArguments(std::string_view rest, std::string_view switch_marks) {
  const size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return true;
  if (rest[start] == '"') return true;
  return switch_marks.find(rest[start]) != std::string_view::npos && start + 1 < rest.size() &&
         !IsBlank(rest[start + 1]);
}

}  // namespace

std::optional<ProgramAndArguments> ResolveProgram(
    std::string_view line,
    const std::function<std::optional<std::string>(const std::string&)>& find_file,
    std::string_view switch_marks) {
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    if (close != std::string_view::npos) {
      if (auto program = find_file(std::string(line.substr(1, close - 1)))) {
        return ProgramAndArguments{*program, std::string(line.substr(close + 1))};
      }
      return std::nullopt;
    }
  }
  // Of the text before its first quote (the launch copy's path is quoted, and
  // no program name holds a quote): the whole text when it has none, then each
  // prefix that ends before a space and is followed by plain arguments,
  // longest first.
  const size_t quote = line.find('"');
  size_t end = quote == std::string_view::npos ? line.size() : quote;
  bool try_end = quote == std::string_view::npos;
  for (;;) {
    if (try_end && end > 0) {
      if (auto program = find_file(std::string(line.substr(0, end)))) {
        const size_t rest = end < line.size() ? end + 1 : end;
        return ProgramAndArguments{*program, std::string(line.substr(rest))};
      }
    }
    if (end == 0) break;
    const size_t space = line.rfind(' ', end - 1);
    if (space == std::string_view::npos) break;
    end = space;
    // A file at a shorter prefix of a name whose own file is missing (the
    // client moved away) is no program to start: `/opt/Axapta` for
    // `/opt/Axapta Client/Bin/ax32`. Only a prefix that plain arguments
    // follow can be the program.
    try_end = IsPlainlyArguments(line.substr(end + 1), switch_marks);
  }
  return std::nullopt;
}
