// This file keeps HKEY_CLASSES_ROOT as one REGEDIT4 file,
// $XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg. A writer holds an exclusive
// lock on a separate lock file, never unlinked, for the registry object's
// whole life, so readers (under a shared lock) see all of one operation's
// writes or none of them.
// Every change is written whole to a new file beside the store, flushed, and
// renamed over it, and the folder is flushed: a kill at any moment leaves the
// old store or the new one. A store that cannot be read or parsed is reported
// and never overwritten; a store whose file is marked read-only is read but
// never written. A store that is a symbolic link is written through to the file
// at the link's end (the new file made beside that file), so the link stays.
// The store and its lock file are opened without waiting and must be regular
// files: a named pipe would hold every operation at its open, and a device such
// as /dev/zero would be read until memory ran out. The lock is waited for a
// bounded time, so a writer stopped while it holds it (Ctrl+Z) holds nobody
// for ever. A store of another user's (root with a user's HOME) is read but
// never written, so it stays the user's, and no link of another user's is
// followed. Running out of memory is reported as the store's failure, as any
// other.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "platform/posix/fd.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/regfile/regfile.h"
#include "platform/posix/store_files.h"
#include "platform/posix/unfinished_file.h"
#include "platform/registry.h"

namespace {

constexpr char kStoreName[] = "HKEY_CLASSES_ROOT.reg";
constexpr char kLockName[] = "HKEY_CLASSES_ROOT.reg.lock";
constexpr char kNewPrefix[] = "HKEY_CLASSES_ROOT.reg.new-";

// This is the message of a failed read of the store; its "%s" takes the
// store's path.
constexpr char kCannotRead[] = "Cannot read registry store %s";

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

}  // namespace

struct Registry::Impl {
  explicit Impl(RegistryAccess a) : access(a) {}

  RegistryAccess access;
  std::string folder = StoreFolder();
  std::string store_path = folder + "/" + kStoreName;
  ScopedFd lock;
  bool loaded = false;
  // This is set when the exclusive lock is held and the store may be
  // replaced.
  bool writable = false;
  mode_t store_mode = 0600;
  // A writer holds the whole store here; a reader holds its one open key.
  RegStore store;
  // A reader holds the text of the store here and parses it a key at a time;
  // `text` views `text_bytes`, which no fill of zeros goes before the read.
  std::unique_ptr<char[]> text_bytes;
  std::string_view text;
  void DropText() {
    text = {};
    text_bytes.reset();
  }
  std::optional<std::string> current;  // This is the open key's path.
  std::string unwritable;              // This says why the store may not be written.
  std::string open_failure;            // This says why the last OpenKey failed.
  std::string locked_out;              // This is the failure of a lock not had in time.

  void Load();
  // The failure of every operation while another process holds the lock.
  Exception Locked();
  void LoadForReading();
  void LoadForWriting();
  void ReadStore();
  void RemoveLeftovers(const std::string& in_folder) const;
  bool Save();
  void Unwritable(int error);
  // Why the store may not be changed, or "" when it may.
  std::string WhyNotWritable() const;
  // Saves `changed` as the store: "" when saved, else why not, with the
  // store left as it was.
  std::string SaveChanged(RegStore changed);
  // Makes `change` on a copy of the store and saves the copy. Throws
  // FailureWithReason(failed, subject, why) when the store may not be
  // written or the save fails; the store is then left as it was.
  void Change(const char* failed, const std::string& subject,
              const std::function<void(RegStore&)>& change);
  // Loads the whole store to remove the key at `path` from it. Throws when
  // the registry is open for reading only.
  void LoadToRemoveKey(const std::string& path);
};

void Registry::Impl::Load() {
  if (loaded) return;
  // A lock that was waited for in vain is not waited for again by the same
  // operation.
  if (!locked_out.empty()) throw Exception(locked_out);
  if (access == RegistryAccess::kWrite) {
    LoadForWriting();
  } else {
    LoadForReading();
  }
  loaded = true;
}

Exception Registry::Impl::Locked() {
  locked_out = "The registry store " + store_path + " is locked by another process";
  return Exception(locked_out);
}

void Registry::Impl::LoadForReading() {
  // The lock file is made when the folder allows it and is this user's; a
  // folder without one is read as it stands (writers only ever rename whole
  // files). A lock file that is no regular file, or a link, is passed over
  // too: a writer never works past one, so there is nothing to wait for.
  const std::string lock_path = folder + "/" + kLockName;
  std::string kind;
  if (OursOrMissing(folder))
    lock = OpenRegularFile(lock_path, O_RDONLY | O_CREAT | O_NOFOLLOW, kind);
  if (!lock.valid() && kind.empty()) lock = OpenRegularFile(lock_path, O_RDONLY | O_NOFOLLOW, kind);
  if (lock.valid() && !LockWithinWait(lock.get(), LOCK_SH) && errno == EWOULDBLOCK) {
    throw Locked();
  }
  ReadStore();
  lock.Close();
}

void Registry::Impl::Unwritable(int error) { unwritable = ErrnoText(error); }

void Registry::Impl::LoadForWriting() {
  // Nothing is made in a folder of another user's, not even the lock file.
  unwritable = WhyNotOurStore(folder, store_path);
  if (!unwritable.empty()) {
    LoadForReading();
    return;
  }
  if (!MakeFolders(folder)) {
    Unwritable(errno);
    return;
  }
  const std::string lock_path = folder + "/" + kLockName;
  std::string kind;
  lock = OpenRegularFile(lock_path, O_RDWR | O_CREAT | O_NOFOLLOW, kind);
  if (!lock.valid() && errno == ELOOP) kind = "a symbolic link";
  if (!lock.valid()) {
    unwritable = kind.empty()
                     ? ErrnoText(errno)
                     : "The lock file " + lock_path + " is " + kind + ", not a regular file";
    return;
  }
  if (!OursOrMissing(lock_path)) {
    unwritable = WhyNotOurStore(lock_path, lock_path);
    lock.Close();
    return;
  }
  if (!LockWithinWait(lock.get(), LOCK_EX)) {
    if (errno == EWOULDBLOCK) throw Locked();
    Unwritable(errno);
    lock.Close();
    return;
  }
  // The store is looked at again under the lock: a link may have been put at
  // its name meanwhile.
  unwritable = WhyNotOurStore(folder, store_path);
  if (!unwritable.empty()) {
    lock.Close();
    ReadStore();
    return;
  }
  ReadStore();
  struct stat st;
  if (stat(store_path.c_str(), &st) == 0) {
    store_mode = st.st_mode & 07777;
    // A store marked read-only is read and never written.
    if ((st.st_mode & S_IWUSR) == 0) {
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
  std::string kind;
  struct stat st;
  ScopedFd fd = OpenRegularFile(store_path, O_RDONLY, kind, &st);
  if (!fd.valid()) {
    if (!kind.empty()) {
      throw FailureWithReason(kCannotRead, store_path, "Is " + kind + ", not a regular file");
    }
    if (errno == ENOENT || errno == ENOTDIR) return;  // A missing store has no keys yet.
    throw PosixError(kCannotRead, store_path, errno);
  }
  // The read goes up to the size the file had when opened, in one read when
  // the system gives it all at once: writers replace the file whole, and a
  // file that grew while read must not keep the read going. A file that
  // shrank is read as far as it goes, and its parse judges what is left.
  const auto size = static_cast<size_t>(st.st_size);
  DropText();
  text_bytes.reset(new char[size]);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd.get(), text_bytes.get() + got, size - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PosixError(kCannotRead, store_path, errno);
    }
    got += static_cast<size_t>(n);
  }
  text = std::string_view(text_bytes.get(), got);
  if (access == RegistryAccess::kWrite) {
    store = ParseRegFile(text, store_path);
    DropText();
  }
}

// Removes the new files that a writer left when it was killed before its
// rename; only the holder of the exclusive lock ever makes them, so they are
// stale now.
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
  UnfinishedFile temp;
  ScopedFd fd(temp.Create(target_folder + "/" + kNewPrefix + "XXXXXX"));
  if (!fd.valid()) {
    open_failure = ErrnoText(errno);
    return false;
  }
  const bool written = WriteAll(fd.get(), contents.data(), contents.size()) &&
                       fchmod(fd.get(), store_mode) == 0 && fsync(fd.get()) == 0 && fd.Close();
  if (!written || rename(temp.name().c_str(), target.c_str()) != 0) {
    open_failure = ErrnoText(errno);
    return false;  // The temporary file goes with `temp`.
  }
  temp.Done();
  // The rename itself must reach the disk too.
  ScopedFd dir(open(target_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) fsync(dir.get());
  return true;
}

// Running out of memory anywhere in the operations below is the store's
// failure, reported with the system's reason as the callers report any
// other; a bad_alloc would end the program past their reports.
Registry::Registry(RegistryAccess access) try : impl_(std::make_unique<Impl>(access)) {
} catch (const std::bad_alloc&) {
  throw PosixError("Cannot read registry store", /*subject=*/"", ENOMEM);
}

Registry::~Registry() = default;

bool Registry::OpenKey(const std::string& path, bool create) try {
  CloseKey();
  impl_->open_failure.clear();
  try {
    impl_->Load();
    // A reader checks the whole text and keeps only the key it opens.
    if (impl_->access == RegistryAccess::kRead) {
      impl_->store = ParseRegFileKey(impl_->text, path, impl_->store_path);
    }
  } catch (const std::bad_alloc&) {
    // A store too large for the memory there is fails as a store that cannot
    // be read, in the usual report, rather than ending the program.
    impl_->DropText();
    impl_->store = RegStore();
    throw PosixError(kCannotRead, impl_->store_path, ENOMEM);
  }
  const bool exists = impl_->store.FindKey(path) != nullptr;
  // Write access is asked for and is not to be had.
  if (create && !impl_->writable) {
    impl_->open_failure = impl_->unwritable;
    return false;
  }
  if (exists) {
    impl_->current = path;
    return true;
  }
  if (!create) return false;
  // The system's registry holds no key deeper or with longer names.
  impl_->open_failure = KeyPathFault(path);
  if (!impl_->open_failure.empty()) return false;
  // The store is changed in place; a failed save takes the change back.
  const size_t keys_before = impl_->store.keys().size();
  bool saved = false;
  try {
    impl_->store.CreateKey(path);
    saved = impl_->Save();
  } catch (const std::bad_alloc&) {
    impl_->open_failure = ErrnoText(ENOMEM);
  }
  if (!saved) {
    impl_->store.RemoveKeysFrom(keys_before);  // It only shrinks, so it allocates nothing.
    return false;
  }
  impl_->current = path;
  return true;
} catch (const std::bad_alloc&) {
  impl_->current.reset();
  // A key that could not be looked up is no missing key.
  if (!create) throw PosixError("Cannot open key %s", path, ENOMEM);
  impl_->open_failure = ErrnoText(ENOMEM);
  return false;
}

std::string Registry::ReadString(const std::string& name) try {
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
} catch (const std::bad_alloc&) {
  throw PosixError("Failed to get data for '%s'", name, ENOMEM);
}

void Registry::WriteString(const std::string& name, const std::string& text) try {
  const std::string failed = "Failed to set data for '" + name + "'";
  if (!impl_->current || !impl_->writable) throw Exception(failed);
  RegKey* key = impl_->store.FindKey(*impl_->current);
  if (key == nullptr) throw Exception(failed);
  // The store is changed in place; a failed save takes the change back. Out
  // of memory the write fails as any other, with the reason, and takes the
  // change back too.
  std::optional<RegValue> before;
  bool set = false;
  try {
    const RegValue* old = RegStore::FindValue(*key, name);
    if (old != nullptr) before = *old;
    RegStore::SetValue(*key, name, kRegSz, text + '\0');
    set = true;
    if (impl_->Save()) return;
  } catch (const std::bad_alloc&) {
    impl_->open_failure = ErrnoText(ENOMEM);
  }
  if (set && before) {
    RegStore::SetValue(*key, name, before->type,
                       std::move(before->data));  // A move allocates nothing.
  } else if (set) {
    RegStore::RemoveLastValue(*key);
  }
  // The message gives the reason, as the file messages give theirs: a full
  // disk and a read-only one want different fixes.
  if (impl_->open_failure.empty()) throw Exception(failed);
  throw FailureWithReason("Failed to set data for '%s'", name, impl_->open_failure);
} catch (const std::bad_alloc&) {
  throw PosixError("Failed to set data for '%s'", name, ENOMEM);
}

const std::string& Registry::OpenKeyFailure() const { return impl_->open_failure; }

void Registry::CloseKey() { impl_->current.reset(); }

// The removals change a copy of the store and save it whole, so that a
// failed save leaves the store in memory as it is on disk.
std::string Registry::Impl::WhyNotWritable() const {
  if (writable) return "";
  if (access == RegistryAccess::kRead) return "The registry is open for reading only";
  return unwritable;
}

std::string Registry::Impl::SaveChanged(RegStore changed) {
  RegStore before = std::move(store);
  store = std::move(changed);
  if (Save()) return "";
  store = std::move(before);
  return open_failure;
}

// The messages of the removals, each with its reason after a colon.
constexpr char kDeleteValueFailed[] = "Failed to delete data for '%s'";
constexpr char kDeleteKeyFailed[] = "Cannot delete key %s";

void Registry::Impl::Change(const char* failed, const std::string& subject,
                            const std::function<void(RegStore&)>& change) {
  const std::string why = WhyNotWritable();
  if (!why.empty()) throw FailureWithReason(failed, subject, why);
  RegStore changed = store;
  change(changed);
  const std::string not_saved = SaveChanged(std::move(changed));
  if (!not_saved.empty()) throw FailureWithReason(failed, subject, not_saved);
}

void Registry::Impl::LoadToRemoveKey(const std::string& path) {
  // A reader holds only the text, never the whole store to change.
  if (access == RegistryAccess::kRead) {
    throw FailureWithReason(kDeleteKeyFailed, path, WhyNotWritable());
  }
  Load();
}

void Registry::DeleteValue(const std::string& name) try {
  RegKey* key = impl_->current ? impl_->store.FindKey(*impl_->current) : nullptr;
  if (key == nullptr) throw Exception(FormatMessage1(kDeleteValueFailed, name));
  if (RegStore::FindValue(*key, name) == nullptr) return;
  impl_->Change(kDeleteValueFailed, name, [this, &name](RegStore& changed) {
    RegStore::RemoveValue(*changed.FindKey(*impl_->current), name);
  });
} catch (const std::bad_alloc&) {
  throw PosixError(kDeleteValueFailed, name, ENOMEM);
}

void Registry::DeleteKeyTree(const std::string& path) try {
  CloseKey();
  impl_->LoadToRemoveKey(path);
  if (impl_->store.FindKey(path) == nullptr && !impl_->store.HasSubKeys(path)) return;
  impl_->Change(kDeleteKeyFailed, path,
                [&path](RegStore& changed) { changed.RemoveKeyTree(path); });
} catch (const std::bad_alloc&) {
  throw PosixError(kDeleteKeyFailed, path, ENOMEM);
}

bool Registry::DeleteKeyIfEmpty(const std::string& path) try {
  CloseKey();
  impl_->LoadToRemoveKey(path);
  const RegKey* key = impl_->store.FindKey(path);
  if (key == nullptr || !key->values.empty() || impl_->store.HasSubKeys(path)) return false;
  impl_->Change(kDeleteKeyFailed, path,
                [&path](RegStore& changed) { changed.RemoveKeyTree(path); });
  return true;
} catch (const std::bad_alloc&) {
  throw PosixError(kDeleteKeyFailed, path, ENOMEM);
}
