// What text and paths look like on this system: the characters that end a
// folder in a name and the upper-case mapping of its single-byte text.
#ifndef KOVRA_PLATFORM_SYSTEM_TEXT_H_
#define KOVRA_PLATFORM_SYSTEM_TEXT_H_

#include <string_view>

// The characters that end a directory part on this platform: backslash and
// colon on Windows, '/' on Linux.
extern const std::string_view kPathDelimiters;
// Every character at which the platform's file services end a folder in a
// name: the delimiters, and on Windows '/' as well (C:/work/Prod.kovra).
extern const std::string_view kFileNameSeparators;
// The separator appended to a directory: '\' on Windows, '/' on Linux.
extern const char kPathDelimiter;

// The upper-case mapping of a single-byte file's text, one entry per byte
// value. On Windows it is CharUpperBuffW's mapping of the ANSI code page's
// bytes; on Linux it maps the ASCII letters alone.
const unsigned char* AnsiUpperCaseTable();

#endif  // KOVRA_PLATFORM_SYSTEM_TEXT_H_
