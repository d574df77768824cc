// What Event Viewer shows for an entry of the Application log, found as it
// finds it: the source's EventMessageFile from the registry, its message
// table, the entry's id and its one string.
//   wine_event_text SOURCE ID TEXT
// Prints [the text] and exits 0; or prints why not and exits 1.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 4) return 2;
  const std::wstring key =
      std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + argv[1];
  wchar_t stored[1024];
  DWORD size = sizeof stored;
  const LSTATUS read = RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EventMessageFile",
                                    RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                                    /*pdwType=*/nullptr, stored, &size);
  if (read != ERROR_SUCCESS) {
    std::printf("no EventMessageFile: %ld\n", static_cast<long>(read));
    return 1;
  }
  // Event Viewer expands the name whatever its type.
  wchar_t file[1024];
  if (ExpandEnvironmentStringsW(stored, file, 1024) == 0) return 1;
  const HMODULE module = LoadLibraryExW(file, /*hFile=*/nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    std::printf("cannot load %s: %lu\n", Utf8(file).c_str(), GetLastError());
    return 1;
  }
  const DWORD id = std::wcstoul(argv[2], nullptr, 10);
  DWORD_PTR strings[] = {reinterpret_cast<DWORD_PTR>(argv[3])};
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      module, id, /*dwLanguageId=*/0, reinterpret_cast<wchar_t*>(&text), 0,
      reinterpret_cast<va_list*>(strings));
  if (length == 0) {
    std::printf("no message %lu: %lu\n", id, GetLastError());
    return 1;
  }
  std::printf("[%s]\n", Utf8(std::wstring(text, length)).c_str());
  LocalFree(text);
  return 0;
}
