// Holds a file open for writing, as an editor or a program that logs into
// it does, while others may still read and write it:
//   wine_file_holder FILE
// Once the file is open, FILE.held is made; the file is let go when FILE.held
// is removed again (or after two minutes). Prints the system's error code and
// exits 1 when the file cannot be opened.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("CreateFileA failed: %lu\n", GetLastError());
    return 1;
  }
  const std::string marker = std::string(argv[1]) + ".held";
  const HANDLE held =
      CreateFileA(marker.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  /*lpSecurityAttributes=*/nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                  /*hTemplateFile=*/nullptr);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  for (int i = 0; i < 2400 && GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) {
    Sleep(50);
  }
  CloseHandle(file);
  std::printf("released\n");
  return 0;
}
