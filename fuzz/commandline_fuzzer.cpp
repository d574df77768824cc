// The command-line rules: the program's own splitter, the C runtime's
// splitter with its quoting, and the choice of the program in a start
// command line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "platform/commandline.h"
#include "platform/crt_arguments.h"
#include "platform/program_finder.h"

namespace {

// The program's own splitter drops quotes and never yields an empty
// argument, so every argument quoted and joined again splits back the same.
void CheckSplitCommandLine(std::string_view line) {
  const std::vector<std::string> arguments = SplitCommandLine(line);
  std::string joined;
  for (const std::string& argument : arguments) {
    FUZZ_CHECK(!argument.empty());
    FUZZ_CHECK(argument.find('"') == std::string::npos);
    joined += "\"" + argument + "\" ";
  }
  FUZZ_CHECK(SplitCommandLine(joined) == arguments);
}

// The shell's open command with a file's path in place of %1 gives the
// program exactly that path as its one argument, whatever the path holds
// but a quote (which no file name holds).
void CheckOpenCommandLine(std::string_view path) {
  if (path.empty() || path.find('"') != std::string_view::npos) return;
  const std::string line = "\"C:\\Tools\\KOVRA_Config.exe\" \"" + std::string(path) + "\"";
  const std::vector<std::string> expected = {"C:\\Tools\\KOVRA_Config.exe", std::string(path)};
  FUZZ_CHECK(SplitCommandLine(line) == expected);
}

// Whatever a command line splits into, QuoteArgument puts back so that it
// splits the same; and any text at all, quoted, is exactly one argument, also
// after other arguments (the launch copy's path comes last).
void CheckCrtQuoting(std::string_view line) {
  const std::vector<std::string> arguments = SplitCrtArguments(line);
  std::string joined;
  for (const std::string& argument : arguments) joined += QuoteArgument(argument) + " ";
  FUZZ_CHECK(SplitCrtArguments(joined) == arguments);

  std::vector<std::string> with_copy = arguments;
  with_copy.emplace_back(line);
  FUZZ_CHECK(SplitCrtArguments(joined + QuoteArgument(line)) == with_copy);
}

// Whether `rest`, what follows a shorter prefix's space, is plainly
// arguments: blanks only, or after them a quote or a switch mark followed by
// a character that is not blank.
bool PlainlyArguments(std::string_view rest, std::string_view marks) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  if (i == rest.size() || rest[i] == '"') return true;
  return marks.find(rest[i]) != std::string_view::npos && i + 1 < rest.size() &&
         static_cast<unsigned char>(rest[i + 1]) > 32;
}

// A name "exists" when its length is a multiple of a step taken from the
// line's first byte, which also picks the Linux or the Windows switches. The
// program found must be the quoted name, or the whole text when it holds no
// quote and exists, or else the longest prefix that holds no quote, ends at a
// space, exists and is followed by plain arguments.
void CheckResolveProgram(std::string_view line) {
  if (line.empty()) return;
  const size_t step = static_cast<unsigned char>(line[0]) % 7 + 1;
  const std::string_view marks = (line[0] & 8) != 0 ? "-/" : "-";
  auto exists = [step](std::string_view name) { return name.size() % step == 0; };
  auto find_file = [&](const std::string& name) -> std::optional<std::string> {
    if (exists(name)) return name;
    return std::nullopt;
  };
  const auto resolved = ResolveProgram(line, find_file, marks);
  const size_t close = line[0] == '"' ? line.find('"', 1) : std::string_view::npos;
  if (close != std::string_view::npos) {
    const std::string_view quoted = line.substr(1, close - 1);
    FUZZ_CHECK(resolved.has_value() == exists(quoted));
    if (resolved) {
      FUZZ_CHECK(resolved->program == quoted);
      FUZZ_CHECK(resolved->arguments == line.substr(close + 1));
    }
    return;
  }
  size_t found = std::string_view::npos;  // the end of the expected program
  for (size_t end = line.size(); end > 0; --end) {
    const bool whole = end == line.size();
    if ((whole || (line[end] == ' ' && PlainlyArguments(line.substr(end + 1), marks))) &&
        line.substr(0, end).find('"') == std::string_view::npos && exists(line.substr(0, end))) {
      found = end;
      break;
    }
  }
  FUZZ_CHECK(resolved.has_value() == (found != std::string_view::npos));
  if (!resolved) return;
  FUZZ_CHECK(resolved->program == line.substr(0, found));
  FUZZ_CHECK(resolved->arguments == line.substr(found == line.size() ? found : found + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  CheckSplitCommandLine(line);
  CheckOpenCommandLine(line);
  CheckCrtQuoting(line);
  CheckResolveProgram(line);
  return 0;
}
