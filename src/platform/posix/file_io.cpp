#include "platform/posix/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace {

// Tells what a file of mode `mode` is, when it is no regular file.
std::string FileKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "an unknown kind of file";
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

ScopedFd OpenWithoutWaiting(const std::string& path, int flags, struct stat& status) {
  ScopedFd fd(open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (fd.valid() && fstat(fd.get(), &status) != 0) return ScopedFd();
  return fd;
}

ScopedFd OpenRegularFile(const std::string& path, int flags, std::string& kind,
                         struct stat* status) {
  kind.clear();
  struct stat own;
  struct stat& st = status != nullptr ? *status : own;
  ScopedFd fd = OpenWithoutWaiting(path, flags, st);
  if (!fd.valid()) {
    // A socket cannot be opened at all; `kind` says what it is rather than
    // ENXIO.
    const int error = errno;
    if (error == ENXIO && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      kind = FileKind(st.st_mode);
    }
    errno = error;
    return fd;
  }
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return ScopedFd();
  }
  if (!S_ISREG(st.st_mode)) {
    kind = FileKind(st.st_mode);
    return ScopedFd();
  }
  return fd;
}

ssize_t ReadRetrying(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t ReadUpTo(int fd, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ReadRetrying(fd, buffer + got, size - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool ReplacingFile::Create(const std::string& target, const std::string& prefix) {
  folder_ = FolderOf(target);
  target_ = target;
  fd_ = ScopedFd(temp_.Create(folder_ + "/" + prefix + "XXXXXX"));
  return fd_.valid();
}

ReplacingFile::Outcome ReplacingFile::Replace(Durability durability) {
  const bool flushed = durability == Durability::kNone || fsync(fd_.get()) == 0;
  if (!flushed || !fd_.Close()) return {Step::kFile, errno};  // The file goes with `temp_`.
  if (rename(temp_.name().c_str(), target_.c_str()) != 0) return {Step::kRename, errno};
  temp_.Done();
  if (durability == Durability::kNone) return {};
  ScopedFd dir(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() || fsync(dir.get()) != 0) return {Step::kFolder, errno};
  return {};
}

void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (std::string_view(entry->d_name).rfind(prefix, 0) == 0) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

bool LockWithinWait(int fd, int operation) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= kLockWaitSeconds) {
      errno = EWOULDBLOCK;
      return false;
    }
    const timespec pause = {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}
