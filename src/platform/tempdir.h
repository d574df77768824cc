// The user's temporary directory.
#ifndef KOVRA_PLATFORM_TEMPDIR_H_
#define KOVRA_PLATFORM_TEMPDIR_H_

#include <string>

// Returns a temporary folder of the user's own.
// - On Windows it is what GetTempPathA gives, with a trailing backslash. The
//   buffer grows to the size the call asks for, however long. Throws
//   Exception "Cannot find the temporary folder" when the system reports
//   none.
// - On Linux it is $TMPDIR, as set, when it is set and not empty. Else it is
//   $XDG_RUNTIME_DIR when that names a folder of the user's own (not a link)
//   that the user can write into and nobody else can. Else it is the user's
//   folder /tmp/kovra-<uid>, made with mode 0700 when missing. When another
//   user holds that name, or a link, a file or a folder that fails those
//   checks is there, the first folder /tmp/kovra-<uid>-XXXXXX (by name) that
//   passes them is taken, or mkdtemp makes a new one. Throws Exception
//   "Cannot create folder %s: <why>" when no folder can be had. The result
//   ends with a slash only when the variable it came from does.
std::string PlatformTempPath();

#endif  // KOVRA_PLATFORM_TEMPDIR_H_
