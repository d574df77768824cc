// How a text file is encoded, as its byte-order mark tells, and UTF-16 text
// as the bytes of a file.
#ifndef KOVRA_BASE_BYTE_ORDER_H_
#define KOVRA_BASE_BYTE_ORDER_H_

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

#endif  // KOVRA_BASE_BYTE_ORDER_H_
