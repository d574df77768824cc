// The one place where a Win32 error code becomes text.
#ifndef KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_
#define KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_

#include <string>

#include "platform/win32/win32.h"

// The system's message for `code` (FormatMessageA), without its line break;
// "error <code>" when the system has none.
// Its inserts ("%1" and the like) are dropped.
std::string Win32ErrorText(DWORD code);
// The same with "%1" filled by `subject` (the file a start failed on, say).
std::string Win32ErrorTextFor(DWORD code, const std::string& subject);

#endif  // KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_
