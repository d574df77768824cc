// The first-run registration and the choice of mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

using namespace std::string_literals;

TEST(FirstRun, WritesTheFiveValuesFromTheServedProductsCommand) {
  for (const char* spelling : {"/firstrun", "/FIRSTRUN", "/FirstRun"}) {
    Sandbox box;
    box.SeedServedProduct("\"/opt/Axapta Client/Bin/ax32\" -x \"%1\"");
    const RunResult run = box.Run({spelling});
    EXPECT_EQ(run.exit_code, 0) << spelling;
    EXPECT_EQ(run.error_output, "") << spelling;  // nothing shown

    const std::string store = box.StorePath();
    const std::string command = "\\Axapta.Dravelo.AXCFile\\shell\\open\\command";
    EXPECT_EQ(StoreData(store, "\\.kovra", ""), "Axapta.Dravelo.AXCFile\0"s) << spelling;
    EXPECT_EQ(StoreData(store, "\\Axapta.Dravelo.AXCFile", ""), "Axapta Configuration File\0"s);
    EXPECT_EQ(StoreData(store, "\\Axapta.Dravelo.AXCFile\\shell", ""), "open\0"s);
    EXPECT_EQ(StoreData(store, command, ""), "\"" KOVRA_CONFIG_PATH "\" \"%1\"\0"s);
    EXPECT_EQ(StoreData(store, command, "ax32.exe"), "/opt/Axapta Client/Bin/ax32 -x\0"s);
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
    const std::string store = box.StorePath();
    const std::string command = "\\Axapta.Dravelo.AXCFile\\shell\\open\\command";
    EXPECT_EQ(StoreData(store, "\\.kovra", ""), "Axapta.Dravelo.AXCFile\0"s) << spelling;
    EXPECT_EQ(StoreData(store, "\\Axapta.Dravelo.AXCFile\\shell", ""), "open\0"s);
    EXPECT_EQ(StoreData(store, command, ""), "\"" KOVRA_CONFIG_PATH "\" \"%1\"\0"s);
    EXPECT_EQ(StoreData(store, command, "ax32.exe"), "/opt/Given Client/ax32\0"s) << spelling;
    EXPECT_FALSE(box.ClientStarted());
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
      {"register with two paths", true, {"/register", "a", "b"}},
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
    EXPECT_EQ(run.exit_code, 0) << c.label;
    // Without a display the dialog cannot open; the program says so and ends.
    EXPECT_EQ(run.error_output,
              "kovra_config: the configuration dialog cannot be shown: no display (DISPLAY is "
              "not set)\n")
        << c.label;
    EXPECT_EQ(ReadBytes(box.StorePath()), before) << c.label;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
  }
}
