// HKEY_CLASSES_ROOT as one REGEDIT4 file,
// $XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg. A writer holds an exclusive
// lock on a separate lock file, never unlinked, for the registry object's
// whole life, so readers (under a shared lock) see all of one operation's
// writes or none of them. Every change is made on a copy of the store and
// replaces the file whole (file_io.h): a kill at any moment leaves the old
// store or the new one, and a failed save leaves the store in memory as it
// is on disk. A store that cannot be read or parsed is reported and never
// overwritten; one marked read-only, or another user's (root with a user's
// HOME), is read and never written, and no link of another user's is
// followed. A store that is a symbolic link is written through to the file
// at the link's end, so the link stays. The store and its lock file must be
// regular files: a named pipe would hold every operation at its open, and a
// device such as /dev/zero would be read until memory ran out.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/exception.h"
#include "platform/posix/fd.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/regfile/regfile.h"
#include "platform/posix/store_files.h"
#include "platform/registry.h"

namespace {

constexpr char kStoreName[] = "HKEY_CLASSES_ROOT.reg";
constexpr char kLockName[] = "HKEY_CLASSES_ROOT.reg.lock";
constexpr char kNewPrefix[] = "HKEY_CLASSES_ROOT.reg.new-";

// This is the message of a failed read of the store; its "%s" takes the
// store's path.
constexpr char kCannotRead[] = "Cannot read registry store %s";

// The messages of the changes, each with its reason after a colon.
constexpr char kSetValueFailed[] = "Failed to set data for '%s'";
constexpr char kDeleteValueFailed[] = "Failed to delete data for '%s'";
constexpr char kDeleteKeyFailed[] = "Cannot delete key %s";

// Runs `operation`, the whole or a part of a registry operation. Running out
// of memory in it is the store's failure, reported as callers report any
// other, where a bad_alloc would end the program past their reports:
// `failed` gets the system's reason and gives the result, or throws.
template <typename Failed, typename Operation>
auto OutOfMemoryAs(const Failed& failed, const Operation& operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return failed(ErrnoText(ENOMEM));
  }
}

// The usual `failed` of OutOfMemoryAs: throws `format` with `subject` and
// the reason.
template <typename Result = void>
auto Thrown(const char* format, const std::string& subject) {
  return [format, &subject](const std::string& why) -> Result {
    throw FailureWithReason(format, subject, why);
  };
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
  std::optional<std::string> current;  // This is the open key's path.
  std::string unwritable;              // This says why the store may not be written.
  std::string open_failure;            // This says why the last OpenKey failed.
  std::string locked_out;              // This is the failure of a lock not had in time.

  const RegKey* CurrentKey() const {
    return current ? std::as_const(store).FindKey(*current) : nullptr;
  }
  void Load();
  // Loads the store, and for a reader the key at `path` from its text.
  void LoadKey(const std::string& path);
  // The failure of every operation while another process holds the lock.
  Exception Locked();
  void LoadForReading();
  void LoadForWriting();
  void ReadStore();
  bool OpenOrCreate(const std::string& path);
  // Why the store may not be changed, or "" when it may.
  std::string WhyNotWritable() const;

  // What a save did: why it failed ("" when it did not), and whether the
  // file on disk is the new store all the same.
  struct Saved {
    std::string failure;
    bool replaced = false;
  };
  Saved Save(const RegStore& changed) const;
  // The one way the store changes: `change` is made on a copy, the copy is
  // saved, and the copy becomes the store only when the file on disk is the
  // copy. "" when saved, else why not; out of memory it throws bad_alloc and
  // leaves the store as it was.
  std::string Change(const std::function<void(RegStore&)>& change);
  // Change for a store that may not be written or a failed save: throws
  // FailureWithReason(failed, subject, why).
  void ChangeOrThrow(const char* failed, const std::string& subject,
                     const std::function<void(RegStore&)>& change);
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

// A store too large for the memory there is fails as a store that cannot be
// read, in the usual report, rather than ending the program.
void Registry::Impl::LoadKey(const std::string& path) {
  OutOfMemoryAs(Thrown(kCannotRead, store_path), [this, &path] {
    Load();
    // A reader checks the whole text and keeps only the key it opens.
    if (access == RegistryAccess::kRead) {
      store = RegStore();
      store = ParseRegFileKey(text, path, store_path);
    }
  });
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

void Registry::Impl::LoadForWriting() {
  // Nothing is made in a folder of another user's, not even the lock file.
  unwritable = WhyNotOurStore(folder, store_path);
  if (!unwritable.empty()) {
    LoadForReading();
    return;
  }
  if (!MakeFolders(folder)) {
    unwritable = ErrnoText(errno);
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
    unwritable = ErrnoText(errno);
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
    if ((st.st_mode & S_IWUSR) == 0) {
      unwritable = "The registry store is marked read-only";
      return;
    }
  }
  // The new file is made in the folder of the store's file: a folder that
  // this user may not write is a store that may not be written.
  const std::string target_folder = FolderOf(LinkTarget(store_path));
  if (faccessat(AT_FDCWD, target_folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    unwritable = ErrnoText(errno);
    return;
  }
  writable = true;
  // Only the holder of the exclusive lock makes new files, so any there now
  // were left by a writer killed before its rename.
  RemoveLeftovers(folder, kNewPrefix);
  if (target_folder != folder) RemoveLeftovers(target_folder, kNewPrefix);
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
  // Writers replace the file whole, so a file that grew while read must not
  // keep the read going; one that shrank is read as far as it goes, and its
  // parse judges what is left.
  const auto size = static_cast<size_t>(st.st_size);
  text = {};
  text_bytes.reset();
  text_bytes.reset(new char[size]);
  const ssize_t got = ReadUpTo(fd.get(), text_bytes.get(), size);
  if (got < 0) throw PosixError(kCannotRead, store_path, errno);
  text = std::string_view(text_bytes.get(), static_cast<size_t>(got));
  if (access == RegistryAccess::kWrite) {
    store = ParseRegFile(text, store_path);
    text = {};
    text_bytes.reset();
  }
}

Registry::Impl::Saved Registry::Impl::Save(const RegStore& changed) const {
  const std::string contents = FormatRegFile(changed);
  ReplacingFile file;
  if (!file.Create(LinkTarget(store_path), kNewPrefix) ||
      !WriteAll(file.fd(), contents.data(), contents.size()) ||
      fchmod(file.fd(), store_mode) != 0) {
    return {ErrnoText(errno), false};
  }
  const ReplacingFile::Outcome outcome = file.Replace(ReplacingFile::Durability::kFlushed);
  if (outcome.failed == ReplacingFile::Step::kNone) return {"", true};
  return {ErrnoText(outcome.error), outcome.replaced()};
}

// A save whose rename was done but whose flush of the folder failed is
// reported, since the rename may not survive a power cut; the new store
// becomes the one in memory all the same, because it is the file on disk
// now, and the memory must never differ from the disk: a later change saved
// from the old store would silently take this one back.
std::string Registry::Impl::Change(const std::function<void(RegStore&)>& change) {
  RegStore changed = store;
  change(changed);
  const Saved saved = Save(changed);
  if (saved.replaced) store = std::move(changed);
  return saved.failure;
}

std::string Registry::Impl::WhyNotWritable() const {
  if (writable) return "";
  if (access == RegistryAccess::kRead) return "The registry is open for reading only";
  return unwritable;
}

void Registry::Impl::ChangeOrThrow(const char* failed, const std::string& subject,
                                   const std::function<void(RegStore&)>& change) {
  std::string why = WhyNotWritable();
  if (why.empty()) why = Change(change);
  if (!why.empty()) throw FailureWithReason(failed, subject, why);
}

bool Registry::Impl::OpenOrCreate(const std::string& path) {
  if (!writable) {
    open_failure = unwritable;
    return false;
  }
  if (std::as_const(store).FindKey(path) == nullptr) {
    // The system's registry holds no key deeper or with longer names.
    open_failure = KeyPathFault(path);
    if (open_failure.empty()) {
      open_failure = Change([&path](RegStore& changed) { changed.CreateKey(path); });
    }
    if (!open_failure.empty()) return false;
  }
  current = path;
  return true;
}

Registry::Registry(RegistryAccess access)
    : impl_(OutOfMemoryAs(Thrown<std::unique_ptr<Impl>>("Cannot read registry store", ""),
                          [access] { return std::make_unique<Impl>(access); })) {}

Registry::~Registry() = default;

bool Registry::OpenKey(const std::string& path, bool create) {
  CloseKey();
  impl_->open_failure.clear();
  impl_->LoadKey(path);
  if (create) {
    // A key that cannot be created fails alone, as the system's registry
    // fails it, so that the caller can go on with the others.
    return OutOfMemoryAs(
        [this](const std::string& why) {
          impl_->current.reset();
          impl_->open_failure = why;
          return false;
        },
        [this, &path] { return impl_->OpenOrCreate(path); });
  }
  // A key that could not be looked up is no missing key.
  return OutOfMemoryAs(Thrown<bool>("Cannot open key %s", path), [this, &path] {
    if (std::as_const(impl_->store).FindKey(path) == nullptr) return false;
    impl_->current = path;
    return true;
  });
}

std::string Registry::ReadString(const std::string& name) {
  return OutOfMemoryAs(Thrown<std::string>("Failed to get data for '%s'", name), [this, &name] {
    const RegKey* key = impl_->CurrentKey();
    if (key == nullptr) throw Exception("Failed to get data for '" + name + "'");
    const RegValue* value = RegStore::FindValue(*key, name);
    // Data of no bytes reads as empty whatever its type, as the system's own
    // registry gives it.
    if (value == nullptr || value->data.empty()) return std::string();
    if (value->type != kRegSz && value->type != kRegExpandSz) {
      throw Exception("Invalid data type for '" + name + "'");
    }
    return value->data.substr(0, value->data.find('\0'));
  });
}

// The message gives the reason, as the file messages give theirs: a full
// disk and a read-only one want different fixes.
void Registry::WriteString(const std::string& name, const std::string& text) {
  OutOfMemoryAs(Thrown(kSetValueFailed, name), [this, &name, &text] {
    if (!impl_->writable || impl_->CurrentKey() == nullptr) {
      throw Exception(FormatMessage1(kSetValueFailed, name));
    }
    impl_->ChangeOrThrow(kSetValueFailed, name, [this, &name, &text](RegStore& changed) {
      RegStore::SetValue(*changed.FindKey(*impl_->current), name, kRegSz, text + '\0');
    });
  });
}

const std::string& Registry::OpenKeyFailure() const { return impl_->open_failure; }

void Registry::CloseKey() { impl_->current.reset(); }

void Registry::DeleteValue(const std::string& name) {
  OutOfMemoryAs(Thrown(kDeleteValueFailed, name), [this, &name] {
    const RegKey* key = impl_->CurrentKey();
    if (key == nullptr) throw Exception(FormatMessage1(kDeleteValueFailed, name));
    if (RegStore::FindValue(*key, name) == nullptr) return;
    impl_->ChangeOrThrow(kDeleteValueFailed, name, [this, &name](RegStore& changed) {
      RegStore::RemoveValue(*changed.FindKey(*impl_->current), name);
    });
  });
}

// A reader holds only the text, never the whole store to change.
void Registry::DeleteKeyTree(const std::string& path) {
  OutOfMemoryAs(Thrown(kDeleteKeyFailed, path), [this, &path] {
    CloseKey();
    if (impl_->access == RegistryAccess::kRead) {
      throw FailureWithReason(kDeleteKeyFailed, path, impl_->WhyNotWritable());
    }
    impl_->Load();
    const RegStore& store = impl_->store;
    if (store.FindKey(path) == nullptr && !store.HasSubKeys(path)) return;
    impl_->ChangeOrThrow(kDeleteKeyFailed, path,
                         [&path](RegStore& changed) { changed.RemoveKeyTree(path); });
  });
}

bool Registry::DeleteKeyIfEmpty(const std::string& path) {
  return OutOfMemoryAs(Thrown<bool>(kDeleteKeyFailed, path), [this, &path] {
    CloseKey();
    if (impl_->access == RegistryAccess::kRead) {
      throw FailureWithReason(kDeleteKeyFailed, path, impl_->WhyNotWritable());
    }
    impl_->Load();
    const RegStore& store = impl_->store;
    const RegKey* key = store.FindKey(path);
    if (key == nullptr || !key->values.empty() || store.HasSubKeys(path)) return false;
    impl_->ChangeOrThrow(kDeleteKeyFailed, path,
                         [&path](RegStore& changed) { changed.RemoveKeyTree(path); });
    return true;
  });
}
