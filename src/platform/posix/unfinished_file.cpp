#include "platform/posix/unfinished_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <string>

namespace {

// The signals whose default action ends the process and that a handler can
// catch; the real-time signals are added where they are counted.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,
    SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,
    SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,  SIGSTKFLT, SIGIO,   SIGPWR,
};

// This holds the private name for the signal handler, and is null while
// there is none. The handler may read nothing but a lock-free atomic.
std::atomic<const char*> unfinished_name{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// What each signal did before the guard took it; only one file is guarded at
// a time, so one table serves.
struct sigaction saved[NSIG];
bool taken[NSIG];
struct sigaction saved_file_size;

// Removes the unfinished file and ends the process as the signal would have
// without us. SA_RESETHAND has put the default action back on entry, and the
// signal raised here is taken as soon as the handler returns. unlink and
// raise are async-signal-safe.
extern "C" void RemoveUnfinishedFile(int signal_number) {
  const char* name = unfinished_name.load();
  if (name != nullptr) unlink(name);
  raise(signal_number);
}

template <typename F>
void ForEachEndingSignal(F f) {
  for (const int signal_number : kEndingSignals) f(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) f(signal_number);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndingSignal([&set](int signal_number) { sigaddset(&set, signal_number); });
  return set;
}

}  // namespace

int UnfinishedFile::Create(const std::string& pattern) {
  std::string made = pattern;
  // Another file that holds the guard keeps it; this one is still removed
  // when dropped.
  if (unfinished_name.load() != nullptr) {
    const int fd = mkostemp(made.data(), O_CLOEXEC);
    if (fd >= 0) name_ = std::move(made);
    return fd;
  }
  // The ending signals wait while the private name is made and taken into
  // the guard, so that none can end the process between the two.
  const sigset_t ending = EndingSignals();
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &ending, &old_mask);
  const int fd = mkostemp(made.data(), O_CLOEXEC);
  const int error = errno;
  if (fd >= 0) {
    name_ = std::move(made);
    unfinished_name.store(name_.c_str());
    struct sigaction ours = {};
    ours.sa_handler = RemoveUnfinishedFile;
    ours.sa_mask = ending;
    ours.sa_flags = SA_RESETHAND;
    // A signal that the process was started to ignore stays ignored (a run
    // under nohup goes on ignoring a hang-up).
    // The handler goes in and the old action comes back in one call; an
    // ignored signal is given its SIG_IGN back at once, and no signal can
    // come between the two while the ending signals wait.
    ForEachEndingSignal([&ours](int signal_number) {
      taken[signal_number] = sigaction(signal_number, &ours, &saved[signal_number]) == 0;
      if (taken[signal_number] && saved[signal_number].sa_handler == SIG_IGN) {
        sigaction(signal_number, &saved[signal_number], nullptr);
        taken[signal_number] = false;
      }
    });
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved_file_size);
    guarded_ = true;
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  errno = error;
  return fd;
}

// A signal that comes between the rename and this finds nothing to remove
// at the private name.
void UnfinishedFile::Done() {
  if (guarded_) {
    unfinished_name.store(nullptr);
    ForEachEndingSignal([](int signal_number) {
      if (taken[signal_number]) sigaction(signal_number, &saved[signal_number], nullptr);
      taken[signal_number] = false;
    });
    sigaction(SIGXFSZ, &saved_file_size, nullptr);
    guarded_ = false;
  }
  name_.clear();
}

UnfinishedFile::~UnfinishedFile() {
  if (!name_.empty()) unlink(name_.c_str());
  Done();
}
