/*
 * Starts real processes against a folder tree of their own and reads back the files they leave.
 * Tests first shape the sandbox by writing store sections and installing a client, then call Run,
 * which builds the environment anew, spawns the program and returns once no child is left. Only
 * then are the files in the record folder complete enough for the Client methods to read.
 * StartOnStore and WaitFor are the separate path for helpers that must overlap or run as another
 * user.
 */
#include "program.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Set before any test runs. Orphaned descendants are then handed to this process instead of init,
// which lets Run wait for clients whose parent has already exited.
const bool kSubreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;

// For text between quotes in the store: a\b"c becomes a\\b\"c.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// Sections are added at the end, never merged: registering twice leaves the same key in the text
// twice.
void AppendToStore(const std::string& store_path, const std::string& section) {
  std::string text = ReadBytes(store_path);
  if (text.empty()) text = "REGEDIT4\n";
  WriteBytes(store_path, text + "\n" + section);
}

}  // namespace

Sandbox::Sandbox() {
  std::filesystem::create_directories(config_dir());
  std::filesystem::create_directories(temp_dir());
  std::filesystem::create_directories(record_dir());
  std::filesystem::create_directories(path("home"));
}

std::vector<std::string> Sandbox::Environment() const {
  std::vector<std::string> env = {
      "PATH=/usr/bin:/bin",
      "HOME=" + path("home"),
      "XDG_CONFIG_HOME=" + config_dir(),
      "RECORD_DIR=" + record_dir(),
  };
  // A sanitizer build's tests pass on what its runtime is told (the asan
  // preset's options).
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    // The environment is not inherited, so an option set for the tests reaches the program only
    // through this copy.
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  if (!has_temp_override_) {
    env.push_back("TMPDIR=" + temp_dir());
  } else if (!temp_override_.empty()) {
    env.push_back("TMPDIR=" + temp_override_);
  }
  return env;
}

// Reaps every child of the test process, not just its own. A helper from StartOnStore must be
// collected with WaitFor before this is called, or its exit status is lost.
RunResult Sandbox::Run(const std::vector<std::string>& arguments,
                       const std::string& program) const {
  if (!kSubreaper) throw std::runtime_error("cannot become a subreaper");
  const std::string error_file = root_ / "stderr";
  const std::string output_file = output_to_.empty() ? root_ / "stdout" : output_to_;
  std::vector<std::string> env = Environment();
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of args and env, so neither vector may change from here
  // until the spawn.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files, unlike pipes, cannot fill up and block the program while we wait for it. O_TRUNC drops
  // the text of an earlier run in the same sandbox.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + program);

  RunResult result;
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal is reported as a shell does: SIGKILL (9) gives 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Clients started by the program are ours now; wait for all of them.
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
  }
  // Read only after the last child is gone, since clients inherit these descriptors and may write
  // after the program ends.
  result.error_output = ReadBytes(error_file);
  // A device is not read back: /dev/full would give zero bytes without end.
  if (output_to_.empty()) result.output = ReadBytes(output_file);
  return result;
}

std::string Sandbox::InstallClient(const std::string& relative_path) const {
  const std::string target = path(relative_path);
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  std::filesystem::copy_file(RECORDING_CLIENT_PATH, target,
                             std::filesystem::copy_options::overwrite_existing);
  chmod(target.c_str(), 0755);
  return target;
}

void Sandbox::Register(const std::string& client_path) const {
  // Two layers of quoting: \\\" here is \" in the store and a plain quote in the data, so the
  // command reads as the quoted program followed by "%1".
  AppendToStore(StorePath(),
                "[HKEY_CLASSES_ROOT\\.kovra]\n@=\"Axapta.Dravelo.AXCFile\"\n\n"
                "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\n"
                "@=\"\\\"" KOVRA_CONFIG_PATH
                "\\\" \\\"%1\\\"\"\n"
                "\"ax32.exe\"=\"" +
                    Escaped(client_path) + "\"\n");
}

void Sandbox::SeedServedProduct(const std::string& open_command) const {
  AppendToStore(StorePath(), "[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n@=\"" +
                                 Escaped(open_command) + "\"\n");
}

// Nothing here clears the record folder, so after a second Run the file may be from the first.
bool Sandbox::ClientStarted() const { return std::filesystem::exists(record_dir() + "/done"); }

std::vector<std::string> Sandbox::ClientArguments() const {
  std::vector<std::string> args;
  const std::string raw = ReadBytes(record_dir() + "/args");
  size_t start = 0;
  // Each argument ends with a NUL, so empty ones survive: "-x", NUL, NUL gives "-x" and "". Bytes
  // after the last NUL are dropped.
  for (size_t nul = raw.find('\0'); nul != std::string::npos; nul = raw.find('\0', start)) {
    args.push_back(raw.substr(start, nul - start));
    start = nul + 1;
  }
  return args;
}

std::string Sandbox::ClientArgv0() const { return ReadBytes(record_dir() + "/argv0"); }
std::string Sandbox::ClientCopy() const { return ReadBytes(record_dir() + "/copy"); }

pid_t StartOnStore(const Sandbox& box, const char* tool, const std::vector<std::string>& arguments,
                   uid_t as_user) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    if (as_user != static_cast<uid_t>(-1) &&
        (setgroups(0, nullptr) != 0 || setgid(as_user) != 0 || setuid(as_user) != 0)) {
      _exit(126);
    }
    // Changes the child's copy only. Unlike in Run, the rest of the tests' environment is
    // inherited.
    setenv("XDG_CONFIG_HOME", box.config_dir().c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(tool)};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(tool, argv.data());
    // Reached only when execv fails. _exit keeps the forked copy from running the tests' exit
    // handlers or flushing their buffers again.
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Signals are negative here, so SIGKILL gives -9, not the 137 of Run.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Call it once the sandbox is filled, as files that root makes later stay root's. Start with an
// empty why_not and test it before using the id.
uid_t UserForModes(const Sandbox& box, std::string* why_not) {
  if (geteuid() != 0) return kNoUser;
  struct stat parent;
  // Another user needs search permission on the parent folder to reach the sandbox at all.
  if (stat(std::filesystem::path(box.root()).parent_path().c_str(), &parent) != 0 ||
      (parent.st_mode & S_IXOTH) == 0) {
    *why_not = "the temporary folder is closed to other users";
    return kNoUser;
  }
  const uid_t user = 65534;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(box.root())) {
    // lchown changes a link itself, never the file it leads to, which may lie outside the sandbox.
    if (lchown(entry.path().c_str(), user, user) != 0) *why_not = "cannot hand over the sandbox";
  }
  // The iterator yields what is inside the root but not the root itself.
  if (chown(box.root().c_str(), user, user) != 0) *why_not = "cannot hand over the sandbox";
  return user;
}
