// HKEY_CLASSES_ROOT through advapi32. Keys are opened with no more rights
// than the object's access needs: a reader gets KEY_READ, so reading works
// for a user who may not write the classes root.
#include <string>

#include "base/exception.h"
#include "platform/registry.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_error.h"

namespace {

// The key paths begin with a backslash, which stands for the root itself.
std::wstring SubKeyOf(const std::string& path) {
  return Wide((!path.empty() && path.front() == '\\') ? path.substr(1) : path);
}

REGSAM RightsFor(RegistryAccess access) {
  return access == RegistryAccess::kRead ? KEY_READ : KEY_READ | KEY_WRITE;
}

}  // namespace

struct Registry::Impl {
  RegistryAccess access;
  HKEY current = nullptr;
  std::string open_failure;  // why the last OpenKey(path, true) failed
};

Registry::Registry(RegistryAccess access) : impl_(new Impl{access, nullptr, {}}) {}

Registry::~Registry() { CloseKey(); }

bool Registry::OpenKey(const std::string& path, bool create) {
  CloseKey();
  impl_->open_failure.clear();
  if (create && impl_->access == RegistryAccess::kRead) return false;
  const std::wstring sub_key = SubKeyOf(path);
  HKEY key = nullptr;
  LONG result;
  if (create) {
    result = RegCreateKeyExW(HKEY_CLASSES_ROOT, sub_key.c_str(), /*Reserved=*/0,
                             /*lpClass=*/nullptr, REG_OPTION_NON_VOLATILE, RightsFor(impl_->access),
                             /*lpSecurityAttributes=*/nullptr, &key,
                             /*lpdwDisposition=*/nullptr);
  } else {
    result = RegOpenKeyExW(HKEY_CLASSES_ROOT, sub_key.c_str(), /*ulOptions=*/0,
                           RightsFor(impl_->access), &key);
  }
  if (result != ERROR_SUCCESS) {
    // Only a missing key is "not there"; a key that is there and cannot be
    // opened is a failure that the caller must report as one.
    if (!create && result != ERROR_FILE_NOT_FOUND) {
      throw WindowsError("Cannot open key %s", path, static_cast<DWORD>(result));
    }
    if (result != ERROR_FILE_NOT_FOUND) impl_->open_failure = Win32ErrorText(result);
    return false;
  }
  impl_->current = key;
  return true;
}

// The sizes that the system names are in bytes, of UTF-16 text.
std::string Registry::ReadString(const std::string& name) {
  const std::string failed = "Failed to get data for '" + name + "'";
  if (impl_->current == nullptr) throw Exception(failed);
  const std::wstring wide_name = Wide(name);
  DWORD type = REG_NONE;
  DWORD size = 0;
  LONG result = RegQueryValueExW(impl_->current, wide_name.c_str(), /*lpReserved=*/nullptr, &type,
                                 /*lpData=*/nullptr, &size);
  if (result == ERROR_FILE_NOT_FOUND) return "";
  if (result != ERROR_SUCCESS) throw Exception(failed);
  // A value without data reads as empty, whatever its type.
  if (size == 0) return "";
  std::wstring data;
  // The value may grow between the two calls; the system then names the
  // size it needs now.
  do {
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      throw Exception("Invalid data type for '" + name + "'");
    }
    data.assign(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    result = RegQueryValueExW(impl_->current, wide_name.c_str(), /*lpReserved=*/nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
  } while (result == ERROR_MORE_DATA);
  if (result == ERROR_FILE_NOT_FOUND) return "";
  if (result != ERROR_SUCCESS) throw Exception(failed);
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw Exception("Invalid data type for '" + name + "'");
  }
  // A stored odd byte is half a character, and is dropped.
  data.resize(size / sizeof(wchar_t));
  return Utf8(data.substr(0, data.find(L'\0')));
}

void Registry::WriteString(const std::string& name, const std::string& text) {
  const std::string failed = "Failed to set data for '" + name + "'";
  if (impl_->current == nullptr) throw Exception(failed);
  const std::wstring wide = Wide(text);
  const LONG result = RegSetValueExW(impl_->current, Wide(name).c_str(), /*Reserved=*/0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(wide.c_str()),
                                     static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  if (result != ERROR_SUCCESS) throw WindowsError("Failed to set data for '%s'", name, result);
}

const std::string& Registry::OpenKeyFailure() const { return impl_->open_failure; }

void Registry::CloseKey() {
  if (impl_->current == nullptr) return;
  RegCloseKey(impl_->current);
  impl_->current = nullptr;
}

namespace {

bool Removed(LONG result) { return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND; }

constexpr char kReadOnly[] = "The registry is open for reading only";
constexpr char kDeleteValueFailed[] = "Failed to delete data for '%s'";
constexpr char kDeleteKeyFailed[] = "Cannot delete key %s";

}  // namespace

void Registry::DeleteValue(const std::string& name) {
  if (impl_->current == nullptr) throw Exception(FormatMessage1(kDeleteValueFailed, name));
  const LONG result = RegDeleteValueW(impl_->current, Wide(name).c_str());
  if (!Removed(result)) throw WindowsError(kDeleteValueFailed, name, result);
}

void Registry::DeleteKeyTree(const std::string& path) {
  CloseKey();
  if (impl_->access == RegistryAccess::kRead)
    throw FailureWithReason(kDeleteKeyFailed, path, kReadOnly);
  const LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, SubKeyOf(path).c_str());
  if (!Removed(result)) throw WindowsError(kDeleteKeyFailed, path, result);
}

bool Registry::DeleteKeyIfEmpty(const std::string& path) {
  CloseKey();
  if (impl_->access == RegistryAccess::kRead)
    throw FailureWithReason(kDeleteKeyFailed, path, kReadOnly);
  const std::wstring sub_key = SubKeyOf(path);
  HKEY key = nullptr;
  LONG result =
      RegOpenKeyExW(HKEY_CLASSES_ROOT, sub_key.c_str(), /*ulOptions=*/0, KEY_QUERY_VALUE, &key);
  if (result == ERROR_FILE_NOT_FOUND) return false;
  if (result != ERROR_SUCCESS) throw WindowsError(kDeleteKeyFailed, path, result);
  DWORD sub_keys = 0;
  DWORD values = 0;
  result = RegQueryInfoKeyW(key, /*lpClass=*/nullptr, /*lpcchClass=*/nullptr,
                            /*lpReserved=*/nullptr, &sub_keys, /*lpcbMaxSubKeyLen=*/nullptr,
                            /*lpcbMaxClassLen=*/nullptr, &values, /*lpcbMaxValueNameLen=*/nullptr,
                            /*lpcbMaxValueLen=*/nullptr, /*lpcbSecurityDescriptor=*/nullptr,
                            /*lpftLastWriteTime=*/nullptr);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw WindowsError(kDeleteKeyFailed, path, result);
  if (sub_keys != 0 || values != 0) return false;
  // RegDeleteKeyW refuses a key with keys below it, never one with values:
  // the count above is what keeps a value that another program added.
  result = RegDeleteKeyW(HKEY_CLASSES_ROOT, sub_key.c_str());
  if (result == ERROR_FILE_NOT_FOUND) return false;
  if (result != ERROR_SUCCESS) throw WindowsError(kDeleteKeyFailed, path, result);
  return true;
}
