// The file services of the native registry store: opening its files without
// waiting on a pipe or a device, following its links, checking whose its
// files are, and waiting a bounded time for its lock.
#ifndef KOVRA_PLATFORM_POSIX_STORE_FILES_H_
#define KOVRA_PLATFORM_POSIX_STORE_FILES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/posix/fd.h"

// Makes `folder` and its missing parents (mode 0700); false with errno set
// when it cannot.
bool MakeFolders(const std::string& folder);

// The folder part of `path` without its last slash ("." when it has none).
std::string FolderOf(const std::string& path);

// What the symbolic link at `path` leads to, one step, or "" when `path` is
// no link.
std::string NextInLink(const std::string& path);

// Returns the file that `path` names at the end of its symbolic links. A loop
// ends at a link, which the store's read has already refused.
std::string LinkTarget(std::string path);

// Opens `path` with `flags` without waiting on a named pipe, or on a device
// that would make the open wait; errno holds ENOENT and the like as open
// gives them. A file that is no regular file is closed again, and `kind`
// says what it is (a folder gives the system's own EISDIR). The descriptor
// keeps O_NONBLOCK, which a regular file's reads, writes and locks ignore.
// With `status`, it receives the open file's fstat, so that callers need not
// ask again.
ScopedFd OpenRegularFile(const std::string& path, int flags, std::string& kind,
                         struct stat* status = nullptr);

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

// Takes the lock `operation` (LOCK_SH or LOCK_EX) on `fd`, waiting at most
// kLockWaitSeconds while another process holds it. False with errno
// EWOULDBLOCK when the wait ran out, or the error of flock.
inline constexpr int kLockWaitSeconds = 10;
bool LockWithinWait(int fd, int operation);

#endif  // KOVRA_PLATFORM_POSIX_STORE_FILES_H_
