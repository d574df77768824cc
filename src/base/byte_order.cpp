#include "base/byte_order.h"

std::optional<TextEncoding> EncodingOfStart(std::string_view start, bool complete) {
  for (const TextEncoding encoding :
       {TextEncoding::kUtf8, TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
    const std::string_view mark = ByteOrderMark(encoding);
    if (start.substr(0, mark.size()) == mark) return encoding;
    if (!complete && mark.substr(0, start.size()) == start) return std::nullopt;
  }
  return TextEncoding::kSingleByte;
}

std::string_view ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "\xEF\xBB\xBF";
    case TextEncoding::kUtf16Le:
      return "\xFF\xFE";
    case TextEncoding::kUtf16Be:
      return "\xFE\xFF";
    case TextEncoding::kSingleByte:
      break;
  }
  return {};
}

std::string Utf16Bytes(std::u16string_view text, TextEncoding encoding) {
  const bool big_endian = encoding == TextEncoding::kUtf16Be;
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}
