// KOVRA_Config.exe under Wine where the file services fail: a configuration
// file that cannot be opened says why in the box.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

constexpr char kBoxCaption[] = "Kovra_config";

// The text of the error box the program shows, after pressing its OK.
std::string ErrorBoxText() {
  const Finished box = Robot(kBoxCaption, {"dump", "press", "OK", "gone"});
  if (box.exit_code != 0) return "<no box> " + box.output;
  std::istringstream lines(box.output);
  for (std::string line; std::getline(lines, line);) {
    // "control Static 65535 BOUNDS TAB TEXT"
    std::istringstream fields(line);
    std::string word, window_class, id, bounds, tab;
    fields >> word >> window_class >> id >> bounds >> tab;
    if (word != "control" || id != "65535") continue;
    fields.get();
    std::string text;
    std::getline(fields, text, '\0');
    return Unescaped(text);
  }
  return "<no text> " + box.output;
}

class WineTempFiles : public WineCase {
 protected:
  // Registers a recording client; its Unix path.
  std::string RegisterClient() const {
    const std::string client = At("Axapta/Bin/ax32.exe");
    fs::create_directories(fs::path(client).parent_path());
    fs::copy_file(WINE_RECORDING_CLIENT, client, fs::copy_options::overwrite_existing);
    ImportRegistry(
        "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
        "\"ax32.exe\"=" +
        RegString(WindowsPath(client)) + "\r\n");
    return client;
  }
};

}  // namespace

// A configuration file that another program holds open for writing: the copy
// is never made from a file being written, and the box gives the system's
// reason after the name.
TEST_F(WineTempFiles, AFileHeldOpenForWritingSaysWhy) {
  const std::string client = RegisterClient();
  const std::string config = At("P.kovra");
  WriteFileBytes(config, "x\n");
  Started holder = StartWine({WINE_FILE_HOLDER, WindowsPath(config)});
  ASSERT_TRUE(WaitForFile(config + ".held")) << "the file is not held";

  Started program = StartKovraConfig({WindowsPath(config)});
  EXPECT_EQ(ErrorBoxText(), "Fejl - StartAxapta\r\nCannot open file " + WindowsPath(config) +
                                ": Sharing violation.");
  EXPECT_EQ(program.Wait().exit_code, 0);
  EXPECT_FALSE(fs::exists(client + ".record")) << "the client was started";
  fs::remove(config + ".held");
  EXPECT_EQ(holder.Wait().exit_code, 0);
}
