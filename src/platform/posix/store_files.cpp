#include "platform/posix/store_files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The user's login name, or the number when the system knows no name.
std::string UserName(uid_t uid) {
  std::vector<char> buffer(16 * 1024);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string BelongsTo(const std::string& path, uid_t owner) {
  const std::string name = UserName(owner);
  return path + " belongs to user " + name + "; run as " + name;
}

// The folder that a missing store folder would be made in: the deepest one
// of its parents that exists.
std::string NearestExistingFolder(std::string folder) {
  struct stat st;
  while (folder.size() > 1 && lstat(folder.c_str(), &st) != 0) folder = FolderOf(folder);
  return folder;
}

}  // namespace

std::string NextInLink(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return "";
  const std::string link(target, static_cast<size_t>(n));
  return link.front() == '/' ? link : FolderOf(path) + "/" + link;
}

bool MakeFolders(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  return MakeFolders(folder.substr(0, slash)) &&
         (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::string next = NextInLink(path);
    if (next.empty()) return path;
    path = std::move(next);
  }
  return path;
}

bool OursOrMissing(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) != 0 || st.st_uid == geteuid();
}

// Root may write anywhere, and a user may have been given the right to write
// another user's folder; either would leave the store to a user who then
// cannot read or change it. So the owner is checked, not the right.
std::string WhyNotOurStore(const std::string& folder, const std::string& store_path) {
  const uid_t me = geteuid();
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) {
    const std::string parent = NearestExistingFolder(folder);
    // A shared sticky folder (/tmp) lets everyone make a folder of their own.
    if (stat(parent.c_str(), &st) == 0 && st.st_uid != me && (st.st_mode & S_ISVTX) == 0) {
      return BelongsTo(parent, st.st_uid);
    }
    return "";
  }
  if (st.st_uid != me) return BelongsTo(folder, st.st_uid);
  if (S_ISLNK(st.st_mode) && stat(folder.c_str(), &st) == 0 && st.st_uid != me) {
    return BelongsTo(folder, st.st_uid);
  }
  if (lstat(store_path.c_str(), &st) != 0) return "";
  if (st.st_uid != me) return BelongsTo(store_path, st.st_uid);
  if (!S_ISLNK(st.st_mode)) return "";
  // Each link on the way is looked at, and the file at its end.
  std::string path = store_path;
  for (int hops = 0; hops < 40 && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
    if (st.st_uid != me) return BelongsTo(path, st.st_uid);
    path = NextInLink(path);
  }
  if (stat(store_path.c_str(), &st) != 0) {
    return store_path + " is a symbolic link to a file that is not there; a new store is " +
           "never made through a link";
  }
  if (st.st_uid != me) return BelongsTo(LinkTarget(store_path), st.st_uid);
  return "";
}

std::string StoreFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/kovra";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : "/";
  }
  return std::string(home) + "/.config/kovra";
}
