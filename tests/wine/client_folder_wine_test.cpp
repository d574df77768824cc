// KOVRA_Config.exe under Wine: the folder that replaces the placeholder comes
// from the client program by the separators that find it ('/' as well as
// '\'), and leaves out only a last folder named Bin.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

using WineClientFolder = WineCase;

}  // namespace

TEST_F(WineClientFolder, TheFolderComesFromTheSeparatorsThatFindTheClient) {
  static const struct {
    const char* label;
    const char* client;  // in the test's folder
    bool slashes;        // registered with '/' for every separator
    const char* folder;  // in the test's folder, as the copy holds it
  } cases[] = {
      {"in Bin, backslashes", "a/Axapta Client/Bin/ax32.exe", false, "a/Axapta Client/"},
      {"in Bin, slashes", "b/Axapta Client/Bin/ax32.exe", true, "b/Axapta Client/"},
      {"in its own folder", "c/Axapta/ax32.exe", false, "c/Axapta/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetRegistry();
    const std::string client_unix = At(c.client);
    fs::create_directories(fs::path(client_unix).parent_path());
    fs::copy_file(WINE_RECORDING_CLIENT, client_unix, fs::copy_options::overwrite_existing);
    std::string client = WindowsPath(client_unix);
    if (c.slashes) std::replace(client.begin(), client.end(), '\\', '/');
    ASSERT_EQ(StartKovraConfig({"/register", client}).Wait(60).exit_code, 0);

    const std::string config = At("P.kovra");
    WriteFileBytes(config, "bin=%programfiles%\\Navision\\Axapta Client\\Bin\n");
    EXPECT_EQ(StartKovraConfig({WindowsPath(config)}).Wait(60).exit_code, 0);
    ASSERT_TRUE(WaitForFile(client_unix + ".record")) << "the client was not started";
    std::string folder = WindowsPath(At(c.folder));
    if (c.slashes) std::replace(folder.begin(), folder.end(), '\\', '/');
    EXPECT_EQ(ReadFileBytes(client_unix + ".copy"), "bin=" + folder + "\\Bin\r\n");
  }
}
