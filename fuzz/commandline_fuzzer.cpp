// The command-line rules: the program's own splitter, the C runtime's
// splitter with its quoting, and the choice of the program in a start
// command line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_line_rule.h"
#include "base/crt_arguments.h"
#include "base/program_finder.h"
#include "check.h"
#include "platform/commandline.h"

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
// arguments: blanks only, or after them a quote that a later one closes, or
// a switch mark followed by a character that is not blank.
bool PlainlyArguments(std::string_view rest, std::string_view marks) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  if (i == rest.size()) return true;
  if (rest[i] == '"') return rest.find('"', i + 1) != std::string_view::npos;
  return marks.find(rest[i]) != std::string_view::npos && i + 1 < rest.size() &&
         static_cast<unsigned char>(rest[i + 1]) > 32;
}

// A name is a folder when its length is a multiple of one step, and
// otherwise a file when it is a multiple of another; both steps come from the
// line's last byte, which also picks the Linux or the Windows switches,
// separators and full paths. The program found must be nothing when the
// program part is no full path; else the quoted name when it is a file; else
// the whole text when it is a file; else, when the whole text is no folder,
// the longest prefix that ends at a space no earlier than the end of the
// deepest folder of the text, holds no quote after that folder, is a file and
// is followed by plain arguments.
void CheckResolveProgram(std::string_view line) {
  if (line.empty()) return;
  const unsigned char last = static_cast<unsigned char>(line.back());
  const size_t file_step = last % 7 + 1;
  const size_t folder_step = last % 5 + 2;
  const bool windows = (last & 8) != 0;
  auto kind = [&](std::string_view name) {
    if (name.size() % folder_step == 0) return FileKind::kFolder;
    if (name.size() % file_step == 0) return FileKind::kFile;
    return FileKind::kMissing;
  };
  const ProgramFileSystem files{
      [&](const std::string& name) {
        return FoundFile{kind(name), name};
      },
      [&](const std::string& name) { return kind(name) == FileKind::kFolder; },
      windows ? "-/" : "-",
      windows ? "\\/" : "/",
      windows ? IsFullWindowsPath : IsFullPosixPath,
  };
  const ProgramSearch search = ResolveProgram(line, files);
  const auto& resolved = search.found;
  const size_t close = line[0] == '"' ? line.find('"', 1) : std::string_view::npos;
  const std::string_view part =
      line[0] != '"' ? line : line.substr(1, close == std::string_view::npos ? close : close - 1);
  if (!files.is_full_path(part)) {
    FUZZ_CHECK(!resolved && search.reason == "not a full path");
    return;
  }
  if (line[0] == '"') {
    const bool file = close != std::string_view::npos && kind(part) == FileKind::kFile;
    FUZZ_CHECK(resolved.has_value() == file);
    if (resolved) {
      FUZZ_CHECK(resolved->program == part);
      FUZZ_CHECK(resolved->arguments == line.substr(close + 1));
    }
    return;
  }
  if (kind(line) != FileKind::kMissing) {
    FUZZ_CHECK(resolved.has_value() == (kind(line) == FileKind::kFile));
    if (resolved) FUZZ_CHECK(resolved->program == line && resolved->arguments.empty());
    return;
  }
  size_t floor = 0;
  for (size_t end = line.size(); end > 0; --end) {
    if (files.folder_separators.find(line[end - 1]) != std::string_view::npos &&
        kind(line.substr(0, end)) == FileKind::kFolder) {
      floor = end;
      break;
    }
  }
  size_t found = std::string_view::npos;  // the end of the expected program
  for (size_t end = line.size() - 1; end >= floor && end != std::string_view::npos; --end) {
    if (line.substr(floor, end - floor).find('"') != std::string_view::npos) continue;
    if (line[end] == ' ' && PlainlyArguments(line.substr(end + 1), files.switch_marks) &&
        kind(line.substr(0, end)) == FileKind::kFile) {
      found = end;
      break;
    }
  }
  FUZZ_CHECK(resolved.has_value() == (found != std::string_view::npos));
  if (!resolved) return;
  FUZZ_CHECK(resolved->program == line.substr(0, found));
  FUZZ_CHECK(resolved->arguments == line.substr(found + 1));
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
