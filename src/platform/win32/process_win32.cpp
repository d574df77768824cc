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
  // A name that fills the buffer was cut short, and no name is better than a
  // wrong one.
  if (length == 0 || length >= sizeof buffer) return "";
  return std::string(buffer, length);
}

namespace {

// Tells what the name is: a folder, a file, or, when its file name has no
// extension, the file with the ".exe" that the system's own program search
// would add.
FoundFile FindProgramFile(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {FileKind::kFile, name};
  }
  if (FileNamePart(name, kFileNameSeparators).find('.') == std::string::npos) {
    const DWORD exe = GetFileAttributesA((name + ".exe").c_str());
    if (exe != INVALID_FILE_ATTRIBUTES && (exe & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return {FileKind::kFile, name + ".exe"};
    }
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) return {FileKind::kFolder, name};
  return {};
}

bool IsFolder(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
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

// The advice is written in UTF-16 and turned into the ANSI code page's bytes
// here, because MessageBoxA shows the box's text in that code page: the
// letters come out right on any system whose code page has them (and as the
// system's nearest letter where it has not), where bytes fixed in the source
// would be right on one code page only.
std::string ChooseClientAdvice() {
  static const wchar_t kAdvice[] = L"V\u00e6lg ax32.exe i KOVRA Konfiguration (Start-menuen)";
  const int length = WideCharToMultiByte(CP_ACP, /*dwFlags=*/0, kAdvice, -1, nullptr, 0,
                                         /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
  if (length <= 1) return "Vaelg ax32.exe i KOVRA Konfiguration (Start-menuen)";
  std::string advice(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, /*dwFlags=*/0, kAdvice, -1, advice.data(), length,
                      /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
  advice.resize(static_cast<size_t>(length - 1));  // This drops the NUL.
  return advice;
}

// The program is named to the system by the file it was found by, so the
// system never searches for it again by guessing at the spaces; the command
// line repeats that name in quotes, so the program's own argument parsing
// finds argument 0 where it is and sees the rest of the line as it was given.
void StartProgram(const ProgramAndArguments& program, int show_state) {
  std::string line = "\"" + program.program + "\"";
  if (!program.arguments.empty()) line += " " + program.arguments;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_state);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.program.c_str(), line.data(),
                      /*lpProcessAttributes=*/nullptr, /*lpThreadAttributes=*/nullptr,
                      /*bInheritHandles=*/FALSE, /*dwCreationFlags=*/0,
                      /*lpEnvironment=*/nullptr, /*lpCurrentDirectory=*/nullptr, &startup,
                      &process)) {
    const DWORD error = GetLastError();
    throw WindowsError("Cannot start program %s", program.program, error, FirstInsert::kSubject);
  }
  // The program does not wait for the client, which runs on its own.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
