#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>
#include <vector>

#include "base/crt_arguments.h"
#include "base/exception.h"
#include "base/program_finder.h"
#include "platform/posix/posix_error.h"
#include "platform/process.h"

extern char** environ;

std::string ModuleFileName() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

namespace {

// Only '-' starts a switch here. A '/' after a space may just as well go on
// with the path (a folder name may end in a space on Linux), and an absolute
// path as an argument can be quoted.
constexpr std::string_view kSwitchMarks = "-";

// Tells what the name is, following links. A dangling link names nothing to
// start.
FoundFile FindFile(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return {};
  if (S_ISDIR(st.st_mode)) return {FileKind::kFolder, name};
  if (S_ISREG(st.st_mode)) return {FileKind::kFile, name};
  return {};
}

bool IsFolder(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ProgramSearch FindProgram(const std::string& stored) {
  static const ProgramFileSystem files{FindFile, IsFolder, kSwitchMarks, "/", IsFullPosixPath};
  return ResolveProgram(stored, files);
}

// posix_spawn runs an ELF file, or a script by the interpreter that its "#!"
// names; anything else fails at the start with ENOEXEC. A file that this
// user may run but not read is left to the start to judge.
std::string WhyCannotRun(const std::string& program) {
  struct stat st;
  if (stat(program.c_str(), &st) != 0) return ErrnoText(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (faccessat(AT_FDCWD, program.c_str(), X_OK, AT_EACCESS) != 0) return ErrnoText(errno);
  const int fd = open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "";
  char start[4] = {};
  const ssize_t n = read(fd, start, sizeof start);
  close(fd);
  constexpr std::string_view kElfMagic = "\177ELF";
  const bool elf = n == 4 && std::string_view(start, 4) == kElfMagic;
  const bool script = n >= 2 && start[0] == '#' && start[1] == '!';
  return elf || script ? "" : ErrnoText(ENOEXEC);
}

bool IsFullProgramPath(const std::string& stored) {
  return NamesAFullPath(stored, IsFullPosixPath);
}

// A desktop user knows the program by its menu entry, not by a command.
std::string ChooseClientAdvice() {
  return "\xc3\x85"
         "bn KOVRA Config i programmenuen for at v\xc3\xa6lge klienten";
}

// posix_spawn, neither a PATH search nor a shell: the program runs by the name
// it was found by, so what was checked is what runs, and its arguments reach
// it as they are.
void StartProgram(const ProgramAndArguments& program, int /*show_state*/) {
  std::vector<std::string> arguments = SplitCrtArguments(program.arguments);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.program.c_str()));
  std::transform(arguments.begin(), arguments.end(), std::back_inserter(argv),
                 [](std::string& argument) { return argument.data(); });
  argv.push_back(nullptr);

  pid_t pid;
  const int error = posix_spawn(&pid, program.program.c_str(), /*file_actions=*/nullptr,
                                /*attrp=*/nullptr, argv.data(), environ);
  if (error != 0) {
    throw PosixError("Cannot start program %s", program.program, error);
  }
}
