#include <optional>
#include <string>

#include "platform/exception.h"
#include "platform/process.h"
#include "platform/program_finder.h"
#include "platform/text.h"
#include "platform/win32/win32_error.h"

std::string ModuleFileName() {
  char buffer[260];
  const DWORD length = GetModuleFileNameA(/*hModule=*/nullptr, buffer, sizeof buffer);
  // A name that fills the buffer was cut short: no name rather than a wrong one.
  if (length == 0 || length >= sizeof buffer) return "";
  return std::string(buffer, length);
}

namespace {

bool IsExistingFile(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The name as it stands, or, when its file name has no extension, with the
// ".exe" that the system's own program search would add.
std::optional<std::string> FindProgramFile(const std::string& name) {
  if (IsExistingFile(name)) return name;
  if (FileNamePart(name, kFileNameSeparators).find('.') == std::string::npos &&
      IsExistingFile(name + ".exe")) {
    return name + ".exe";
  }
  return std::nullopt;
}

// '-' and '/' start a switch, as Windows programs take them. A '/' after a
// space hardly goes on with a path here: the system's own services make no
// file or folder name that ends in a space.
constexpr std::string_view kSwitchMarks = "-/";

std::optional<ProgramAndArguments> Resolve(const std::string& command_line) {
  return ResolveProgram(command_line, FindProgramFile, kSwitchMarks);
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& command_line) {
  const auto resolved = Resolve(command_line);
  if (!resolved) return std::nullopt;
  return resolved->program;
}

// The program is named to the system by its resolved file, so the system
// never searches for it by guessing at the spaces; the command line repeats
// that name in quotes, so the program's own argument parsing finds argument
// 0 where it is and sees the rest of the line as it was given.
void StartProgram(const std::string& command_line, int show_state) {
  const auto resolved = Resolve(command_line);
  if (!resolved) throw Exception(FormatMessage1("Cannot find program %s", command_line));
  std::string line = "\"" + resolved->program + "\"";
  if (!resolved->arguments.empty()) line += " " + resolved->arguments;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_state);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(resolved->program.c_str(), line.data(),
                      /*lpProcessAttributes=*/nullptr, /*lpThreadAttributes=*/nullptr,
                      /*bInheritHandles=*/FALSE, /*dwCreationFlags=*/0,
                      /*lpEnvironment=*/nullptr, /*lpCurrentDirectory=*/nullptr, &startup,
                      &process)) {
    throw Exception(FormatMessage1("Cannot start program %s", resolved->program) + ": " +
                    Win32ErrorText(GetLastError()));
  }
  // Not waited for: the client runs on its own.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
