// Converts the system's own text into Unicode, for the launch copies of
// configuration files saved as UTF-16 or UTF-8. The system's text is the ANSI
// code page on Windows, and UTF-8 on Linux, where paths are UTF-8.
#ifndef KOVRA_PLATFORM_TEXT_ENCODING_H_
#define KOVRA_PLATFORM_TEXT_ENCODING_H_

#include <optional>
#include <string>
#include <string_view>

// `text` in UTF-16, or nothing when it has no such form (on Linux: it is not
// UTF-8).
std::optional<std::u16string> SystemTextToUtf16(std::string_view text);
// `text` in UTF-8, or nothing when it has no such form.
std::optional<std::string> SystemTextToUtf8(std::string_view text);

#endif  // KOVRA_PLATFORM_TEXT_ENCODING_H_
