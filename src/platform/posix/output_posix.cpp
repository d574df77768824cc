#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/output.h"
#include "platform/posix/fd.h"
#include "platform/posix/posix_error.h"

namespace {

// A write that did not reach standard output is a failure of the run: a
// script that sends /status into a file on a full disk must not read 0.
[[noreturn]] void FailOutput(int error) {
  const std::string line =
      "kovra_config: write error on standard output: " + ErrnoText(error) + "\n";
  WriteAll(STDERR_FILENO, line.data(), line.size());
  _exit(EXIT_FAILURE);
}

// At exit, standard output is closed and its close checked, as a file system
// may report a failed write only then. Nothing was written to it when this
// is not registered, and a standard output that was never open is no fault.
void CloseOutput() {
  if (close(STDOUT_FILENO) != 0 && errno != EBADF) FailOutput(errno);
}

}  // namespace

// Plain text on the streams, never a window: these are for a terminal and a
// script, and a support desk can copy them from there.
void ShowText(const std::string& text, TextKind kind) {
  if (kind == TextKind::kUsageError || kind == TextKind::kNote) {
    WriteAll(STDERR_FILENO, text.data(), text.size());
    return;
  }
  static const int registered = std::atexit(CloseOutput);
  static_cast<void>(registered);
  if (!WriteAll(STDOUT_FILENO, text.data(), text.size())) FailOutput(errno);
}

const UsagePlatform& PlatformUsage() {
  static const UsagePlatform usage{
      false,
      "kovra_config",
      "--help, -h",
      "--version",
      "Prod.kovra",
      "A file named like a switch, or starting with --, is given with its folder:\n"
      "./--help.",
      "$XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg (~/.config/kovra/... when\n"
      "  XDG_CONFIG_HOME is unset), a REGEDIT4 text.",
      "$TMPDIR when set and not empty; else $XDG_RUNTIME_DIR\n"
      "  when it is the user's own; else /tmp/kovra-<uid>, made 0700 when missing.",
      "XDG_CONFIG_HOME, TMPDIR, XDG_RUNTIME_DIR; DISPLAY for the dialog.",
      "man kovra_config",
  };
  return usage;
}
