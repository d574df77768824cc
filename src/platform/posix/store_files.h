// The native registry store's rules for its files beyond the shared file
// mechanics of file_io.h: making its folder, following its links, and
// checking whose its files are.
#ifndef KOVRA_PLATFORM_POSIX_STORE_FILES_H_
#define KOVRA_PLATFORM_POSIX_STORE_FILES_H_

#include <string>

#include "platform/posix/file_io.h"

// The store's folder: $XDG_CONFIG_HOME/kovra when that is a full path, else
// kovra in the .config folder of $HOME or of the user's home.
std::string StoreFolder();

// Makes `folder` and its missing parents (mode 0700); false with errno set
// when it cannot.
bool MakeFolders(const std::string& folder);

// What the symbolic link at `path` leads to, one step, or "" when `path` is
// no link.
std::string NextInLink(const std::string& path);

// Returns the file that `path` names at the end of its symbolic links. A loop
// ends at a link, which the store's read has already refused.
std::string LinkTarget(std::string path);

// Why this user may not write the store at `store_path` in `folder`, when
// another user owns it: "<path> belongs to user X; run as X" for the folder
// (or, while the folder is missing, the folder that it would be made in,
// unless that is a shared sticky one), the store file, a link at its name or
// the file that the link leads to. A link to nothing is refused too, since a
// new store is never made through a link. "" when the store may be written.
std::string WhyNotOurStore(const std::string& folder, const std::string& store_path);

// Whether `path` (a link itself, not what it leads to) is this user's or is
// not there.
bool OursOrMissing(const std::string& path);

#endif  // KOVRA_PLATFORM_POSIX_STORE_FILES_H_
