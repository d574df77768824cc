// The Windows Installer package under Wine's msiexec, run the way deployment
// tools run it (/qn): the install registers the client as the NSIS setup
// does, or the one given as AXAPTA_CLIENT; a major upgrade keeps a path
// picked by hand and points the open command at the new program; a repair
// puts the program back; the uninstall takes away only what is ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client_paths.h"
#include "event_source.h"
#include "msi_session.h"
#include "uninstall_cases.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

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
  // Deployment tools detect the install by our key's version.
  EXPECT_EQ(QueryValue(kProgramKey, "Version"), kVersion);
  EXPECT_EQ(QueryValue(entry, "Publisher"), "KOVRA Config");
  EXPECT_FALSE(KeyExists(kSavedRegistrationKey)) << "the copy for a rollback stays";
  ExpectTheEventLogShowsTheProgramsTexts();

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
  for (const auto& c : kUninstallCases) {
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
      {"our key", "InstallDir", std::string(kToolsDir) + "\\"},
      {"our key", "Version", kUpgradeVersion},
  };
  for (const auto& v : values) {
    EXPECT_EQ(QueryValue(std::string(v.key) == "our key" ? kProgramKey : entry, v.name), v.data)
        << v.key << " " << v.name;
  }

  // The uninstall takes the licence text and our key away with the program.
  ASSERT_EQ(Uninstall(kUpgradeProductCode).exit_code, 0);
  EXPECT_FALSE(fs::exists(UnixPath(kToolsDir) + "/LICENSE.txt"));
  for (const char* name : {"Program", "InstallDir", "Version"}) {
    EXPECT_EQ(QueryValue(kProgramKey, name), "<missing>") << name;
  }
  EXPECT_EQ(QueryValue(kEventSourceKey, "EventMessageFile"), "<missing>");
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

}  // namespace
