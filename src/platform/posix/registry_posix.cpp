// HKEY_CLASSES_ROOT as one REGEDIT4 file, $XDG_CONFIG_HOME/kovra/
// HKEY_CLASSES_ROOT.reg. A writer holds an exclusive lock on a separate lock
// file, never unlinked, for the registry object's whole life, so readers
// (under a shared lock) see all of one operation's writes or none of them.
// Every change is written whole to a new file beside the store, flushed, and
// renamed over it, and the folder is flushed: a kill at any moment leaves the
// old store or the new one. A store that cannot be read or parsed is reported
// and never overwritten; a store whose file is marked read-only is read but
// never written. A store that is a symbolic link is written through to the
// file at the link's end (the new file made beside that file), so the link
// stays.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/exception.h"
#include "platform/posix/fd.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/regfile.h"
#include "platform/registry.h"

namespace {

constexpr char kStoreName[] = "HKEY_CLASSES_ROOT.reg";
constexpr char kLockName[] = "HKEY_CLASSES_ROOT.reg.lock";
constexpr char kNewPrefix[] = "HKEY_CLASSES_ROOT.reg.new-";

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

// Makes `folder` and its missing parents (mode 0700).
bool MakeFolders(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  return MakeFolders(folder.substr(0, slash)) &&
         (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that `path` names at the end of its symbolic links. A loop ends
// at a link, which the store's read has already refused.
std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return path;
    const std::string link(target, static_cast<size_t>(n));
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  return path;
}

}  // namespace

struct Registry::Impl {
  explicit Impl(RegistryAccess a) : access(a) {}

  RegistryAccess access;
  std::string folder = StoreFolder();
  std::string store_path = folder + "/" + kStoreName;
  ScopedFd lock;
  bool loaded = false;
  bool writable = false;  // the exclusive lock is held and the store may be replaced
  mode_t store_mode = 0600;
  RegStore store;                      // a writer's whole store; a reader's one open key
  std::string text;                    // a reader's text of the store, parsed a key at a time
  std::optional<std::string> current;  // the open key's path
  std::string unwritable;              // why the store may not be written, when so
  std::string open_failure;            // why the last OpenKey failed

  void Load();
  void LoadForReading();
  void LoadForWriting();
  void ReadStore();
  void RemoveLeftovers(const std::string& in_folder) const;
  bool Save();
  void Unwritable(int error);
};

void Registry::Impl::Load() {
  if (loaded) return;
  if (access == RegistryAccess::kWrite) {
    LoadForWriting();
  } else {
    LoadForReading();
  }
  loaded = true;
}

void Registry::Impl::LoadForReading() {
  // The lock file is made when the folder allows it; a read-only folder
  // without one is read as it stands (writers only ever rename whole files).
  const std::string lock_path = folder + "/" + kLockName;
  lock = ScopedFd(open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid()) lock = ScopedFd(open(lock_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (lock.valid()) {
    while (flock(lock.get(), LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  ReadStore();
  lock.Close();
}

void Registry::Impl::Unwritable(int error) { unwritable = ErrnoText(error); }

void Registry::Impl::LoadForWriting() {
  if (!MakeFolders(folder)) {
    Unwritable(errno);
    return;
  }
  const std::string lock_path = folder + "/" + kLockName;
  lock = ScopedFd(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid()) {
    Unwritable(errno);
    return;
  }
  while (flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      Unwritable(errno);
      lock.Close();
      return;
    }
  }
  ReadStore();
  struct stat st;
  if (stat(store_path.c_str(), &st) == 0) {
    store_mode = st.st_mode & 07777;
    if ((st.st_mode & S_IWUSR) == 0) {  // marked read-only: read, never written
      unwritable = "The registry store is marked read-only";
      return;
    }
  }
  // The new file is made in the folder of the store's file: a folder that
  // this user may not write is a store that may not be written.
  const std::string target_folder = FolderOf(LinkTarget(store_path));
  if (faccessat(AT_FDCWD, target_folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    Unwritable(errno);
    return;
  }
  writable = true;
  RemoveLeftovers(folder);
  if (target_folder != folder) RemoveLeftovers(target_folder);
}

void Registry::Impl::ReadStore() {
  ScopedFd fd(open(store_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return;  // no store yet: no keys
    throw Exception("Cannot read registry store " + store_path + ": " + ErrnoText(errno));
  }
  text.clear();
  struct stat st;
  if (fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) text.reserve(st.st_size);
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception("Cannot read registry store " + store_path + ": " + ErrnoText(errno));
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  if (access == RegistryAccess::kWrite) {
    store = ParseRegFile(text, store_path);
    text = std::string();
  }
}

// New files left by a writer that was killed before its rename; only the
// holder of the exclusive lock ever makes them, so they are stale now.
void Registry::Impl::RemoveLeftovers(const std::string& in_folder) const {
  DIR* dir = opendir(in_folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (std::string_view(entry->d_name).rfind(kNewPrefix, 0) == 0) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

// Replaces the file with `store`; on failure, open_failure says why.
bool Registry::Impl::Save() {
  const std::string contents = FormatRegFile(store);
  const std::string target = LinkTarget(store_path);
  const std::string target_folder = FolderOf(target);
  std::string temp_path = target_folder + "/" + kNewPrefix + "XXXXXX";
  ScopedFd fd(mkostemp(temp_path.data(), O_CLOEXEC));
  if (!fd.valid()) {
    open_failure = ErrnoText(errno);
    return false;
  }
  const bool written = WriteAll(fd.get(), contents.data(), contents.size()) &&
                       fchmod(fd.get(), store_mode) == 0 && fsync(fd.get()) == 0 && fd.Close();
  if (!written || rename(temp_path.c_str(), target.c_str()) != 0) {
    open_failure = ErrnoText(errno);
    unlink(temp_path.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  ScopedFd dir(open(target_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) fsync(dir.get());
  return true;
}

Registry::Registry(RegistryAccess access) : impl_(std::make_unique<Impl>(access)) {}

Registry::~Registry() = default;

bool Registry::OpenKey(const std::string& path, bool create) {
  CloseKey();
  impl_->open_failure.clear();
  impl_->Load();
  // A reader checks the whole text and keeps only the key it opens.
  if (impl_->access == RegistryAccess::kRead) {
    impl_->store = ParseRegFileKey(impl_->text, path, impl_->store_path);
  }
  const bool exists = impl_->store.FindKey(path) != nullptr;
  if (create && !impl_->writable) {  // write access asked and not to be had
    impl_->open_failure = impl_->unwritable;
    return false;
  }
  if (exists) {
    impl_->current = path;
    return true;
  }
  if (!create) return false;
  // Changed in place; a failed save takes the change back.
  const size_t keys_before = impl_->store.keys().size();
  impl_->store.CreateKey(path);
  if (!impl_->Save()) {
    impl_->store.RemoveKeysFrom(keys_before);
    return false;
  }
  impl_->current = path;
  return true;
}

std::string Registry::ReadString(const std::string& name) {
  RegKey* key = impl_->current ? impl_->store.FindKey(*impl_->current) : nullptr;
  if (key == nullptr) throw Exception("Failed to get data for '" + name + "'");
  const RegValue* value = RegStore::FindValue(*key, name);
  // Data of no bytes reads as empty whatever its type, as the system's own
  // registry gives it.
  if (value == nullptr || value->data.empty()) return "";
  if (value->type != kRegSz && value->type != kRegExpandSz) {
    throw Exception("Invalid data type for '" + name + "'");
  }
  return value->data.substr(0, value->data.find('\0'));
}

void Registry::WriteString(const std::string& name, const std::string& text) {
  const std::string failed = "Failed to set data for '" + name + "'";
  if (!impl_->current || !impl_->writable) throw Exception(failed);
  RegKey* key = impl_->store.FindKey(*impl_->current);
  if (key == nullptr) throw Exception(failed);
  // Changed in place; a failed save takes the change back.
  const RegValue* old = RegStore::FindValue(*key, name);
  const std::optional<RegValue> before = old ? std::optional<RegValue>(*old) : std::nullopt;
  RegStore::SetValue(*key, name, kRegSz, text + '\0');
  if (impl_->Save()) return;
  if (before) {
    RegStore::SetValue(*key, name, before->type, before->data);
  } else {
    RegStore::RemoveLastValue(*key);
  }
  // The reason, as the file messages give theirs: a full disk and a
  // read-only one want different fixes.
  throw Exception(impl_->open_failure.empty() ? failed : failed + ": " + impl_->open_failure);
}

const std::string& Registry::OpenKeyFailure() const { return impl_->open_failure; }

void Registry::CloseKey() { impl_->current.reset(); }
