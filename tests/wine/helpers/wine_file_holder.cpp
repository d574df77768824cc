// Holds a file open for writing, as an editor, a program that logs into it or
// a running client that reads it does, while others may still read and write
// it (but not delete or rename over it):
//   wine_file_holder FILE
// Once the file is open, FILE.held is made; the file is let go when FILE.held
// is removed again (or after two minutes). Prints the system's error code and
// exits 1 when the file cannot be opened. FILE may hold any letters: it is
// taken through the wide functions.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// It needs windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) return 2;
  const HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("CreateFileW failed: %lu\n", GetLastError());
    return 1;
  }
  const std::wstring marker = std::wstring(argv[1]) + L".held";
  const HANDLE held =
      CreateFileW(marker.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  /*lpSecurityAttributes=*/nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                  /*hTemplateFile=*/nullptr);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  for (int i = 0; i < 2400 && GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) {
    Sleep(50);
  }
  CloseHandle(file);
  std::printf("released\n");
  return 0;
}
