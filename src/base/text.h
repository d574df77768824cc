// Pure text and path helpers that every build shares. Text is UTF-8 on both
// builds. Nothing here converts character sets.
#ifndef KOVRA_BASE_TEXT_H_
#define KOVRA_BASE_TEXT_H_

#include <string>
#include <string_view>

// The upper-case mapping of the ASCII letters alone, one entry per byte
// value: the mapping for Unicode text, whose characters the ANSI code page's
// mapping does not fit.
const unsigned char* AsciiUpperCaseTable();

// A blank: any character whose code is 32 or less, as the program's command
// line and its trimming count them.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The case of the ASCII letters alone changes; every other byte stays.
inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string AsciiLowerCase(std::string_view text);
// Whether the two texts are the same when ASCII letters compare without
// regard to case; every other byte must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Drops every leading and trailing blank.
std::string Trim(std::string_view text);

// Everything up to and including the last of `delimiters`, or "" when there is none.
std::string DirectoryPart(std::string_view path, std::string_view delimiters);
// Everything after the last of `delimiters`, or the whole text when there is none.
std::string FileNamePart(std::string_view path, std::string_view delimiters);

// The application's title: the executable's file name up to its first dot,
// every letter after the first in lower case ("KOVRA_Config.exe" gives
// "Kovra_config").
std::string ApplicationTitle(std::string_view executable_path, std::string_view delimiters);

#endif  // KOVRA_BASE_TEXT_H_
