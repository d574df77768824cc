// The association operations against the real native store, in a private
// XDG_CONFIG_HOME; error boxes go to standard error (no display).
#include "association/association.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/posix/regfile/regfile.h"
#include "platform/process.h"
#include "registration.h"
#include "stderr_capture.h"
#include "temp_folder.h"

using namespace std::string_literals;

// Every argument placeholder of the shell goes, in any case: %1 to %9, %L,
// %V and %*.
TEST(StripOpenCommand, RemovesQuotesAndPlaceholdersThenTrims) {
  static const struct {
    const char* command;
    const char* path;
  } cases[] = {
      {"\"C:\\Axapta\\Bin\\ax32.exe\" \"%1\"", "C:\\Axapta\\Bin\\ax32.exe"},
      {"\"C:\\Axapta\\Bin\\ax32.exe\" -x \"%1\"", "C:\\Axapta\\Bin\\ax32.exe -x"},
      {"\"C:\\Axapta\\Bin\\ax32.exe\" \"%L\"", "C:\\Axapta\\Bin\\ax32.exe"},
      {"\"C:\\Axapta\\Bin\\ax32.exe\" %l %V %v %* %9", "C:\\Axapta\\Bin\\ax32.exe"},
      {"C:\\ax32.exe -x %0 %% %X", "C:\\ax32.exe -x %0 %% %X"},  // no placeholders
      {"C:\\ax32.exe %\"L", "C:\\ax32.exe"},                     // the quotes go first
      {"C:\\ax32.exe %1 %1%1", "C:\\ax32.exe"},
      {"%%11", "%1"},  // removed left to right, once over
      {"ax32.exe \"%1\" %2 -x", "ax32.exe   -x"},
      {"\t \"\" %1 \r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripOpenCommand(c.command), c.path) << c.command;
  }
}

TEST(OpenCommandFor, QuotesProgramAndPercentOne) {
  EXPECT_EQ(OpenCommandFor("C:\\Tools\\KOVRA_Config.exe"),
            "\"C:\\Tools\\KOVRA_Config.exe\" \"%1\"");
}

class AssociationStore : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  std::string StorePath() const { return config_ / "kovra/HKEY_CLASSES_ROOT.reg"; }
  RegStore Store() const { return ParseRegFile(ReadBytes(StorePath()), StorePath()); }
  std::string Data(const char* key, const char* name) { return StoreData(StorePath(), key, name); }

  TempFolder config_;
};

TEST_F(AssociationStore, SetWritesTheFiveValuesAndGetReadsThePathBack) {
  StderrCapture captured;
  EXPECT_EQ(GetAxaptaSti(), "");  // nothing registered: empty, no box
  EXPECT_TRUE(SetAxaptaSti("/opt/axapta/Bin/ax32 -x"));
  EXPECT_EQ(GetAxaptaSti(), "/opt/axapta/Bin/ax32 -x");
  EXPECT_EQ(captured.Text(), "");

  ExpectRegistration(StorePath(), ModuleFileName(), "/opt/axapta/Bin/ax32 -x");

  SetAxaptaSti("");  // an empty path is saved as well
  EXPECT_EQ(Data("\\Axapta.Dravelo.AXCFile\\shell\\open\\command", "ax32.exe"), "\0"s);
  EXPECT_EQ(Store().keys().size(), 5u);
}

TEST_F(AssociationStore, ReadsReportTypeErrorsAndKeepExpandableStrings) {
  WriteBytes(StorePath(),
             "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\n"
             "\"ax32.exe\"=dword:00000001\n\n"
             "[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n"
             "@=hex(2):22,25,41,58,25,5c,61,78,33,32,2e,65,78,65,22,20,22,25,31,22,00,78,00\n");
  StderrCapture captured;
  EXPECT_EQ(GetAxaptaSti(), std::nullopt);  // a failed read, reported
  EXPECT_EQ(captured.Text(),
            "kovra_unit_tests: Fejl - GetAxaptaSti\nInvalid data type for 'ax32.exe'\n");
  // Expandable, unexpanded, cut at the first NUL.
  EXPECT_EQ(GetDefaultAxaptaSti(), "%AX%\\ax32.exe");
  // Nothing to register, because a read failed: no success to claim.
  EXPECT_EQ(AutoSetAxaptaSti(), FirstRun::kUnread);
}

TEST_F(AssociationStore, AutoSetWritesOnlyWhenThePathIsFound) {
  EXPECT_EQ(AutoSetAxaptaSti(), FirstRun::kNotFound);  // no served product
  EXPECT_FALSE(std::filesystem::exists(StorePath()));
  WriteBytes(StorePath(),
             "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n"
             "@=\"  \\\"%1\\\" \"\n");
  EXPECT_EQ(AutoSetAxaptaSti(), FirstRun::kNotFound);  // nothing left after the strip
  EXPECT_EQ(Store().keys().size(), 4u);

  // A served program that is not there is reported and not registered.
  WriteBytes(StorePath(),
             "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n"
             "@=\"\\\"/opt/Gone Client/Bin/ax32\\\" \\\"%1\\\"\"\n");
  {
    StderrCapture captured;
    EXPECT_EQ(AutoSetAxaptaSti(), FirstRun::kNoProgram);
    EXPECT_EQ(captured.Text(),
              "kovra_unit_tests: Fejl - AutoSetAxaptaSti\nCannot register program /opt/Gone "
              "Client/Bin/ax32: no file that it names exists\n");
  }
  EXPECT_EQ(Store().keys().size(), 4u);

  TempFolder programs;
  const std::string client = programs / "Axapta Client/Bin/ax32";
  std::filesystem::create_directories(std::filesystem::path(client).parent_path());
  WriteBytes(client, "");
  const std::string served = "\"" + client + "\" -x \"%1\"";
  WriteBytes(StorePath(),
             "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n"
             "@=\"\\\"" +
                 client + "\\\" -x \\\"%1\\\"\"\n");
  EXPECT_EQ(AutoSetAxaptaSti(), FirstRun::kSaved);
  EXPECT_EQ(GetAxaptaSti(), client + " -x");
  EXPECT_EQ(Data("\\Axapta.AXCFile\\shell\\open\\command", ""),
            served + '\0');  // the product's own key untouched
}

// A path of ours stays, whatever the served product says, and the open
// command is rewritten to name the running program; an empty one of ours is
// no path.
TEST_F(AssociationStore, AutoSetKeepsARegisteredPathAndNamesTheRunningProgram) {
  TempFolder programs;
  const std::string program = programs / "ax32";
  WriteBytes(program, "");
  WriteBytes(programs / "picked", "");
  const std::string served =
      "[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n"
      "@=\"\\\"" +
      program + "\\\" \\\"%1\\\"\"\n";
  const struct {
    const char* label;
    std::string ours;
    std::string expected;
  } cases[] = {
      {"a picked path", programs / "picked", programs / "picked"},
      {"an empty path of ours", "", program},
  };
  for (const auto& c : cases) {
    WriteBytes(StorePath(),
               "REGEDIT4\n\n" + served +
                   "\n[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\n"
                   "@=\"\\\"/old/place/kovra_config\\\" \\\"%1\\\"\"\n"
                   "\"ax32.exe\"=\"" +
                   c.ours + "\"\n");
    EXPECT_EQ(AutoSetAxaptaSti(), FirstRun::kSaved) << c.label;
    EXPECT_EQ(GetAxaptaSti(), c.expected) << c.label;
    EXPECT_EQ(Data("\\Axapta.Dravelo.AXCFile\\shell\\open\\command", ""),
              OpenCommandFor(ModuleFileName()) + '\0')
        << c.label;
    EXPECT_EQ(Data("\\.kovra", ""), "Axapta.Dravelo.AXCFile\0"s) << c.label;
  }
}

TEST_F(AssociationStore, DamagedStoreIsReportedAndNeverOverwritten) {
  const std::string damaged = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra]\n@=\"unterminated\n";
  WriteBytes(StorePath(), damaged);
  StderrCapture captured;
  EXPECT_EQ(GetAxaptaSti(), std::nullopt);  // a failed read, reported
  EXPECT_FALSE(SetAxaptaSti("/opt/a/ax32"));
  const std::string expected_line = "Damaged registry store " + StorePath() + ", line 4: ";
  const std::string err = captured.Text();
  EXPECT_NE(err.find("Fejl - GetAxaptaSti\n" + expected_line), std::string::npos) << err;
  EXPECT_NE(err.find("Fejl - SetAxaptaSti\n" + expected_line), std::string::npos) << err;
  EXPECT_EQ(AutoSetAxaptaSti(), FirstRun::kUnread);
  EXPECT_EQ(ReadBytes(StorePath()), damaged);
}

TEST_F(AssociationStore, ReadOnlyStoreIsReadButNotWritten) {
  EXPECT_TRUE(SetAxaptaSti("/opt/a/ax32"));
  chmod(StorePath().c_str(), 0444);
  const std::string before = ReadBytes(StorePath());
  StderrCapture captured;
  EXPECT_FALSE(SetAxaptaSti("/opt/b/ax32"));
  const std::string err = captured.Text();
  EXPECT_EQ(
      err,
      "kovra_unit_tests: Fejl - SetAxaptaSti\nCannot create key \\.kovra, "
      "\\Axapta.Dravelo.AXCFile, \\Axapta.Dravelo.AXCFile\\shell, "
      "\\Axapta.Dravelo.AXCFile\\shell\\open\\command: The registry store is marked read-only\n");
  EXPECT_EQ(ReadBytes(StorePath()), before);
  EXPECT_EQ(GetAxaptaSti(), "/opt/a/ax32");
}

// The save refuses a path whose program part is not a full path, with the
// reason and before anything is written; an empty path (no client) and any
// full one, there or not, are saved.
TEST_F(AssociationStore, SetRefusesAPathThatIsNotAFullPath) {
  static const struct {
    const char* path;
    bool saved;
  } cases[] = {
      {"ax32", false},
      {"Bin/ax32 -x", false},
      {"\"Bin/ax32\" -x", false},
      {"./ax32", false},
      {" /opt/a/ax32", false},
      {"-x /opt/a/ax32", false},
      {"", true},
      {"  ", true},
      {"/opt/gone/ax32 -x", true},
      {"\"/opt/a b/ax32\" -x", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(StorePath());
    StderrCapture captured;
    EXPECT_EQ(SetAxaptaSti(c.path), c.saved) << c.path;
    const std::string err = captured.Text();
    if (c.saved) {
      EXPECT_EQ(err, "") << c.path;
      EXPECT_EQ(GetAxaptaSti(), c.path) << c.path;
    } else {
      EXPECT_EQ(err, "kovra_unit_tests: Fejl - SetAxaptaSti\nCannot register program " +
                         std::string(c.path) + ": not a full path\n")
          << c.path;
      EXPECT_FALSE(std::filesystem::exists(StorePath())) << c.path;
    }
  }
}

// A path of ours is kept only while its program is there; one that is gone
// gives way to the served product's own when that one's is, and stays when
// nothing better is found. A path that an installer kept stands for ours
// when none is registered, under the same rule.
TEST_F(AssociationStore, AutoSetReplacesADeadPathOfOursOnlyWithALiveOne) {
  TempFolder programs;
  const std::string ours = programs / "ours/ax32";
  const std::string served = programs / "served/ax32";
  for (const std::string& program : {ours, served}) {
    std::filesystem::create_directories(std::filesystem::path(program).parent_path());
    WriteBytes(program, "");
  }
  const std::string gone = programs / "gone/ax32";
  const struct {
    const char* label;
    std::string ours;
    std::string served;  // "" none
    std::string expected;
    std::string kept = "";  // what an installer passes
  } cases[] = {
      {"ours is there", ours + " -x", served, ours + " -x"},
      {"ours is gone", gone, served + " -x", served + " -x"},
      {"ours is relative", "ours/ax32", served, served},
      {"both are gone", gone, programs / "also-gone/ax32", gone},
      {"nothing served", gone, "", gone},
      {"kept is there", "", served, ours + " -x", ours + " -x"},
      {"kept is gone", "", served, served, gone},
      {"kept is gone, nothing served", "", "", gone, gone},
      {"ours wins over kept", gone, "", gone, ours},
  };
  for (const auto& c : cases) {
    std::string text =
        "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\n"
        "\"ax32.exe\"=\"" +
        c.ours + "\"\n";
    if (!c.served.empty()) {
      text += "\n[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n@=\"\\\"" + c.served +
              "\\\" \\\"%1\\\"\"\n";
    }
    WriteBytes(StorePath(), text);
    EXPECT_EQ(AutoSetAxaptaSti(c.kept), FirstRun::kSaved) << c.label;
    EXPECT_EQ(GetAxaptaSti(), c.expected) << c.label;
  }
}

// The removal takes our file type away whole and the extension's value only
// while it names our type; what other programs wrote stays, the key of a
// type whose name begins like ours included.
TEST_F(AssociationStore, RemoveTakesAwayOnlyWhatIsOurs) {
  const std::string others =
      "\n[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\n@=\"served\"\n"
      "\n[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile.Old]\n@=\"another type\"\n";
  const struct {
    const char* label;
    std::string extension;        // the .kovra key's text, after its key line
    std::string extension_after;  // its default value's data afterwards
    bool extension_key_stays;
  } cases[] = {
      {"ours alone", "@=\"Axapta.Dravelo.AXCFile\"\n", "<missing>", false},
      {"ours, in another case", "@=\"axapta.dravelo.axcfile\"\n", "<missing>", false},
      {"another program's type", "@=\"Other.File\"\n", "Other.File\0"s, true},
      {"ours beside another program's value",
       "@=\"Axapta.Dravelo.AXCFile\"\n\"Content Type\"=\"text/plain\"\n", "<missing>", true},
      {"ours above another program's key",
       "@=\"Axapta.Dravelo.AXCFile\"\n\n[HKEY_CLASSES_ROOT\\.kovra\\OpenWithProgids]\n"
       "\"Other.File\"=\"\"\n",
       "<missing>", true},
      {"a value that is no text", "@=dword:00000001\n", "\x01\0\0\0"s, true},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SetAxaptaSti("/opt/a/ax32")) << c.label;
    WriteBytes(StorePath(), ReadBytes(StorePath()) +
                                "\n[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\DefaultIcon]\n"
                                "@=\"added by hand\"\n" +
                                others + "\n[HKEY_CLASSES_ROOT\\.kovra]\n" + c.extension);
    StderrCapture captured;
    EXPECT_TRUE(RemoveAxaptaSti()) << c.label;
    EXPECT_EQ(captured.Text(), "") << c.label;

    RegStore store = Store();
    for (const char* key : {"\\Axapta.Dravelo.AXCFile", "\\Axapta.Dravelo.AXCFile\\shell",
                            "\\Axapta.Dravelo.AXCFile\\shell\\open\\command",
                            "\\Axapta.Dravelo.AXCFile\\DefaultIcon"}) {
      EXPECT_EQ(store.FindKey(key), nullptr) << c.label << ": " << key;
    }
    EXPECT_EQ(Data("\\.kovra", ""), c.extension_after) << c.label;
    EXPECT_EQ(store.FindKey("\\.kovra") != nullptr, c.extension_key_stays) << c.label;
    EXPECT_EQ(Data("\\.kovra", "Content Type"),
              c.extension.find("Content Type") != std::string::npos ? "text/plain\0"s : "<missing>")
        << c.label;
    EXPECT_EQ(store.FindKey("\\.kovra\\OpenWithProgids") != nullptr,
              c.extension.find("OpenWithProgids") != std::string::npos)
        << c.label;
    EXPECT_EQ(Data("\\Axapta.AXCFile\\shell\\open\\command", ""), "served\0"s) << c.label;
    EXPECT_EQ(Data("\\Axapta.Dravelo.AXCFile.Old", ""), "another type\0"s) << c.label;

    // Once more: nothing of ours is left, and nothing else changes.
    const std::string after = ReadBytes(StorePath());
    EXPECT_TRUE(RemoveAxaptaSti()) << c.label;
    EXPECT_EQ(ReadBytes(StorePath()), after) << c.label;
    std::filesystem::remove(StorePath());
  }
}

// Where nothing is registered the removal is done at once: it makes no store
// and needs no right to write one.
TEST_F(AssociationStore, RemoveWithNothingRegisteredWritesNothing) {
  StderrCapture captured;
  EXPECT_TRUE(RemoveAxaptaSti());
  EXPECT_FALSE(std::filesystem::exists(config_ / "kovra"));

  const std::string others = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra]\n@=\"Other.File\"\n";
  WriteBytes(StorePath(), others);
  chmod(StorePath().c_str(), 0444);
  EXPECT_TRUE(RemoveAxaptaSti());
  EXPECT_EQ(ReadBytes(StorePath()), others);
  EXPECT_EQ(captured.Text(), "");
}

// A removal that the store refuses is reported with its reason, each one
// tried; a damaged store is reported and never overwritten. Both end false.
TEST_F(AssociationStore, RemoveReportsWhatItCouldNotRemove) {
  EXPECT_TRUE(SetAxaptaSti("/opt/a/ax32"));
  chmod(StorePath().c_str(), 0444);
  const std::string registered = ReadBytes(StorePath());
  {
    StderrCapture captured;
    EXPECT_FALSE(RemoveAxaptaSti());
    EXPECT_EQ(captured.Text(),
              "kovra_unit_tests: Fejl - RemoveAxaptaSti\n"
              "Failed to delete data for '': The registry store is marked read-only\n"
              "Cannot delete key \\Axapta.Dravelo.AXCFile: The registry store is marked "
              "read-only\n");
  }
  EXPECT_EQ(ReadBytes(StorePath()), registered);

  chmod(StorePath().c_str(), 0644);
  const std::string damaged = registered + "[HKEY_CLASSES_ROOT\\.kovra\n";
  WriteBytes(StorePath(), damaged);
  StderrCapture captured;
  EXPECT_FALSE(RemoveAxaptaSti());
  const std::string err = captured.Text();
  EXPECT_EQ(err.rfind("kovra_unit_tests: Fejl - RemoveAxaptaSti\nDamaged registry store " +
                          StorePath() + ", line ",
                      0),
            0u)
      << err;
  EXPECT_EQ(ReadBytes(StorePath()), damaged);
}
