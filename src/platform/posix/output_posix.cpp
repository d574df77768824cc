#include <unistd.h>

#include <string>

#include "platform/output.h"
#include "platform/posix/fd.h"

// Plain text on the streams, never a window: these are for a terminal and a
// script, and a support desk can copy them from there.
void ShowText(const std::string& text, TextKind kind) {
  const bool to_error = kind == TextKind::kUsageError || kind == TextKind::kNote;
  WriteAll(to_error ? STDERR_FILENO : STDOUT_FILENO, text.data(), text.size());
}

const UsagePlatform& PlatformUsage() {
  static const UsagePlatform usage{
      false,
      "kovra_config",
      "--help, -h",
      "--version",
      "Prod.kovra",
      "A file named like a switch is given with its folder: ./--help.",
      "$XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg (~/.config/kovra/... when\n"
      "  XDG_CONFIG_HOME is unset), a REGEDIT4 text.",
      "$TMPDIR when set and not empty; else $XDG_RUNTIME_DIR\n"
      "  when it is the user's own; else /tmp/kovra-<uid>, made 0700 when missing.",
      "XDG_CONFIG_HOME, TMPDIR, XDG_RUNTIME_DIR; DISPLAY for the dialog.",
      "man kovra_config",
  };
  return usage;
}
