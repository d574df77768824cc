#include <array>

#include "platform/text.h"

const std::string_view kPathDelimiters = "/";
const char kPathDelimiter = '/';
const std::string_view kFileNameSeparators = "/";

const unsigned char* AnsiUpperCaseTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> upper{};
    for (int c = 0; c < 256; ++c) {
      upper[c] = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    }
    return upper;
  }();
  return table.data();
}
