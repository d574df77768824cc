// The Windows Installer package's tests: the packages that the build made,
// msiexec under Wine run the way deployment tools run it, the package's
// tables as msiinfo exports them, and the fixture that starts each case from
// a machine where neither package nor the setup is installed.
#ifndef KOVRA_TESTS_WINE_MSI_SESSION_H_
#define KOVRA_TESTS_WINE_MSI_SESSION_H_

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

#ifdef KOVRA_MSI
inline constexpr char kMsi[] = KOVRA_MSI;
inline constexpr char kVersion[] = KOVRA_MSI_VERSION;
inline constexpr char kProductCode[] = KOVRA_MSI_PRODUCT_CODE;
inline constexpr char kUpgradeMsi[] = KOVRA_UPGRADE_MSI;
inline constexpr char kUpgradeVersion[] = KOVRA_UPGRADE_VERSION;
inline constexpr char kUpgradeProductCode[] = KOVRA_UPGRADE_PRODUCT_CODE;
#else
inline constexpr char kMsi[] = "";
inline constexpr char kVersion[] = "";
inline constexpr char kProductCode[] = "";
inline constexpr char kUpgradeMsi[] = "";
inline constexpr char kUpgradeVersion[] = "";
inline constexpr char kUpgradeProductCode[] = "";
#endif
#ifdef KOVRA_MSIINFO
inline constexpr char kMsiInfo[] = KOVRA_MSIINFO;
#else
inline constexpr char kMsiInfo[] = "";
#endif
// msibuild, which makes the copies with a fault or a failure planted.
#ifdef KOVRA_MSIBUILD
inline constexpr char kMsiBuild[] = KOVRA_MSIBUILD;
#else
inline constexpr char kMsiBuild[] = "";
#endif
#ifdef KOVRA_SETUP_EXE
inline constexpr char kSetupExe[] = KOVRA_SETUP_EXE;
#else
inline constexpr char kSetupExe[] = "";
#endif
inline constexpr char kSetupUninstallKey[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOVRA Config";
// Where the package keeps its copy of the registration while it runs.
inline constexpr char kSavedRegistrationKey[] = "HKLM\\Software\\KOVRA Config\\Saved registration";
// Whether `key` is there.
inline bool KeyExists(const std::string& key) {
  return RunWine({"reg", "query", key}).exit_code == 0;
}
// Windows Installer's "fatal error during installation", 1603, as a Unix
// parent sees it: the low 8 bits of the exit code.
inline constexpr int kInstallFailed = 1603 & 0xff;

inline constexpr char kInstallDir[] = "C:\\Program Files\\KOVRA Config";
// A folder that an administrator picks with INSTALLDIR.
inline constexpr char kToolsDir[] = "C:\\Tools\\KOVRA Config";
inline constexpr char kUninstallKeys[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// A silent install takes about a second; a dialog would wait for ever.
inline constexpr int kMsiexecLimitSeconds = 60;

inline std::string UnixPath(const std::string& windows_path) {
  std::string path = DriveC() + windows_path.substr(2);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}
inline std::string Program(const std::string& install_dir) {
  return install_dir + "\\KOVRA_Config.exe";
}
// A product code as the Installer's keys name it: {01234567-89AB-CDEF-...}
// with each of the first three groups reversed, then each byte's two digits
// swapped.
inline std::string PackedGuid(const std::string& guid) {
  std::string digits;
  for (char c : guid) {
    if (c != '{' && c != '}' && c != '-') digits += c;
  }
  std::string packed;
  for (const auto& [begin, length] : {std::pair{0, 8}, {8, 4}, {12, 4}}) {
    packed.append(digits.rbegin() + (32 - begin - length), digits.rbegin() + (32 - begin));
  }
  for (size_t i = 16; i + 1 < digits.size(); i += 2) {
    packed += digits[i + 1];
    packed += digits[i];
  }
  return packed;
}
inline std::string OpenCommand(const std::string& program) { return "\"" + program + "\" \"%1\""; }

// Windows puts a per-machine package's Start-menu entry into the common
// Start menu; Wine's msiexec into the installing user's.
inline bool StartMenuEntryExists() {
  if (std::filesystem::exists(
          DriveC() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/KOVRA Config.lnk"))
    return true;
  for (const auto& user : std::filesystem::directory_iterator(DriveC() + "/users")) {
    if (std::filesystem::exists(
            user.path() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KOVRA Config.lnk"))
      return true;
  }
  return false;
}

// msiexec with `arguments`, quiet (or with the user interface `ui`), with a
// verbose log of its own beside.
inline Finished Msiexec(const std::vector<std::string>& arguments, const std::string& log,
                        const std::string& ui = "/qn") {
  std::vector<std::string> argv{"msiexec"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.insert(argv.end(), {ui, "/l*v", WindowsPath(log)});
  return RunWine(argv, kMsiexecLimitSeconds);
}

// msiexec with `arguments` as an administrator types them in a script, so
// that a property's quotes reach msiexec as they stand.
inline Started StartMsiexecLine(const std::string& arguments, const std::string& log) {
  const std::string script = log + ".bat";
  WriteFileBytes(script, "@msiexec " + arguments + " /qn /l*v \"" + WindowsPath(log) +
                             "\"\r\n@exit /b %errorlevel%\r\n");
  return StartWine({"cmd", "/c", WindowsPath(script)});
}

// A table of the package `msi`, as msiinfo exports it: one row a line, the
// columns separated by tabs, after the lines of the columns' names, their
// types (s72, L255, i2: kind, nullable when upper case, width) and the key.
// With `heading`, those first two lines come first.
inline std::vector<std::vector<std::string>> TableRows(const std::string& table,
                                                       const std::string& msi = kMsi,
                                                       bool heading = false) {
  std::vector<std::vector<std::string>> rows;
  const std::string command = std::string(kMsiInfo) + " export '" + msi + "' " + table;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return rows;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  size_t line_start = 0;
  for (int line = 0; line_start < text.size(); ++line) {
    size_t end = text.find('\n', line_start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(line_start, end - line_start);
    if (!row.empty() && row.back() == '\r') row.pop_back();
    line_start = end + 1;
    if (line == 2 || (line < 2 && !heading)) continue;
    std::vector<std::string> cells;
    size_t cell_start = 0;
    for (;;) {
      const size_t tab = row.find('\t', cell_start);
      cells.push_back(row.substr(cell_start, tab == std::string::npos ? tab : tab - cell_start));
      if (tab == std::string::npos) break;
      cell_start = tab + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}
// The row of `table` whose first column is `key`; empty when there is none.
inline std::vector<std::string> TableRow(const std::string& table, const std::string& key,
                                         const std::string& msi = kMsi) {
  for (auto& row : TableRows(table, msi)) {
    if (!row.empty() && row[0] == key) return row;
  }
  return {};
}

class MsiTest : public testing::Test {
 protected:
  void SetUp() override {
    if (*kMsi == '\0') GTEST_SKIP() << "no Windows Installer package in this build (no wixl)";
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = FreshFolder(std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(folder_ + "/home");
    home_.emplace(folder_ + "/home");
    Clean();
  }
  void TearDown() override {
    if (*kMsi == '\0') return;
    Clean();
    home_.reset();
  }

  // Neither package installed, nor the setup, no registration.
  void Clean() {
    for (const char* code : {kProductCode, kUpgradeProductCode}) {
      if (Installed(code)) Msiexec({"/x", code}, folder_ + "/clean.log");
    }
    ResetRegistry();
    ImportRegistry("[-HKEY_LOCAL_MACHINE\\" + std::string(kSetupUninstallKey).substr(5) +
                   "]\r\n[-HKEY_LOCAL_MACHINE\\" + std::string(kProgramKey).substr(5) + "]\r\n");
    std::filesystem::remove(DriveC() +
                            "/ProgramData/Microsoft/Windows/Start Menu/Programs/KOVRA Config.lnk");
    std::filesystem::remove_all(UnixPath(kInstallDir));
    std::filesystem::remove_all(UnixPath(kToolsDir));
  }

  // `msi` is a Unix path; msiexec gets its Windows path, since Wine's
  // msiexec takes a Unix path's folder twice for the package's source
  // folder, which a rollback that puts files back reads from.
  Finished Install(const std::string& msi, const std::vector<std::string>& properties = {}) {
    std::vector<std::string> arguments{"/i", WindowsPath(msi)};
    arguments.insert(arguments.end(), properties.begin(), properties.end());
    return Msiexec(arguments, folder_ + "/install-" + std::to_string(++runs_) + ".log");
  }
  Finished Uninstall(const std::string& code) {
    return Msiexec({"/x", code}, folder_ + "/uninstall-" + std::to_string(++runs_) + ".log");
  }
  static bool Installed(const std::string& code) {
    return QueryValue(kUninstallKeys + code, "DisplayName") == "KOVRA Config";
  }

  // A recording client at `folder` (under the test's own folder).
  std::string SeedClient(const std::string& folder = "Navision/Axapta Client/Bin") {
    const std::string client_unix = folder_ + "/" + folder + "/ax32.exe";
    std::filesystem::create_directories(std::filesystem::path(client_unix).parent_path());
    std::filesystem::copy_file(WINE_RECORDING_CLIENT, client_unix,
                               std::filesystem::copy_options::overwrite_existing);
    return WindowsPath(client_unix);
  }
  // The same, registered as the served product registers itself.
  std::string SeedServedClient() {
    const std::string client = SeedClient();
    SeedServedProduct(RegString("\"" + client + "\" \"%1\""));
    return client;
  }

  void ExpectRegistration(const std::string& client, const std::string& program) {
    EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "Axapta.Dravelo.AXCFile");
    EXPECT_EQ(QueryValue("HKCR\\Axapta.Dravelo.AXCFile", ""), "Axapta Configuration File");
    EXPECT_EQ(QueryValue("HKCR\\Axapta.Dravelo.AXCFile\\shell", ""), "open");
    EXPECT_EQ(QueryValue(kCommandKey, ""), OpenCommand(program));
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), client);
  }

  std::string folder_;
  std::optional<ScopedHome> home_;
  int runs_ = 0;
};

#endif  // KOVRA_TESTS_WINE_MSI_SESSION_H_
