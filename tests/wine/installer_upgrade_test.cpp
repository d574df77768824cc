// The setup over an earlier setup under Wine: a reinstall keeps a client
// path picked by hand, a newer setup into another folder removes the older
// one first, and no setup installs over a newer one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup_session.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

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
