// UTF-8 and UTF-16 LE for the tests' side of the registry's Unicode files
// (regedit's "Windows Registry Editor Version 5.00" form).
#ifndef KOVRA_TESTS_WINE_UTF16_TEXT_H_
#define KOVRA_TESTS_WINE_UTF16_TEXT_H_

#include <string>

// Valid UTF-8 `text` as UTF-16 LE bytes.
inline std::string Utf16LeOf(const std::string& text) {
  std::string out;
  auto unit = [&out](unsigned u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the length: for Ø, C3 98, it is C3, below E0, so 2. The loop
    // relies on this, hence the need for valid UTF-8.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned point = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
    // Each further byte adds its low six bits. For Ø, C3 leaves 3 and 98 leaves 18 (hex), so (3 <<
    // 6) | 18 gives D8.
    for (size_t k = 1; k < length; ++k) point = (point << 6) | (text[i + k] & 0x3F);
    i += length;
    if (point < 0x10000) {
      unit(point);
    } else {
      // Above FFFF a point takes two units. U+1F600 less 10000 is F600: D800 + 3D and DC00 + 200
      // make D83D DE00, written as 3D D8 00 DE.
      unit(0xD800 + ((point - 0x10000) >> 10));
      unit(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// UTF-16 LE bytes as UTF-8.
inline std::string Utf8OfUtf16Le(const std::string& bytes) {
  std::string out;
  auto put = [&out](unsigned p) {
    if (p < 0x80) {
      out += static_cast<char>(p);
    } else if (p < 0x800) {
      out += static_cast<char>(0xC0 | (p >> 6));
      out += static_cast<char>(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
      out += static_cast<char>(0xE0 | (p >> 12));
      out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (p & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (p >> 18));
      out += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (p & 0x3F));
    }
  };
  // Takes whole units only: an odd last byte is left out.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    unsigned u = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                            << 8;
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const unsigned low =
          static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3]) << 8;
      // Joins the pair again: D83D DE00 gives 10000 + F400 + 200 = 1F600. The extra step of 2
      // passes over the low unit.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    put(u);
  }
  return out;
}

#endif  // KOVRA_TESTS_WINE_UTF16_TEXT_H_
