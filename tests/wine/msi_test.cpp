// The Windows Installer package under Wine's msiexec, run the way deployment
// tools run it (/qn): the install registers the client as the NSIS setup
// does, or the one given as AXAPTA_CLIENT; a major upgrade keeps a path
// picked by hand and points the open command at the new program; a repair
// puts the program back; the uninstall takes away only what is ours.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

constexpr char kInstallDir[] = "C:\\Program Files\\KOVRA Config";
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

// msiexec with `arguments`, quiet, with a verbose log of its own beside.
Finished Msiexec(const std::vector<std::string>& arguments, const std::string& log) {
  std::vector<std::string> argv{"msiexec"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.insert(argv.end(), {"/qn", "/l*v", WindowsPath(log)});
  return RunWine(argv, kMsiexecLimitSeconds);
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

  // Neither package installed, no registration.
  void Clean() {
    for (const char* code : {kProductCode, kUpgradeProductCode}) {
      if (Installed(code)) Msiexec({"/x", code}, folder_ + "/clean.log");
    }
    ResetRegistry();
    fs::remove_all(UnixPath(kInstallDir));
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

// A path picked by hand survives the upgrade to a newer package; the open
// command names the newly installed program, also in a folder of its own;
// the older product is gone.
TEST_F(MsiTest, MajorUpgradeKeepsAPickedPathAndNamesTheNewProgram) {
  struct {
    const char* label;
    std::string install_dir;  // the upgrade's INSTALLDIR; empty for the same
  } cases[] = {
      {"the same folder", ""},
      {"another folder", "C:\\KOVRA Upgraded\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Clean();
    SeedServedClient();
    const std::string picked = SeedClient("Picked/Bin");
    ASSERT_EQ(Install(kMsi, {"AXAPTA_CLIENT=" + picked}).exit_code, 0);
    ASSERT_EQ(QueryValue(kCommandKey, "ax32.exe"), picked);

    std::vector<std::string> properties;
    if (!c.install_dir.empty()) properties.push_back("INSTALLDIR=" + c.install_dir);
    ASSERT_EQ(Install(kUpgradeMsi, properties).exit_code, 0);
    std::string dir = c.install_dir.empty() ? kInstallDir : c.install_dir;
    if (dir.back() == '\\') dir.pop_back();
    ExpectRegistration(picked, Program(dir));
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
// and the extension's value while it is still ours; the served product's
// registration stays, and so do an extension that another program took and
// what another program added to ours.
TEST_F(MsiTest, UninstallRemovesOnlyWhatIsOurs) {
  struct {
    const char* label;
    const char* extension_before;  // the extension's value at the uninstall
    const char* other_value;       // a value another program added, or ""
    const char* extension_after;
  } cases[] = {
      // Wine's reg shows a key's unset default value so.
      {"still ours", "Axapta.Dravelo.AXCFile", "", "(value not set)"},
      {"taken by another program", "Other.File", "", "Other.File"},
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

}  // namespace
