#include <optional>
#include <string>

#include "base/exception.h"
#include "base/program_finder.h"
#include "base/text.h"
#include "platform/process.h"
#include "platform/system_text.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_error.h"

// The buffer grows until the name fits: an install folder may be deeper
// than 260 characters. A name that still fills the buffer was cut short, and
// no name is better than a wrong one.
std::string ModuleFileName() {
  std::wstring buffer(MAX_PATH, L'\0');
  constexpr size_t kLongestPath = 32768;
  while (buffer.size() <= kLongestPath) {
    const DWORD length =
        GetModuleFileNameW(/*hModule=*/nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "";
    if (length < buffer.size()) {
      buffer.resize(length);
      // The system may name a deep program by its \\?\ form.
      if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) return Utf8(L"\\\\" + buffer.substr(8));
      if (buffer.rfind(L"\\\\?\\", 0) == 0) return Utf8(buffer.substr(4));
      return Utf8(buffer);
    }
    buffer.assign(buffer.size() * 2, L'\0');
  }
  return "";
}

namespace {

// Tells what the name is: a folder, a file, or, when its file name has no
// extension, the file with the ".exe" that the system's own program search
// would add.
FoundFile FindProgramFile(const std::string& name) {
  const DWORD attributes = FileAttributesOf(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {FileKind::kFile, name};
  }
  if (FileNamePart(name, kFileNameSeparators).find('.') == std::string::npos) {
    const DWORD exe = FileAttributesOf(name + ".exe");
    if (exe != INVALID_FILE_ATTRIBUTES && (exe & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return {FileKind::kFile, name + ".exe"};
    }
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) return {FileKind::kFolder, name};
  return {};
}

bool IsFolder(const std::string& name) {
  const DWORD attributes = FileAttributesOf(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// '-' and '/' start a switch, as Windows programs take them. A '/' after a
// space hardly goes on with a path here: the system's own services make no
// file or folder name that ends in a space.
constexpr std::string_view kSwitchMarks = "-/";

}  // namespace

ProgramSearch FindProgram(const std::string& stored) {
  static const ProgramFileSystem files{FindProgramFile, IsFolder, kSwitchMarks, "\\/",
                                       IsFullWindowsPath};
  return ResolveProgram(stored, files);
}

// The name tells it all: FindProgramFile has already found a file there.
std::string WhyCannotRun(const std::string& program) { return WhyWindowsCannotRun(program); }

bool IsFullProgramPath(const std::string& stored) {
  return NamesAFullPath(stored, IsFullWindowsPath);
}

// MessageBoxW shows the advice's letters on any system, whatever its code
// page.
std::string ChooseClientAdvice() {
  return "V\xC3\xA6lg ax32.exe i KOVRA Konfiguration (Start-menuen)";
}

namespace {

// CreateProcessW takes no \\?\ name. A program deeper than 260 characters
// is named by its short (8.3) form where the volume has one, and else as it
// is, which the system takes where its long paths are enabled.
std::wstring ApplicationName(const std::string& program) {
  std::wstring wide = Wide(program);
  if (wide.size() < MAX_PATH) return wide;
  std::wstring short_form(MAX_PATH, L'\0');
  const DWORD length = GetShortPathNameW(FileCallPath(program).c_str(), short_form.data(),
                                         static_cast<DWORD>(short_form.size()));
  if (length == 0 || length >= short_form.size()) return wide;
  short_form.resize(length);
  if (short_form.rfind(L"\\\\?\\UNC\\", 0) == 0) short_form = L"\\\\" + short_form.substr(8);
  if (short_form.rfind(L"\\\\?\\", 0) == 0) short_form = short_form.substr(4);
  return short_form.size() < MAX_PATH ? short_form : wide;
}

}  // namespace

// The program is named to the system by the file it was found by, so the
// system never searches for it again by guessing at the spaces; the command
// line repeats that name in quotes, so the program's own argument parsing
// finds argument 0 where it is and sees the rest of the line as it was given.
//
// The wide name that was found and checked is the one started: no ANSI form
// in between could make it name a look-alike.
void StartProgram(const ProgramAndArguments& program, int show_state) {
  std::string line = "\"" + program.program + "\"";
  if (!program.arguments.empty()) line += " " + program.arguments;
  std::wstring wide_line = Wide(line);
  const std::wstring application = ApplicationName(program.program);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_state);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(application.c_str(), wide_line.data(),
                      /*lpProcessAttributes=*/nullptr, /*lpThreadAttributes=*/nullptr,
                      /*bInheritHandles=*/FALSE, /*dwCreationFlags=*/0,
                      /*lpEnvironment=*/nullptr, /*lpCurrentDirectory=*/nullptr, &startup,
                      &process)) {
    const DWORD error = GetLastError();
    throw WindowsError("Cannot start program %s", program.program, error, FirstInsert::kSubject);
  }
  // The client runs on its own; nothing waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
