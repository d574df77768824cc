// What the program says about itself: its usage, its version and the status
// report, each on standard output, each writing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

namespace {

namespace fs = std::filesystem;

// Every file under `folder`, with its bytes: what a run must leave as it
// was. The store's lock file is left out; every read of the store makes it.
std::string Listing(const std::string& folder) {
  std::string listing;
  if (!fs::exists(folder)) return "<no folder>";
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename() == "HKEY_CLASSES_ROOT.reg.lock") continue;
    listing += entry.path().string() + "\n";
    if (entry.is_regular_file()) listing += ReadBytes(entry.path()) + "\n";
  }
  return listing;
}

}  // namespace

// The usage names the modes, the store, the temporary folder, the
// environment and the manual; the switches in any case.
TEST(Help, PrintsTheUsageOnStandardOutput) {
  for (const char* spelling : {"--help", "-h", "--HELP", "-H"}) {
    Sandbox box;
    const RunResult run = box.Run({spelling});
    EXPECT_EQ(run.exit_code, 0) << spelling;
    EXPECT_EQ(run.error_output, "") << spelling;
    EXPECT_EQ(run.output.rfind("Usage: kovra_config FILE.kovra\n", 0), 0u) << spelling;
    for (const char* part :
         {"\n  /register PATH  ", "\n  /status         ", "\n  /autoregister   ",
          "\nStore: $XDG_CONFIG_HOME/kovra/HKEY_CLASSES_ROOT.reg", "\nTemporary folder: $TMPDIR",
          "\nEnvironment: XDG_CONFIG_HOME, TMPDIR, XDG_RUNTIME_DIR", "\nManual: man kovra_config\n",
          "./--help", "\nReport bugs to developers@", "as SECURITY.md says.\n"}) {
      EXPECT_NE(run.output.find(part), std::string::npos) << spelling << ": " << part;
    }
    EXPECT_EQ(Listing(box.config_dir()), "") << spelling;
    EXPECT_EQ(Listing(box.temp_dir()), "") << spelling;
  }
}

TEST(Help, VersionIsTheProjectsVersion) {
  Sandbox box;
  const RunResult run = box.Run({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output.rfind("kovra_config " KOVRA_PROJECT_VERSION "\nCopyright (c) ", 0), 0u)
      << run.output;
  EXPECT_NE(run.output.find("\nLicense MIT: "), std::string::npos) << run.output;
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(Listing(box.config_dir()), "");
}

// A file with a switch's name, or an option's, is opened when given with its
// folder.
TEST(Help, AFileNamedLikeASwitchIsLaunchedWithItsFolder) {
  for (const char* name : {"--help", "--verbose", "-x"}) {
    Sandbox box;
    box.Register(box.InstallClient("c/Bin/ax32"));
    WriteBytes(box.path(name), "x\n");
    const RunResult run = box.Run({box.path(name)});
    EXPECT_EQ(run.exit_code, 0) << name;
    EXPECT_EQ(run.output, "") << name;
    EXPECT_EQ(run.error_output, "") << name;
    EXPECT_TRUE(box.ClientStarted()) << name;
  }
}

// What does not reach standard output is a failure, said on standard error:
// a report sent into a full disk must not end as though it were saved.
TEST(Help, AFailedWriteToStandardOutputEndsWithOne) {
  for (const char* spelling : {"--help", "--version", "/status"}) {
    Sandbox box;
    box.Register(box.InstallClient("c/Bin/ax32"));
    box.set_output_to("/dev/full");
    const RunResult run = box.Run({spelling});
    EXPECT_EQ(run.exit_code, 1) << spelling;
    EXPECT_EQ(run.error_output,
              "kovra_config: write error on standard output: No space left on device\n")
        << spelling;
  }
}

// The report says what a launch would do and why not, and its code says
// whether it would start the client. It writes nothing: not the store, not
// the temporary folder, which it does not even make.
TEST(Status, ReportsWhatALaunchWouldDoAndWritesNothing) {
  const struct {
    const char* label;
    bool register_client;  // a registered client
    bool install_client;   // the registered client's file is there
    const char* served;    // the served product's open command, or null
    const char* temp;      // TMPDIR under the sandbox, or null for the sandbox's own
    const char* store;     // the whole store, or null
    int exit_code;
    std::vector<std::string> lines;  // @ is the sandbox's folder
  } cases[] = {
      {"ready",
       true,
       true,
       nullptr,
       nullptr,
       nullptr,
       0,
       {"Client program (\"ax32.exe\"): @/c/Bin/ax32 -x", "  found: @/c/Bin/ax32",
        "Client folder for the placeholder: @/c/",
        "Temporary folder for the launch copy: @/tmp (exists)",
        "File type of .kovra: Axapta.Dravelo.AXCFile (this program's type)",
        "Open command: \"" KOVRA_CONFIG_PATH "\" \"%1\" (this program)",
        "  /firstrun would register: @/c/Bin/ax32 -x (the path registered now is kept)",
        "A launch: would start the client"}},
      {"nothing registered",
       false,
       false,
       nullptr,
       nullptr,
       nullptr,
       1,
       {"Client program (\"ax32.exe\"): (none)", "  found: no program: none is registered",
        "File type of .kovra: (none) (not this program's type, so a double-click does not "
        "reach it)",
        "The client's own registration: (none)",
        "  /firstrun would register: nothing (none is found; /firstrun opens the dialog)",
        "A launch: would not start: no client program is registered"}},
      {"the client's file is missing",
       true,
       false,
       nullptr,
       nullptr,
       nullptr,
       1,
       {"  found: no program: no file that it names exists",
        "A launch: would not start: the client program is not found"}},
      {"only the served product's registration",
       false,
       true,
       "\"@/c/Bin/ax32\" -x \"%L\"",
       nullptr,
       nullptr,
       1,
       {"The client's own registration: \"@/c/Bin/ax32\" -x \"%L\"",
        "  /firstrun would register: @/c/Bin/ax32 -x"}},
      {"a served program that is not there",
       false,
       false,
       "\"@/c/Bin/ax32\" \"%1\"",
       nullptr,
       nullptr,
       1,
       {"  /firstrun would register: nothing (none is found; /firstrun opens the dialog)"}},
      {"a temporary folder that is not there",
       true,
       true,
       nullptr,
       "missing/tmp",
       nullptr,
       1,
       {"Temporary folder for the launch copy: @/missing/tmp (does not exist): $TMPDIR names "
        "no folder",
        "A launch: would not start: the temporary folder cannot be used"}},
      {"a store that cannot be read",
       false,
       false,
       nullptr,
       nullptr,
       "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra\n",
       1,
       {"A launch: would not start: the client program path cannot be read"}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const std::string client = box.path("c/Bin/ax32");
    if (c.install_client) box.InstallClient("c/Bin/ax32");
    if (c.register_client) box.Register(client + " -x");
    if (c.served != nullptr) {
      std::string served = c.served;
      for (size_t at; (at = served.find('@')) != std::string::npos;) {
        served.replace(at, 1, box.root());
      }
      box.SeedServedProduct(served);
    }
    if (c.store != nullptr) WriteBytes(box.StorePath(), c.store);
    if (c.temp != nullptr) box.set_temp_dir(box.path(c.temp));
    const std::string config_before = Listing(box.config_dir());
    const std::string temp_before = Listing(box.temp_dir());

    const RunResult run = box.Run({"/STATUS"});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.label << ":\n" << run.output;
    EXPECT_EQ(run.error_output, "") << c.label;  // no box, not even for a store it cannot read
    EXPECT_EQ(run.output.rfind("kovra_config " KOVRA_PROJECT_VERSION "\n", 0), 0u) << c.label;
    for (std::string line : c.lines) {
      for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, box.root());
      EXPECT_NE(run.output.find("\n" + line + "\n"), std::string::npos)
          << c.label << ": " << line << "\nin:\n"
          << run.output;
    }
    EXPECT_EQ(Listing(box.config_dir()), config_before) << c.label;
    EXPECT_EQ(Listing(box.temp_dir()), temp_before) << c.label;
    if (c.temp != nullptr) {
      EXPECT_FALSE(fs::exists(box.path(c.temp))) << c.label;
    }
    EXPECT_FALSE(box.ClientStarted()) << c.label;
  }
}

// A client that is there but cannot run is reported by /status, and refused
// by the launch before it writes a copy, by one rule: a regular file with
// the run bit for this user, an ELF file or a script with "#!".
TEST(Status, AClientThatCannotRunIsSaidSoAndNeverLaunched) {
  const struct {
    const char* label;
    const char* contents;  // null for the recording client itself
    fs::perms perms;
    const char* why;  // "" when it runs
  } cases[] = {
      {"a program", nullptr, fs::perms::owner_all, ""},
      {"a script with #!", "#!/bin/sh\nexit 0\n", fs::perms::owner_all, ""},
      {"no run bit", nullptr, fs::perms::owner_read | fs::perms::owner_write, "Permission denied"},
      {"a script without #!", "exit 0\n", fs::perms::owner_all, "Exec format error"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const std::string client = box.InstallClient("c/Bin/ax32");
    if (c.contents != nullptr) WriteBytes(client, c.contents);
    fs::permissions(client, c.perms);
    box.Register(client);
    const bool runs = *c.why == '\0';

    const RunResult status = box.Run({"/status"});
    EXPECT_EQ(status.exit_code, runs ? 0 : 1) << c.label;
    const std::string found =
        "  found: " + client + (runs ? "" : std::string(" (it cannot run: ") + c.why + ")");
    EXPECT_NE(status.output.find("\n" + found + "\n"), std::string::npos) << c.label << ":\n"
                                                                          << status.output;
    if (!runs) {
      EXPECT_NE(status.output.find("\nA launch: would not start: the client program cannot run\n"),
                std::string::npos)
          << c.label << ":\n"
          << status.output;
    }

    WriteBytes(box.path("P.kovra"), "x\n");
    const RunResult launch = box.Run({box.path("P.kovra")});
    if (c.contents != nullptr && runs) continue;  // the script ran; it records nothing
    EXPECT_EQ(launch.exit_code, runs ? 0 : 1) << c.label;
    EXPECT_EQ(fs::exists(box.temp_dir() + "/AxaptaStart.P.kovra"), runs) << c.label;
    EXPECT_EQ(box.ClientStarted(), runs) << c.label;
    if (!runs) {
      EXPECT_EQ(launch.error_output, "kovra_config: Fejl - StartAxapta\nCannot start program " +
                                         client + ": " + c.why + "\n")
          << c.label;
    }
  }
}

// Whether .kovra names our type goes by its name in any case, as the shell
// looks it up: /status and /unregister agree.
TEST(Status, OurTypeInAnyCaseIsOursForStatusAndUnregister) {
  Sandbox box;
  box.Register(box.InstallClient("c/Bin/ax32"));
  WriteBytes(box.StorePath(), ReadBytes(box.StorePath()) +
                                  "\n[HKEY_CLASSES_ROOT\\.kovra]\n@=\"axapta.dravelo.axcfile\"\n");
  const RunResult status = box.Run({"/status"});
  EXPECT_NE(status.output.find("\nFile type of .kovra: axapta.dravelo.axcfile (this program's "
                               "type)\n"),
            std::string::npos)
      << status.output;
  EXPECT_EQ(box.Run({"/unregister"}).exit_code, 0);
  EXPECT_EQ(StoreData(box.StorePath(), "\\.kovra", ""), "<missing>");
}
