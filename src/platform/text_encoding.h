// The program's own text, UTF-8 on both builds, in the forms that the launch
// copies of configuration files and the client need: UTF-16 and UTF-8 for
// files saved as Unicode, and the legacy single-byte form of a path for a
// single-byte file and for the client's command line.
#ifndef KOVRA_PLATFORM_TEXT_ENCODING_H_
#define KOVRA_PLATFORM_TEXT_ENCODING_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/byte_order.h"

// `text` in UTF-16, or nothing when it has no such form (it is not UTF-8).
std::optional<std::u16string> SystemTextToUtf16(std::string_view text);
// `text` in UTF-8, or nothing when it has no such form.
std::optional<std::string> SystemTextToUtf8(std::string_view text);

// The folder or file `path` as the bytes of a single-byte configuration
// file, which the client reads in the ANSI code page. On Windows that is
// `path` in the ANSI code page when every letter has its exact form there,
// else its short (8.3) form when the volume has one and that form has, else
// nothing: never a look-alike. On Linux it is `path` as it is.
std::optional<std::string> SingleBytePathForm(const std::string& path);

// A name of the existing file `path` that a client reading its command line
// in the ANSI code page opens: on Windows `path` itself when it has an exact
// ANSI form, else its short (8.3) form when that has one, else nothing. On
// Linux `path` as it is.
std::optional<std::string> LegacyCommandLinePath(const std::string& path);

#endif  // KOVRA_PLATFORM_TEXT_ENCODING_H_
