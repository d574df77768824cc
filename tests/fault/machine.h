// The machine that the fault tests turn against the program: a sandbox, a
// second user, limits, the fault library, and a process that holds the
// store's lock; runs of the real program started in the background.
#ifndef KOVRA_TESTS_FAULT_MACHINE_H_
#define KOVRA_TESTS_FAULT_MACHINE_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "fault_support.h"

// How a run is started: its arguments (@ is the sandbox), the user it runs
// as, the limits it runs under, and the fault it meets.
struct Spawn {
  std::vector<std::string> arguments;
  bool as_user = false;  // as the machine's second user, else as we are
  rlim_t address_space = RLIM_INFINITY;
  rlim_t file_size = RLIM_INFINITY;
  std::string fault;                     // KOVRA_FAIL for the fault library, "" for none
  std::vector<std::string> environment;  // added to the sandbox's
};

Spawn Running(std::vector<std::string> arguments);
Spawn SizeLimited(std::vector<std::string> arguments, rlim_t file_size);

// A sandbox and what a case put around it.
struct Machine {
  Sandbox box;
  uid_t user = kNoUser;  // the second user, once the sandbox is handed over
  pid_t holder = -1;     // the process that holds the store's lock

  Machine() = default;
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  std::string At(const std::string& text) const { return InBox(box, text); }
  std::string StoreFolder() const { return box.config_dir() + "/kovra"; }

  // Starts the program as `spawn` says, with no core file; standard output
  // and error go to files named after `tag`.
  pid_t Start(const Spawn& spawn, const std::string& tag) const;

  // Waits for the run and reads what it wrote; the exit code is 128 plus the
  // signal for a run that a signal ended. With `clients`, every other child
  // (a started client) is waited for too.
  RunResult Finish(pid_t pid, const std::string& tag, bool clients) const;

  // Makes another process hold the store's lock (`operation` LOCK_EX or
  // LOCK_SH) until the machine goes. Fails the test when it cannot.
  void HoldLock(int operation);
};

#endif  // KOVRA_TESTS_FAULT_MACHINE_H_
