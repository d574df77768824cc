#include "platform/win32/win32_error.h"

#include "platform/win32/wide.h"

namespace {

DWORD SystemMessage(DWORD code, WORD language, wchar_t** text) {
  return FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      /*lpSource=*/nullptr, code, language, reinterpret_cast<wchar_t*>(text), /*nSize=*/0,
      /*Arguments=*/nullptr);
}

// The system's texts are fetched without their inserts filled, since the
// insert values of an error code are not known here; an insert left as it is
// ("Bad EXE format for %1.") would reach the user. "%1" becomes `subject`,
// and the others (and "%1" with no subject) are dropped with the space
// before them.
std::string FillInserts(const std::string& text, const std::string& subject) {
  std::string filled;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 >= text.size() || text[i + 1] < '1' || text[i + 1] > '9') {
      filled += text[i];
      continue;
    }
    size_t end = i + 2;
    if (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const bool first = end == i + 2 && text[i + 1] == '1';
    // An insert may carry its printf format between exclamation marks.
    if (end < text.size() && text[end] == '!') {
      const size_t close = text.find('!', end + 1);
      if (close != std::string::npos) end = close + 1;
    }
    if (first && !subject.empty()) {
      filled += subject;
    } else if (!filled.empty() && filled.back() == ' ') {
      filled.pop_back();
    }
    i = end - 1;
  }
  const size_t begin = filled.find_first_not_of(' ');
  return begin == std::string::npos ? "" : filled.substr(begin);
}

// The system's message for `code` with "%1" filled by `subject`, or dropped
// when `subject` is empty. English, as the rest of the error box is; the
// user's own language only where the system has no English text.
std::string ErrorText(DWORD code, const std::string& subject) {
  wchar_t* text = nullptr;
  DWORD length = SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), &text);
  if (length == 0) length = SystemMessage(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), &text);
  if (length == 0 || text == nullptr) return "error " + std::to_string(code);
  std::string message = Utf8(std::wstring_view(text, length));
  LocalFree(text);
  // The system ends its messages with a line break, which the error box
  // would show as an empty line.
  while (!message.empty() &&
         (message.back() == '\r' || message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  return FillInserts(message, subject);
}

}  // namespace

std::string Win32ErrorText(DWORD code) { return ErrorText(code, ""); }

Exception WindowsError(const char* format, const std::string& subject, DWORD code,
                       FirstInsert first_insert) {
  const std::string insert = first_insert == FirstInsert::kSubject ? subject : "";
  return FailureWithReason(format, subject, ErrorText(code, insert));
}
