// The file mechanics that the native registry store and the launch copy
// share: opening without waiting on a pipe or a device, reading no further
// than the size seen at open, replacing a file whole through a private file
// beside it, removing what killed writers left, and a lock waited for a
// bounded time.
#ifndef KOVRA_PLATFORM_POSIX_FILE_IO_H_
#define KOVRA_PLATFORM_POSIX_FILE_IO_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/posix/fd.h"
#include "platform/posix/unfinished_file.h"

// The folder part of `path` without its last slash ("." when it has none).
std::string FolderOf(const std::string& path);

// Opens `path` with `flags` and O_NONBLOCK, so that a named pipe without a
// writer, or a device that would make the open wait, cannot hold the caller
// at its open; `status` receives the open file's fstat. Invalid with errno
// set when either fails. The flag stays: the caller clears it for a pipe or
// a device that it means to read.
ScopedFd OpenWithoutWaiting(const std::string& path, int flags, struct stat& status);

// OpenWithoutWaiting for a file that must be a regular one: a file of any
// other kind is closed again and `kind` says what it is ("a named pipe"); a
// folder gives the system's own EISDIR. The descriptor keeps O_NONBLOCK,
// which a regular file's reads, writes and locks ignore. With `status`, it
// receives the open file's fstat.
ScopedFd OpenRegularFile(const std::string& path, int flags, std::string& kind,
                         struct stat* status = nullptr);

// Reads up to `size` bytes, retrying an interrupted read: the count read, 0
// at the end of the file, or -1 with errno set.
ssize_t ReadRetrying(int fd, char* buffer, size_t size);

// Reads until `size` bytes are in or the file ends: the count, or -1 with
// errno set. A caller that gives the size seen at open reads no further
// than that, however the file grows meanwhile.
ssize_t ReadUpTo(int fd, char* buffer, size_t size);

// A file written under a private name beside `target` and renamed over it
// when whole, so that a reader sees the old file or the new one, never half
// of one, and nothing is written through a link planted at the target's
// name. Dropped before Replace, it removes the private file; a signal that
// ends the process meanwhile removes it too (unfinished_file.h).
class ReplacingFile {
 public:
  // Makes the private file, `prefix` and six random characters, in the
  // folder of `target`. False with errno set when it cannot.
  bool Create(const std::string& target, const std::string& prefix);
  int fd() const { return fd_.get(); }

  // Whether the new file must survive a power cut once Replace returns.
  enum class Durability { kNone, kFlushed };
  // The step of Replace that failed, with its errno. After a failed flush of
  // the folder the target has been replaced all the same.
  enum class Step { kNone, kFile, kRename, kFolder };
  struct Outcome {
    Step failed = Step::kNone;
    int error = 0;
    bool replaced() const { return failed == Step::kNone || failed == Step::kFolder; }
  };
  // With kFlushed, flushes the file, renames it over the target and then
  // flushes the folder, so that the rename reaches the disk too; with
  // kNone, only closes and renames. kFile is the flush or the close.
  Outcome Replace(Durability durability);

 private:
  std::string folder_;
  std::string target_;
  UnfinishedFile temp_;
  ScopedFd fd_;
};

// Removes the files in `folder` whose names start with `prefix`: the private
// files of writers killed before their rename. Only for the holder of the
// lock under which such files are made.
void RemoveLeftovers(const std::string& folder, const std::string& prefix);

// Takes the lock `operation` (LOCK_SH or LOCK_EX) on `fd`, waiting at most
// kLockWaitSeconds while another process holds it, so that a holder stopped
// with Ctrl+Z holds nobody for ever. False with errno EWOULDBLOCK when the
// wait ran out, or the error of flock.
inline constexpr int kLockWaitSeconds = 10;
bool LockWithinWait(int fd, int operation);

#endif  // KOVRA_PLATFORM_POSIX_FILE_IO_H_
