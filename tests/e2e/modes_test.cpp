// The modes that installers and scripts run, and the exit codes they read:
// /register with any text the dialog can save, /autoregister, and the usage
// error of a switch used wrongly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

namespace {

const char kCommandKey[] = "\\Axapta.Dravelo.AXCFile\\shell\\open\\command";

// A store that can be read and not written, by any user, root included: its
// lock file's name is held by a folder, which a reader opens and a writer
// cannot.
void BreakStore(const Sandbox& box) {
  std::filesystem::create_directories(box.StorePath() + ".lock");
}

// `text` with every '@' replaced by the sandbox's folder.
std::string InSandbox(const Sandbox& box, std::string text) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, box.root());
  return text;
}

}  // namespace

// Each client path that the dialog can save is registered exactly, given the
// way an installer gives it (one pair of quotes around the text as it is),
// and also as a shell splits it when typed without that pair.
TEST(Register, RegistersExactlyTheTextGiven) {
  const struct {
    const char* label;
    std::string text;
    std::vector<std::string> typed;  // the arguments after the switch, typed
  } cases[] = {
      {"plain", "/opt/axapta/Bin/ax32", {"/opt/axapta/Bin/ax32"}},
      {"with spaces", "/opt/Axapta Client/Bin/ax32", {"/opt/Axapta", "Client/Bin/ax32"}},
      {"a quoted program with a switch",
       "\"/opt/Given Folder/Bin/ax32\" -x",
       {"\"/opt/Given", "Folder/Bin/ax32\"", "-x"}},
      {"copy as path", "\"/opt/Given Folder/Bin/ax32\"", {}},
      {"a trailing backslash", "/opt/Axapta/Bin\\", {"/opt/Axapta/Bin\\"}},
      {"a switch of the program's own inside", "/opt/ax32 /firstrun", {"/opt/ax32", "/firstrun"}},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<std::string>> forms = {{"/register", "\"" + c.text + "\""}};
    if (!c.typed.empty()) {
      forms.push_back({"/REGISTER"});
      forms.back().insert(forms.back().end(), c.typed.begin(), c.typed.end());
    }
    for (const auto& arguments : forms) {
      const std::string label =
          c.label + std::string(arguments.size() == 2 ? ", given" : ", typed");
      Sandbox box;
      box.SeedServedProduct("\"/opt/served/ax32\" \"%1\"");
      const RunResult run = box.Run(arguments);
      EXPECT_EQ(run.exit_code, 0) << label;
      EXPECT_EQ(run.error_output, "") << label;
      SCOPED_TRACE(label);
      ExpectRegistration(box.StorePath(), KOVRA_CONFIG_PATH, c.text);
      EXPECT_FALSE(box.ClientStarted()) << label;
    }
  }
}

// A switch used wrongly says how the program is used, on standard error,
// does nothing else, and ends with 2; no dialog, no launch of a file named
// like the switch.
TEST(Modes, UsageErrorsStoreNothingAndEndWithTwo) {
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    const char* first_line;
  } cases[] = {
      {"register alone", {"/register"}, "/register needs the client program's path after it."},
      {"register with an empty argument", {"/register", ""}, "/register needs"},
      {"register with an empty pair of quotes", {"/register", "\"\""}, "/register needs"},
      {"register with blanks", {"/Register", " \t "}, "/register needs"},
      {"register with blanks in quotes", {"/register", "\"  \""}, "/register needs"},
      {"status with an argument", {"/status", "x"}, "/status takes no"},
      {"unregister with an argument", {"/unregister", "x"}, "/unregister takes no"},
      {"version with an argument", {"--version", "x"}, "--version takes no"},
      {"an unknown option",
       {"--verbose"},
       "Unknown option --verbose; a file of that name is given as ./--verbose."},
      {"an option with a value", {"--help=x"}, "Unknown option --help=x;"},
      {"an unknown option with a file", {"--verbose", "Prod.kovra"}, "Unknown option --verbose;"},
      {"the end of options", {"--"}, "Unknown option --;"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.SeedServedProduct("\"/opt/served/ax32\" \"%1\"");
    const std::string before = ReadBytes(box.StorePath());
    const RunResult run = box.Run(c.arguments);
    EXPECT_EQ(run.exit_code, 2) << c.label;
    EXPECT_EQ(run.error_output.rfind(c.first_line, 0), 0u) << c.label << ": " << run.error_output;
    EXPECT_NE(run.error_output.find("\nUsage: kovra_config "), std::string::npos) << c.label;
    EXPECT_EQ(run.output, "") << c.label;
    EXPECT_EQ(ReadBytes(box.StorePath()), before) << c.label;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
  }
}

// /autoregister is the first run without the dialog: it registers what the
// client's own registration names, without any of the shell's argument
// placeholders; with nothing to find it registers nothing, shows nothing and
// still ends with 0. A served program that is not there is not registered:
// the run says why and ends with 1.
TEST(AutoRegister, RegistersWhatIsFoundAndNeverOpensTheDialog) {
  const struct {
    const char* label;
    const char* served;  // the served product's open command (@ the sandbox), or null
    const char* registered;
    int exit_code;
    const char* error_output;
  } cases[] = {
      {"found", "\"@/Axapta Client/Bin/ax32\" -x \"%1\"", "@/Axapta Client/Bin/ax32 -x", 0, ""},
      {"found, with %L", "\"@/Axapta Client/Bin/ax32\" \"%L\"", "@/Axapta Client/Bin/ax32", 0, ""},
      {"found, with %V and %*", "\"@/Axapta Client/Bin/ax32\" %v %*", "@/Axapta Client/Bin/ax32", 0,
       ""},
      {"nothing to find", nullptr, nullptr, 0, ""},
      {"an empty served command", " \"%l\"", nullptr, 0, ""},
      {"a served program that is not there", "\"@/gone/Bin/ax32\" \"%L\"", nullptr, 1,
       "kovra_config: Fejl - AutoSetAxaptaSti\nCannot register program @/gone/Bin/ax32: no file "
       "that it names exists\n"},
  };
  for (const char* spelling : {"/autoregister", "/AutoRegister"}) {
    for (const auto& c : cases) {
      const std::string label = spelling + std::string(", ") + c.label;
      Sandbox box;
      box.InstallClient("Axapta Client/Bin/ax32");
      if (c.served != nullptr) box.SeedServedProduct(InSandbox(box, c.served));
      const RunResult run = box.Run({spelling});
      EXPECT_EQ(run.exit_code, c.exit_code) << label;
      // Not even the dialog's no-display note.
      EXPECT_EQ(run.error_output, InSandbox(box, c.error_output)) << label;
      if (c.registered != nullptr) {
        SCOPED_TRACE(label);
        ExpectRegistration(box.StorePath(), KOVRA_CONFIG_PATH, InSandbox(box, c.registered));
      } else {
        EXPECT_EQ(StoreData(box.StorePath(), kCommandKey, "ax32.exe"), "<missing>") << label;
      }
    }
  }
}

// The path an installer kept across an upgrade stands for ours when the
// store holds none, and is kept as /register keeps its text; a store that
// cannot be read is no "nothing found": the run fails and changes nothing.
TEST(AutoRegister, TakesAKeptPathAndFailsWhereItCannotRead) {
  {
    Sandbox box;
    const RunResult run = box.Run({"/autoregister", "\"/opt/Given Folder/Bin/ax32\"", "-x"});
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    ExpectRegistration(box.StorePath(), KOVRA_CONFIG_PATH, "\"/opt/Given Folder/Bin/ax32\" -x");
  }
  {
    Sandbox box;
    box.SeedServedProduct("\"/opt/served/ax32\" \"%1\"");
    const std::string damaged = ReadBytes(box.StorePath()) + "[HKEY_CLASSES_ROOT\\.kovra]\n@=\"x\n";
    WriteBytes(box.StorePath(), damaged);
    const RunResult run = box.Run({"/autoregister"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.error_output.find("Damaged registry store"), std::string::npos)
        << run.error_output;
    EXPECT_EQ(ReadBytes(box.StorePath()), damaged);
    EXPECT_FALSE(box.ClientStarted());
  }
}

// /unregister, in any case, takes the registration away without a word and
// ends with 0, also when there is nothing left to take.
TEST(Unregister, RemovesTheRegistrationAndEndsWithZero) {
  for (const char* spelling : {"/unregister", "/UnRegister"}) {
    Sandbox box;
    box.SeedServedProduct("\"/opt/served/ax32\" \"%1\"");
    box.Register("/opt/a/ax32");
    for (int run_number = 1; run_number <= 2; ++run_number) {
      const std::string label = spelling + std::string(", run ") + std::to_string(run_number);
      const RunResult run = box.Run({spelling});
      EXPECT_EQ(run.exit_code, 0) << label;
      EXPECT_EQ(run.error_output, "") << label;
      EXPECT_EQ(StoreData(box.StorePath(), "\\.kovra", ""), "<missing>") << label;
      EXPECT_EQ(StoreData(box.StorePath(), kCommandKey, "ax32.exe"), "<missing>") << label;
      EXPECT_EQ(StoreData(box.StorePath(), "\\Axapta.AXCFile\\shell\\open\\command", ""),
                std::string("\"/opt/served/ax32\" \"%1\"") + '\0')
          << label;
    }
  }
}

// A save that fails is reported and reaches the caller as 1, and so do a
// launch that fails and a dialog that cannot be shown.
TEST(Modes, AFailedSaveEndsWithOne) {
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    bool saves;
  } cases[] = {
      {"register", {"/register", "/opt/Given/ax32"}, true},
      {"firstrun", {"/firstrun"}, true},
      {"autoregister", {"/autoregister"}, true},
      {"the dialog", {}, false},
      {"the launch", {"missing.kovra"}, false},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.SeedServedProduct("\"" + box.InstallClient("served/ax32") + "\" \"%1\"");
    BreakStore(box);
    const RunResult run = box.Run(c.arguments);
    EXPECT_EQ(run.exit_code, 1) << c.label;
    EXPECT_NE(run.error_output, "") << c.label;
    if (c.saves) {
      EXPECT_EQ(run.error_output.rfind("kovra_config: Fejl - SetAxaptaSti\n", 0), 0u)
          << c.label << ": " << run.error_output;
    }
    EXPECT_FALSE(box.ClientStarted()) << c.label;
  }
}
