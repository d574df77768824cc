// KOVRA_Config.exe under Wine with hostile input: file names that a shell or
// a command line would take apart, reached through the shell's association,
// and a file of every byte value, which a text-mode read would cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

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

namespace {

// The second line of a report that no client can start, as the robot reads
// it (UTF-8).
constexpr char kChooseClient[] = "\r\nV\xC3\xA6lg ax32.exe i KOVRA Konfiguration (Start-menuen)";

void StoreClientPath(const std::string& path) {
  ImportRegistry(
      "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n\"ax32.exe\"=" +
      RegString(path) + "\r\n");
}

}  // namespace

// What a stored path names is the program or nothing: no decoy at a shorter
// prefix while the path goes on into a folder that is there, no file found
// by a name that is not a full path, and a start that fails says on what,
// with no insert of the system's left in its text.
TEST_F(WineHostileInput, TheProgramIsTheStoredNameOrNothing) {
  const std::string decoy = At("Axapta.exe");
  fs::copy_file(WINE_RECORDING_CLIENT, decoy);
  fs::create_directories(At("Axapta -x/Bin"));
  const std::string beside = At("Bin/ax32.exe");  // beside the configuration file
  fs::create_directories(At("Bin"));
  fs::copy_file(WINE_RECORDING_CLIENT, beside);
  WriteFileBytes(At("not a program/ax32.exe"), "text, not a program\r\n");
  std::string relative = fs::relative(beside, fs::current_path()).string();
  for (char& c : relative) c = c == '/' ? '\\' : c;
  const std::string folder = WindowsPath(folder_);
  const std::string not_a_program = folder + "\\not a program\\ax32.exe";

  const struct {
    const char* label;
    std::string stored;
    std::string text;
  } cases[] = {
      {"a folder named like a switch, the client gone", folder + "\\Axapta -x\\Bin\\ax32.exe",
       "Fejl - StartAxapta\r\nCannot find program " + folder + "\\Axapta -x\\Bin\\ax32.exe" +
           kChooseClient},
      {"a folder at the client's name", folder + "\\Axapta -x\\Bin",
       "Fejl - StartAxapta\r\nCannot find program " + folder + "\\Axapta -x\\Bin: it is a folder" +
           kChooseClient},
      {"a relative name", relative,
       "Fejl - StartAxapta\r\nCannot find program " + relative + ": not a full path" +
           kChooseClient},
      {"a file that is no program", not_a_program,
       "Fejl - StartAxapta\r\nCannot start program " + not_a_program + ": Bad EXE format for " +
           not_a_program + "."},
  };
  WriteFileBytes(At("P.kovra"), "x\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    StoreClientPath(c.stored);
    Started program = StartKovraConfig({WindowsPath(At("P.kovra"))});
    EXPECT_EQ(BoxText(), c.text);
    EXPECT_EQ(program.Wait().exit_code, 1);
    EXPECT_FALSE(fs::exists(decoy + ".record")) << "the decoy was started";
    EXPECT_FALSE(fs::exists(beside + ".record")) << "the program beside the file was started";
  }
}

// /register and the dialog's save refuse a path that is not a full path, in
// their usual box, and write nothing; the dialog stays open with the path in
// its field.
TEST_F(WineHostileInput, ARelativePathIsNeverStored) {
  const std::string refused =
      "Fejl - SetAxaptaSti\r\nCannot register program Bin\\ax32.exe: not a full path";
  Started registering = StartKovraConfig({"/register", "Bin\\ax32.exe"});
  EXPECT_EQ(BoxText(), refused);
  EXPECT_EQ(registering.Wait().exit_code, 1);  // a refused save reaches the caller
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "<missing>");

  StoreClientPath("C:\\old\\ax32.exe");
  Started dialog = StartKovraConfig({});
  ASSERT_EQ(
      Robot("KOVRA Konfiguration", {"set", "1", "Bin\\ax32.exe", "press", "Gem konfiguration"})
          .exit_code,
      0);
  EXPECT_EQ(BoxText(), refused);
  const Finished after = Robot("KOVRA Konfiguration", {"dump", "close", "gone"});
  EXPECT_EQ(after.exit_code, 0) << "the dialog closed after a refused save";
  EXPECT_NE(after.output.find(" Bin\\\\ax32.exe\n"), std::string::npos) << after.output;
  EXPECT_EQ(dialog.Wait().exit_code, 0);
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "C:\\old\\ax32.exe");
}

// The first run keeps a path of ours only while its program is there: one
// whose client moved gives way to the served product's own.
TEST_F(WineHostileInput, FirstRunReplacesADeadPathOfOurs) {
  const std::string client = At("Moved/Bin/ax32.exe");
  fs::create_directories(At("Moved/Bin"));
  fs::copy_file(WINE_RECORDING_CLIENT, client);
  SeedServedProduct(RegString("\"" + WindowsPath(client) + "\" \"%1\""));
  for (const std::string& ours :
       {WindowsPath(At("Old/Bin/ax32.exe")), std::string("Bin\\ax32.exe")}) {
    SCOPED_TRACE(ours);
    StoreClientPath(ours);
    EXPECT_EQ(StartKovraConfig({"/firstrun"}).Wait(60).exit_code, 0);
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), WindowsPath(client));
  }
}
