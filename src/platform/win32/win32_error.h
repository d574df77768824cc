// The one place where a Win32 error code becomes text.
#ifndef KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_
#define KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_

#include <string>

#include "base/exception.h"
#include "platform/win32/win32.h"

// The system's message for `code` (FormatMessageW) without its line break and
// with its inserts ("%1" and the like) dropped; "error <code>" when the
// system has none.
std::string Win32ErrorText(DWORD code);

// FirstInsert says what becomes of the "%1" in the system's message, as in
// "%1 is not a valid Win32 application.".
enum class FirstInsert {
  kDropped,  // The insert is left out with the space before it.
  kSubject,  // The subject fills the insert.
};

// The failure of a system call on `subject`: `format` with its "%s" filled by
// `subject`, a colon and the system's message for `code`, as in "Cannot open
// file C:\x.txt: Access is denied.". The message's other inserts are dropped.
Exception WindowsError(const char* format, const std::string& subject, DWORD code,
                       FirstInsert first_insert = FirstInsert::kDropped);

#endif  // KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_
