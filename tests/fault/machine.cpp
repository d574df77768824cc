/*
 * Runs the program in a forked child with its own arguments, environment, limits and user, then
 * gathers its exit code and output. Start returns at once with the pid, so a test can act on the
 * live process before it calls Finish. Both must get the same tag, since it names the files the
 * child writes and Finish reads.
 */
#include "machine.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

using Args = std::vector<std::string>;

Spawn Running(Args arguments) {
  Spawn spawn;
  spawn.arguments = std::move(arguments);
  return spawn;
}

Spawn SizeLimited(Args arguments, rlim_t file_size) {
  Spawn spawn = Running(std::move(arguments));
  spawn.file_size = file_size;
  return spawn;
}

Machine::~Machine() {
  // A holder of -1 must not reach kill, where it would mean every process we may signal.
  if (holder > 0) {
    kill(holder, SIGKILL);
    WaitFor(holder);
  }
}

// Everything the child needs is made before the fork, so that the child
// allocates nothing.
pid_t Machine::Start(const Spawn& spawn, const std::string& tag) const {
  Args args = {KOVRA_CONFIG_PATH};
  for (const std::string& a : spawn.arguments) args.push_back(At(a));
  Args env = box.Environment();
  env.insert(env.end(), spawn.environment.begin(), spawn.environment.end());
  if (!spawn.fault.empty()) {
    env.push_back("LD_PRELOAD=" FAULT_SHIM_PATH);
    env.push_back("KOVRA_FAIL=" + spawn.fault);
  }
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::string out = box.path(tag + ".out"), err = box.path(tag + ".err");
  const uid_t as = spawn.as_user ? user : kNoUser;
  const rlimit no_core = {0, 0};
  const rlimit as_limit = {spawn.address_space, spawn.address_space};
  const rlimit size_limit = {spawn.file_size, spawn.file_size};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 125 means files or limits failed, 126 the change of user, 127 the exec.
    if (in < 0 || o < 0 || e < 0) _exit(125);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_AS, &as_limit) != 0 ||
        setrlimit(RLIMIT_FSIZE, &size_limit) != 0) {
      _exit(125);
    }
    // Groups go first: after setuid the child may no longer change them.
    if (as != kNoUser && (setgroups(0, nullptr) != 0 || setgid(as) != 0 || setuid(as) != 0)) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

RunResult Machine::Finish(pid_t pid, const std::string& tag, bool clients) const {
  RunResult result;
  const int code = WaitFor(pid);
  // WaitFor gives a signal as a negative number, so -15 becomes 143.
  result.exit_code = code < 0 ? 128 - code : code;
  // Ends when no child is left (ECHILD). A living lock holder is a child too and would block this
  // forever.
  while (clients && (waitpid(-1, nullptr, 0) > 0 || errno == EINTR)) {
  }
  result.output = ReadBytes(box.path(tag + ".out"));
  result.error_output = ReadBytes(box.path(tag + ".err"));
  return result;
}

void Machine::HoldLock(int operation) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string lock = box.StorePath() + ".lock";
  holder = fork();
  if (holder == 0) {
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || flock(fd, operation) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  // With our write end closed, a child that exits without the lock gives read an end of file, not
  // a hang.
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1) << "the lock is not held";
  close(ready[0]);
}
