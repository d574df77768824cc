// The Windows build's modes as installers and scripts run them: raw command
// lines started the way ExecWait starts them, their exit codes, and the boxes
// that the usage and a misused switch show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

class WineModes : public WineCase {
 protected:
  // Starts `line` (a raw Windows command line, after the program's own
  // quoted path) as CreateProcessA gets it.
  // `how` is "" (standard handles handed over), "--console" or
  // "--no-handles" (see helpers/wine_run_line.cpp).
  Started StartLine(const std::string& rest, const std::string& how = "") {
    const std::string file = At("line-" + std::to_string(++lines_) + ".txt");
    WriteFileBytes(file, "\"" + WindowsPath(KOVRA_WINDOWS_EXE) + "\"" + rest);
    if (how.empty()) return StartWine({WINE_RUN_LINE, WindowsPath(file)});
    return StartWine({WINE_RUN_LINE, how, WindowsPath(file)});
  }

 private:
  int lines_ = 0;
};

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
      {"status with an argument", " /status x", "/status takes no"},
      {"unregister with an argument", " /unregister x", "/unregister takes no"},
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
  EXPECT_EQ(launch.Wait().exit_code, 1);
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

// /unregister, what the uninstalls run, takes our file type away whole and
// .kovra's value only while it names our type, with no window on the way (a
// window would keep it running until its time limit), and ends with 0; what
// other programs wrote stays.
TEST_F(WineModes, UnregisterRemovesOnlyWhatIsOurs) {
  const struct {
    const char* label;
    const char* extension;    // .kovra's default value, or null for no key
    const char* other_value;  // another program's value beside it, or ""
    bool other_key;           // another program's key below it
    const char* extension_after;
  } cases[] = {
      {"ours alone", "Axapta.Dravelo.AXCFile", "", false, "<missing>"},
      {"taken by another program", "Other.File", "", false, "Other.File"},
      // Wine's reg shows a key's unset default value so.
      {"ours, with another program's value", "Axapta.Dravelo.AXCFile", "text/plain", false,
       "(value not set)"},
      {"ours, with another program's key", "Axapta.Dravelo.AXCFile", "", true, "(value not set)"},
      {"nothing registered", nullptr, "", false, "<missing>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetRegistry();
    SeedServedProduct(RegString("\"C:\\Served\\ax32.exe\" \"%1\""));
    ImportRegistry("[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile.Old]\r\n@=\"another type\"\r\n");
    if (c.extension != nullptr) {
      ASSERT_EQ(StartLine(" /register \"C:\\Given\\ax32.exe\"").Wait(60).exit_code, 0);
      ImportRegistry("[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\DefaultIcon]\r\n@=\"x\"\r\n");
      ImportExtension(c.extension, c.other_value);
      if (c.other_key) {
        ImportRegistry("[HKEY_CLASSES_ROOT\\.kovra\\OpenWithProgids]\r\n\"Other.File\"=\"\"\r\n");
      }
    }

    const Finished run = StartLine(" /unregister").Wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ExpectOnlyOursRemoved(c.extension_after, c.other_value, "C:\\Served\\ax32.exe");
    EXPECT_EQ(QueryValue("HKCR\\Axapta.Dravelo.AXCFile\\DefaultIcon", ""), "<missing>");
    EXPECT_EQ(QueryValue("HKCR\\.kovra\\OpenWithProgids", "Other.File"),
              c.other_key ? "" : "<missing>");
    EXPECT_EQ(QueryValue("HKCR\\Axapta.Dravelo.AXCFile.Old", ""), "another type");
  }
  ImportRegistry("[-HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile.Old]\r\n");
}

// A removal that the registry refuses is reported in the program's box and
// ends with 1; the other removal is done all the same.
TEST_F(WineModes, UnregisterReportsARefusedRemovalAndEndsWithOne) {
  ASSERT_EQ(StartLine(" /register \"C:\\Given\\ax32.exe\"").Wait(60).exit_code, 0);
  const Finished guard = RunWine({WINE_KEY_GUARD, "deny", ".kovra"});
  ASSERT_EQ(guard.exit_code, 0) << guard.output;
  Started program = StartLine(" /unregister");
  const std::string text = BoxText();
  const Finished finished = program.Wait();
  RunWine({WINE_KEY_GUARD, "allow", ".kovra"});
  EXPECT_EQ(text.rfind("Fejl - RemoveAxaptaSti\r\nCannot open key \\.kovra: ", 0), 0u) << text;
  EXPECT_EQ(finished.exit_code, 1);
  EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "Axapta.Dravelo.AXCFile");
  EXPECT_EQ(QueryValue("HKCR\\Axapta.Dravelo.AXCFile", ""), "<missing>");
}

// /status reports on the standard output it is given, and in a box when it
// is given none; it ends with 0 when a launch would start the client and
// writes nothing.
TEST_F(WineModes, StatusReportsWhatALaunchWouldDo) {
  const std::string client = At("Axapta Client/Bin/ax32.exe");
  std::filesystem::create_directories(At("Axapta Client/Bin"));
  std::filesystem::copy_file(WINE_RECORDING_CLIENT, client);
  const std::string stored = "\"" + WindowsPath(client) + "\" -x";
  ImportRegistry(
      "[HKEY_CLASSES_ROOT\\.kovra]\r\n@=\"Axapta.Dravelo.AXCFile\"\r\n"
      "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n@=" +
      RegString("\"" + WindowsPath(KOVRA_WINDOWS_EXE) + "\" \"%1\"") +
      "\r\n\"ax32.exe\"=" + RegString(stored) + "\r\n");

  Finished ready = StartLine(" /status").Wait(60);
  std::string output;
  for (char c : ready.output) {
    if (c != '\r') output += c;
  }
  EXPECT_EQ(ready.exit_code, 0) << output;
  const std::vector<std::string> lines = {
      std::string("KOVRA_Config.exe 1.0.0"),
      "Client program (\"ax32.exe\"): " + stored,
      "  found: " + WindowsPath(client),
      "Client folder for the placeholder: " + WindowsPath(At("Axapta Client")) + "\\",
      std::string("File type of .kovra: Axapta.Dravelo.AXCFile (this program's type)"),
      "Open command: \"" + WindowsPath(KOVRA_WINDOWS_EXE) + "\" \"%1\" (this program)",
      std::string("A launch: would start the client"),
  };
  for (const std::string& line : lines) {
    EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\nin:\n" << output;
  }
  EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), stored);

  // Started from a console, it writes on that console.
  const Finished from_console = StartLine(" /status", "--console").Wait(60);
  EXPECT_NE(from_console.output.find("A launch: would start the client\r\n"), std::string::npos)
      << from_console.output;
  EXPECT_EQ(from_console.exit_code, 0);

  ResetRegistry();
  Started bare = StartLine(" /Status", "--no-handles");
  const std::string text = BoxText();
  EXPECT_EQ(text.rfind("KOVRA_Config.exe 1.0.0\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nA launch: would not start: no client program is registered\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(bare.Wait().exit_code, 1);
  EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>");
}
