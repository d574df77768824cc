#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crt_arguments.h"
#include "platform/exception.h"
#include "platform/posix/posix_error.h"
#include "platform/process.h"
#include "platform/program_finder.h"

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

std::optional<std::string> FindRegularFile(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return name;
  return std::nullopt;
}

std::optional<ProgramAndArguments> Resolve(const std::string& command_line) {
  return ResolveProgram(command_line, FindRegularFile, kSwitchMarks);
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& command_line) {
  const auto resolved = Resolve(command_line);
  if (!resolved) return std::nullopt;
  return resolved->program;
}

void StartProgram(const std::string& command_line, int /*show_state*/) {
  const auto resolved = Resolve(command_line);
  if (!resolved) throw Exception(FormatMessage1("Cannot find program %s", command_line));

  std::vector<std::string> arguments = SplitCrtArguments(resolved->arguments);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(resolved->program.c_str()));
  std::transform(arguments.begin(), arguments.end(), std::back_inserter(argv),
                 [](std::string& argument) { return argument.data(); });
  argv.push_back(nullptr);

  // posix_spawn, never a shell: the program runs by its full name and gets
  // its arguments as they are.
  pid_t pid;
  const int error = posix_spawn(&pid, resolved->program.c_str(), /*file_actions=*/nullptr,
                                /*attrp=*/nullptr, argv.data(), environ);
  if (error != 0) {
    throw Exception(FormatMessage1("Cannot start program %s", resolved->program) + ": " +
                    ErrnoText(error));
  }
}
