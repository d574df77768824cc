// The client paths that an administrator gives the installers, or that an
// earlier install kept: each must be registered exactly as it is, whatever
// quotes, blanks or switches it holds, and no run may wait on a window.
#ifndef KOVRA_TESTS_WINE_CLIENT_PATHS_H_
#define KOVRA_TESTS_WINE_CLIENT_PATHS_H_

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wine_session.h"

struct ClientPathCase {
  const char* label;
  // The text to register, as the dialog's save would keep it.
  const char* path;
  // The NSIS setup: the option's value as an administrator writes it.
  // GetOptions takes a value in double, single or back quotes, and ends an
  // unquoted one at the next "/".
  const char* setup_option;
  // The Windows Installer package: whether the text arrives as it stands
  // under Wine. Wine's msiexec drops the doubled quotes inside a property's
  // value, and its registry search cuts a string at the second double quote:
  // through AXAPTA_CLIENT and through an upgrade's search a text with quotes
  // arrives altered under Wine, where Windows carries it as it stands.
  bool msi_exact_under_wine;
};

inline constexpr ClientPathCase kClientPaths[] = {
    {"plain", "C:\\Axapta\\Bin\\ax32.exe", "/AXAPTA_CLIENT=C:\\Axapta\\Bin\\ax32.exe", true},
    {"with spaces", "C:\\Program Files\\Navision\\Axapta Client\\Bin\\ax32.exe",
     "/AXAPTA_CLIENT=\"C:\\Program Files\\Navision\\Axapta Client\\Bin\\ax32.exe\"", true},
    {"a quoted program with a switch", "\"C:\\Given Folder\\Bin\\ax32.exe\" -x",
     "/AXAPTA_CLIENT='\"C:\\Given Folder\\Bin\\ax32.exe\" -x'", false},
    {"Explorer's Copy as path", "\"C:\\Given Folder\\Bin\\ax32.exe\"",
     "/AXAPTA_CLIENT='\"C:\\Given Folder\\Bin\\ax32.exe\"'", false},
    {"a trailing backslash", "C:\\Given Folder\\Bin\\",
     "/AXAPTA_CLIENT=\"C:\\Given Folder\\Bin\\\"", true},
};

// Our client path value, as REGEDIT4 text, for a path that an earlier
// install kept.
inline std::string KeptClientPath(const std::string& path) {
  return "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n\"ax32.exe\"=" +
         RegString(path) + "\r\n";
}

// One way an installer meets a client path: given to it, or kept from an
// earlier install, and what the registration must hold afterwards.
struct ClientPathRoute {
  const char* name;  // "given", "kept by a repair"
  // The route starts from our client path alone, as an earlier install
  // kept it: the installer writes the rest of the registration from it.
  bool from_kept_path;
  // Runs the installer; its exit code.
  std::function<int(const ClientPathCase&)> run;
  // Checks the registration that the run left.
  std::function<void(const ClientPathCase&)> expect;
};

// Every client path of the table through each of one installer's routes,
// in order, each row from `clean`. A path that the program split into
// several arguments would open the dialog, which holds the installer until
// its time limit kills it. Ends at the first fatal failure.
inline void CheckEveryClientPath(const std::function<void()>& clean,
                                 const std::vector<ClientPathRoute>& routes) {
  for (const auto& c : kClientPaths) {
    SCOPED_TRACE(c.label);
    clean();
    for (const auto& route : routes) {
      if (route.from_kept_path) {
        ResetRegistry();
        ImportRegistry(KeptClientPath(c.path));
      }
      ASSERT_EQ(route.run(c), 0) << route.name;
      route.expect(c);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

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
