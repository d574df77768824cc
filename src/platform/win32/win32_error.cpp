#include "platform/win32/win32_error.h"

namespace {

DWORD SystemMessage(DWORD code, WORD language, char** text) {
  return FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      /*lpSource=*/nullptr, code, language, reinterpret_cast<char*>(text), /*nSize=*/0,
      /*Arguments=*/nullptr);
}

}  // namespace

std::string Win32ErrorText(DWORD code) {
  // The error box's service messages are English; the user's own language
  // only where the system has no English text.
  char* text = nullptr;
  DWORD length = SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), &text);
  if (length == 0) length = SystemMessage(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), &text);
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
