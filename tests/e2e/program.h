// Runs the built program the way the shell would, in a private sandbox: its
// own XDG_CONFIG_HOME (so its own store), TMPDIR and RECORD_DIR, and no
// display. The test process is a subreaper, so a run waits for the program
// and for every client that it started.
#ifndef KOVRA_TESTS_E2E_PROGRAM_H_
#define KOVRA_TESTS_E2E_PROGRAM_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "../unit/registration.h"
#include "../unit/temp_folder.h"

// The second line of every report that no client can be started: how the
// user picks one.
inline const std::string kChooseClient =
    "\n\xc3\x85"
    "bn KOVRA Config i programmenuen for at v\xc3\xa6lge klienten";

// Whether the tests and the program are built for AddressSanitizer, whose
// shadow memory takes terabytes of address space: no run under an
// address-space limit (ulimit -v) can start.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct RunResult {
  int exit_code = -1;
  std::string error_output;  // standard error
  std::string output;        // standard output
};

class Sandbox {
 public:
  Sandbox();

  // The environment the sandbox's programs run with: PATH, its own HOME,
  // XDG_CONFIG_HOME, TMPDIR and RECORD_DIR, no display, and the sanitizers'
  // options when the tests have them.
  std::vector<std::string> Environment() const;

  // Runs `program` with `arguments` and waits for it and everything it started.
  RunResult Run(const std::vector<std::string>& arguments,
                const std::string& program = KOVRA_CONFIG_PATH) const;

  // Puts a recording client at `relative_path` in the sandbox; returns its full path.
  std::string InstallClient(const std::string& relative_path) const;
  // Registers `client_path` as the store's "ax32.exe" value (with the rest of
  // the registration as the program writes it).
  void Register(const std::string& client_path) const;
  // Seeds the served product's open command.
  void SeedServedProduct(const std::string& open_command) const;

  bool ClientStarted() const;
  std::vector<std::string> ClientArguments() const;
  std::string ClientArgv0() const;
  std::string ClientCopy() const;

  std::string StorePath() const { return config_dir() + "/kovra/HKEY_CLASSES_ROOT.reg"; }
  std::string config_dir() const { return root_ / "config"; }
  std::string temp_dir() const { return root_ / "tmp"; }
  std::string record_dir() const { return root_ / "record"; }
  std::string path(const std::string& relative) const { return root_ / relative; }
  const std::string& root() const { return root_.path(); }
  // Overrides TMPDIR for the runs ("" leaves it unset).
  void set_temp_dir(const std::string& dir) {
    temp_override_ = dir;
    has_temp_override_ = true;
  }
  // Sends the runs' standard output to `path` (a device such as /dev/full)
  // instead of recording it; RunResult::output is then "".
  void set_output_to(const std::string& path) { output_to_ = path; }

 private:
  TempFolder root_;
  std::string temp_override_;
  bool has_temp_override_ = false;
  std::string output_to_;
};

// Starts `tool` (a helper of the tests) with `arguments` on the sandbox's
// store, without waiting; with `as_user`, under that user id.
pid_t StartOnStore(const Sandbox& box, const char* tool, const std::vector<std::string>& arguments,
                   uid_t as_user = static_cast<uid_t>(-1));
// Waits for `pid`: its exit code, or minus the signal that ended it.
int WaitFor(pid_t pid);

// "Run as we are", for the `as_user` arguments.
constexpr uid_t kNoUser = static_cast<uid_t>(-1);
// Root reads and writes past a folder's mode, so root's run hands the
// sandbox to the unprivileged "nobody" and runs the store as that user: that
// user, kNoUser to run as we are, or kNoUser with `why_not` set when the
// test cannot run.
uid_t UserForModes(const Sandbox& box, std::string* why_not);

#endif  // KOVRA_TESTS_E2E_PROGRAM_H_
