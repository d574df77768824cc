#include "platform/posix/regfile/codepage.h"

#include <cstdio>
#include <optional>

#include "base/utf8.h"

namespace {

// This table holds the characters of Windows-1252 at 0x80 to 0x9F. In the
// five places that Windows-1252 leaves open, it holds the control characters
// of the same number, as the system's own conversion tables do.
constexpr char16_t kHighCharacters[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

constexpr char kNotUtf8[] = "bytes that are not UTF-8";

std::string NoSingleByteForm(uint32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", c);
  return std::string("a character with no single-byte form (") + name + ")";
}

// The UTF-16 LE code unit at `i`.
uint32_t Unit(std::string_view bytes, size_t i) {
  return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
}

}  // namespace

int Windows1252ByteOf(uint32_t c) {
  if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighCharacters[i] == c) return 0x80 + i;
  }
  return -1;
}

std::string Recoder::FromUtf16(std::string_view bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t c = Unit(bytes, i);
    if (c >= 0xd800 && c < 0xdc00 && i + 3 < bytes.size()) {
      const uint32_t low = Unit(bytes, i + 2);
      if (low >= 0xdc00 && low < 0xe000) c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
    }
    if (!Put(c)) return NoSingleByteForm(c);
  }
  return bytes.size() % 2 == 0 ? "" : "UTF-16 text of an odd number of bytes";
}

std::string Recoder::FromUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> c = NextUtf8(bytes, at);
    if (!c) return kNotUtf8;
    if (!Put(*c)) return NoSingleByteForm(*c);
  }
  return "";
}

bool Recoder::Put(uint32_t c) {
  const int byte = Windows1252ByteOf(c);
  if (byte < 0) return false;
  out_ += static_cast<char>(byte);
  lines_ += c == '\n';
  return true;
}
