// The parse, the format and the keys of the native registry store share what
// this file holds: the root key, the headers that a store file may start with
// and the encodings each one sets, and the normal form of a key path.
#ifndef KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_SYNTAX_H_
#define KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_SYNTAX_H_

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/text.h"

inline constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT";

// A text is in the store's single-byte code page, Windows-1252 (codepage.h),
// in UTF-8 or in UTF-16 LE.
enum class RegEncoding { kSingleByte, kUtf8, kUtf16Le };

// Each header that a store file may start with says how the file encodes its
// text. A byte-order mark at the start of the file, when there is one, decides
// the text's encoding instead of the header.
struct RegFileHeader {
  std::string_view line;
  RegEncoding text;     // of the whole file, when it starts without a mark
  RegEncoding strings;  // of the hex(1), hex(2) and hex(7) data
};

inline constexpr RegFileHeader kRegFileHeaders[] = {
    {"REGEDIT4", RegEncoding::kSingleByte, RegEncoding::kSingleByte},
    {"Windows Registry Editor Version 5.00", RegEncoding::kUtf8, RegEncoding::kUtf16Le},
};
// The store writes its files under this header.
inline constexpr const RegFileHeader& kStoreHeader = kRegFileHeaders[0];

// Returns the header that `line` is, compared without regard to ASCII case,
// or nullptr.
inline const RegFileHeader* FindRegFileHeader(std::string_view line) {
  const RegFileHeader* found = std::find_if(
      std::begin(kRegFileHeaders), std::end(kRegFileHeaders),
      [line](const RegFileHeader& header) { return EqualsIgnoreCase(line, header.line); });
  return found == std::end(kRegFileHeaders) ? nullptr : found;
}

// Returns `path` without the backslashes at its ends.
inline std::string_view NormalKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

#endif  // KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_SYNTAX_H_
