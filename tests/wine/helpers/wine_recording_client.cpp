// A stand-in for the client under Windows, a legacy program of the ANSI code
// page: it opens its argument as such a program does, through the C
// runtime's argv (split from GetCommandLineA) and CreateFileA. It records how
// it was started beside its own executable, which it finds through the wide
// functions, so that a decoy elsewhere leaves its own record:
//   <exe>.copy    the bytes of the file named by the last argument, or
//                 "<cannot open>"
//   <exe>.record  one line each: cmdline=<GetCommandLineA>, arg=<each argument
//                 after argv[0] as the C runtime split them>,
//                 temp=<GetTempPathA>, show=<the show state it got>, and
//                 wcmdline=<GetCommandLineW in UTF-8>; written last, under a
//                 temporary name, so that its presence means the record is
//                 whole.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace {

std::string ReadAnsi(const char* path) {
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, /*lpOverlapped=*/nullptr) && n > 0) {
    bytes.append(buffer, n);
  }
  CloseHandle(file);
  return bytes;
}

void WriteWhole(const std::wstring& path, const std::string& bytes) {
  const std::wstring temp = path + L".tmp";
  const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, /*dwShareMode=*/0,
                                  /*lpSecurityAttributes=*/nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

}  // namespace

int main(int argc, char** argv) {
  static wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(/*hModule=*/nullptr, self, 32768);
  const std::wstring base(self, length);

  if (argc > 1) WriteWhole(base + L".copy", ReadAnsi(argv[argc - 1]));

  std::string record = "cmdline=" + std::string(GetCommandLineA()) + "\n";
  for (int i = 1; i < argc; ++i) record += "arg=" + std::string(argv[i]) + "\n";
  char temp[MAX_PATH + 1];
  const DWORD temp_length = GetTempPathA(sizeof temp, temp);
  record += "temp=" + std::string(temp, temp_length < sizeof temp ? temp_length : 0) + "\n";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  record += "show=" + std::to_string(show) + "\n";
  record += "wcmdline=" + Utf8(GetCommandLineW()) + "\n";
  WriteWhole(base + L".record", record);
  return 0;
}
