#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/exception.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/posix/fd.h"
#include "platform/posix/file_io.h"
#include "platform/posix/posix_error.h"

// Measured: 1 MiB pieces made a native launch 1.2 times slower than 64 KiB.
const size_t kFilePieceSize = 64 * 1024;

struct InputFile::Impl {
  std::string name;
  ScopedFd fd;
  // A regular file is read only as far as it reached when it was opened, so
  // that a program that goes on appending to it cannot make the read (and
  // the launch copy) endless. Pipes and devices have no such size and are
  // read to their end, and so is a regular file that reports itself empty:
  // the kernel's own files (/proc, /sys) do that and still have content.
  bool bounded = false;
  off_t left = 0;
};

// A named pipe with no writer reads as empty rather than holding the launch
// at its open; reads of a pipe or a device then wait as usual.
InputFile::InputFile(const std::string& name) : impl_(new Impl{name, ScopedFd()}) {
  struct stat st;
  impl_->fd = OpenWithoutWaiting(name, O_RDONLY, st);
  if (!impl_->fd.valid()) throw PosixError("Cannot open file %s", name, errno);
  const int fd = impl_->fd.get();
  if (S_ISDIR(st.st_mode)) throw PosixError("Cannot open file %s", name, EISDIR);
  if (!S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    throw PosixError("Cannot open file %s", name, errno);
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    impl_->bounded = true;
    impl_->left = st.st_size;
  }
}

InputFile::~InputFile() = default;

size_t InputFile::Read(char* buffer, size_t size) {
  if (impl_->bounded) {
    if (impl_->left <= 0) return 0;
    if (static_cast<unsigned long long>(impl_->left) < size) {
      size = static_cast<size_t>(impl_->left);
    }
  }
  const ssize_t n = ReadRetrying(impl_->fd.get(), buffer, size);
  if (n < 0) throw PosixError("Cannot read file %s", impl_->name, errno);
  // A regular file that ends before the size it had when it was opened was
  // cut short while it was read: a copy of its first part would start the
  // client with a configuration that nobody wrote.
  if (n == 0 && impl_->bounded && size > 0) {
    throw Exception(FormatMessage1("Cannot read file %s", impl_->name) +
                    ": it changed while it was read");
  }
  impl_->left -= n;
  return static_cast<size_t>(n);
}

// The copy replaces the target whole (file_io.h), so a client never reads
// half a copy, and another user's file is never written into. It is not
// flushed: it is a temporary copy that the client reads at once, and a
// launch must stay fast, where a flush costs a wait for the disk.
struct OutputFile::Impl {
  std::string name;
  ReplacingFile file;
};

OutputFile::OutputFile(const std::string& name) : impl_(new Impl{name, {}}) {
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      throw FailureWithReason("Cannot create file %s", name, "a symbolic link is in its place");
    }
    if (st.st_uid != geteuid()) {
      throw FailureWithReason("Cannot create file %s", name, "it belongs to another user");
    }
  }
  if (!impl_->file.Create(name, ".kovra-")) {
    throw PosixError("Cannot create file %s", name, errno);
  }
}

// An OutputFile dropped without Commit takes its private file away.
OutputFile::~OutputFile() = default;

void OutputFile::Write(const char* data, size_t size) {
  if (!WriteAll(impl_->file.fd(), data, size)) {
    throw PosixError("Cannot write file %s", impl_->name, errno);
  }
}

std::string OutputFile::Commit() {
  const ReplacingFile::Outcome outcome = impl_->file.Replace(ReplacingFile::Durability::kNone);
  if (outcome.failed == ReplacingFile::Step::kFile) {
    throw PosixError("Cannot write file %s", impl_->name, outcome.error);
  }
  if (outcome.failed != ReplacingFile::Step::kNone) {
    throw PosixError("Cannot create file %s", impl_->name, outcome.error);
  }
  return impl_->name;
}
