// UTF-8 read one code point at a time.
#ifndef KOVRA_BASE_UTF8_H_
#define KOVRA_BASE_UTF8_H_

#include <cstddef>
#include <optional>
#include <string_view>

// The code point of the UTF-8 sequence at `at` in `text`, with `at` moved
// past it. Nothing, with `at` where it was, when the bytes there are not
// UTF-8: a byte that starts no sequence, a sequence cut short, one longer
// than its code point needs, a surrogate or a code point past U+10FFFF.
inline std::optional<char32_t> NextUtf8(std::string_view text, size_t& at) {
  if (at >= text.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  size_t more = 0;
  char32_t point = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, point = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at - 1 < more) return std::nullopt;
  for (size_t k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (next & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return std::nullopt;
  }
  at += more + 1;
  return point;
}

#endif  // KOVRA_BASE_UTF8_H_
