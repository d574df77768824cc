// The rule by which the program starter (platform/process.h) finds the
// program that a stored client path names. The rule is pure: each platform
// gives it only its own file tests, switch marks, folder separators and
// full-path test.
#ifndef KOVRA_BASE_PROGRAM_FINDER_H_
#define KOVRA_BASE_PROGRAM_FINDER_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What a name is on the file system.
enum class FileKind {
  kMissing,  // nothing that a program could be started by
  kFolder,   // a folder, or a link to one
  kFile,     // a file, to be started by `FoundFile::name`
};

struct FoundFile {
  FileKind kind = FileKind::kMissing;
  std::string name;  // the name to start the file by (".exe" added, say)
};

// What a platform tells the finder about itself.
struct ProgramFileSystem {
  // What a name is, as the platform's own program start would take it.
  std::function<FoundFile(const std::string&)> find_file;
  // Whether a name that ends in a separator is an existing folder.
  std::function<bool(const std::string&)> is_folder;
  // The characters that begin a switch ('-', and '/' on Windows).
  std::string_view switch_marks;
  // The characters that end a folder in a path.
  std::string_view folder_separators;
  // Whether a path names its file from the root, wherever the program runs.
  bool (*is_full_path)(std::string_view path) = nullptr;
};

// The program part of a start command line and what follows it.
struct ProgramAndArguments {
  std::string program;    // the name to start the program by
  std::string arguments;  // the rest of the command line, for the program to split
};

// The program a stored text names, or why it names none.
struct ProgramSearch {
  std::optional<ProgramAndArguments> found;
  // When nothing was found: "" when no name of the text is there, otherwise
  // what is wrong with the one that is ("not a full path", "it is a folder").
  std::string reason;
};

// Finds which program a stored client path starts. It does not guess at the
// spaces as a shell would:
// - The program part of a text is a quoted program, or else the text itself.
//   When it is not a full path, the text names nothing: such a name would be
//   found wherever the program happens to run, beside a double-clicked file,
//   say.
// - A text that begins with a quote names the program up to the closing
//   quote.
// - Otherwise the whole text is tried first, whatever it holds. A whole text
//   that names a folder is reported as that, not passed over.
// - Then it tries each shorter prefix that ends before a space, longest
//   first. What follows the prefix must plainly be arguments: after the
//   blanks, nothing, a double quote, or a switch (a mark followed by a
//   character that is not blank). A prefix never ends inside the deepest
//   folder of the text that exists: `/opt/Axapta` is not the program of
//   `/opt/Axapta -x/Bin/ax32` while `/opt/Axapta -x/Bin/` is there, however
//   much "-x/Bin/ax32" looks like a switch. After that folder, a prefix ends
//   before the first quote, which begins a quoted argument. Inside the
//   folder, a quote is part of a name.
ProgramSearch ResolveProgram(std::string_view stored, const ProgramFileSystem& files);

// Whether the program part of a stored client path (a quoted program, or the
// text before its switches) is a full path by `is_full_path`.
bool NamesAFullPath(std::string_view stored, bool (*is_full_path)(std::string_view));

// Why Windows cannot start the file `program` as a program, by its name
// alone, or "": a device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to
// LPT9, in any case, with any extension, in any folder) is no file, and the
// loader starts only a ".exe" or a ".com".
std::string WhyWindowsCannotRun(std::string_view program);

// The full-path tests of the two platforms: '/...' on Linux; `X:\...` (or
// `X:/...`) and `\\server\...` on Windows.
bool IsFullPosixPath(std::string_view path);
bool IsFullWindowsPath(std::string_view path);

#endif  // KOVRA_BASE_PROGRAM_FINDER_H_
