#include "platform/win32/win32_error.h"

std::string Win32ErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      /*lpSource=*/nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<char*>(&text), /*nSize=*/0, /*Arguments=*/nullptr);
  if (length == 0 || text == nullptr) return "error " + std::to_string(code);
  std::string message(text, length);
  LocalFree(text);
  // The system ends its messages with a line break, which the error box
  // would show as an empty line.
  while (!message.empty() &&
         (message.back() == '\r' || message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}
