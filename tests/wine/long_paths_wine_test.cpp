// KOVRA_Config.exe under Wine with paths past the system's 260 characters: a
// configuration file and the program itself that deep work, and a box that
// names such a path stays on a 1,024-pixel screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

// `unix_folder` made deeper by folders of 40 characters each, until its
// Windows path is at least `length` characters long; `blank` between the
// words of each.
std::string Deepened(std::string unix_folder, size_t length, char blank = ' ') {
  for (int i = 0; WindowsPath(unix_folder).size() < length; ++i) {
    std::string folder = "folder " + std::to_string(i) + " of a path that goes on and on";
    for (char& c : folder) c = c == ' ' ? blank : c;
    unix_folder += "/" + folder;
  }
  fs::create_directories(unix_folder);
  return unix_folder;
}

class WineLongPaths : public WineCase {};

}  // namespace

// The program and the configuration file lie past 300 characters, and the
// client's folder holds such a path in its configuration file: the program
// opens the file, and the client gets the whole copy. (Wine starts no program
// whose name is that long, by any name, and its shell opens no file that
// deep: so the client lies higher up, and the program is started as its
// open command names it.)
TEST_F(WineLongPaths, AFileAndTheProgramPast300Characters) {
  const std::string install = Deepened(At("install"), 300);
  const std::string program = install + "/KOVRA_Config.exe";
  fs::copy_file(KOVRA_WINDOWS_EXE, program);
  const std::string client = At("Axapta/Bin/ax32.exe");
  fs::create_directories(fs::path(client).parent_path());
  fs::copy_file(WINE_RECORDING_CLIENT, client);
  const std::string config = Deepened(At("config"), 300) + "/Prod.kovra";
  const std::string text = "[Client]\r\ndeep=" + WindowsPath(config) + "\r\n";
  WriteFileBytes(config, text);
  ASSERT_GT(WindowsPath(config).size(), 300u);

  ASSERT_EQ(RunWine({program, "/register", WindowsPath(client)}).exit_code, 0);
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), WindowsPath(client));
  EXPECT_EQ(QueryValue(kCommandKey, ""), "\"" + WindowsPath(program) + "\" \"%1\"");
  Started launch = StartWine({program, WindowsPath(config)});
  ASSERT_TRUE(WaitForFile(client + ".record", 20)) << "the client was not started: " << BoxText();
  EXPECT_EQ(launch.Wait().exit_code, 0);
  EXPECT_EQ(ReadFileBytes(client + ".copy"), text);
}

// A missing file past 300 characters, with no blank where the system's box
// would break a line: the box's text names it whole, broken after its
// separators, and the box fits on the screen (1,024 pixels wide).
TEST_F(WineLongPaths, ABoxThatNamesALongPathStaysOnTheScreen) {
  const std::string missing = WindowsPath(Deepened(At("deep"), 300, '-')) + "\\missing.kovra";
  Started program = StartKovraConfig({missing});
  const Finished box = Robot(kBoxCaption, {"dump", "press", "OK", "gone"});
  ASSERT_EQ(box.exit_code, 0) << box.output;
  std::istringstream lines(box.output);
  std::string text;
  int width = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("control Static 65535 ", 0) == 0) {
      text = Unescaped(line.substr(line.find(' ', 21) + 3));
    }
    if (line.rfind("client ", 0) == 0) width = std::stoi(line.substr(7));
  }
  EXPECT_GT(width, 0) << box.output;
  EXPECT_LE(width, 1024) << box.output;
  std::string joined;
  for (const char c : text) {
    if (c != '\r' && c != '\n') joined += c;
  }
  EXPECT_EQ(joined, "Fejl - StartAxaptaCannot open file " + missing + ": File not found.") << text;
  EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 2) << "the path was not broken";
  EXPECT_EQ(program.Wait().exit_code, 1);
}
