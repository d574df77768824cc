// The one place where the Linux stand-ins turn an errno into message text.
#ifndef KOVRA_PLATFORM_POSIX_POSIX_ERROR_H_
#define KOVRA_PLATFORM_POSIX_POSIX_ERROR_H_

#include <cstring>
#include <string>

inline std::string ErrnoText(int error) { return std::strerror(error); }

#endif  // KOVRA_PLATFORM_POSIX_POSIX_ERROR_H_
