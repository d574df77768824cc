#include <string>

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32_error.h"

namespace {

// One call moves at most this much, so that a size_t never overflows a DWORD.
constexpr size_t kMaxChunk = 1 << 30;

}  // namespace

struct InputFile::Impl {
  std::string name;
  ScopedHandle handle;
};

// Others may go on reading the file while it is read, but not write it, so
// a file that another program holds open for writing fails with a sharing
// violation. A folder cannot be opened this way (that needs backup
// semantics), so it fails with the system's "Access is denied.".
InputFile::InputFile(const std::string& name) : impl_(new Impl{name, ScopedHandle()}) {
  impl_->handle = ScopedHandle(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr));
  if (!impl_->handle.valid()) {
    throw WindowsError("Cannot open file %s", name, GetLastError());
  }
}

InputFile::~InputFile() = default;

size_t InputFile::Read(char* buffer, size_t size) {
  DWORD read = 0;
  const DWORD wanted = static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk);
  if (!ReadFile(impl_->handle.get(), buffer, wanted, &read, /*lpOverlapped=*/nullptr)) {
    throw Exception(FormatMessage1("Cannot read file %s", impl_->name));
  }
  return read;
}

struct OutputFile::Impl {
  std::string name;
  ScopedHandle handle;
};

// The file is created, or emptied when it exists, and is shared with nobody
// while it is written.
OutputFile::OutputFile(const std::string& name) : impl_(new Impl{name, ScopedHandle()}) {
  impl_->handle = ScopedHandle(CreateFileA(name.c_str(), GENERIC_WRITE, /*dwShareMode=*/0,
                                           /*lpSecurityAttributes=*/nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr));
  if (!impl_->handle.valid()) {
    throw WindowsError("Cannot create file %s", name, GetLastError());
  }
}

OutputFile::~OutputFile() = default;

void OutputFile::Write(const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk);
    if (!WriteFile(impl_->handle.get(), data, chunk, &written, /*lpOverlapped=*/nullptr)) {
      throw WindowsError("Cannot write file %s", impl_->name, GetLastError());
    }
    // A write that moves nothing and reports no error would repeat for ever;
    // it means that the disk takes no more.
    if (written == 0) {
      throw WindowsError("Cannot write file %s", impl_->name, ERROR_DISK_FULL);
    }
    data += written;
    size -= written;
  }
}

void OutputFile::Commit() {
  if (!impl_->handle.Close()) {
    throw WindowsError("Cannot write file %s", impl_->name, GetLastError());
  }
}
