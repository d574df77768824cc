// The client paths that an administrator gives the installers, or that an
// earlier install kept: each must be registered exactly as it is, whatever
// quotes, blanks or switches it holds, and no run may wait on a window.
#ifndef KOVRA_TESTS_WINE_CLIENT_PATHS_H_
#define KOVRA_TESTS_WINE_CLIENT_PATHS_H_

#include <string>

#include "wine_session.h"

struct ClientPathCase {
  const char* label;
  // The text to register, as the dialog's save would keep it.
  const char* path;
  // The NSIS option's value as an administrator writes it: GetOptions takes
  // a value in double, single or back quotes, and ends an unquoted one at
  // the next "/".
  const char* setup_option;
};

inline constexpr ClientPathCase kClientPaths[] = {
    {"plain", "C:\\Axapta\\Bin\\ax32.exe", "/AXAPTA_CLIENT=C:\\Axapta\\Bin\\ax32.exe"},
    {"with spaces", "C:\\Program Files\\Navision\\Axapta Client\\Bin\\ax32.exe",
     "/AXAPTA_CLIENT=\"C:\\Program Files\\Navision\\Axapta Client\\Bin\\ax32.exe\""},
    {"a quoted program with a switch", "\"C:\\Given Folder\\Bin\\ax32.exe\" -x",
     "/AXAPTA_CLIENT='\"C:\\Given Folder\\Bin\\ax32.exe\" -x'"},
    {"Explorer's Copy as path", "\"C:\\Given Folder\\Bin\\ax32.exe\"",
     "/AXAPTA_CLIENT='\"C:\\Given Folder\\Bin\\ax32.exe\"'"},
    {"a trailing backslash", "C:\\Given Folder\\Bin\\",
     "/AXAPTA_CLIENT=\"C:\\Given Folder\\Bin\\\""},
};

// The property on msiexec's command line: a value in double quotes, with
// each double quote inside doubled.
inline std::string MsiProperty(const std::string& name, const std::string& value) {
  std::string quoted = name + "=\"";
  for (char c : value) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// Our client path value, as REGEDIT4 text, for a path that an earlier
// install kept.
inline std::string KeptClientPath(const std::string& path) {
  return "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n\"ax32.exe\"=" +
         RegString(path) + "\r\n";
}

// Takes the write rights to the registration's keys away from everyone
// (`deny`), or gives them back: a save into them then fails. True when the
// system did as asked for every key.
inline bool GuardRegistration(bool deny) {
  bool done = true;
  for (const char* key : {".kovra", "Axapta.Dravelo.AXCFile", "Axapta.Dravelo.AXCFile\\shell",
                          "Axapta.Dravelo.AXCFile\\shell\\open\\command"}) {
    done = RunWine({WINE_KEY_GUARD, deny ? "deny" : "allow", key}).exit_code == 0 && done;
  }
  return done;
}

#endif  // KOVRA_TESTS_WINE_CLIENT_PATHS_H_
