// The NSIS setup's tests: the setups that the build made, run under Wine as
// an administrator runs them, and the fixture that starts each case with no
// setup installed and no registration.
#ifndef KOVRA_TESTS_WINE_SETUP_SESSION_H_
#define KOVRA_TESTS_WINE_SETUP_SESSION_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

inline constexpr char kUninstallKey[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOVRA Config";
// The installer's window takes the caption of its page.
inline constexpr char kFolderPage[] = "KOVRA Config Setup: Installation Folder";
inline constexpr char kCompletedPage[] = "KOVRA Config Setup: Completed";
inline constexpr char kDialogCaption[] = "KOVRA Konfiguration";
inline constexpr char kInstallDir[] = "C:\\Program Files\\KOVRA Config";
// The installer and its version, from the packaging's build.
#ifdef KOVRA_SETUP_EXE
inline constexpr char kSetupExe[] = KOVRA_SETUP_EXE;
inline constexpr char kVersion[] = KOVRA_VERSION;
// A newer setup of the same program.
inline constexpr char kUpgradeSetupExe[] = KOVRA_UPGRADE_SETUP_EXE;
inline constexpr char kUpgradeVersion[] = KOVRA_UPGRADE_SETUP_VERSION;
#else
inline constexpr char kSetupExe[] = "";
inline constexpr char kVersion[] = "";
inline constexpr char kUpgradeSetupExe[] = "";
inline constexpr char kUpgradeVersion[] = "";
#endif

inline std::string InstallDirUnix() { return DriveC() + "/Program Files/KOVRA Config"; }
// A number value as reg query shows it ("0x3"), else "<missing>".
inline std::string NumberValue(const std::string& key, const std::string& name) {
  const Finished query = RunWine({"reg", "query", key, "/v", name});
  const size_t at = query.output.find("REG_DWORD    ");
  if (query.exit_code != 0 || at == std::string::npos) return "<missing>";
  const size_t begin = at + 13;
  return query.output.substr(begin, query.output.find_first_of("\r\n", begin) - begin);
}
inline std::string InstalledProgram() { return InstallDirUnix() + "/KOVRA_Config.exe"; }
inline std::string StartMenuEntry() {
  return DriveC() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/KOVRA Config.lnk";
}

// The uninstaller copies itself away and returns at once; the copy removes
// the uninstall entry last, so its absence means the uninstall is over.
inline bool UninstallSilently() {
  const Finished started = RunWine({InstallDirUnix() + "/uninstall.exe", "/S"});
  if (started.exit_code != 0) return false;
  for (int i = 0; i < 300; ++i) {
    if (QueryValue(kUninstallKey, "DisplayName") == "<missing>") return true;
  }
  return false;
}

// Waits, at most `limit_seconds`, for `path` to be gone.
inline bool WaitUntilGone(const std::string& path, int limit_seconds = 30) {
  for (int i = 0; i < limit_seconds * 20; ++i) {
    if (!std::filesystem::exists(path)) return true;
    usleep(50 * 1000);
  }
  return !std::filesystem::exists(path);
}

// Windows Installer's "fatal error during installation", 1603, which the
// setup also ends with when it failed, as a Unix parent sees it: the low 8
// bits of the exit code.
inline constexpr int kInstallFailed = 1603 & 0xff;

class InstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (*kSetupExe == '\0') GTEST_SKIP() << "no Windows installer in this build (no makensis)";
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = FreshFolder(std::string("Installer.") + info->name());
    std::filesystem::create_directories(folder_ + "/home");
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
    std::filesystem::remove_all(InstallDirUnix());
    std::filesystem::remove(StartMenuEntry());
  }

  // A recording client, registered as the served product registers itself.
  std::string SeedClient() {
    client_unix_ = folder_ + "/Navision/Axapta Client/Bin/ax32.exe";
    std::filesystem::create_directories(std::filesystem::path(client_unix_).parent_path());
    std::filesystem::copy_file(WINE_RECORDING_CLIENT, client_unix_,
                               std::filesystem::copy_options::overwrite_existing);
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

#endif  // KOVRA_TESTS_WINE_SETUP_SESSION_H_
