// The one place where a Win32 error code becomes text, and an owned handle.
#ifndef KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_
#define KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_

#include <string>
#include <utility>

#include "platform/win32/win32.h"

// The system's message for `code` (FormatMessageA), without its line break;
// "error <code>" when the system has none.
// Its inserts ("%1" and the like) are dropped.
std::string Win32ErrorText(DWORD code);
// The same with "%1" filled by `subject` (the file a start failed on, say).
std::string Win32ErrorTextFor(DWORD code, const std::string& subject);

// A kernel handle that closes itself.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(ScopedHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return true;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

#endif  // KOVRA_PLATFORM_WIN32_WIN32_ERROR_H_
