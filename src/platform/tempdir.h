// The user's temporary directory.
#ifndef KOVRA_PLATFORM_TEMPDIR_H_
#define KOVRA_PLATFORM_TEMPDIR_H_

#include <string>

// As the platform reports it: GetTempPathA with a buffer of 260 characters on
// Windows (normally with a trailing backslash); $TMPDIR when set and not
// empty, else /tmp, on Linux. "" when the platform reports none.
std::string PlatformTempPath();

#endif  // KOVRA_PLATFORM_TEMPDIR_H_
