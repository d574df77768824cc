// Which DLLs KOVRA_Config.exe maps under Wine (WINEDEBUG=+loaddll): a launch
// that starts its client maps none of the dialog's, which start Wine's
// desktop and display connection; the dialog loads them when it opens, the
// common controls in the version that the program's manifest asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDialog[] = "KOVRA Konfiguration";

// The DLLs that only the dialog, its chooser and the error box need.
const std::vector<std::string> kDialogDlls = {"comctl32.dll", "comdlg32.dll", "gdi32.dll",
                                              "shell32.dll", "user32.dll"};

// The paths of the DLLs that Wine's loaddll channel reports loaded, in lower
// case: lines like `trace:loaddll:... Loaded L"C:\\windows\\system32\\x.dll"`.
std::vector<std::string> LoadedDlls(const std::string& output) {
  std::vector<std::string> dlls;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(":loaddll:") == std::string::npos) continue;
    const size_t start = line.find("Loaded L\"");
    if (start == std::string::npos) continue;
    const size_t end = line.find('"', start + 9);
    std::string path = line.substr(start + 9, end - start - 9);
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    dlls.push_back(path);
  }
  return dlls;
}

// The loaded path whose file name is `dll`, or "".
std::string PathOf(const std::vector<std::string>& loaded, const std::string& dll) {
  for (const std::string& path : loaded) {
    const size_t slash = path.find_last_of('\\');
    if (path.substr(slash == std::string::npos ? 0 : slash + 1) == dll) return path;
  }
  return "";
}

std::string Listed(const std::vector<std::string>& loaded) {
  std::string list;
  for (const std::string& path : loaded) list += "\n  " + path;
  return list;
}

class LoadedDllsCase : public WineCase {};

}  // namespace

TEST_F(LoadedDllsCase, ALaunchThatStartsItsClientMapsNoneOfTheDialogsDlls) {
  const std::string client = At("Axapta/Bin/ax32.exe");
  RegisterClientAt(client);
  const std::string config = At("Prod.kovra");
  WriteFileBytes(config, "-aos=x\r\n");

  Finished launch;
  {
    const ScopedWineDebug debug("+loaddll");
    launch = StartKovraConfig({WindowsPath(config)}).Wait();
  }
  ASSERT_EQ(launch.exit_code, 0) << launch.output;
  ASSERT_TRUE(WaitForFile(client + ".record", 20)) << "the client did not start";
  const std::vector<std::string> loaded = LoadedDlls(launch.output);
  // The trace works: the program's own imports are in it.
  ASSERT_FALSE(PathOf(loaded, "advapi32.dll").empty()) << Listed(loaded);
  for (const std::string& dll : kDialogDlls) {
    EXPECT_EQ(PathOf(loaded, dll), "") << dll << " was mapped by a launch:" << Listed(loaded);
  }
}

// The common controls come from the side-by-side store (version 6), as the
// manifest asks, and not as the system folder's version 5.
TEST_F(LoadedDllsCase, TheDialogLoadsTheCommonControlsOfItsManifest) {
  Finished dialog;
  {
    const ScopedWineDebug debug("+loaddll");
    Started program = StartKovraConfig({});
    const Finished robot = Robot(kDialog, {"close", "gone"});
    ASSERT_EQ(robot.exit_code, 0) << robot.output;
    dialog = program.Wait();
  }
  EXPECT_EQ(dialog.exit_code, 0);
  const std::vector<std::string> loaded = LoadedDlls(dialog.output);
  const std::string common_controls = PathOf(loaded, "comctl32.dll");
  EXPECT_NE(common_controls.find("\\winsxs\\"), std::string::npos)
      << "comctl32.dll: \"" << common_controls << "\"" << Listed(loaded);
}
