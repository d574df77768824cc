/*
 * Turns text in the system's ANSI code page into UTF-16, and into UTF-8 by way of that UTF-16; an
 * empty optional means failure, an empty string only empty input.
 */
#include <climits>

#include "platform/text_encoding.h"
#include "platform/win32/win32.h"

// Both directions refuse what they cannot convert exactly (MB_ERR_INVALID_CHARS,
// WC_ERR_INVALID_CHARS) rather than put a substitute in its place.
std::optional<std::u16string> SystemTextToUtf16(std::string_view text) {
  // MultiByteToWideChar fails on a length of 0, so empty text must be answered before it.
  if (text.empty()) return std::u16string();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  // This call only measures; with an explicit length, no terminating NUL is counted.
  const int units =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), units) !=
      units) {
    return std::nullopt;
  }
  return std::u16string(wide.begin(), wide.end());
}

std::optional<std::string> SystemTextToUtf8(std::string_view text) {
  const std::optional<std::u16string> units = SystemTextToUtf16(text);
  if (!units) return std::nullopt;
  if (units->empty()) return std::string();
  const std::wstring wide(units->begin(), units->end());
  // The count was an int in SystemTextToUtf16, so the cast loses nothing.
  const int size = static_cast<int>(wide.size());
  // Bytes can outnumber units: U+00E6 is one unit but two bytes, C3 A6.
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr,
                                        0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string utf8(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), bytes,
                          nullptr, nullptr) != bytes) {
    return std::nullopt;
  }
  return utf8;
}
