#include "platform/win32/system_library_win32.h"

#include <string>

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32, which windows.h names only for newer targets.
constexpr DWORD kSearchSystemFolder = 0x00000800;

// A Windows 7 without its loader update refuses the search flag; there the
// DLL is named by its full path in the system folder.
HMODULE LoadSystemLibrary(const wchar_t* dll) {
  if (HMODULE module = LoadLibraryExW(dll, /*hFile=*/nullptr, kSearchSystemFolder)) return module;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + dll;
  return LoadLibraryW(path.c_str());
}

}  // namespace

FARPROC SystemFunction(const wchar_t* dll, const char* name) {
  // A DLL loaded already is taken as it is, without another reference.
  HMODULE module = GetModuleHandleW(dll);
  if (module == nullptr) module = LoadSystemLibrary(dll);
  if (module == nullptr) return nullptr;
  return GetProcAddress(module, name);
}
