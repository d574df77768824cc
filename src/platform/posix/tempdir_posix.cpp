#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/exception.h"
#include "platform/posix/fd.h"
#include "platform/posix/posix_error.h"
#include "platform/tempdir.h"

namespace {

// Where the folder of a user without TMPDIR or a runtime folder is made: the
// folder that every user shares, so the user's own folder in it is what keeps
// one user's launch copies out of another user's way.
constexpr const char* kSharedTemp = "/tmp";

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Why `path` is not a folder of this user's own that nobody else can write
// into; "" when it is. The name itself is looked at, never what a link at it
// leads to. The checks are made on the opened folder, so what was checked is
// what stands at the name; in a shared sticky folder nobody but its owner
// can put anything else there afterwards.
std::string WhyNotOwnFolder(const std::string& path) {
  const std::string name = WithoutTrailingSlashes(path);
  ScopedFd fd(open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!fd.valid()) {
    const int error = errno;
    if (lstat(name.c_str(), &st) != 0) return ErrnoText(error);
    if (S_ISLNK(st.st_mode)) return "a symbolic link is in its place";
    if (st.st_uid != geteuid()) return "it belongs to another user";
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    return ErrnoText(error);
  }
  if (fstat(fd.get(), &st) != 0) return ErrnoText(errno);
  if (st.st_uid != geteuid()) return "it belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users can write into it";
  return "";
}

// $XDG_RUNTIME_DIR is the user's own by the rules of whoever set it; it is
// taken only when it is an absolute name that checks out as such.
std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return "";
  return WhyNotOwnFolder(runtime).empty() ? std::string(runtime) : std::string();
}

// The user's folder in the shared temporary folder, made 0700 when it is not
// there. A name that someone else holds (planted before the user's first
// launch, perhaps on purpose) is refused, never used or followed.
std::string UserFolder() {
  const std::string folder = std::string(kSharedTemp) + "/kovra-" + std::to_string(geteuid());
  const std::string cannot = FormatMessage1("Cannot create folder %s", folder);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw Exception(cannot + ": " + ErrnoText(errno));
  }
  const std::string why_not = WhyNotOwnFolder(folder);
  if (!why_not.empty()) throw Exception(cannot + ": " + why_not);
  return folder;
}

}  // namespace

std::string PlatformTempPath() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
  std::string runtime = RuntimeFolder();
  if (!runtime.empty()) return runtime;
  return UserFolder();
}
