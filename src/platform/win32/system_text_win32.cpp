#include <array>
#include <optional>
#include <string>

#include "platform/system_text.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32.h"

const std::string_view kPathDelimiters = "\\:";
const char kPathDelimiter = '\\';
const std::string_view kFileNameSeparators = "\\:/";

// The system's own mapping of the ANSI code page, taken once for all 256
// byte values, so that the placeholder matches the way the system compares.
// A byte whose capital has no single byte of its own (or that is half of a
// double-byte character) stays as it is.
const unsigned char* AnsiUpperCaseTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> upper{};
    for (int c = 0; c < 256; ++c) {
      upper[c] = static_cast<unsigned char>(c);
      const char byte = static_cast<char>(c);
      wchar_t wide = 0;
      if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1) continue;
      // As user32's CharUpperBuffW maps it, from kernel32, which a launch
      // has loaded anyway.
      wchar_t capital = 0;
      if (LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, &wide, 1, &capital, 1) != 1) continue;
      const std::optional<std::string> back = AnsiBytes(std::wstring_view(&capital, 1));
      if (back && back->size() == 1) upper[c] = static_cast<unsigned char>((*back)[0]);
    }
    return upper;
  }();
  return table.data();
}
