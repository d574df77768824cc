// The Windows Installer package under Wine's msiexec, run the way deployment
// tools run it (/qn): the install registers the client as the NSIS setup
// does, or the one given as AXAPTA_CLIENT; a major upgrade keeps a path
// picked by hand and points the open command at the new program; a repair
// puts the program back; the uninstall takes away only what is ours.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client_paths.h"
#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

#ifdef KOVRA_MSI
constexpr char kMsi[] = KOVRA_MSI;
constexpr char kVersion[] = KOVRA_MSI_VERSION;
constexpr char kProductCode[] = KOVRA_MSI_PRODUCT_CODE;
constexpr char kUpgradeMsi[] = KOVRA_UPGRADE_MSI;
constexpr char kUpgradeVersion[] = KOVRA_UPGRADE_VERSION;
constexpr char kUpgradeProductCode[] = KOVRA_UPGRADE_PRODUCT_CODE;
#else
constexpr char kMsi[] = "";
constexpr char kVersion[] = "";
constexpr char kProductCode[] = "";
constexpr char kUpgradeMsi[] = "";
constexpr char kUpgradeVersion[] = "";
constexpr char kUpgradeProductCode[] = "";
#endif
#ifdef KOVRA_MSIINFO
constexpr char kMsiInfo[] = KOVRA_MSIINFO;
#else
constexpr char kMsiInfo[] = "";
#endif
#ifdef KOVRA_SETUP_EXE
constexpr char kSetupExe[] = KOVRA_SETUP_EXE;
#else
constexpr char kSetupExe[] = "";
#endif
constexpr char kSetupUninstallKey[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOVRA Config";
constexpr char kProgramKey[] = "HKLM\\Software\\KOVRA Config";
// Windows Installer's "fatal error during installation", 1603, as a Unix
// parent sees it: the low 8 bits of the exit code.
constexpr int kInstallFailed = 1603 & 0xff;

constexpr char kInstallDir[] = "C:\\Program Files\\KOVRA Config";
// A folder that an administrator picks with INSTALLDIR.
constexpr char kToolsDir[] = "C:\\Tools\\KOVRA Config";
constexpr char kUninstallKeys[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// A silent install takes about a second; a dialog would wait for ever.
constexpr int kMsiexecLimitSeconds = 60;

std::string UnixPath(const std::string& windows_path) {
  std::string path = DriveC() + windows_path.substr(2);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}
std::string Program(const std::string& install_dir) { return install_dir + "\\KOVRA_Config.exe"; }
// A product code as the Installer's keys name it: {01234567-89AB-CDEF-...}
// with each of the first three groups reversed, then each byte's two digits
// swapped.
std::string PackedGuid(const std::string& guid) {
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
std::string OpenCommand(const std::string& program) { return "\"" + program + "\" \"%1\""; }

// Windows puts a per-machine package's Start-menu entry into the common
// Start menu; Wine's msiexec into the installing user's.
bool StartMenuEntryExists() {
  if (fs::exists(DriveC() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/KOVRA Config.lnk"))
    return true;
  for (const auto& user : fs::directory_iterator(DriveC() + "/users")) {
    if (fs::exists(user.path() /
                   "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KOVRA Config.lnk"))
      return true;
  }
  return false;
}

// msiexec with `arguments`, quiet (or with the user interface `ui`), with a
// verbose log of its own beside.
Finished Msiexec(const std::vector<std::string>& arguments, const std::string& log,
                 const std::string& ui = "/qn") {
  std::vector<std::string> argv{"msiexec"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.insert(argv.end(), {ui, "/l*v", WindowsPath(log)});
  return RunWine(argv, kMsiexecLimitSeconds);
}

// msiexec with `arguments` as an administrator types them in a script, so
// that a property's quotes reach msiexec as they stand.
Started StartMsiexecLine(const std::string& arguments, const std::string& log) {
  const std::string script = log + ".bat";
  WriteFileBytes(script, "@msiexec " + arguments + " /qn /l*v \"" + WindowsPath(log) +
                             "\"\r\n@exit /b %errorlevel%\r\n");
  return StartWine({"cmd", "/c", WindowsPath(script)});
}

// A table of the package, as msiinfo exports it: one row a line, the
// columns separated by tabs, after three lines of names and types.
std::vector<std::vector<std::string>> TableRows(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  const std::string command = std::string(kMsiInfo) + " export '" + kMsi + "' " + table;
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
    if (line < 3) continue;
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
std::vector<std::string> TableRow(const std::string& table, const std::string& key) {
  for (auto& row : TableRows(table)) {
    if (!row.empty() && row[0] == key) return row;
  }
  return {};
}

class MsiTest : public testing::Test {
 protected:
  void SetUp() override {
    if (*kMsi == '\0') GTEST_SKIP() << "no Windows Installer package in this build (no wixl)";
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = FreshFolder(std::string("Msi.") + info->name());
    fs::create_directories(folder_ + "/home");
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
    fs::remove(DriveC() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/KOVRA Config.lnk");
    fs::remove_all(UnixPath(kInstallDir));
    fs::remove_all(UnixPath(kToolsDir));
  }

  Finished Install(const std::string& msi, const std::vector<std::string>& properties = {}) {
    std::vector<std::string> arguments{"/i", msi};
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
    fs::create_directories(fs::path(client_unix).parent_path());
    fs::copy_file(WINE_RECORDING_CLIENT, client_unix, fs::copy_options::overwrite_existing);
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

TEST_F(MsiTest, SilentInstallRegistersTheServedClientAndOpensKovraFiles) {
  const std::string client = SeedServedClient();
  ASSERT_EQ(Install(kMsi).exit_code, 0);

  ExpectRegistration(client, Program(kInstallDir));
  const std::string entry = kUninstallKeys + std::string(kProductCode);
  EXPECT_EQ(QueryValue(entry, "DisplayName"), "KOVRA Config");
  EXPECT_EQ(QueryValue(entry, "DisplayVersion"), kVersion);
  // Add/Remove Programs takes a package's icon from here.
  const std::string icon =
      QueryValue("HKCR\\Installer\\Products\\" + PackedGuid(kProductCode), "ProductIcon");
  EXPECT_TRUE(icon.ends_with("\\kovra.ico")) << icon;
  EXPECT_TRUE(fs::exists(UnixPath(Program(kInstallDir))));
  EXPECT_TRUE(StartMenuEntryExists());

  const std::string client_unix = folder_ + "/Navision/Axapta Client/Bin/ax32.exe";
  const std::string config = folder_ + "/configs/Prod.kovra";
  WriteFileBytes(config, "bin=%programfiles%\\Navision\\Axapta Client\\Bin\r\n");
  EXPECT_EQ(RunWine({"start", "/unix", config}).exit_code, 0);
  ASSERT_TRUE(WaitForFile(client_unix + ".record")) << "the client was not started";
  EXPECT_EQ(ReadFileBytes(client_unix + ".copy"),
            "bin=" + WindowsPath(folder_ + "/Navision/Axapta Client/") + "\\Bin\r\n");
}

// With nothing to find the install finishes (a dialog would hold it until
// msiexec's time limit), installs the program and registers nothing.
TEST_F(MsiTest, SilentInstallWithNothingToFindFinishesWithoutRegistering) {
  struct {
    const char* label;
    std::string served_value;  // REGEDIT4 data; empty for no served product
    std::string our_value;     // REGEDIT4 data of our "ax32.exe"; empty for none
  } cases[] = {
      {"no served product", "", ""},
      {"a served value that is not text", "dword:00000001", ""},
      // The search cannot tell that this command names no program.
      {"a served command without a program", RegString(" \"%1\" "), ""},
      {"a value of ours that is not text", RegString("\"C:\\A\\ax32.exe\" \"%1\""),
       "dword:00000002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Clean();
    if (!c.served_value.empty()) SeedServedProduct(c.served_value);
    if (!c.our_value.empty()) {
      ImportRegistry(
          "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
          "\"ax32.exe\"=" +
          c.our_value + "\r\n");
    }
    EXPECT_EQ(Install(kMsi).exit_code, 0);
    EXPECT_TRUE(Installed(kProductCode));
    EXPECT_TRUE(fs::exists(UnixPath(Program(kInstallDir))));
    EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>");
    // Wine's reg shows a key's unset default value as "(value not set)".
    EXPECT_EQ(QueryValue(kCommandKey, ""), c.our_value.empty() ? "<missing>" : "(value not set)");
  }
}

// AXAPTA_CLIENT is registered as the dialog's save registers it, whatever
// the client's own registration says, and a path with spaces is one path.
TEST_F(MsiTest, TheGivenClientPathIsRegistered) {
  for (const bool served : {false, true}) {
    SCOPED_TRACE(served ? "with a served registration" : "without one");
    Clean();
    if (served) SeedServedClient();
    const std::string given = SeedClient("Given Folder/Bin");
    ASSERT_EQ(Install(kMsi, {"AXAPTA_CLIENT=" + given}).exit_code, 0);
    ExpectRegistration(given, Program(kInstallDir));
  }
}

// A path picked by hand survives the upgrade to a newer package while its
// program is there, and gives way to the client's own registration when the
// client has moved; the open command names the newly installed program, also
// in a folder of its own; the older product is gone.
TEST_F(MsiTest, MajorUpgradeKeepsAPickedPathAndNamesTheNewProgram) {
  struct {
    const char* label;
    std::string install_dir;   // the upgrade's INSTALLDIR; empty for the same
    bool picked_gone = false;  // the picked client is removed before the upgrade
  } cases[] = {
      {"the same folder", ""},
      {"another folder", "C:\\KOVRA Upgraded\\"},
      {"the picked client moved", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Clean();
    const std::string served = SeedServedClient();
    const std::string picked = SeedClient("Picked/Bin");
    ASSERT_EQ(Install(kMsi, {"AXAPTA_CLIENT=" + picked}).exit_code, 0);
    ASSERT_EQ(QueryValue(kCommandKey, "ax32.exe"), picked);
    if (c.picked_gone) {
      ASSERT_TRUE(fs::remove(folder_ + "/Picked/Bin/ax32.exe"));
    }

    std::vector<std::string> properties;
    if (!c.install_dir.empty()) properties.push_back("INSTALLDIR=" + c.install_dir);
    ASSERT_EQ(Install(kUpgradeMsi, properties).exit_code, 0);
    std::string dir = c.install_dir.empty() ? kInstallDir : c.install_dir;
    if (dir.back() == '\\') dir.pop_back();
    ExpectRegistration(c.picked_gone ? served : picked, Program(dir));
    EXPECT_FALSE(Installed(kProductCode));
    EXPECT_TRUE(Installed(kUpgradeProductCode));
    EXPECT_EQ(QueryValue(kUninstallKeys + std::string(kUpgradeProductCode), "DisplayVersion"),
              kUpgradeVersion);
    EXPECT_TRUE(fs::exists(UnixPath(Program(dir))));
    if (!c.install_dir.empty()) {
      EXPECT_FALSE(fs::exists(UnixPath(Program(kInstallDir))));
    }
    ASSERT_EQ(Uninstall(kUpgradeProductCode).exit_code, 0);
    fs::remove_all(UnixPath(dir));
  }
}

// A repair puts a deleted program back and keeps the registration. Wine's
// msiexec has no /fa (it takes the package for a product code, and a product
// code is not implemented): the properties that /fa stands for instead.
TEST_F(MsiTest, RepairRestoresTheProgram) {
  SeedServedClient();
  const std::string picked = SeedClient("Picked/Bin");
  ASSERT_EQ(Install(kMsi, {"AXAPTA_CLIENT=" + picked}).exit_code, 0);
  ASSERT_TRUE(fs::remove(UnixPath(Program(kInstallDir))));
  ASSERT_EQ(
      Msiexec({"/i", kProductCode, "REINSTALL=ALL", "REINSTALLMODE=amus"}, folder_ + "/repair.log")
          .exit_code,
      0);
  EXPECT_TRUE(fs::exists(UnixPath(Program(kInstallDir))));
  ExpectRegistration(picked, Program(kInstallDir));
}

// The uninstall removes the program, its menu entry, the program's file type
// and the extension while it is still ours (its key too, when nothing else is
// left in it); the served product's registration stays, and so do an
// extension that another program took and what another program added to
// ours.
TEST_F(MsiTest, UninstallRemovesOnlyWhatIsOurs) {
  struct {
    const char* label;
    const char* extension_before;  // the extension's value at the uninstall
    const char* other_value;       // a value another program added, or ""
    const char* extension_after;
  } cases[] = {
      {"still ours", "Axapta.Dravelo.AXCFile", "", "<missing>"},
      {"taken by another program", "Other.File", "", "Other.File"},
      // Wine's reg shows a key's unset default value so.
      {"ours, with another program's value", "Axapta.Dravelo.AXCFile", "text/plain",
       "(value not set)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Clean();
    const std::string client = SeedServedClient();
    ASSERT_EQ(Install(kMsi).exit_code, 0);
    ASSERT_EQ(QueryValue(kCommandKey, "ax32.exe"), client);
    ImportExtension(c.extension_before, c.other_value);

    ASSERT_EQ(Uninstall(kProductCode).exit_code, 0);
    EXPECT_FALSE(Installed(kProductCode));
    ExpectOnlyOursRemoved(c.extension_after, c.other_value, client);
    EXPECT_FALSE(fs::exists(UnixPath(Program(kInstallDir))));
    EXPECT_FALSE(StartMenuEntryExists());
  }
}

// Every client path is registered exactly as it is: given as AXAPTA_CLIENT,
// and kept by a repair and by an upgrade. A row that Wine alters (see
// kClientPaths) still has to finish without a window and register a path.
TEST_F(MsiTest, EveryClientPathIsRegisteredAsItStands) {
  const auto expect_registered = [&](const ClientPathCase& c, const char* route, bool exact) {
    if (exact) {
      ExpectRegistration(c.path, Program(kInstallDir));
    } else {
      EXPECT_NE(QueryValue(kCommandKey, "ax32.exe"), "<missing>") << route;
      EXPECT_EQ(QueryValue(kCommandKey, ""), OpenCommand(Program(kInstallDir))) << route;
    }
  };
  // The repair and the upgrade find only our client path: they write the
  // rest of the registration from it.
  const std::vector<ClientPathRoute> routes = {
      {"given as AXAPTA_CLIENT", /*from_kept_path=*/false,
       [&](const ClientPathCase& c) {
         const std::string log = folder_ + "/given-" + std::to_string(++runs_) + ".log";
         return StartMsiexecLine(
                    "/i \"" + WindowsPath(kMsi) + "\" " + MsiProperty("AXAPTA_CLIENT", c.path), log)
             .Wait(kMsiexecLimitSeconds)
             .exit_code;
       },
       [&](const ClientPathCase& c) {
         expect_registered(c, "given as AXAPTA_CLIENT", c.msi_exact_under_wine);
       }},
      {"kept by a repair", /*from_kept_path=*/true,
       [&](const ClientPathCase&) {
         return Msiexec({"/i", kProductCode, "REINSTALL=ALL", "REINSTALLMODE=amus"},
                        folder_ + "/repair-" + std::to_string(++runs_) + ".log")
             .exit_code;
       },
       [&](const ClientPathCase& c) { expect_registered(c, "kept by a repair", true); }},
      {"kept by an upgrade", /*from_kept_path=*/true,
       [&](const ClientPathCase&) { return Install(kUpgradeMsi).exit_code; },
       [&](const ClientPathCase& c) {
         expect_registered(c, "kept by an upgrade", c.msi_exact_under_wine);
         ASSERT_EQ(Uninstall(kUpgradeProductCode).exit_code, 0);
       }},
  };
  CheckEveryClientPath([&] { Clean(); }, routes);
}

// A client path that cannot be saved fails the install, which rolls back:
// a deployment tool sees the failure and the machine is as it was.
TEST_F(MsiTest, ARegistrationThatCannotBeSavedFailsTheInstall) {
  ASSERT_TRUE(GuardRegistration(/*deny=*/true));
  const std::string given = SeedClient("Given Folder/Bin");
  Started install =
      StartMsiexecLine("/i \"" + WindowsPath(kMsi) + "\" " + MsiProperty("AXAPTA_CLIENT", given),
                       folder_ + "/denied.log");
  // Wine shows every process's windows: the program's report of the failed
  // save is a box here, which Windows would not show the system account.
  const std::string report = BoxText();
  const Finished finished = install.Wait(kMsiexecLimitSeconds);
  EXPECT_TRUE(GuardRegistration(/*deny=*/false));
  EXPECT_EQ(report.rfind("Fejl - SetAxaptaSti\r\n", 0), 0u) << report;
  // Windows ends a package whose action failed with 1603; Wine's msiexec
  // passes on its own 1627, "function failed during execution".
  EXPECT_TRUE(finished.exit_code == kInstallFailed || finished.exit_code == (1627 & 0xff))
      << finished.exit_code;
  EXPECT_FALSE(Installed(kProductCode));
  EXPECT_FALSE(fs::exists(UnixPath(Program(kInstallDir))));
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "<missing>");
}

// The folder that an administrator gave stays the package's folder across an
// upgrade that does not name one, and Add/Remove Programs names it; the
// licence text lies beside the program, and scripts find the program in our
// key.
TEST_F(MsiTest, AnUpgradeKeepsTheInstallFolder) {
  ASSERT_EQ(Install(kMsi, {std::string("INSTALLDIR=") + kToolsDir + "\\"}).exit_code, 0);
  ASSERT_TRUE(fs::exists(UnixPath(Program(kToolsDir))));
  ASSERT_EQ(Install(kUpgradeMsi).exit_code, 0);

  EXPECT_TRUE(Installed(kUpgradeProductCode));
  EXPECT_TRUE(fs::exists(UnixPath(Program(kToolsDir))));
  EXPECT_FALSE(fs::exists(UnixPath(Program(kInstallDir))));
  EXPECT_EQ(ReadFileBytes(UnixPath(kToolsDir) + "/LICENSE.txt"),
            ReadFileBytes(KOVRA_SOURCE_DIR "/LICENSE"));
  const std::string entry = kUninstallKeys + std::string(kUpgradeProductCode);
  struct {
    const char* key;
    std::string name;
    std::string data;
  } values[] = {
      {"the entry", "InstallLocation", std::string(kToolsDir) + "\\"},
      {"the entry", "URLInfoAbout", "https://kovra-config.example.org/"},
      {"the entry", "HelpLink", "https://kovra-config.example.org/help"},
      {"our key", "Program", Program(kToolsDir)},
  };
  for (const auto& v : values) {
    EXPECT_EQ(QueryValue(std::string(v.key) == "our key" ? kProgramKey : entry, v.name), v.data)
        << v.key << " " << v.name;
  }

  // The uninstall takes the licence text and our key away with the program.
  ASSERT_EQ(Uninstall(kUpgradeProductCode).exit_code, 0);
  EXPECT_FALSE(fs::exists(UnixPath(kToolsDir) + "/LICENSE.txt"));
  EXPECT_EQ(QueryValue(kProgramKey, "Program"), "<missing>");
}

// With a window (a double-click, or /qr), the Installer resolves the folders
// in the interface's sequence before the install runs: the upgrade keeps the
// installed package's folder there too.
TEST_F(MsiTest, AnUpgradeWithAWindowKeepsTheInstallFolder) {
  ASSERT_EQ(Install(kMsi, {std::string("INSTALLDIR=") + kToolsDir + "\\"}).exit_code, 0);
  ASSERT_EQ(Msiexec({"/i", kUpgradeMsi}, folder_ + "/upgrade.log", "/qr").exit_code, 0);

  EXPECT_TRUE(Installed(kUpgradeProductCode));
  EXPECT_TRUE(fs::exists(UnixPath(Program(kToolsDir))));
  EXPECT_FALSE(fs::exists(UnixPath(Program(kInstallDir))));
}

// The setup and the package put the same program into the same folder:
// each refuses to install while the other is installed, and leaves it as it
// was.
TEST_F(MsiTest, TheSetupAndThePackageRefuseEachOther) {
  if (*kSetupExe == '\0') GTEST_SKIP() << "no NSIS setup in this build (no makensis)";
  const std::string setup_program = UnixPath(Program(kInstallDir));

  ASSERT_EQ(RunWine({kSetupExe, "/S"}, kMsiexecLimitSeconds).exit_code, 0);
  ASSERT_EQ(QueryValue(kSetupUninstallKey, "DisplayName"), "KOVRA Config");
  EXPECT_EQ(Install(kMsi).exit_code, kInstallFailed) << "the package over the setup";
  EXPECT_FALSE(Installed(kProductCode));
  EXPECT_TRUE(fs::exists(setup_program));
  EXPECT_EQ(QueryValue(kSetupUninstallKey, "DisplayName"), "KOVRA Config");
  Clean();

  ASSERT_EQ(Install(kMsi).exit_code, 0);
  EXPECT_EQ(RunWine({kSetupExe, "/S"}, kMsiexecLimitSeconds).exit_code, kInstallFailed)
      << "the setup over the package";
  EXPECT_EQ(QueryValue(kSetupUninstallKey, "DisplayName"), "<missing>");
  EXPECT_TRUE(Installed(kProductCode));
  EXPECT_FALSE(fs::exists(UnixPath(kInstallDir) + "/uninstall.exe"));
}

// What the package's tables must hold that Wine's msiexec does not show.
TEST_F(MsiTest, TheTablesHoldWhatWindowsInstallerNeeds) {
  if (*kMsiInfo == '\0') GTEST_SKIP() << "no msiinfo";
  const std::vector<std::string> program = TableRow("File", "KOVRA_Config.exe");
  ASSERT_GE(program.size(), 5u);
  // Unversioned, the program would be replaced by age, or not at all.
  EXPECT_EQ(program[4], std::string(kVersion) + ".0") << "the program's file version";
  // The Start-menu entry belongs to the component of the file it starts.
  const std::vector<std::string> shortcut = TableRow("Shortcut", "DialogShortcut");
  ASSERT_GE(shortcut.size(), 5u);
  EXPECT_EQ(shortcut[3], program[1]) << "the shortcut's component";
  EXPECT_EQ(shortcut[4], "[#KOVRA_Config.exe]") << "the shortcut's target";

  // Type bits: 1024 in the script, 256 rollback, 512 commit, 2048 no
  // impersonation (meaningful only in the script).
  struct {
    const char* action;
    int script_bits;  // 0 immediate, 1024 deferred, 1280 rollback, 1536 commit
  } actions[] = {
      {"FindReg", 0},
      {"FindCmd", 0},
      {"KeepInstallDir", 0},
      {"SetInstallLocation", 0},
      {"SaveFileType", 1024},
      {"RestoreFileType", 1280},
      {"RestoreExtension", 1280},
      {"Unregister", 1024},
      {"DropSavedFileType", 1536},
      {"RegisterGivenClient", 1024},
  };
  for (const auto& a : actions) {
    const std::vector<std::string> row = TableRow("CustomAction", a.action);
    ASSERT_GE(row.size(), 2u) << a.action;
    const int type = std::stoi(row[1]);
    EXPECT_EQ(type & 1792, a.script_bits) << a.action << " " << type;
    if (a.script_bits == 0) {
      EXPECT_EQ(type & 2048, 0) << a.action << " " << type;
    } else {
      EXPECT_EQ(type & 2048, 2048) << a.action << " " << type;
    }
  }
  // Each action at its place: the kept folder before the costing fixes the
  // directories, the install location after it, the registration after the
  // program's file is installed and within the script.
  struct {
    const char* action;
    const char* after;
    const char* before;
  } places[] = {
      {"KeepInstallDir", "AppSearch", "CostFinalize"},
      {"SetInstallLocation", "CostFinalize", "RegisterProduct"},
      {"RegisterGivenClient", "InstallFiles", "InstallFinalize"},
      {"RegisterKeptClient", "InstallFiles", "InstallFinalize"},
      {"RegisterFoundClient", "InstallFiles", "InstallFinalize"},
      // The uninstall's registration goes while the program is there; what
      // puts it back comes before it, so that a rollback runs it.
      {"Unregister", "InstallInitialize", "RemoveFiles"},
      {"RestoreFileType", "SaveFileType", "Unregister"},
      {"RestoreExtension", "InstallInitialize", "Unregister"},
      {"DropSavedFileType", "Unregister", "RemoveFiles"},
  };
  const auto sequence = [](const std::string& action) {
    const std::vector<std::string> row = TableRow("InstallExecuteSequence", action);
    return row.size() >= 3 && !row[2].empty() ? std::stoi(row[2]) : -1;
  };
  for (const auto& p : places) {
    const int at = sequence(p.action);
    EXPECT_GT(at, sequence(p.after)) << p.action << " after " << p.after;
    EXPECT_LT(at, sequence(p.before)) << p.action << " before " << p.before;
  }

  // The uninstall's removal runs the installed program and never fails the
  // uninstall: 64 ignores its exit code.
  const std::vector<std::string> unregister = TableRow("CustomAction", "Unregister");
  ASSERT_GE(unregister.size(), 4u);
  EXPECT_EQ(std::stoi(unregister[1]) & 63, 18) << "a program installed with the package";
  EXPECT_EQ(std::stoi(unregister[1]) & 64, 64) << "its exit code ignored";
  EXPECT_EQ(unregister[2], "KOVRA_Config.exe");
  EXPECT_EQ(unregister[3], "/unregister");
  const std::vector<std::string> unregister_step = TableRow("InstallExecuteSequence", "Unregister");
  ASSERT_GE(unregister_step.size(), 2u);
  EXPECT_NE(unregister_step[1].find("NOT UPGRADINGPRODUCTCODE"), std::string::npos)
      << unregister_step[1];

  // The registration's exit code counts: 64 would ignore it.
  for (const char* action : {"RegisterGivenClient", "RegisterKeptClient", "RegisterFoundClient"}) {
    const std::vector<std::string> row = TableRow("CustomAction", action);
    ASSERT_GE(row.size(), 4u) << action;
    EXPECT_EQ(std::stoi(row[1]) & 64, 0) << action;
    EXPECT_EQ(row[3].find("/firstrun"), std::string::npos) << action << ": " << row[3];
  }
}

}  // namespace
