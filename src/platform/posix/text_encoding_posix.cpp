#include <cstdint>

#include "base/utf8.h"
#include "platform/text_encoding.h"

namespace {

// The code points of `text`, or nothing when it is not UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const std::optional<char32_t> point = NextUtf8(text, at);
    if (!point) return std::nullopt;
    points += *point;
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
