#include <array>

#include "platform/text.h"
#include "platform/win32/win32.h"

const std::string_view kPathDelimiters = "\\:";
const char kPathDelimiter = '\\';
const std::string_view kFileNameSeparators = "\\:/";

// The system's own mapping of the ANSI code page, taken once for all 256
// byte values, so that the placeholder matches the way the system compares.
const unsigned char* AnsiUpperCaseTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<char, 256> bytes{};
    for (int c = 0; c < 256; ++c) bytes[c] = static_cast<char>(c);
    CharUpperBuffA(bytes.data(), static_cast<DWORD>(bytes.size()));
    std::array<unsigned char, 256> upper{};
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(bytes[c]);
    return upper;
  }();
  return table.data();
}
