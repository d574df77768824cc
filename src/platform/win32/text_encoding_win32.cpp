#include <climits>

#include "platform/text_encoding.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32.h"

namespace {

// `text` in UTF-16 when it is exact UTF-8 (MB_ERR_INVALID_CHARS refuses a
// byte that starts nothing, an overlong form and a surrogate).
std::optional<std::wstring> StrictUtf16(std::string_view text) {
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  const int units =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), units) !=
      units) {
    return std::nullopt;
  }
  return wide;
}

// The short (8.3) form of the existing `path`, without the \\?\ that a long
// path is asked with, or nothing when the system has none for it.
std::optional<std::wstring> ShortForm(const std::string& path) {
  const std::wstring asked = FileCallPath(path);
  std::wstring short_form(MAX_PATH, L'\0');
  for (int tries = 0; tries < 4; ++tries) {
    const DWORD length =
        GetShortPathNameW(asked.c_str(), short_form.data(), static_cast<DWORD>(short_form.size()));
    if (length == 0) return std::nullopt;
    if (length < short_form.size()) {
      short_form.resize(length);
      if (short_form.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + short_form.substr(8);
      if (short_form.rfind(L"\\\\?\\", 0) == 0) return short_form.substr(4);
      return short_form;
    }
    short_form.assign(length + 1, L'\0');
  }
  return std::nullopt;
}

// `path`, or its short form, in a form that has an exact ANSI one.
std::optional<std::wstring> AnsiReadablePath(const std::string& path) {
  std::wstring wide = Wide(path);
  if (AnsiBytes(wide)) return wide;
  std::optional<std::wstring> short_form = ShortForm(path);
  if (short_form && AnsiBytes(*short_form)) return short_form;
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> SystemTextToUtf16(std::string_view text) {
  const std::optional<std::wstring> wide = StrictUtf16(text);
  if (!wide) return std::nullopt;
  return std::u16string(wide->begin(), wide->end());
}

std::optional<std::string> SystemTextToUtf8(std::string_view text) {
  if (!StrictUtf16(text)) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> SingleBytePathForm(const std::string& path) {
  const std::optional<std::wstring> readable = AnsiReadablePath(path);
  if (!readable) return std::nullopt;
  return AnsiBytes(*readable);
}

std::optional<std::string> LegacyCommandLinePath(const std::string& path) {
  const std::optional<std::wstring> readable = AnsiReadablePath(path);
  if (!readable) return std::nullopt;
  return Utf8(*readable);
}
