// The user's temporary directory.
#ifndef KOVRA_PLATFORM_TEMPDIR_H_
#define KOVRA_PLATFORM_TEMPDIR_H_

#include <string>

// Returns a temporary folder of the user's own.
// - On Windows it is what GetTempPathW gives, with a trailing backslash. The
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

// The temporary folder for the file `file_name`: PlatformTempPath's, except
// on Linux when $TMPDIR holds that name for another user (planted in a
// shared folder, where this user cannot remove it): then the user's own
// folder in /tmp, by the rule above, so nobody can block a name for others.
std::string PlatformTempPathFor(const std::string& file_name);

// The temporary folder that a launch would write its copy to.
struct TempFolderPlan {
  std::string path;     // the folder a launch would use, or "" when there is none
  bool exists = false;  // it is there now, as a folder
  // Why a launch could not write its copy there, or "" when it could. A
  // folder that the launch would make first counts as usable.
  std::string problem;
};

// Finds the folder by PlatformTempPath's rule, but makes nothing. On Linux a
// fallback folder that the launch would still have to make is named by its
// pattern, /tmp/kovra-<uid>-XXXXXX.
TempFolderPlan PlanTempFolder();

#endif  // KOVRA_PLATFORM_TEMPDIR_H_
