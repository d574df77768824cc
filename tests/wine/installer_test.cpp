// The Windows installer under Wine, run the way an administrator runs it
// (/S): the install ends with the program's first run, a .kovra opened
// through the shell then reaches the client, and the uninstall takes away
// the program and the program's registration, never the served product's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client_paths.h"
#include "event_source.h"
#include "setup_session.h"
#include "uninstall_cases.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace
