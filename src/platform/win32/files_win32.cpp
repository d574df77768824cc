#include <string>

#include "base/exception.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/system_text.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_error.h"

// A system call costs far more under Wine than natively: 1 MiB pieces make a
// 64 MiB launch 64 reads and 64 writes instead of a thousand of each.
const size_t kFilePieceSize = 1024 * 1024;

namespace {

// One call moves at most this much, so that a size_t never overflows a DWORD.
constexpr size_t kMaxChunk = 1 << 30;

// How many fresh names beside a held copy are tried before the launch gives
// up: "name (2).ext" to "name (99).ext".
constexpr int kLastFreshNumber = 99;

// How many private names are tried when one is taken already.
constexpr int kPrivateNameTries = 100;

}  // namespace

struct InputFile::Impl {
  std::string name;
  ScopedHandle handle;
  // The size seen when the file was opened, or -1 for a pipe or a device.
  long long size_at_open = -1;
  long long read = 0;
};

// FILE_SHARE_READ alone: a file that another program holds open for writing
// fails with a sharing violation. A folder needs backup semantics to open, so
// it fails with the system's "Access is denied.".
InputFile::InputFile(const std::string& name) : impl_(new Impl{name, ScopedHandle()}) {
  impl_->handle = ScopedHandle(CreateFileW(FileCallPath(name).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ, /*lpSecurityAttributes=*/nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                           /*hTemplateFile=*/nullptr));
  if (!impl_->handle.valid()) {
    throw WindowsError("Cannot open file %s", name, GetLastError());
  }
  LARGE_INTEGER size{};
  if (GetFileType(impl_->handle.get()) == FILE_TYPE_DISK &&
      GetFileSizeEx(impl_->handle.get(), &size)) {
    impl_->size_at_open = size.QuadPart;
  }
}

InputFile::~InputFile() = default;

// A file that ends before its size at open was cut while it was read (by a
// program that held it open before, or on a network share): a copy of it
// would be a fragment. A pipe whose writer has closed its end fails the read
// with ERROR_BROKEN_PIPE once all it held is read: that is its end.
size_t InputFile::Read(char* buffer, size_t size) {
  DWORD read = 0;
  const DWORD wanted = static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk);
  if (!ReadFile(impl_->handle.get(), buffer, wanted, &read, /*lpOverlapped=*/nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return 0;
    throw WindowsError("Cannot read file %s", impl_->name, error);
  }
  impl_->read += read;
  if (read == 0 && wanted != 0 && impl_->read < impl_->size_at_open) {
    throw FailureWithReason("Cannot read file %s", impl_->name, "it changed while it was read");
  }
  return read;
}

namespace {

// "AxaptaStart.Prod (2).kovra" for `number` 2: the number goes before the
// extension, so the copy keeps the type that the client knows it by.
std::string FreshName(const std::string& name, int number) {
  const std::string file = FileNamePart(name, kFileNameSeparators);
  const std::string folder = name.substr(0, name.size() - file.size());
  const size_t dot = file.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
  const std::string extension = stem.size() == file.size() ? "" : file.substr(stem.size());
  return folder + stem + " (" + std::to_string(number) + ")" + extension;
}

// A target that another program holds open (without FILE_SHARE_DELETE) is
// refused with one of these; a running client that reads its copy does so.
bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

}  // namespace

struct OutputFile::Impl {
  std::string name;
  std::string temp_name;
  ScopedHandle handle;
  bool committed = false;
};

// Beside the target, so that the move is a rename on one volume; a write that
// fails (a full disk) leaves the old copy as it was.
OutputFile::OutputFile(const std::string& name) : impl_(new Impl{name, "", ScopedHandle()}) {
  DWORD error = ERROR_FILE_EXISTS;
  for (int i = 0; i < kPrivateNameTries && error == ERROR_FILE_EXISTS; ++i) {
    const std::string temp_name =
        name + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i) + ".tmp";
    impl_->handle = ScopedHandle(CreateFileW(FileCallPath(temp_name).c_str(), GENERIC_WRITE,
                                             /*dwShareMode=*/0, /*lpSecurityAttributes=*/nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                             /*hTemplateFile=*/nullptr));
    if (impl_->handle.valid()) {
      impl_->temp_name = temp_name;
      return;
    }
    error = GetLastError();
  }
  throw WindowsError("Cannot create file %s", name, error);
}

OutputFile::~OutputFile() {
  if (impl_->committed || impl_->temp_name.empty()) return;
  impl_->handle.Close();
  DeleteFileW(FileCallPath(impl_->temp_name).c_str());
}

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

std::string OutputFile::Commit() {
  if (!impl_->handle.Close()) {
    throw WindowsError("Cannot write file %s", impl_->name, GetLastError());
  }
  const std::wstring temp_name = FileCallPath(impl_->temp_name);
  std::string target = impl_->name;
  for (int number = 2;; ++number) {
    if (MoveFileExW(temp_name.c_str(), FileCallPath(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      break;
    }
    const DWORD error = GetLastError();
    // A folder in the copy's place is refused with "Access denied." too; it
    // is no running client, and the launch stops there.
    const DWORD attributes = FileAttributesOf(target);
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!IsHeld(error) || folder || number > kLastFreshNumber) {
      throw WindowsError("Cannot create file %s", target, error);
    }
    target = FreshName(impl_->name, number);
  }
  impl_->committed = true;
  return target;
}
