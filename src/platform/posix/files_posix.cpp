#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/exception.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/posix/fd.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/unfinished_file.h"
#include "platform/system_text.h"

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

// The file is opened without waiting, so that a named pipe with no writer
// cannot hold the launch for ever at its open (it reads as empty); reads of a
// pipe or a device then wait as usual. A regular file keeps the flag, which
// its reads ignore.
InputFile::InputFile(const std::string& name) : impl_(new Impl{name, ScopedFd()}) {
  impl_->fd = ScopedFd(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!impl_->fd.valid()) throw PosixError("Cannot open file %s", name, errno);
  const int fd = impl_->fd.get();
  struct stat st;
  if (fstat(fd, &st) != 0) throw PosixError("Cannot open file %s", name, errno);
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
  for (;;) {
    const ssize_t n = read(impl_->fd.get(), buffer, size);
    // A regular file that ends before the size it had when it was opened
    // was cut short while it was read: a copy of its first part would start
    // the client with a configuration that nobody wrote.
    if (n == 0 && impl_->bounded && size > 0) {
      throw Exception(FormatMessage1("Cannot read file %s", impl_->name) +
                      ": it changed while it was read");
    }
    if (n >= 0) {
      impl_->left -= n;
      return static_cast<size_t>(n);
    }
    if (errno != EINTR) throw PosixError("Cannot read file %s", impl_->name, errno);
  }
}

// The copy is written under a private temporary name beside the target and
// renamed over it when whole, so a client never reads half a copy, nothing is
// ever written through a link planted at the target's name, and another
// user's file is never written into. While the private name exists, a signal
// that ends the process removes it first (platform/posix/unfinished_file.h).
struct OutputFile::Impl {
  std::string name;
  UnfinishedFile temp;
  ScopedFd fd;
};

OutputFile::OutputFile(const std::string& name) : impl_(new Impl{name, {}, ScopedFd()}) {
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      throw FailureWithReason("Cannot create file %s", name, "a symbolic link is in its place");
    }
    if (st.st_uid != geteuid()) {
      throw FailureWithReason("Cannot create file %s", name, "it belongs to another user");
    }
  }
  std::string folder = DirectoryPart(name, kPathDelimiters);
  if (folder.empty()) folder = "./";
  impl_->fd = ScopedFd(impl_->temp.Create(folder + ".kovra-XXXXXX"));
  if (!impl_->fd.valid()) throw PosixError("Cannot create file %s", name, errno);
}

// An OutputFile dropped without Commit takes its private name away.
OutputFile::~OutputFile() { impl_->fd.Close(); }

void OutputFile::Write(const char* data, size_t size) {
  if (!WriteAll(impl_->fd.get(), data, size)) {
    throw PosixError("Cannot write file %s", impl_->name, errno);
  }
}

// A rename over a file that is open always works here: the target's name is
// the one the file ends at.
std::string OutputFile::Commit() {
  if (!impl_->fd.Close()) {
    throw PosixError("Cannot write file %s", impl_->name, errno);
  }
  if (rename(impl_->temp.name().c_str(), impl_->name.c_str()) != 0) {
    throw PosixError("Cannot create file %s", impl_->name, errno);
  }
  impl_->temp.Done();
  return impl_->name;
}
