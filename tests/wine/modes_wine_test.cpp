// The Windows build's modes as installers and scripts run them: raw command
// lines started the way ExecWait starts them, their exit codes, and the boxes
// that the usage and a misused switch show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

constexpr char kBoxCaption[] = "Kovra_config";

class WineModes : public WineCase {
 protected:
  // Starts `line` (a raw Windows command line, after the program's own
  // quoted path) as CreateProcessA gets it.
  Started StartLine(const std::string& rest) {
    const std::string file = At("line-" + std::to_string(++lines_) + ".txt");
    WriteFileBytes(file, "\"" + WindowsPath(KOVRA_WINDOWS_EXE) + "\"" + rest);
    return StartWine({WINE_RUN_LINE, WindowsPath(file)});
  }

 private:
  int lines_ = 0;
};

// The text of the program's box, after pressing its OK; "<no box>" and the
// robot's words when none came.
std::string BoxText() {
  const Finished box = Robot(kBoxCaption, {"dump", "press", "OK", "gone"});
  if (box.exit_code != 0) return "<no box> " + box.output;
  const std::string marker = "control Static 65535 ";
  const size_t at = box.output.find(marker);
  if (at == std::string::npos) return "<no text> " + box.output;
  // "control Static 65535 BOUNDS TAB TEXT"
  size_t begin = at + marker.size();
  for (int field = 0; field < 2; ++field) begin = box.output.find(' ', begin) + 1;
  const size_t end = box.output.find('\n', begin);
  return Unescaped(box.output.substr(begin, end == std::string::npos ? end : end - begin));
}

}  // namespace

// Every client path that the dialog can save, given as an installer gives
// it (one pair of quotes around the text as it is), is registered exactly,
// with no window on the way: a window would keep the program running until
// its time limit.
TEST_F(WineModes, RegisterKeepsExactlyTheGivenText) {
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"plain", "C:\\Axapta\\Bin\\ax32.exe"},
      {"with spaces", "C:\\Program Files\\Axapta Client\\Bin\\ax32.exe"},
      {"a quoted program with a switch", "\"C:\\Given Folder\\Bin\\ax32.exe\" -x"},
      {"copy as path", "\"C:\\Given Folder\\Bin\\ax32.exe\""},
      {"a trailing backslash", "C:\\Axapta\\Bin\\"},
  };
  for (const auto& c : cases) {
    ResetRegistry();
    const Finished run = StartLine(" /register \"" + c.text + "\"").Wait(60);
    EXPECT_EQ(run.exit_code, 0) << c.label << ": " << run.output;
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), c.text) << c.label;
    EXPECT_EQ(QueryValue(kCommandKey, ""), "\"" + WindowsPath(KOVRA_WINDOWS_EXE) + "\" \"%1\"")
        << c.label;
  }
}

// A switch used wrongly shows how the program is used in its box, stores
// nothing and ends with 2.
TEST_F(WineModes, UsageErrorsShowTheUsageAndEndWithTwo) {
  const struct {
    const char* label;
    const char* rest;
    const char* first_line;
  } cases[] = {
      {"register alone", " /register", "/register needs the client program's path after it."},
      {"register with an empty pair of quotes", " /REGISTER \"\"", "/register needs"},
      {"register with blanks in quotes", " /register \"  \"", "/register needs"},
      {"autoregister with an argument", " /autoregister x", "/autoregister takes no"},
  };
  for (const auto& c : cases) {
    ResetRegistry();
    Started program = StartLine(c.rest);
    const std::string text = BoxText();
    EXPECT_EQ(text.rfind(c.first_line, 0), 0u) << c.label << ": " << text;
    EXPECT_NE(text.find("\r\nUsage: KOVRA_Config.exe "), std::string::npos) << c.label;
    EXPECT_EQ(program.Wait().exit_code, 2) << c.label;
    EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>") << c.label;
  }
}

// /? shows the usage in a box with the program's caption and ends with 0;
// the switches of the native build are file names here.
TEST_F(WineModes, QuestionMarkShowsTheUsage) {
  Started program = StartLine(" /?");
  const std::string text = BoxText();
  EXPECT_EQ(text.rfind("Usage: KOVRA_Config.exe FILE.kovra\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n  /?              this text [0]\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("--help"), std::string::npos) << text;
  EXPECT_EQ(program.Wait().exit_code, 0);

  // --help names a configuration file on Windows: the launch tries it.
  Started launch = StartLine(" --help");
  EXPECT_EQ(BoxText().rfind("Fejl - StartAxapta\r\n", 0), 0u);
  EXPECT_EQ(launch.Wait().exit_code, 0);
}

// A save that fails is reported and ends with 1; the first run that finds
// nothing for /autoregister registers nothing, opens nothing and ends with 0.
TEST_F(WineModes, ExitCodesOfTheRegistrations) {
  SeedServedProduct(RegString("\"C:\\Served\\Bin\\ax32.exe\" \"%1\""));
  ImportRegistry("[HKEY_CLASSES_ROOT\\.kovra]\r\n@=\"Axapta.Dravelo.AXCFile\"\r\n");
  const Finished guard = RunWine({WINE_KEY_GUARD, "deny", ".kovra"});
  ASSERT_EQ(guard.exit_code, 0) << guard.output;
  const struct {
    const char* label;
    const char* rest;
  } failing[] = {
      {"register", " /register \"C:\\Given\\ax32.exe\""},
      {"autoregister", " /autoregister"},
      {"firstrun", " /firstrun"},
  };
  for (const auto& c : failing) {
    Started program = StartLine(c.rest);
    EXPECT_EQ(BoxText().rfind("Fejl - SetAxaptaSti\r\n", 0), 0u) << c.label;
    EXPECT_EQ(program.Wait().exit_code, 1) << c.label;
  }
  RunWine({WINE_KEY_GUARD, "allow", ".kovra"});

  ResetRegistry();
  const Finished nothing = StartLine(" /AutoRegister").Wait(60);
  EXPECT_EQ(nothing.exit_code, 0) << nothing.output;
  EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>");
}
