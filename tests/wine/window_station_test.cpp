// KOVRA_Config.exe on a window station that is not visible, as a service or
// the system account runs it (helpers/wine_hidden_station.cpp): no window
// ever opens, every mode ends with its own exit code, and what a user would
// have read goes to the event log, which Wine prints on its eventlog debug
// channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wine_session.h"

namespace {

constexpr int kLimitSeconds = 30;
constexpr char kNoDialog[] =
    "warn:eventlog:ReportEventW L\"The configuration dialog was not opened";

Finished RunOnHiddenStation(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{WINE_HIDDEN_STATION, std::to_string(kLimitSeconds),
                                WindowsPath(KOVRA_WINDOWS_EXE)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunWine(argv, kLimitSeconds + 30);
}

TEST(WindowStation, NoWindowWhereNobodyCanSeeIt) {
  struct {
    const char* label;
    std::string registry;  // REGEDIT4 lines to import first, or ""
    std::vector<std::string> arguments;
    std::vector<std::string> logged;  // what the event log must show
    bool registered;                  // whether .kovra is registered
    int exit_code = 1;                // 0 only for a run that did its work
  } cases[] = {
      {"no arguments", "", {}, {kNoDialog}, false},
      {"a first run that finds nothing", "", {"/firstrun"}, {kNoDialog}, false},
      {"a first run that finds the client",
       "[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\r\n@=\"C:\\\\A\\\\ax32.exe\"\r\n",
       {"/firstrun"},
       {},
       true,
       0},
      {"an error report, then no dialog",
       "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
       "\"ax32.exe\"=dword:00000001\r\n",
       {"/firstrun"},
       {"err:eventlog:ReportEventW L\"Kovra_config: Fejl - GetAxaptaSti\\r\\nInvalid data type "
        "for 'ax32.exe'\"",
        kNoDialog},
       false},
      {"a launch that fails",
       "",
       {"C:\\missing.kovra"},
       {"err:eventlog:ReportEventW L\"Kovra_config: Fejl - StartAxapta\\r\\nCannot open file"},
       false},
  };
  // The first run registers only a client that is there.
  std::filesystem::create_directories(DriveC() + "/A");
  WriteFileBytes(DriveC() + "/A/ax32.exe", "MZ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetRegistry();
    if (!c.registry.empty()) ImportRegistry(c.registry);
    const Finished run = RunOnHiddenStation(c.arguments);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // Wine keeps the station's WSF_VISIBLE off, as Windows does for a
    // service's station.
    EXPECT_NE(run.output.find("station KovraHiddenStation visible 0"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("\nwindow "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nexit " + std::to_string(c.exit_code)), std::string::npos)
        << run.output;
    for (const std::string& entry : c.logged)
      EXPECT_NE(run.output.find(entry), std::string::npos) << entry << "\n" << run.output;
    if (c.logged.empty()) {
      EXPECT_EQ(run.output.find(":eventlog:"), std::string::npos) << run.output;
    }
    EXPECT_EQ(QueryValue("HKCR\\.kovra", ""),
              c.registered ? "Axapta.Dravelo.AXCFile" : "<missing>");
  }
  ResetRegistry();
}

}  // namespace
