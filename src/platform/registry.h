// HKEY_CLASSES_ROOT through a registry object, made for one operation and
// released at its end.
#ifndef KOVRA_PLATFORM_REGISTRY_H_
#define KOVRA_PLATFORM_REGISTRY_H_

#include <memory>
#include <string>

enum class RegistryAccess {
  kRead,   // keys open for reading only; OpenKey(path, true) fails
  kWrite,  // keys open for reading and writing, and OpenKey may create them
};

class Registry {
 public:
  explicit Registry(RegistryAccess access);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Opens the key at `path` (from the root, with a leading backslash) as the
  // current key, closing the one before. Without `create` it returns false
  // only when the key is not there; a key that cannot be opened (access
  // denied, out of memory) or a store that cannot be read throws Exception
  // ("Cannot open key %s: <why>", or the store's own failure), so that a
  // failure is never taken for a missing key. With `create`, the key and its
  // missing parents are created; false when that cannot be done with the
  // object's access, with the reason in OpenKeyFailure. The native store
  // throws when the store itself cannot be read or is locked.
  bool OpenKey(const std::string& path, bool create);

  // Why the last OpenKey(path, true) returned false, in the system's words
  // ("Access is denied.", "Read-only file system"), or "" when the system
  // gave no reason.
  const std::string& OpenKeyFailure() const;

  // Reads the named value of the current key ("" names the default value). A
  // missing value, or one with no data, reads as "". String and expandable
  // string data comes back as stored, up to its first NUL. Throws Exception
  // "Invalid data type for '%s'" for any other type, and "Failed to get data
  // for '%s'" when the read is refused.
  std::string ReadString(const std::string& name);

  // Stores `text` as a plain string (REG_SZ) with its terminating NUL.
  // Throws Exception "Failed to set data for '%s'" when the write is refused,
  // with the reason after a colon when the system gives one.
  void WriteString(const std::string& name, const std::string& text);

  // Closes the current key, if any.
  void CloseKey();

  // The removals, for an object of write access. Each throws Exception with
  // the system's reason when refused; what is not there is no failure.

  // Removes the named value of the current key ("" names the default
  // value). Throws "Failed to delete data for '%s': <reason>".
  void DeleteValue(const std::string& name);

  // Closes the current key, then removes the key at `path` with its values
  // and every key below it. Throws "Cannot delete key <path>: <reason>".
  void DeleteKeyTree(const std::string& path);

  // Closes the current key, then removes the key at `path` when it holds no
  // value and no key below it. True when it was removed; false when it holds
  // something or is not there. Throws as DeleteKeyTree does.
  bool DeleteKeyIfEmpty(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

#endif  // KOVRA_PLATFORM_REGISTRY_H_
