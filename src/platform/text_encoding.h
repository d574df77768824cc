// How text files are encoded: the byte-order marks that announce Unicode, and
// the conversion of the system's own text into Unicode, for the launch copies
// of configuration files saved as UTF-16 or UTF-8. The system's text is the
// ANSI code page on Windows, and UTF-8 on Linux, where paths are UTF-8.
#ifndef KOVRA_PLATFORM_TEXT_ENCODING_H_
#define KOVRA_PLATFORM_TEXT_ENCODING_H_

#include <optional>
#include <string>
#include <string_view>

// How a text file is encoded, as its first bytes tell.
enum class TextEncoding { kSingleByte, kUtf8, kUtf16Le, kUtf16Be };

// The encoding that the start of a file announces with a byte-order mark:
// FF FE is UTF-16 LE, FE FF is UTF-16 BE, EF BB BF is UTF-8, and any other
// start is single-byte text. Returns nothing while `start` is the beginning
// of a mark and the file may go on (`complete` is false).
std::optional<TextEncoding> EncodingOfStart(std::string_view start, bool complete);
// The byte-order mark that begins a file in `encoding`; single-byte text has
// none.
std::string_view ByteOrderMark(TextEncoding encoding);
// UTF-16 text as the bytes of `encoding`, one of the two UTF-16 encodings.
std::string Utf16Bytes(std::u16string_view text, TextEncoding encoding);

// `text` in UTF-16, or nothing when it has no such form (on Linux: it is not
// UTF-8).
std::optional<std::u16string> SystemTextToUtf16(std::string_view text);
// `text` in UTF-8, or nothing when it has no such form.
std::optional<std::string> SystemTextToUtf8(std::string_view text);

#endif  // KOVRA_PLATFORM_TEXT_ENCODING_H_
