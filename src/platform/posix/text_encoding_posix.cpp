#include <cstdint>

#include "platform/text_encoding.h"

namespace {

// The code points of `text`, or nothing when it is not UTF-8: a byte that
// starts no sequence, a sequence cut short, one longer than its code point
// needs, a surrogate or a code point past U+10FFFF.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
      points += static_cast<char32_t>(lead);
      continue;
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
    if (text.size() - i < more) return std::nullopt;
    for (; more > 0; --more) {
      const auto next = static_cast<unsigned char>(text[i++]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return std::nullopt;
    }
    points += point;
  }
  return points;
}

}  // namespace

std::optional<std::u16string> SystemTextToUtf16(std::string_view text) {
  const std::optional<std::u32string> points = DecodeUtf8(text);
  if (!points) return std::nullopt;
  std::u16string units;
  units.reserve(points->size());
  for (const char32_t point : *points) {
    if (point < 0x10000) {
      units += static_cast<char16_t>(point);
    } else {
      units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  return units;
}

std::optional<std::string> SystemTextToUtf8(std::string_view text) {
  if (!DecodeUtf8(text)) return std::nullopt;
  return std::string(text);
}

// Linux has no ANSI code page; its clients read their files and command
// lines in UTF-8, the program's own text.
std::optional<std::string> SingleBytePathForm(const std::string& path) { return path; }

std::optional<std::string> LegacyCommandLinePath(const std::string& path) { return path; }
