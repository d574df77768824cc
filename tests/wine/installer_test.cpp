// The Windows installer under Wine, run the way an administrator runs it
// (/S): the install ends with the program's first run, a .kovra opened
// through the shell then reaches the client, and the uninstall takes away
// the program and the program's registration, never the served product's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client_paths.h"
#include "event_source.h"
#include "uninstall_cases.h"
#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

constexpr char kUninstallKey[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOVRA Config";
// The installer's window takes the caption of its page.
constexpr char kFolderPage[] = "KOVRA Config Setup: Installation Folder";
constexpr char kCompletedPage[] = "KOVRA Config Setup: Completed";
constexpr char kDialogCaption[] = "KOVRA Konfiguration";
constexpr char kInstallDir[] = "C:\\Program Files\\KOVRA Config";
// The installer and its version, from the packaging's build.
#ifdef KOVRA_SETUP_EXE
constexpr char kSetupExe[] = KOVRA_SETUP_EXE;
constexpr char kVersion[] = KOVRA_VERSION;
// A newer setup of the same program.
constexpr char kUpgradeSetupExe[] = KOVRA_UPGRADE_SETUP_EXE;
constexpr char kUpgradeVersion[] = KOVRA_UPGRADE_SETUP_VERSION;
#else
constexpr char kSetupExe[] = "";
constexpr char kVersion[] = "";
constexpr char kUpgradeSetupExe[] = "";
constexpr char kUpgradeVersion[] = "";
#endif
constexpr char kProgramKey[] = "HKLM\\Software\\KOVRA Config";
constexpr char kEventSourceKey[] =
    "HKLM\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\KOVRA Config";

std::string InstallDirUnix() { return DriveC() + "/Program Files/KOVRA Config"; }
// A number value as reg query shows it ("0x3"), else "<missing>".
std::string NumberValue(const std::string& key, const std::string& name) {
  const Finished query = RunWine({"reg", "query", key, "/v", name});
  const size_t at = query.output.find("REG_DWORD    ");
  if (query.exit_code != 0 || at == std::string::npos) return "<missing>";
  const size_t begin = at + 13;
  return query.output.substr(begin, query.output.find_first_of("\r\n", begin) - begin);
}
std::string InstalledProgram() { return InstallDirUnix() + "/KOVRA_Config.exe"; }
std::string StartMenuEntry() {
  return DriveC() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/KOVRA Config.lnk";
}

// The uninstaller copies itself away and returns at once; the copy removes
// the uninstall entry last, so its absence means the uninstall is over.
bool UninstallSilently() {
  const Finished started = RunWine({InstallDirUnix() + "/uninstall.exe", "/S"});
  if (started.exit_code != 0) return false;
  for (int i = 0; i < 300; ++i) {
    if (QueryValue(kUninstallKey, "DisplayName") == "<missing>") return true;
  }
  return false;
}

// Waits, at most `limit_seconds`, for `path` to be gone.
bool WaitUntilGone(const std::string& path, int limit_seconds = 30) {
  for (int i = 0; i < limit_seconds * 20; ++i) {
    if (!fs::exists(path)) return true;
    usleep(50 * 1000);
  }
  return !fs::exists(path);
}

// Windows Installer's "fatal error during installation", 1603, which the
// setup also ends with when it failed, as a Unix parent sees it: the low 8
// bits of the exit code.
constexpr int kInstallFailed = 1603 & 0xff;

class InstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (*kSetupExe == '\0') GTEST_SKIP() << "no Windows installer in this build (no makensis)";
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = FreshFolder(std::string("Installer.") + info->name());
    fs::create_directories(folder_ + "/home");
    home_.emplace(folder_ + "/home");
    Clean();
  }
  void TearDown() override {
    if (*kSetupExe == '\0') return;
    Clean();
    home_.reset();
  }

  // No registration, no installed program, no uninstall entry.
  void Clean() {
    ResetRegistry();
    ImportRegistry("[-HKEY_LOCAL_MACHINE\\" + std::string(kUninstallKey).substr(5) +
                   "]\r\n[-HKEY_LOCAL_MACHINE\\" + std::string(kProgramKey).substr(5) +
                   "]\r\n[-HKEY_LOCAL_MACHINE\\" + std::string(kEventSourceKey).substr(5) +
                   "]\r\n");
    fs::remove_all(InstallDirUnix());
    fs::remove(StartMenuEntry());
  }

  // A recording client, registered as the served product registers itself.
  std::string SeedClient() {
    client_unix_ = folder_ + "/Navision/Axapta Client/Bin/ax32.exe";
    fs::create_directories(fs::path(client_unix_).parent_path());
    fs::copy_file(WINE_RECORDING_CLIENT, client_unix_, fs::copy_options::overwrite_existing);
    const std::string client = WindowsPath(client_unix_);
    SeedServedProduct(RegString("\"" + client + "\" \"%1\""));
    return client;
  }

  Finished InstallSilently() { return RunWine({kSetupExe, "/S"}, 60); }

  // The quiet uninstall command that Add/Remove Programs names, as a script
  // runs it.
  Finished UninstallQuietly() {
    const std::string command = QueryValue(kUninstallKey, "QuietUninstallString");
    if (command == "<missing>") return {};
    const std::string script = folder_ + "/uninstall-" + std::to_string(++scripts_) + ".bat";
    WriteFileBytes(script, "@" + command + "\r\n@exit /b %errorlevel%\r\n");
    return RunWine({"cmd", "/c", WindowsPath(script)});
  }

  // The installer with `parameters` as an administrator types them: NSIS
  // takes /D= only unquoted and last, and a value with spaces as
  // /NAME="value", which wine would quote otherwise.
  Finished InstallWith(const std::string& parameters) {
    const std::string script = folder_ + "/install-" + std::to_string(++scripts_) + ".bat";
    WriteFileBytes(script, "@\"" + WindowsPath(kSetupExe) + "\" " + parameters + "\r\n");
    return RunWine({"cmd", "/c", WindowsPath(script)}, 60);
  }

  std::string folder_;
  std::string client_unix_;
  std::optional<ScopedHome> home_;
  int scripts_ = 0;
};

TEST_F(InstallerTest, SilentInstallRegistersTheServedClientAndOpensKovraFiles) {
  const std::string client = SeedClient();
  // A dialog would wait for a user until the time limit kills the installer.
  ASSERT_EQ(InstallSilently().exit_code, 0);

  const std::string program = std::string(kInstallDir) + "\\KOVRA_Config.exe";
  struct {
    const char* key;
    const char* name;
    std::string data;
  } values[] = {
      {"HKCR\\.kovra", "", "Axapta.Dravelo.AXCFile"},
      {"HKCR\\Axapta.Dravelo.AXCFile", "", "Axapta Configuration File"},
      {"HKCR\\Axapta.Dravelo.AXCFile\\shell", "", "open"},
      {kCommandKey, "", "\"" + program + "\" \"%1\""},
      {kCommandKey, "ax32.exe", client},
      {kUninstallKey, "DisplayName", "KOVRA Config"},
      {kUninstallKey, "DisplayVersion", kVersion},
      {kUninstallKey, "InstallLocation", kInstallDir},
      {kUninstallKey, "UninstallString", "\"" + std::string(kInstallDir) + "\\uninstall.exe\""},
      {kUninstallKey, "QuietUninstallString",
       "\"" + std::string(kInstallDir) + "\\uninstall.exe\" /S _?=" + kInstallDir},
      {kUninstallKey, "URLInfoAbout", "https://kovra-config.example.org/"},
      {kUninstallKey, "HelpLink", "https://kovra-config.example.org/help"},
      {kUninstallKey, "Publisher", "KOVRA Config"},
      // What deployment tools detect, as the package writes it too.
      {kProgramKey, "Program", program},
      {kProgramKey, "InstallDir", std::string(kInstallDir) + "\\"},
      {kProgramKey, "Version", kVersion},
      // The event log finds the program's texts in its message table.
      {kEventSourceKey, "EventMessageFile", program},
  };
  for (const auto& v : values)
    EXPECT_EQ(QueryValue(v.key, v.name), v.data) << v.key << " " << v.name;
  const std::string version = kVersion;
  const struct {
    const char* key;
    const char* name;
    std::string data;
  } numbers[] = {
      {kUninstallKey, "VersionMajor", "0x" + version.substr(0, version.find('.'))},
      {kUninstallKey, "VersionMinor",
       "0x" + version.substr(version.find('.') + 1, version.rfind('.') - version.find('.') - 1)},
      {kEventSourceKey, "TypesSupported", "0x3"},
  };
  for (const auto& n : numbers)
    EXPECT_EQ(NumberValue(n.key, n.name), n.data) << n.key << " " << n.name;
  // In KB: the program alone is more than a few hundred.
  EXPECT_GT(std::stoul(NumberValue(kUninstallKey, "EstimatedSize"), nullptr, 16), 100u);
  ExpectTheEventLogShowsTheProgramsTexts();
  EXPECT_TRUE(fs::exists(InstalledProgram()));
  EXPECT_TRUE(fs::exists(StartMenuEntry()));

  const std::string config = folder_ + "/configs/Prod.kovra";
  WriteFileBytes(config, "bin=%programfiles%\\Navision\\Axapta Client\\Bin\r\n");
  EXPECT_EQ(RunWine({"start", "/unix", config}).exit_code, 0);
  ASSERT_TRUE(WaitForFile(client_unix_ + ".record")) << "the client was not started";
  EXPECT_EQ(ReadFileBytes(client_unix_ + ".copy"),
            "bin=" + WindowsPath(folder_ + "/Navision/Axapta Client/") + "\\Bin\r\n");
}

// Unattended, with no client path to find, the install finishes, registers
// nothing and leaves the program in place for a later run.
TEST_F(InstallerTest, SilentInstallWithNothingToFindFinishesWithoutRegistering) {
  struct {
    const char* label;
    std::string served_value;  // REGEDIT4 data; empty for no served product
  } cases[] = {
      {"no served product", ""},
      {"a command without a program", RegString(" \"%1\" ")},
      {"a value that is not text", "dword:00000001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Clean();
    if (!c.served_value.empty()) SeedServedProduct(c.served_value);
    EXPECT_EQ(InstallSilently().exit_code, 0);
    EXPECT_TRUE(fs::exists(InstalledProgram()));
    EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>");
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "<missing>");
  }
}

// A client path of ours that is no text would only be reported, in an error
// box that nobody answers in an unattended install: the install finishes,
// the value stays as it was and nothing is registered over it.
TEST_F(InstallerTest, SilentInstallLeavesAValueOfOursThatIsNoText) {
  static const struct {
    const char* label;
    const char* data;  // REGEDIT4 data of our "ax32.exe"
  } cases[] = {
      {"a number", "dword:00000001"},
      {"binary data", "hex:41,42"},
      {"several strings", "hex(7):41,00,00,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Clean();
    SeedClient();
    ImportRegistry(
        "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n\"ax32.exe\"=" +
        std::string(c.data) + "\r\n");
    EXPECT_EQ(InstallSilently().exit_code, 0);
    EXPECT_TRUE(fs::exists(InstalledProgram()));
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "<not a string>");
    EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>");
  }
}

// With a user at the installer, the first run opens the dialog only where it
// finds no client, and the installer waits for the dialog before it offers
// to close. Had a dialog opened where a client was found, the installer
// would never reach its last page.
TEST_F(InstallerTest, InteractiveInstallOpensTheDialogOnlyWhenNothingIsFound) {
  for (const bool client_registered : {false, true}) {
    SCOPED_TRACE(client_registered ? "a client registered" : "nothing to find");
    Clean();
    const std::string client = client_registered ? SeedClient() : "";
    Started installer = StartWine({kSetupExe});
    const Finished install = Robot(kFolderPage, {"press", "Install"});
    ASSERT_EQ(install.exit_code, 0) << install.output;
    if (!client_registered) {
      const Finished dialog = Robot(kDialogCaption, {"close", "gone"});
      EXPECT_EQ(dialog.exit_code, 0) << dialog.output;
    }
    const Finished done = Robot(kCompletedPage, {"press", "Close", "gone"});
    EXPECT_EQ(done.exit_code, 0) << done.output;
    EXPECT_EQ(installer.Wait().exit_code, 0);
    EXPECT_TRUE(fs::exists(InstalledProgram()));
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), client_registered ? client : "<missing>");
  }
}

// /AXAPTA_CLIENT= is registered as the dialog's save registers it, whatever
// the client's own registration says.
TEST_F(InstallerTest, TheGivenClientPathIsRegistered) {
  for (const bool served : {false, true}) {
    SCOPED_TRACE(served ? "with a served registration" : "without one");
    Clean();
    if (served) SeedClient();
    const std::string given = WindowsPath(folder_ + "/Given Folder/Bin/ax32.exe");
    ASSERT_EQ(InstallWith("/S /AXAPTA_CLIENT=\"" + given + "\"").exit_code, 0);
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), given);
    EXPECT_EQ(QueryValue(kCommandKey, ""),
              "\"" + std::string(kInstallDir) + "\\KOVRA_Config.exe\" \"%1\"");
    EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "Axapta.Dravelo.AXCFile");
  }
}

// A reinstall, silent or not, keeps a path picked by hand, also into another
// folder, where the open command then names the newly installed program.
TEST_F(InstallerTest, ReinstallKeepsAPickedPath) {
  const std::string other_dir_unix = DriveC() + "/KOVRA Elsewhere";
  struct {
    const char* label;
    const char* parameters;
    std::string program;
  } cases[] = {
      {"silently, in place", "/S", std::string(kInstallDir) + "\\KOVRA_Config.exe"},
      {"silently, into another folder", "/S /D=C:\\KOVRA Elsewhere",
       "C:\\KOVRA Elsewhere\\KOVRA_Config.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Clean();
    fs::remove_all(other_dir_unix);
    SeedClient();
    // The first run keeps a path of ours only while its program is there.
    const std::string picked = "C:\\Picked\\ax32.exe";
    fs::create_directories(DriveC() + "/Picked");
    WriteFileBytes(DriveC() + "/Picked/ax32.exe", "");
    ASSERT_EQ(InstallWith("/S /AXAPTA_CLIENT=" + picked).exit_code, 0);
    ASSERT_EQ(QueryValue(kCommandKey, "ax32.exe"), picked);

    ASSERT_EQ(InstallWith(c.parameters).exit_code, 0);
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), picked);
    EXPECT_EQ(QueryValue(kCommandKey, ""), "\"" + c.program + "\" \"%1\"");
    EXPECT_EQ(QueryValue(kProgramKey, "Program"), c.program);
  }
  fs::remove_all(other_dir_unix);
  fs::remove_all(DriveC() + "/Picked");
}

// The uninstall removes the program, its menu entry, the program's file type
// and the extension while it is still the program's; the served product's
// registration stays, and so do an extension that another program took and
// what another program added to ours.
TEST_F(InstallerTest, SilentUninstallRemovesOnlyWhatIsOurs) {
  for (const auto& c : kUninstallCases) {
    SCOPED_TRACE(c.label);
    Clean();
    const std::string client = SeedClient();
    ASSERT_EQ(InstallSilently().exit_code, 0);
    ASSERT_EQ(QueryValue(kCommandKey, "ax32.exe"), client);
    ImportExtension(c.extension_before, c.other_value);

    ASSERT_TRUE(UninstallSilently()) << "the uninstall did not finish";
    ExpectOnlyOursRemoved(c.extension_after, c.other_value, client);
    EXPECT_FALSE(fs::exists(InstalledProgram()));
    EXPECT_FALSE(fs::exists(StartMenuEntry()));
  }
}

// Every client path given as /AXAPTA_CLIENT= is registered exactly as it is,
// and a silent reinstall keeps it.
TEST_F(InstallerTest, EveryClientPathIsRegisteredAsItStands) {
  const std::string open_command = "\"" + std::string(kInstallDir) + "\\KOVRA_Config.exe\" \"%1\"";
  const std::vector<ClientPathRoute> routes = {
      {"given", /*from_kept_path=*/false,
       [&](const ClientPathCase& c) {
         return InstallWith(std::string("/S ") + c.setup_option).exit_code;
       },
       [&](const ClientPathCase& c) {
         EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), c.path);
         EXPECT_EQ(QueryValue(kCommandKey, ""), open_command);
       }},
      {"kept by a reinstall", /*from_kept_path=*/true,
       [&](const ClientPathCase&) { return InstallSilently().exit_code; },
       [&](const ClientPathCase& c) {
         EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), c.path);
         EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "Axapta.Dravelo.AXCFile");
         EXPECT_EQ(QueryValue(kCommandKey, ""), open_command);
       }},
  };
  CheckEveryClientPath([&] { Clean(); }, routes);
}

// A client path that cannot be saved ends the silent setup with a failure.
TEST_F(InstallerTest, ARegistrationThatCannotBeSavedFailsTheSetup) {
  ASSERT_TRUE(GuardRegistration(/*deny=*/true));
  const std::string script = folder_ + "/denied.bat";
  WriteFileBytes(script,
                 "@\"" + WindowsPath(kSetupExe) +
                     "\" /S /AXAPTA_CLIENT=C:\\Given\\ax32.exe\r\n@exit /b %errorlevel%\r\n");
  Started setup = StartWine({"cmd", "/c", WindowsPath(script)});
  // The administrator who runs the setup sees the program's report.
  const std::string report = BoxText();
  const Finished finished = setup.Wait(60);
  EXPECT_TRUE(GuardRegistration(/*deny=*/false));
  EXPECT_EQ(report.rfind("Fejl - SetAxaptaSti\r\n", 0), 0u) << report;
  EXPECT_EQ(finished.exit_code, kInstallFailed);
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "<missing>");
}

// The quiet uninstall command that Add/Remove Programs names returns when
// the program, its menu entry, the registration and the entry are gone, so
// that a deployment tool that checks right after it sees them gone; the
// uninstaller and the folder follow once it has ended.
TEST_F(InstallerTest, TheQuietUninstallCommandReturnsWhenItIsDone) {
  ASSERT_EQ(InstallSilently().exit_code, 0);
  ImportExtension("Axapta.Dravelo.AXCFile", "");
  ImportRegistry(KeptClientPath("C:\\Picked\\ax32.exe"));
  ASSERT_NE(QueryValue(kUninstallKey, "QuietUninstallString"), "<missing>");
  ASSERT_EQ(UninstallQuietly().exit_code, 0);

  EXPECT_EQ(QueryValue(kUninstallKey, "DisplayName"), "<missing>");
  EXPECT_FALSE(fs::exists(InstalledProgram()));
  EXPECT_FALSE(fs::exists(InstallDirUnix() + "/LICENSE.txt"));
  EXPECT_FALSE(fs::exists(StartMenuEntry()));
  EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>");
  EXPECT_EQ(QueryValue("HKCR\\Axapta.Dravelo.AXCFile", ""), "<missing>");
  for (const char* name : {"Program", "InstallDir", "Version"}) {
    EXPECT_EQ(QueryValue(kProgramKey, name), "<missing>") << name;
  }
  EXPECT_EQ(QueryValue(kEventSourceKey, "EventMessageFile"), "<missing>");
  EXPECT_TRUE(WaitUntilGone(InstallDirUnix())) << "the uninstaller and its folder stay";
}

// A program that runs cannot be removed (here another program holds its file
// open): the quiet uninstall then ends with a failure and changes nothing, so
// that a deployment tool sees it and the uninstall can run again later.
TEST_F(InstallerTest, AQuietUninstallThatCannotRemoveTheProgramFails) {
  const std::string client = SeedClient();
  ASSERT_EQ(InstallSilently().exit_code, 0);
  Started holder = StartWine({WINE_FILE_HOLDER, WindowsPath(InstalledProgram())});
  ASSERT_TRUE(WaitForFile(InstalledProgram() + ".held")) << "the program is not held";

  EXPECT_EQ(UninstallQuietly().exit_code, kInstallFailed);
  EXPECT_TRUE(fs::exists(InstalledProgram()));
  EXPECT_TRUE(fs::exists(InstallDirUnix() + "/uninstall.exe"));
  EXPECT_EQ(QueryValue(kUninstallKey, "DisplayName"), "KOVRA Config");
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), client);
  EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "Axapta.Dravelo.AXCFile");
  fs::remove(InstalledProgram() + ".held");
  EXPECT_EQ(holder.Wait().exit_code, 0);

  EXPECT_EQ(UninstallQuietly().exit_code, 0);
  EXPECT_FALSE(fs::exists(InstalledProgram()));
  EXPECT_EQ(QueryValue(kUninstallKey, "DisplayName"), "<missing>");
}

// A setup never installs over a newer one: it ends with the failure's code
// and leaves the newer one as it was. The same version installs again.
TEST_F(InstallerTest, TheSetupRefusesADowngrade) {
  ASSERT_EQ(RunWine({kUpgradeSetupExe, "/S"}, 60).exit_code, 0);
  ASSERT_EQ(QueryValue(kUninstallKey, "DisplayVersion"), kUpgradeVersion);

  EXPECT_EQ(InstallSilently().exit_code, kInstallFailed);
  EXPECT_EQ(QueryValue(kUninstallKey, "DisplayVersion"), kUpgradeVersion);
  EXPECT_EQ(QueryValue(kProgramKey, "Version"), kUpgradeVersion);
  EXPECT_TRUE(fs::exists(InstalledProgram()));
  EXPECT_EQ(RunWine({kUpgradeSetupExe, "/S"}, 60).exit_code, 0) << "the same version again";
}

// A newer setup into another folder removes the older one first, with its
// own uninstaller: nothing of it stays without an entry, one entry names
// the new folder, and the client path picked by hand stays registered.
TEST_F(InstallerTest, ANewerSetupInAnotherFolderRemovesTheOlderOne) {
  SeedClient();
  const std::string picked = WindowsPath(folder_ + "/Picked/ax32.exe");
  WriteFileBytes(folder_ + "/Picked/ax32.exe", "");
  ASSERT_EQ(InstallWith("/S /AXAPTA_CLIENT=\"" + picked + "\"").exit_code, 0);

  const std::string script = folder_ + "/upgrade.bat";
  WriteFileBytes(script, "@\"" + WindowsPath(kUpgradeSetupExe) +
                             "\" /S /D=C:\\KOVRA Elsewhere\r\n@exit /b %errorlevel%\r\n");
  ASSERT_EQ(RunWine({"cmd", "/c", WindowsPath(script)}, 60).exit_code, 0);

  const std::string program = "C:\\KOVRA Elsewhere\\KOVRA_Config.exe";
  EXPECT_TRUE(fs::exists(DriveC() + "/KOVRA Elsewhere/KOVRA_Config.exe"));
  EXPECT_TRUE(WaitUntilGone(InstallDirUnix())) << "the older folder stays";
  EXPECT_EQ(QueryValue(kUninstallKey, "InstallLocation"), "C:\\KOVRA Elsewhere");
  EXPECT_EQ(QueryValue(kUninstallKey, "DisplayVersion"), kUpgradeVersion);
  EXPECT_EQ(QueryValue(kProgramKey, "Program"), program);
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), picked);
  EXPECT_EQ(QueryValue(kCommandKey, ""), "\"" + program + "\" \"%1\"");
  EXPECT_TRUE(fs::exists(StartMenuEntry()));
  ASSERT_TRUE(UninstallQuietly().exit_code == 0);
  fs::remove_all(DriveC() + "/KOVRA Elsewhere");
}

}  // namespace
