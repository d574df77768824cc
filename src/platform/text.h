// Pure text and path helpers that every build shares. Text is bytes of the
// ANSI code page; nothing here converts character sets.
#ifndef KOVRA_PLATFORM_TEXT_H_
#define KOVRA_PLATFORM_TEXT_H_

#include <string>
#include <string_view>

// The characters that end a directory part on this platform: backslash and
// colon on Windows, '/' on Linux.
extern const std::string_view kPathDelimiters;
// Every character at which the platform's file services end a folder in a
// name: the delimiters, and '/' too on Windows (C:/work/Prod.kovra). The
// launch copy's name is taken from a name by these.
extern const std::string_view kFileNameSeparators;
// The separator appended to a directory: '\' on Windows, '/' on Linux.
extern const char kPathDelimiter;

// The system's upper-case mapping of the ANSI code page, one entry per byte
// value (CharUpperBuffA on Windows; the ASCII letters on Linux).
const unsigned char* AnsiUpperCaseTable();
// The upper-case mapping of the ASCII letters alone, one entry per byte value:
// the mapping of Unicode text, whose other letters no byte stands for.
const unsigned char* AsciiUpperCaseTable();

// A blank: any character whose code is 32 or less, as the program's command
// line and its trimming count them.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Only the ASCII letters A to Z are changed; every other byte stays.
inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// Only the ASCII letters a to z are changed; every other byte stays.
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string AsciiLowerCase(std::string_view text);
// Whether the two texts are the same when ASCII letters compare without
// regard to case; every other byte must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Drops every leading and trailing blank.
std::string Trim(std::string_view text);

// Everything up to and including the last delimiter, or "" when there is none.
std::string DirectoryPart(std::string_view path, std::string_view delimiters = kPathDelimiters);
// Everything after the last delimiter, or the whole text when there is none.
std::string FileNamePart(std::string_view path, std::string_view delimiters = kPathDelimiters);

// The application's title: the executable's file name up to its first dot,
// every letter after the first in lower case ("KOVRA_Config.exe" gives
// "Kovra_config").
std::string ApplicationTitle(std::string_view executable_path,
                             std::string_view delimiters = kPathDelimiters);

#endif  // KOVRA_PLATFORM_TEXT_H_
