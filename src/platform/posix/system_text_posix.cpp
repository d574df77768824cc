#include "base/text.h"
#include "platform/system_text.h"

const std::string_view kPathDelimiters = "/";
const char kPathDelimiter = '/';
const std::string_view kFileNameSeparators = "/";

// Linux has no ANSI code page: its paths are UTF-8, whose letters outside
// ASCII no byte stands for.
const unsigned char* AnsiUpperCaseTable() { return AsciiUpperCaseTable(); }
