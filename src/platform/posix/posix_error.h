// This header is the one place where the Linux stand-ins turn an errno into
// text.
#ifndef KOVRA_PLATFORM_POSIX_POSIX_ERROR_H_
#define KOVRA_PLATFORM_POSIX_POSIX_ERROR_H_

#include <cstring>
#include <string>

#include "base/exception.h"

// Returns the system's reason for `error` ("Permission denied"), for a caller
// that reports the reason on its own.
inline std::string ErrnoText(int error) { return std::strerror(error); }

// Returns the failure of a system call on `subject`: `format` with its "%s"
// filled by `subject`, a colon and the system's reason for `error`, as in
// "Cannot open file /tmp/x: Permission denied". A format without "%s" leaves
// `subject` out. The caller takes `error` from errno before another call can
// change it.
inline Exception PosixError(const char* format, const std::string& subject, int error) {
  return FailureWithReason(format, subject, ErrnoText(error));
}

#endif  // KOVRA_PLATFORM_POSIX_POSIX_ERROR_H_
