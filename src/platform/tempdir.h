// The user's temporary directory.
#ifndef KOVRA_PLATFORM_TEMPDIR_H_
#define KOVRA_PLATFORM_TEMPDIR_H_

#include <string>

// A folder of the user's own, as the platform gives it. On Windows,
// GetTempPathA with a buffer of 260 characters (normally with a trailing
// backslash); "" when the platform reports none. On Linux, $TMPDIR when set
// and not empty; else $XDG_RUNTIME_DIR when it names a folder of the user's
// own (not a link) that nobody else can write into; else the user's folder
// /tmp/kovra-<uid>, made 0700 when missing. Throws Exception "Cannot create
// folder %s: <why>" when that name is held by another user, a link, a file
// or a folder that others can write into, or cannot be made.
std::string PlatformTempPath();

#endif  // KOVRA_PLATFORM_TEMPDIR_H_
