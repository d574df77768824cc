// KOVRA_Config.exe under Wine with hostile input: file names that a shell or
// a command line would take apart, reached through the shell's association,
// and a file of every byte value, which a text-mode read would cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

struct Record {
  std::vector<std::string> arguments;
  std::string temp;
};

Record ReadRecord(const std::string& client_unix) {
  Record record;
  std::istringstream lines(ReadFileBytes(client_unix + ".record"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("arg=", 0) == 0) record.arguments.push_back(line.substr(4));
    if (line.rfind("temp=", 0) == 0) record.temp = line.substr(5);
  }
  return record;
}

class WineHostileInput : public WineCase {
 protected:
  // Registers a recording client at <folder>/<relative>; its Unix path.
  std::string RegisterClient(const std::string& relative) const {
    const std::string client = folder_ + "/" + relative;
    fs::create_directories(fs::path(client).parent_path());
    fs::remove(client + ".record");
    fs::copy_file(WINE_RECORDING_CLIENT, client, fs::copy_options::overwrite_existing);
    SeedServedProduct(RegString("\"" + WindowsPath(client) + "\" \"%1\""));
    EXPECT_EQ(StartKovraConfig({"/firstrun"}).Wait(60).exit_code, 0);
    return client;
  }
};

}  // namespace

// Each name reaches the program as one argument through the association, and
// the client as exactly one argument, the copy's path; nothing in it is
// expanded or run. (A name with % goes to the program directly: given such a
// name, Wine's start starts nothing.)
TEST_F(WineHostileInput, OddNamesThroughTheAssociation) {
  const struct {
    std::string name;
    bool through_the_shell;
  } cases[] = {
      {"a & b ^ $(x) `y`; z 'q' !x!.kovra", true},
      {"  leading blanks.kovra", true},
      {"%PATH% %1 100%%.kovra", false},
  };
  for (const auto& [name, through_the_shell] : cases) {
    SCOPED_TRACE(name);
    ResetRegistry();
    const std::string client = RegisterClient("Axapta Client/Bin/ax32.exe");
    const std::string config = folder_ + "/" + name;
    WriteFileBytes(config, "x\n");

    if (through_the_shell) {
      EXPECT_EQ(RunWine({"start", "/unix", config}).exit_code, 0);
    } else {
      EXPECT_EQ(StartKovraConfig({WindowsPath(config)}).Wait(60).exit_code, 0);
    }
    ASSERT_TRUE(WaitForFile(client + ".record")) << "the client was not started";
    const Record record = ReadRecord(client);
    EXPECT_EQ(record.arguments, std::vector<std::string>{record.temp + "AxaptaStart." + name});
    EXPECT_EQ(ReadFileBytes(client + ".copy"), "x\r\n");
  }
}

// Every byte from 1 to 255, then a NUL and more: the copy has every byte
// up to the NUL (0x1a, which ends a text-mode read, included), in lines with
// CR LF, and nothing after the NUL.
TEST_F(WineHostileInput, EveryByteValueUpToTheNul) {
  const std::string client = RegisterClient("Axapta Client/Bin/ax32.exe");
  std::string content;
  for (int c = 1; c < 256; ++c) content += static_cast<char>(c);
  content += std::string(1, '\0') + "after the NUL\n";
  WriteFileBytes(folder_ + "/Bytes.kovra", content);

  std::string expected;
  for (int c = 1; c < 256; ++c) {
    if (c == '\n' || c == '\r') {
      expected += "\r\n";
    } else {
      expected += static_cast<char>(c);
    }
  }
  expected += "\r\n";

  EXPECT_EQ(StartKovraConfig({WindowsPath(folder_ + "/Bytes.kovra")}).Wait(60).exit_code, 0);
  ASSERT_TRUE(WaitForFile(client + ".record")) << "the client was not started";
  EXPECT_EQ(ReadFileBytes(client + ".copy"), expected);
}

// A name with forward slashes, which Windows takes as folders too: the copy
// is named after the last part alone, so it stays in the temporary directory
// whatever the name holds ("..", say).
TEST_F(WineHostileInput, ForwardSlashesSeparateFoldersInTheCopysName) {
  const std::string client = RegisterClient("Axapta Client/Bin/ax32.exe");
  WriteFileBytes(folder_ + "/a/Prod.kovra", "x\n");
  fs::create_directories(folder_ + "/a/b");
  std::string forward = WindowsPath(folder_ + "/a/Prod.kovra");
  for (char& c : forward) c = c == '\\' ? '/' : c;
  for (const std::string& argument :
       {forward, WindowsPath(folder_ + "/a/b") + "\\x/../../Prod.kovra"}) {
    SCOPED_TRACE(argument);
    fs::remove(client + ".record");
    EXPECT_EQ(StartKovraConfig({argument}).Wait(60).exit_code, 0);
    ASSERT_TRUE(WaitForFile(client + ".record")) << "the client was not started";
    const Record record = ReadRecord(client);
    EXPECT_EQ(record.arguments, std::vector<std::string>{record.temp + "AxaptaStart.Prod.kovra"});
    EXPECT_EQ(ReadFileBytes(client + ".copy"), "x\r\n");
  }
}
