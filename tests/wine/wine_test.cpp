// KOVRA_Config.exe under Wine: the first run, the double-click through the
// shell's association, the error box, the dialog and the client start, on
// Wine's own registry, shell, message boxes and windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDialogCaption[] = "KOVRA Konfiguration";

// One child window as the robot's dump shows it.
struct Control {
  std::string window_class;
  std::string id;
  std::string bounds;
  std::string tab_stop;
  std::string text;
  bool operator==(const Control&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Control& c) {
  return out << c.window_class << " " << c.bounds << " tab " << c.tab_stop << " \"" << c.text
             << "\"";
}

std::vector<Control> Controls(const std::string& dump) {
  std::vector<Control> controls;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("control ", 0) != 0) continue;
    std::istringstream fields(line.substr(8));
    Control c;
    fields >> c.window_class >> c.id >> c.bounds >> c.tab_stop;
    fields.get();
    std::getline(fields, c.text, '\0');
    c.text = Unescaped(c.text);
    controls.push_back(c);
  }
  return controls;
}

bool HasLine(const std::string& output, const std::string& line) {
  std::istringstream lines(output);
  for (std::string l; std::getline(lines, l);) {
    if (Unescaped(l) == line) return true;
  }
  return false;
}

// A recording client at `path` (a Unix path); returns its Windows path.
std::string InstallClient(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  fs::copy_file(WINE_RECORDING_CLIENT, path, fs::copy_options::overwrite_existing);
  return WindowsPath(path);
}

// The served product's open command, given as its text.
void SeedServedCommand(const std::string& open_command) {
  SeedServedProduct(RegString(open_command));
}

void StoreClientPath(const std::string& value_data) {
  ImportRegistry(
      "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
      "\"ax32.exe\"=" +
      value_data + "\r\n");
}

// The data of a REGEDIT4 hex(2) value: the text's bytes and its NUL.
std::string ExpandableString(const std::string& text) {
  std::string data = "hex(2):";
  char byte[4];
  for (unsigned char c : text + '\0') {
    std::snprintf(byte, sizeof byte, "%02x", c);
    data += (data.size() > 7 ? "," : "") + std::string(byte);
  }
  return data;
}

struct ExpectedValue {
  std::string key;
  std::string name;
  std::string data;
};

void ExpectRegistration(const std::string& client_path) {
  const ExpectedValue values[] = {
      {"HKCR\\.kovra", "", "Axapta.Dravelo.AXCFile"},
      {"HKCR\\Axapta.Dravelo.AXCFile", "", "Axapta Configuration File"},
      {"HKCR\\Axapta.Dravelo.AXCFile\\shell", "", "open"},
      {kCommandKey, "", "\"" + WindowsPath(KOVRA_WINDOWS_EXE) + "\" \"%1\""},
      {kCommandKey, "ax32.exe", client_path},
  };
  for (const ExpectedValue& v : values) {
    EXPECT_EQ(QueryValue(v.key, v.name), v.data) << v.key << " " << v.name;
  }
}

class WineTest : public WineCase {};

TEST_F(WineTest, FirstRunWritesTheRegistrationAndShowsNothing) {
  const std::string client = InstallClient(At("Navision/Axapta Client/Bin/ax32.exe"));
  SeedServedCommand("\"" + client + "\" \"%1\"");

  // A window would wait for a user until the time limit kills the program.
  EXPECT_EQ(StartKovraConfig({"/FirstRun"}).Wait(60).exit_code, 0);
  ExpectRegistration(client);
}

TEST_F(WineTest, FirstRunWithNothingToFindOpensTheDialog) {
  Started program = StartKovraConfig({"/firstrun"});
  const Finished robot = Robot(kDialogCaption, {"dump", "close", "gone"});
  EXPECT_EQ(robot.exit_code, 0) << robot.output;
  EXPECT_TRUE(HasLine(robot.output, "gone")) << robot.output;
  EXPECT_EQ(program.Wait().exit_code, 0);
  EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>");
}

// The shell follows the association to the program, which writes the launch
// copy into Wine's temporary directory and starts the registered client.
TEST_F(WineTest, DoubleClickLaunchesTheClientWithTheCopy) {
  // The file's name as the shell has it (UTF-8 on Linux), and as the program
  // and the client see it: bytes of the ANSI code page (1252).
  struct {
    std::string name;
    std::string ansi_name;
  } cases[] = {
      {"Prod.kovra", "Prod.kovra"},
      {"My Prod.kovra", "My Prod.kovra"},
      {"\xc3\x86r\xc3\xb8 Prod.kovra", "\xc6r\xf8 Prod.kovra"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry();
    const std::string root = At(std::to_string(++number));
    const std::string client_unix = root + "/Navision/Axapta Client/Bin/ax32.exe";
    const std::string client = InstallClient(client_unix);
    SeedServedCommand("\"" + client + "\" \"%1\"");
    ASSERT_EQ(StartKovraConfig({"/firstrun"}).Wait(60).exit_code, 0);

    const std::string config = root + "/configs/" + c.name;
    WriteFileBytes(config,
                   "[Client]\nbin=%ProgramFiles%\\NAVISION\\axapta client\\Bin\n"
                   "log=%programfiles%\\Navision\\Axapta Client");
    EXPECT_EQ(RunWine({"start", "/unix", config}).exit_code, 0);
    ASSERT_TRUE(WaitForFile(client_unix + ".record")) << "the client was not started";

    const Record record = ReadRecord(client_unix);
    const std::string copy = record.temp + "AxaptaStart." + c.ansi_name;
    EXPECT_EQ(record.arguments, std::vector<std::string>{copy});
    EXPECT_EQ(record.command_line, "\"" + client + "\" \"" + copy + "\"");
    EXPECT_EQ(record.show, "1");
    const std::string client_dir = WindowsPath(root + "/Navision/Axapta Client/");
    EXPECT_EQ(ReadFileBytes(client_unix + ".copy"),
              "[Client]\r\nbin=" + client_dir + "\\Bin\r\nlog=" + client_dir + "\r\n");
  }
}

TEST_F(WineTest, ALaunchThatCannotReadItsFileShowsTheErrorBox) {
  const std::string client_unix = At("Axapta/Bin/ax32.exe");
  StoreClientPath(RegString(InstallClient(client_unix)));
  fs::create_directories(At("a folder"));
  const struct {
    std::string argument;
    std::string why;  // Wine's text for the system's error
  } cases[] = {
      {WindowsPath(At("missing.kovra")), "File not found."},
      {WindowsPath(At("a folder")), "Access denied."},
  };
  for (const auto& [argument, why] : cases) {
    SCOPED_TRACE(argument);
    Started program = StartKovraConfig({argument});
    const Finished robot = Robot(kBoxCaption, {"dump", "press", "OK", "gone"});
    ASSERT_EQ(robot.exit_code, 0) << robot.output;
    EXPECT_TRUE(HasLine(robot.output, std::string("window ") + kBoxCaption)) << robot.output;
    EXPECT_TRUE(HasLine(robot.output, "centred 1")) << robot.output;
    std::vector<std::string> buttons;
    std::string text = "<none>";
    for (const Control& c : Controls(robot.output)) {
      if (c.window_class == "Button") buttons.push_back(c.text);
      if (c.window_class == "Static" && c.id == "65535") text = WithoutBoxBreaks(c.text);
    }
    EXPECT_EQ(text, "Fejl - StartAxapta\r\nCannot open file " + argument + ": " + why);
    EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(program.Wait().exit_code, 1);
    EXPECT_FALSE(fs::exists(client_unix + ".record")) << "the client was started";
  }
}

// A launch copy that cannot be made: the box names the copy and gives the
// system's own reason after a colon; no client starts.
TEST_F(WineTest, ALaunchCopyThatCannotBeMadeSaysWhy) {
  const std::string client_unix = At("Axapta/Bin/ax32.exe");
  StoreClientPath(RegString(InstallClient(client_unix)));
  const std::string config = WindowsPath(At("P.kovra"));
  WriteFileBytes(At("P.kovra"), "x\n");
  fs::create_directories(At("temp/AxaptaStart.P.kovra"));
  const struct {
    const char* label;
    std::string temp;
    std::string why;  // Wine's text for the system's error
  } cases[] = {
      {"a missing folder", WindowsPath(At("no-such-folder")), "Path not found."},
      {"a folder in the copy's place", WindowsPath(At("temp")), "Access denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const UserTmp tmp(c.temp);
    Started program = StartKovraConfig({config});
    const Finished box = Robot(kBoxCaption, {"dump", "press", "OK", "gone"});
    ASSERT_EQ(box.exit_code, 0) << box.output;
    std::string text = "<none>";
    for (const Control& control : Controls(box.output)) {
      if (control.id == "65535") text = WithoutBoxBreaks(control.text);
    }
    EXPECT_EQ(text, "Fejl - StartAxapta\r\nCannot create file " + c.temp +
                        "\\AxaptaStart.P.kovra: " + c.why);
    EXPECT_EQ(program.Wait().exit_code, 1);
    EXPECT_FALSE(fs::exists(client_unix + ".record")) << "the client was started";
  }
  EXPECT_TRUE(fs::is_empty(At("temp/AxaptaStart.P.kovra")));
}

TEST_F(WineTest, ANonStringClientPathIsReportedAndTheFieldStaysEmpty) {
  StoreClientPath("dword:00000001");
  Started program = StartKovraConfig({});
  const Finished box = Robot(kBoxCaption, {"dump", "press", "OK", "gone"});
  ASSERT_EQ(box.exit_code, 0) << box.output;
  std::string text = "<none>";
  for (const Control& c : Controls(box.output)) {
    if (c.id == "65535") text = WithoutBoxBreaks(c.text);
  }
  EXPECT_EQ(text, "Fejl - GetAxaptaSti\r\nInvalid data type for 'ax32.exe'");

  const Finished dialog = Robot(kDialogCaption, {"dump", "close", "gone"});
  ASSERT_EQ(dialog.exit_code, 0) << dialog.output;
  const std::vector<Control> controls = Controls(dialog.output);
  ASSERT_EQ(controls.size(), 4u) << dialog.output;
  EXPECT_EQ(controls[1].text, "");
  EXPECT_EQ(program.Wait().exit_code, 0);
}

// The form at its size and place, with its controls where the form
// description puts them, showing the stored path as stored: an expandable
// string stays unexpanded. Closing it saves nothing.
TEST_F(WineTest, TheDialogShowsTheStoredPath) {
  struct {
    const char* label;
    std::string value_data;
    std::string shown;
  } cases[] = {
      {"a string", RegString("C:\\Program Files\\Axapta\\Bin\\ax32.exe -x"),
       "C:\\Program Files\\Axapta\\Bin\\ax32.exe -x"},
      {"an expandable string", ExpandableString("%ProgramFiles%\\Axapta\\ax32.exe"),
       "%ProgramFiles%\\Axapta\\ax32.exe"},
  };
  bool screenshot_taken = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    StoreClientPath(c.value_data);
    Started program = StartKovraConfig({});
    const Finished shown = Robot(kDialogCaption, {"dump"});
    ASSERT_EQ(shown.exit_code, 0) << shown.output;
    if (!screenshot_taken) {
      screenshot_taken = Screenshot(std::string(WINE_STATE_DIR) + "/dialog.png");
      EXPECT_TRUE(screenshot_taken);
    }
    EXPECT_TRUE(HasLine(shown.output, "client 499x113")) << shown.output;
    EXPECT_TRUE(HasLine(shown.output, "resizable 0")) << shown.output;
    EXPECT_TRUE(HasLine(shown.output, "centred 1")) << shown.output;
    std::vector<Control> controls = Controls(shown.output);
    ASSERT_EQ(controls.size(), 4u) << shown.output;
    // The label is as wide as its caption in the font that Wine puts in the
    // place of the one asked for, and never narrower than designed.
    int label_width = 0;
    ASSERT_EQ(std::sscanf(controls[0].bounds.c_str(), "8,8,%d,13", &label_width), 1)
        << controls[0].bounds;
    EXPECT_GE(label_width, 58);
    controls[0].bounds = "8,8,58,13";
    const std::vector<Control> expected = {
        {"Static", "-1", "8,8,58,13", "0", "Sti til Axapta"},
        {"Edit", "0", "8,24,401,21", "1", c.shown},
        {"Button", "100", "416,23,75,25", "1", "Gennemse..."},
        {"Button", "101", "168,72,115,25", "1", "Gem konfiguration"},
    };
    EXPECT_EQ(controls, expected);

    const Finished closed = Robot(kDialogCaption, {"close", "gone"});
    EXPECT_EQ(closed.exit_code, 0) << closed.output;
    EXPECT_EQ(program.Wait().exit_code, 0);
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), c.shown);
  }
}

// The field's text as it stands, an empty one too, and the whole
// registration with it.
TEST_F(WineTest, SaveStoresTheFieldAndCloses) {
  for (const std::string path : {"C:\\Program Files\\Axapta Client\\Bin\\ax32.exe", ""}) {
    SCOPED_TRACE(path);
    ResetRegistry();
    StoreClientPath(RegString("C:\\old\\ax32.exe"));
    Started program = StartKovraConfig({});
    const Finished robot =
        Robot(kDialogCaption, {"set", "1", path, "press", "Gem konfiguration", "gone"});
    EXPECT_EQ(robot.exit_code, 0) << robot.output;
    EXPECT_EQ(program.Wait().exit_code, 0);
    ExpectRegistration(path);
  }
}

// Browse opens the file-open dialog, owned by the form, in the field's folder
// with the one filter entry; a confirmed name, even one that names no file, goes into the
// field with its full path, and a cancel leaves the field as it was.
TEST_F(WineTest, BrowseFillsTheFieldFromTheOpenDialog) {
  struct {
    const char* label;
    std::vector<std::string> commands;
    std::string field;  // relative to the folder of the stored path
  } cases[] = {
      {"a typed name", {"set", "1", "other.exe", "press", "Open", "gone"}, "other.exe"},
      {"cancel", {"press", "Cancel", "gone"}, "ax32.exe"},
  };
  const std::string folder = WindowsPath(At("Bin")) + "\\";
  WriteFileBytes(At("Bin/ax32.exe"), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    StoreClientPath(RegString(folder + "ax32.exe"));
    Started program = StartKovraConfig({});
    ASSERT_EQ(Robot(kDialogCaption, {"press", "Gennemse..."}).exit_code, 0);
    std::vector<std::string> commands{"owner", "texts"};
    commands.insert(commands.end(), c.commands.begin(), c.commands.end());
    const Finished browse = Robot("Find ax32.exe", commands);
    EXPECT_EQ(browse.exit_code, 0) << browse.output;
    EXPECT_TRUE(HasLine(browse.output, "owner KOVRA Konfiguration")) << browse.output;
    EXPECT_TRUE(HasLine(browse.output, "text ComboBox 1 Bin")) << browse.output;
    EXPECT_TRUE(HasLine(browse.output, "text ComboBox 1 Axapta (ax.exe)")) << browse.output;
    EXPECT_EQ(browse.output.find("text Button 1 Open as &read-only"), std::string::npos)
        << browse.output;

    const Finished dialog = Robot(kDialogCaption, {"dump", "close", "gone"});
    const std::vector<Control> controls = Controls(dialog.output);
    ASSERT_EQ(controls.size(), 4u) << dialog.output;
    EXPECT_EQ(controls[1].text, folder + c.field);
    EXPECT_EQ(program.Wait().exit_code, 0);
  }
}

// Tab walks the tab order; Enter in the field and Escape anywhere press no
// button and do not close the form (Enter on a focused button presses it, see
// DialogKeys); the close button saves nothing.
TEST_F(WineTest, EnterAndEscapePressNothing) {
  StoreClientPath(RegString("C:\\old\\ax32.exe"));
  Started program = StartKovraConfig({});
  const Finished robot = Robot(kDialogCaption, {"set",    "1",      "C:\\new\\ax32.exe",
                                                "focus",  "key",    "enter",
                                                "key",    "escape", "sync",
                                                "key",    "tab",    "focus",
                                                "key",    "escape", "key",
                                                "tab",    "focus",  "key",
                                                "escape", "sync",   "dump",
                                                "close",  "gone"});
  EXPECT_EQ(robot.exit_code, 0) << robot.output;
  for (const std::string line :
       {"focus Edit C:\\new\\ax32.exe", "focus Button Gennemse...",
        "focus Button Gem konfiguration", "window KOVRA Konfiguration", "gone"}) {
    EXPECT_TRUE(HasLine(robot.output, line)) << line << "\n" << robot.output;
  }
  EXPECT_EQ(program.Wait().exit_code, 0);
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "C:\\old\\ax32.exe");
}

// A stored path with spaces and no quotes: the whole name is started, not the
// decoy at the shorter prefix that a search by spaces would take, and the
// stored switches reach the client ahead of the copy. The client folder comes
// from the program alone, whatever the switches hold.
TEST_F(WineTest, ASpacedPathStartsTheWholeNameNotADecoy) {
  struct {
    const char* label;
    std::string switches;
    std::vector<std::string> arguments;
  } cases[] = {
      {"no switches", "", {}},
      {"switches", " -x /y", {"-x", "/y"}},
      {"switches holding separators",
       " -aos=aos01:2712 /log=C:\\log\\ax.log",
       {"-aos=aos01:2712", "/log=C:\\log\\ax.log"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string root = At(c.label);
    const std::string client_unix = root + "/Axapta Client/Bin/ax32.exe";
    const std::string decoy_unix = root + "/Axapta.exe";
    const std::string client = InstallClient(client_unix);
    InstallClient(decoy_unix);
    StoreClientPath(RegString(client + c.switches));
    const std::string config = root + "/x.kovra";
    WriteFileBytes(config, "a=%programfiles%\\Navision\\Axapta Client\r\n");

    EXPECT_EQ(StartKovraConfig({WindowsPath(config)}).Wait(60).exit_code, 0);
    ASSERT_TRUE(WaitForFile(client_unix + ".record")) << "the client was not started";
    const Record record = ReadRecord(client_unix);
    const std::string copy = record.temp + "AxaptaStart.x.kovra";
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(copy);
    EXPECT_EQ(record.arguments, arguments);
    EXPECT_EQ(record.command_line, "\"" + client + "\"" + c.switches + " \"" + copy + "\"");
    EXPECT_EQ(ReadFileBytes(client_unix + ".copy"),
              "a=" + WindowsPath(root + "/Axapta Client/") + "\r\n");
    EXPECT_FALSE(fs::exists(decoy_unix + ".record")) << "the decoy was started";
  }
}

// The client is gone and a decoy sits at a shorter prefix of its path: the
// box names the stored path, and nothing starts.
TEST_F(WineTest, AMissingClientStartsNoDecoy) {
  const std::string decoy_unix = At("Navision/Axapta.exe");
  InstallClient(decoy_unix);
  const std::string client = WindowsPath(At("Navision")) + "\\Axapta Client\\Bin\\nothere.exe";
  for (const std::string& stored : {client, client + " -x"}) {
    SCOPED_TRACE(stored);
    StoreClientPath(RegString(stored));
    WriteFileBytes(At("x.kovra"), "a\r\n");
    Started program = StartKovraConfig({WindowsPath(At("x.kovra"))});
    const Finished robot = Robot(kBoxCaption, {"dump", "press", "OK", "gone"});
    ASSERT_EQ(robot.exit_code, 0) << robot.output;
    std::string text = "<none>";
    for (const Control& c : Controls(robot.output)) {
      if (c.window_class == "Static" && c.id == "65535") text = WithoutBoxBreaks(c.text);
    }
    EXPECT_EQ(text, "Fejl - StartAxapta\r\nCannot find program " + stored +
                        "\r\nV\xC3\xA6lg ax32.exe i KOVRA Konfiguration (Start-menuen)");
    EXPECT_EQ(program.Wait().exit_code, 1);
    EXPECT_FALSE(fs::exists(decoy_unix + ".record")) << "the decoy was started";
  }
}

}  // namespace
