#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/posix/fd.h"
#include "platform/posix/posix_error.h"
#include "platform/text.h"

namespace {

// These signals end a launch from outside (Ctrl+C, kill, a closed terminal),
// and no unfinished copy may be left behind after them.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// This holds the private name of the copy being written, for the signal
// handler, and is null while there is none. The handler may read nothing but a
// lock-free atomic.
std::atomic<const char*> unfinished_name{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// Removes the unfinished copy and ends the process as the signal would have
// without us. SA_RESETHAND has put the default action back on entry, and the
// signal raised here is taken as soon as the handler returns, so nothing
// after the handler runs. unlink and raise are async-signal-safe.
extern "C" void RemoveUnfinishedCopy(int signal_number) {
  const char* name = unfinished_name.load();
  if (name != nullptr) unlink(name);
  raise(signal_number);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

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
// cannot hold the launch for ever at its open (it reads as empty); reads wait
// as usual.
InputFile::InputFile(const std::string& name) : impl_(new Impl{name, ScopedFd()}) {
  impl_->fd = ScopedFd(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!impl_->fd.valid()) throw PosixError("Cannot open file %s", name, errno);
  const int fd = impl_->fd.get();
  struct stat st;
  if (fstat(fd, &st) != 0) throw PosixError("Cannot open file %s", name, errno);
  if (S_ISDIR(st.st_mode)) throw PosixError("Cannot open file %s", name, EISDIR);
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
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
// that ends the process removes it first. One file at a time is looked after
// this way, which is all a launch writes.
struct OutputFile::Impl {
  std::string name;
  std::string temp_name;
  ScopedFd fd;
  bool committed = false;
  bool guarded = false;  // The handlers below are ours while this is set.
  struct sigaction saved[std::size(kEndingSignals)] = {};

  // Takes the ending signals over, except those that the process was started
  // to ignore (a launch under nohup goes on ignoring a hang-up).
  void Guard() {
    if (unfinished_name.load() != nullptr) return;  // Another file holds the guard.
    unfinished_name.store(temp_name.c_str());
    struct sigaction ours = {};
    ours.sa_handler = RemoveUnfinishedCopy;
    ours.sa_mask = EndingSignals();
    ours.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &saved[i]);
      if (saved[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &ours, nullptr);
    }
    guarded = true;
  }

  // Gives the signals back. A signal that comes between the end of the
  // private name and this finds nothing to remove.
  void Unguard() {
    if (!guarded) return;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &saved[i], nullptr);
    }
    unfinished_name.store(nullptr);
    guarded = false;
  }
};

OutputFile::OutputFile(const std::string& name) : impl_(new Impl{name, "", ScopedFd()}) {
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      throw FailureWithReason("Cannot create file %s", name, "a symbolic link is in its place");
    }
    if (st.st_uid != geteuid()) {
      throw FailureWithReason("Cannot create file %s", name, "it belongs to another user");
    }
  }
  std::string folder = DirectoryPart(name);
  if (folder.empty()) folder = "./";
  std::string temp_name = folder + ".kovra-XXXXXX";
  // The ending signals wait while the private name is made and taken into
  // the guard, so that none can end the process between the two.
  const sigset_t ending = EndingSignals();
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &ending, &old_mask);
  // mkostemp makes the file with mode 0600 and O_EXCL.
  impl_->fd = ScopedFd(mkostemp(temp_name.data(), O_CLOEXEC));
  const int error = errno;
  if (impl_->fd.valid()) {
    impl_->temp_name = temp_name;
    impl_->Guard();
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (!impl_->fd.valid()) throw PosixError("Cannot create file %s", name, error);
}

OutputFile::~OutputFile() {
  if (!impl_->committed && !impl_->temp_name.empty()) {
    impl_->fd.Close();
    unlink(impl_->temp_name.c_str());
  }
  impl_->Unguard();
}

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
  if (rename(impl_->temp_name.c_str(), impl_->name.c_str()) != 0) {
    throw PosixError("Cannot create file %s", impl_->name, errno);
  }
  impl_->committed = true;
  impl_->Unguard();
  return impl_->name;
}
