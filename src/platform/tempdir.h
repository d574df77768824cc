// The user's temporary directory.
#ifndef KOVRA_PLATFORM_TEMPDIR_H_
#define KOVRA_PLATFORM_TEMPDIR_H_

#include <string>

// A folder of the user's own, as the platform gives it. On Windows,
// GetTempPathA (normally with a trailing backslash), given the buffer it asks
// for, however long; throws Exception "Cannot find the temporary folder" when
// the platform reports none. On Linux, $TMPDIR when set and not empty; else
// $XDG_RUNTIME_DIR when it names a folder of the user's own (not a link) that
// the user can write into and nobody else can; else the user's folder
// /tmp/kovra-<uid>, made 0700 when missing. When that name is held by another
// user, a link, a file, or a folder that fails those checks, the first folder
// /tmp/kovra-<uid>-XXXXXX (by name) of the user's own that passes them is
// taken, or a new one made with mkdtemp. Throws Exception "Cannot create
// folder %s: <why>" when no folder can be had.
std::string PlatformTempPath();

#endif  // KOVRA_PLATFORM_TEMPDIR_H_
