// The first-run registration and the choice of mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

TEST(FirstRun, WritesTheFiveValuesFromTheServedProductsCommand) {
  for (const char* spelling : {"/firstrun", "/FIRSTRUN", "/FirstRun"}) {
    Sandbox box;
    const std::string client = box.InstallClient("Axapta Client/Bin/ax32");
    box.SeedServedProduct("\"" + client + "\" -x \"%1\"");
    const RunResult run = box.Run({spelling});
    EXPECT_EQ(run.exit_code, 0) << spelling;
    EXPECT_EQ(run.error_output, "") << spelling;  // nothing shown

    SCOPED_TRACE(spelling);
    ExpectRegistration(box.StorePath(), KOVRA_CONFIG_PATH, client + " -x");
  }
}

// /register PATH writes the five values with PATH, whatever the served
// product says; the switch in any case.
TEST(Register, WritesTheFiveValuesWithTheGivenPath) {
  for (const char* spelling : {"/register", "/REGISTER"}) {
    Sandbox box;
    box.SeedServedProduct("\"/opt/served/ax32\" \"%1\"");
    const RunResult run = box.Run({spelling, "/opt/Given Client/ax32"});
    EXPECT_EQ(run.exit_code, 0) << spelling;
    EXPECT_EQ(run.error_output, "") << spelling;
    SCOPED_TRACE(spelling);
    ExpectRegistration(box.StorePath(), KOVRA_CONFIG_PATH, "/opt/Given Client/ax32");
    EXPECT_FALSE(box.ClientStarted());
  }
}

// A client outside a Bin folder is registered too, and /register says which
// folder the placeholder becomes; /status says it, and the launch puts that
// folder itself in place of the placeholder. A client in a Bin folder (in any
// case) gets no note.
TEST(Register, AClientOutsideABinFolderIsNamedWithItsFolder) {
  static const struct {
    const char* label;
    const char* client;
    const char* folder;  // in the sandbox
    bool note;
  } cases[] = {
      {"in Bin", "Axapta Client/Bin/ax32", "Axapta Client/", false},
      {"in BIN", "Axapta Client/BIN/ax32", "Axapta Client/", false},
      {"in its own folder", "Axapta/ax32", "Axapta/", true},
      {"in a folder ending in bin", "Cabin/ax32", "Cabin/", true},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const std::string client = box.InstallClient(c.client);
    const std::string folder = box.path(c.folder);
    const RunResult run = box.Run({"/register", client});
    EXPECT_EQ(run.exit_code, 0) << c.label;
    EXPECT_EQ(run.error_output, c.note ? "The client program " + client +
                                             " is not in a folder named Bin: the placeholder "
                                             "becomes " +
                                             folder + "\n"
                                       : "")
        << c.label;
    const RunResult status = box.Run({"/status"});
    EXPECT_NE(status.output.find("Client folder for the placeholder: " + folder +
                                 (c.note ? " (the client is not in a folder named Bin" : "\n")),
              std::string::npos)
        << c.label << ": " << status.output;
    WriteBytes(box.path("P.kovra"), "-dir=%programfiles%\\Navision\\Axapta Client\\x\n");
    box.Run({box.path("P.kovra")});
    EXPECT_EQ(box.ClientCopy(), "-dir=" + folder + "\\x\r\n") << c.label;
  }
}

// Without a path to find, with two arguments or none, the dialog mode runs
// and nothing is registered.
TEST(FirstRun, OtherwiseTheDialogModeRunsAndNothingIsWritten) {
  const struct {
    const char* label;
    bool seeded;
    std::vector<std::string> arguments;
  } cases[] = {
      {"nothing to find", false, {"/firstrun"}},
      {"empty served command", true, {"/firstrun"}},
      {"firstrun with a second argument", true, {"/firstrun", "x"}},
      {"no arguments", true, {}},
      {"a file and a second argument", true, {"Prod.kovra", "x"}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    if (c.seeded) {
      box.SeedServedProduct(std::string(c.label) == "empty served command"
                                ? " \"%1\""
                                : "\"/opt/a/Bin/ax32\" \"%1\"");
    }
    const std::string before = ReadBytes(box.StorePath());
    const RunResult run = box.Run(c.arguments);
    // Without a display the dialog cannot open; the program says so and fails.
    EXPECT_EQ(run.exit_code, 1) << c.label;
    EXPECT_EQ(run.error_output,
              "kovra_config: the configuration dialog cannot be shown: no display (DISPLAY is "
              "not set)\n")
        << c.label;
    EXPECT_EQ(ReadBytes(box.StorePath()), before) << c.label;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
  }
}

// An empty argument is skipped, as an empty pair of quotes is on Windows: the
// mode is chosen from the others.
TEST(FirstRun, EmptyArgumentsAreSkipped) {
  const std::string dialog =
      "kovra_config: the configuration dialog cannot be shown: no display (DISPLAY is not set)\n";
  const struct {
    const char* label;
    std::vector<std::string> arguments;  // @ is the configuration file
    const char* error_output;
    bool registered;
    bool launched;
  } cases[] = {
      {"one empty argument", {""}, dialog.c_str(), false, false},
      {"two empty arguments", {"", ""}, dialog.c_str(), false, false},
      {"an empty argument before /firstrun", {"", "/firstrun"}, "", true, false},
      {"an empty argument after a file", {"@", ""}, "", false, true},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.SeedServedProduct("\"" + box.InstallClient("c/Bin/ax32") + "\" \"%1\"");
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
      if (argument == "@") {
        box.Register(box.path("c/Bin/ax32"));
        argument = box.path("P.kovra");
        WriteBytes(argument, "x\n");
      }
    }
    const RunResult run = box.Run(arguments);
    EXPECT_EQ(run.exit_code, c.error_output == dialog ? 1 : 0) << c.label;
    EXPECT_EQ(run.error_output, c.error_output) << c.label;
    const std::string stored =
        StoreData(box.StorePath(), "\\Axapta.Dravelo.AXCFile\\shell\\open\\command", "ax32.exe");
    EXPECT_EQ(stored != "<missing>", c.registered || c.launched) << c.label;
    EXPECT_EQ(box.ClientStarted(), c.launched) << c.label;
  }
}

// The error reports and the program's own messages are captioned with the
// running executable's name, by the title rule: up to the first dot, the
// letters after the first in lower case.
TEST(FirstRun, MessagesCarryTheExecutablesOwnName) {
  Sandbox box;
  const std::string copy = box.path("bin/LONE_Kovra.bin");
  std::filesystem::create_directories(box.path("bin"));
  std::filesystem::copy_file(KOVRA_CONFIG_PATH, copy);
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::string error_output;
  } cases[] = {
      {"the dialog mode",
       {},
       "Lone_kovra: the configuration dialog cannot be shown: no display (DISPLAY is not set)\n"},
      {"an error report",
       {box.path("missing.kovra")},
       "Lone_kovra: Fejl - StartAxapta\nCannot open file " + box.path("missing.kovra") +
           ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = box.Run(c.arguments, copy);
    EXPECT_EQ(run.exit_code, 1) << c.label;  // neither could do what it was run for
    EXPECT_EQ(run.error_output, c.error_output) << c.label;
  }
}

// The first run keeps a path of ours only while it names a program that is
// there; one that is gone gives way to the served product's own, unless that
// is no better. A path that is not a full path is never stored: the first run
// and /register report it and write nothing.
TEST(FirstRun, KeepsOnlyALivePathAndNeverStoresARelativeOne) {
  const std::string dialog =
      "kovra_config: the configuration dialog cannot be shown: no display (DISPLAY is not set)\n";
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    const char* ours;    // "" none; @ is the sandbox
    const char* served;  // the served product's program, "" none
    const char* stored;  // the "ax32.exe" value after the run, "<missing>" none
    std::string error_output;
  } cases[] = {
      {"a live path of ours stays",
       {"/firstrun"},
       "@/ours/Bin/ax32",
       "@/served/Bin/ax32",
       "@/ours/Bin/ax32",
       ""},
      {"a dead path of ours gives way",
       {"/firstrun"},
       "@/gone/Bin/ax32",
       "@/served/Bin/ax32",
       "@/served/Bin/ax32",
       ""},
      {"a dead path of ours stays when nothing is served",
       {"/firstrun"},
       "@/gone/Bin/ax32",
       "",
       "@/gone/Bin/ax32",
       ""},
      {"a dead path of ours stays when the served one is dead too",
       {"/firstrun"},
       "@/gone/Bin/ax32",
       "@/also-gone/Bin/ax32",
       "@/gone/Bin/ax32",
       ""},
      {"a relative served path is not stored",
       {"/firstrun"},
       "",
       "served/Bin/ax32",
       "<missing>",
       "kovra_config: Fejl - AutoSetAxaptaSti\nCannot register program served/Bin/ax32: not a "
       "full path\n" +
           dialog},
      {"a relative path of ours gives way",
       {"/firstrun"},
       "ours/Bin/ax32",
       "@/served/Bin/ax32",
       "@/served/Bin/ax32",
       ""},
      {"/register refuses a relative path",
       {"/register", "Bin/ax32 -x"},
       "",
       "",
       "<missing>",
       "kovra_config: Fejl - SetAxaptaSti\nCannot register program Bin/ax32 -x: not a full "
       "path\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    auto in_box = [&box](std::string text) {
      if (const size_t at = text.find('@'); at != std::string::npos)
        text.replace(at, 1, box.root());
      return text;
    };
    box.InstallClient("ours/Bin/ax32");
    box.InstallClient("served/Bin/ax32");
    if (*c.ours != '\0') box.Register(in_box(c.ours));
    if (*c.served != '\0') box.SeedServedProduct("\"" + in_box(c.served) + "\" \"%1\"");

    const RunResult run = box.Run(c.arguments);
    EXPECT_EQ(run.error_output, c.error_output) << c.label;
    const std::string stored =
        StoreData(box.StorePath(), "\\Axapta.Dravelo.AXCFile\\shell\\open\\command", "ax32.exe");
    EXPECT_EQ(stored, std::string(c.stored) == "<missing>" ? c.stored : in_box(c.stored) + '\0')
        << c.label;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
  }
}
