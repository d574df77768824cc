// The program's text, UTF-8, as the system's W functions take it, and back;
// and the forms of a text that a program of the ANSI code page can read.
#ifndef KOVRA_PLATFORM_WIN32_WIDE_H_
#define KOVRA_PLATFORM_WIN32_WIDE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/win32.h"

// UTF-8 to UTF-16 and back, exact in both directions for every text the
// system can hand over: a lone surrogate (which a file name may hold) is
// carried as its own three-byte sequence, so that a name read from the system
// names the same file when it goes back. A byte that starts no sequence
// becomes U+FFFD; the system never hands such a byte over.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// `text` in the ANSI code page, or nothing when a character has no exact form
// there: WC_NO_BEST_FIT_CHARS and the used-default check, so that no letter
// ever becomes a look-alike ("Ł" never becomes "L").
std::optional<std::string> AnsiBytes(std::wstring_view text);

// The name to hand to the file calls: `path` as it is while it is short, and
// its full `\\?\` form once it nears the system's 260 characters, so that a
// deeper file still opens where the system's long paths are not enabled.
std::wstring FileCallPath(const std::string& path);

// The attributes of `path` (FileCallPath), INVALID_FILE_ATTRIBUTES when it is
// not there.
DWORD FileAttributesOf(const std::string& path);

#endif  // KOVRA_PLATFORM_WIN32_WIDE_H_
