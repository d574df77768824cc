#include "base/program_finder.h"

#include <cctype>
#include <string>

#include "base/text.h"

namespace {

constexpr char kNotAFullPath[] = "not a full path";
constexpr char kAFolder[] = "it is a folder";

// Whether what follows a shorter prefix (after the space that ends it) is
// plainly arguments: nothing but blanks, a quoted argument, or a switch, a
// mark followed by a character that is not blank. A lone mark is no switch:
// "Axapta - Test" is a folder name, not a program and its arguments; nor is a
// quote that nothing closes an argument: `/opt/Axapta "q/Bin/ax32` goes on
// into a folder whose name holds the quote.
bool IsPlainlyArguments(std::string_view rest, std::string_view switch_marks) {
  const size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return true;
  if (rest[start] == '"') return rest.find('"', start + 1) != std::string_view::npos;
  return switch_marks.find(rest[start]) != std::string_view::npos && start + 1 < rest.size() &&
         !IsBlank(rest[start + 1]);
}

// Where the deepest existing folder of `text` ends (just after its
// separator), or 0 when no folder of it exists. No program of the text can
// end before this: the text goes on into the folder.
size_t DeepestFolderEnd(std::string_view text, const ProgramFileSystem& files) {
  for (size_t at = text.find_last_of(files.folder_separators); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : text.find_last_of(files.folder_separators, at - 1)) {
    if (files.is_folder(std::string(text.substr(0, at + 1)))) return at + 1;
  }
  return 0;
}

// The program part of a stored text: what a leading quote opens, or the whole
// text. Any program that the text names starts where this part starts.
std::string_view ProgramPart(std::string_view stored) {
  if (stored.empty() || stored[0] != '"') return stored;
  const size_t close = stored.find('"', 1);
  return stored.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
}

}  // namespace

bool IsFullPosixPath(std::string_view path) { return !path.empty() && path[0] == '/'; }

bool IsFullWindowsPath(std::string_view path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && separator(path[2]);
  // "\\server\share\..."; a lone separator is the current drive's root, and
  // "C:x" the current folder of drive C: neither names the same file wherever
  // the program runs.
  const bool server =
      path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
  return drive || server;
}

bool NamesAFullPath(std::string_view stored, bool (*is_full_path)(std::string_view)) {
  return is_full_path(ProgramPart(stored));
}

ProgramSearch ResolveProgram(std::string_view stored, const ProgramFileSystem& files) {
  // Nothing is looked for by a name that is not a full path: the file test
  // would find it in whatever folder the program runs in.
  if (!NamesAFullPath(stored, files.is_full_path)) return {std::nullopt, kNotAFullPath};

  if (stored[0] == '"') {
    const size_t close = stored.find('"', 1);
    if (close == std::string_view::npos) return {};  // an unclosed quote names no file
    const FoundFile file = files.find_file(std::string(stored.substr(1, close - 1)));
    if (file.kind == FileKind::kFile) {
      return {ProgramAndArguments{file.name, std::string(stored.substr(close + 1))}, ""};
    }
    return {std::nullopt, file.kind == FileKind::kFolder ? kAFolder : ""};
  }

  // The whole text first, quotes and all: a folder name may hold a quote.
  const FoundFile whole = files.find_file(std::string(stored));
  if (whole.kind == FileKind::kFile) return {ProgramAndArguments{whole.name, ""}, ""};
  if (whole.kind == FileKind::kFolder) return {std::nullopt, kAFolder};

  // Then the prefixes that end before a space, longest first: none inside
  // the deepest folder that exists, and none past the first quote after it
  // (the quote opens an argument).
  const size_t floor = DeepestFolderEnd(stored, files);
  const size_t quote = stored.find('"', floor);
  size_t end = quote == std::string_view::npos ? stored.size() : quote;
  while (end > 0) {
    const size_t space = stored.rfind(' ', end - 1);
    if (space == std::string_view::npos || space < floor) break;
    end = space;
    // A file at a shorter prefix of a name whose own file is missing (the
    // client moved away) is no program to start: `/opt/Axapta` for
    // `/opt/Axapta Client/Bin/ax32`. Only a prefix that plain arguments
    // follow can be the program.
    if (!IsPlainlyArguments(stored.substr(space + 1), files.switch_marks)) continue;
    const FoundFile file = files.find_file(std::string(stored.substr(0, space)));
    if (file.kind == FileKind::kFile) {
      return {ProgramAndArguments{file.name, std::string(stored.substr(space + 1))}, ""};
    }
  }
  return {};
}

std::string WhyWindowsCannotRun(std::string_view program) {
  const size_t slash = program.find_last_of("\\/:");
  std::string name(slash == std::string_view::npos ? program : program.substr(slash + 1));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The system takes "NUL.txt" and "NUL " for the device too.
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  bool device = false;
  for (const char* known : kDevices) device = device || base == known;
  if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
      std::isdigit(static_cast<unsigned char>(base[3]))) {
    device = true;
  }
  if (device) return "it is a device, not a program";
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  if (extension != ".EXE" && extension != ".COM") {
    return "it is not a program that Windows starts (.exe or .com)";
  }
  return "";
}
