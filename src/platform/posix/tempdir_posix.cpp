#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/exception.h"
#include "platform/posix/fd.h"
#include "platform/posix/posix_error.h"
#include "platform/tempdir.h"

namespace {

// The folder of a user without TMPDIR or a runtime folder is made in this
// folder, which every user shares, so the user's own folder in it is what
// keeps one user's launch copies out of another user's way.
constexpr const char* kSharedTemp = "/tmp";

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Returns why `path` is not a folder of this user's own that the user can
// write into and nobody else can, or "" when it is. The name itself is looked
// at, never what a link at it leads to. The checks are made on the opened
// folder, so what was checked is what stands at the name; in a shared sticky
// folder nobody but its owner can put anything else there afterwards.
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
  if ((st.st_mode & S_IWUSR) == 0) return "its owner cannot write into it";
  return "";
}

// $XDG_RUNTIME_DIR is the user's own by the rules of whoever set it; it is
// taken only when it is an absolute name that checks out as such.
std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return "";
  return WhyNotOwnFolder(runtime).empty() ? std::string(runtime) : std::string();
}

// Returns the first folder of the user's own named <blocked>-XXXXXX, by name,
// that passes the checks, or "" when there is none. Look-alikes that others
// planted fail the checks and are passed over.
std::string FirstFallbackFolder(const std::string& blocked) {
  const std::string folder_name = blocked.substr(blocked.rfind('/') + 1);
  const std::string prefix = folder_name + "-";
  const size_t name_size = prefix.size() + 6;  // mkdtemp adds six characters.
  std::vector<std::string> names;
  std::error_code listing;
  for (std::filesystem::directory_iterator it(kSharedTemp, listing), end; !listing && it != end;
       it.increment(listing)) {
    const std::string name = it->path().filename().string();
    if (name.size() == name_size && name.compare(0, prefix.size(), prefix) == 0) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string folder = std::string(kSharedTemp) + "/" + name;
    if (WhyNotOwnFolder(folder).empty()) return folder;
  }
  return "";
}

// Returns the user's folder when its own name is held. In a sticky shared
// folder the user cannot remove what another user planted at the name, so the
// launch goes on in a folder that only the user can have made. Every launch
// takes the first such folder by name, so the copies stay together; a new one
// is made only when there is none.
std::string FallbackFolder(const std::string& blocked) {
  const std::string found = FirstFallbackFolder(blocked);
  if (!found.empty()) return found;
  std::string made = blocked + "-XXXXXX";
  if (mkdtemp(made.data()) == nullptr) {  // mkdtemp makes it with mode 0700.
    throw PosixError("Cannot create folder %s", made, errno);
  }
  const std::string why_not = WhyNotOwnFolder(made);
  if (!why_not.empty()) {
    throw FailureWithReason("Cannot create folder %s", made, why_not);
  }
  return made;
}

// The user's folder in the shared temporary folder, /tmp/kovra-<uid>.
std::string UserFolderName() {
  return std::string(kSharedTemp) + "/kovra-" + std::to_string(geteuid());
}

// Returns the user's folder in the shared temporary folder, made with mode
// 0700 when it is not there. A name that someone else holds (planted before
// the user's first launch, perhaps on purpose), or that fails the checks
// otherwise, is never used or followed: the fallback folder is taken instead.
std::string UserFolder() {
  const std::string folder = UserFolderName();
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw PosixError("Cannot create folder %s", folder, errno);
  }
  if (WhyNotOwnFolder(folder).empty()) return folder;
  return FallbackFolder(folder);
}

// The temporary-folder rule: $TMPDIR when set and not empty, else
// $XDG_RUNTIME_DIR when it is the user's own, else /tmp/kovra-<uid> (or the
// user's fallback beside it). With `make` a missing folder of the user's is
// made; without it nothing is made.
TempFolderPlan WalkTempFolder(bool make) {
  TempFolderPlan plan;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') {
    plan.path = tmpdir;
    if (make) return plan;  // a launch learns what is wrong with it from the copy's creation
    struct stat st;
    plan.exists = stat(tmpdir, &st) == 0 && S_ISDIR(st.st_mode);
    if (!plan.exists) plan.problem = "$TMPDIR names no folder";
    return plan;
  }
  plan.path = RuntimeFolder();
  if (!plan.path.empty()) {
    plan.exists = true;
    return plan;
  }
  if (make) {
    plan.path = UserFolder();
    plan.exists = true;
    return plan;
  }
  plan.path = UserFolderName();
  struct stat st;
  if (lstat(plan.path.c_str(), &st) != 0) {
    // A missing folder is made by the launch; any other failure stops it.
    if (errno != ENOENT) plan.problem = ErrnoText(errno);
    return plan;
  }
  if (WhyNotOwnFolder(plan.path).empty()) {
    plan.exists = true;
    return plan;
  }
  const std::string fallback = FirstFallbackFolder(plan.path);
  plan.exists = !fallback.empty();
  plan.path = plan.exists ? fallback : plan.path + "-XXXXXX";
  return plan;
}

}  // namespace

std::string PlatformTempPath() { return WalkTempFolder(/*make=*/true).path; }

std::string PlatformTempPathFor(const std::string& file_name) {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir == nullptr || *tmpdir == '\0') return PlatformTempPath();
  struct stat st;
  const std::string at = WithoutTrailingSlashes(tmpdir) + "/" + file_name;
  if (lstat(at.c_str(), &st) == 0 && st.st_uid != geteuid()) return UserFolder();
  return tmpdir;
}

TempFolderPlan PlanTempFolder() { return WalkTempFolder(/*make=*/false); }
