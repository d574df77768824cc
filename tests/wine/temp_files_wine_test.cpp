// KOVRA_Config.exe under Wine where the file services fail: a configuration
// file that cannot be opened says why in the box, and a temporary folder that
// the system gives oddly, or not at all, never sends the copy elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

class WineTempFiles : public WineCase {
 protected:
  // Registers a recording client; its Unix path.
  std::string RegisterClient() const {
    const std::string client = At("Axapta/Bin/ax32.exe");
    RegisterClientAt(client);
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
  EXPECT_EQ(BoxText(), "Fejl - StartAxapta\r\nCannot open file " + WindowsPath(config) +
                           ": Sharing violation.");
  EXPECT_EQ(program.Wait().exit_code, 1);
  EXPECT_FALSE(fs::exists(client + ".record")) << "the client was started";
  fs::remove(config + ".held");
  EXPECT_EQ(holder.Wait().exit_code, 0);
}

// The temporary folder comes from TMP. Wine gives none for a TMP longer than
// the usual 260 characters: the box says so and no client starts. (The copy
// is never written to the root of the current drive, where its name alone
// would put it.) An empty TMP is passed over for the system's own folder.
TEST_F(WineTempFiles, AnOddTmp) {
  const std::string client = RegisterClient();
  const std::string config = At("P.kovra");
  WriteFileBytes(config, "x\n");
  std::string long_folder = At("long");
  while (WindowsPath(long_folder).size() < 300) long_folder += "/" + std::string(60, 'd');
  fs::create_directories(long_folder);
  const std::string at_roots[] = {"/AxaptaStart.P.kovra", DriveC() + "/AxaptaStart.P.kovra"};
  for (const std::string& at_root : at_roots) fs::remove(at_root);
  {
    SCOPED_TRACE("longer than 260 characters");
    const UserTmp tmp(WindowsPath(long_folder));
    Started program = StartKovraConfig({WindowsPath(config)});
    EXPECT_EQ(BoxText(), "Fejl - StartAxapta\r\nCannot find the temporary folder");
    EXPECT_EQ(program.Wait().exit_code, 1);
    EXPECT_FALSE(fs::exists(client + ".record")) << "the client was started";
    EXPECT_TRUE(fs::is_empty(long_folder));
  }
  {
    SCOPED_TRACE("empty");
    fs::remove(client + ".record");
    const UserTmp tmp("");
    Started program = StartKovraConfig({WindowsPath(config)});
    ASSERT_TRUE(WaitForFile(client + ".record")) << "the client was not started";
    EXPECT_EQ(program.Wait().exit_code, 0);
    const Record record = ReadRecord(client);
    EXPECT_NE(record.temp, "");
    EXPECT_EQ(record.arguments, std::vector<std::string>{record.temp + "AxaptaStart.P.kovra"});
  }
  for (const std::string& at_root : at_roots) {
    EXPECT_FALSE(fs::exists(at_root)) << "a copy at " << at_root;
    fs::remove(at_root);
  }
}
