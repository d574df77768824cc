// What the parse, the format and the keys of the native registry store share:
// the root key, the headers a store file may start with, and the normal form
// of a key path.
#ifndef KOVRA_PLATFORM_POSIX_REGFILE_SYNTAX_H_
#define KOVRA_PLATFORM_POSIX_REGFILE_SYNTAX_H_

#include <string_view>

#include "platform/text.h"

inline constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT";

inline constexpr std::string_view kHeader = "REGEDIT4";
inline constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";

// `path` without the backslashes at its ends.
inline std::string_view NormalKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

#endif  // KOVRA_PLATFORM_POSIX_REGFILE_SYNTAX_H_
