// A double-click's road: the built program with one configuration file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

using namespace std::string_literals;
using Args = std::vector<std::string>;

namespace {

const std::string kConfig =
    "-aos=Prod@server:2712\n"
    "-bindir=%programfiles%\\Navision\\Axapta Client\\Bin\r\n"
    "-log=%PROGRAMFILES%\\navision\\AXAPTA CLIENT\\log;%programfiles%\\Navision\\Axapta Client\r"
    "-last line without ending";

}  // namespace

TEST(Launch, WritesTheCopyAndStartsTheClientWithIt) {
  Sandbox box;
  const std::string client = box.InstallClient("Navision/Axapta Client/Bin/ax32");
  box.Register(client);
  const std::string config = box.path("configs/Prod.kovra");
  WriteBytes(config, kConfig);

  const RunResult run = box.Run({config});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.error_output, "");

  const std::string dir = box.path("Navision/Axapta Client/");
  const std::string expected =
      "-aos=Prod@server:2712\r\n"
      "-bindir=" +
      dir +
      "\\Bin\r\n"
      "-log=" +
      dir + "\\log;" + dir +
      "\r\n"
      "-last line without ending\r\n";
  const std::string copy_path = box.temp_dir() + "/AxaptaStart.Prod.kovra";
  EXPECT_EQ(ReadBytes(copy_path), expected);
  struct stat st;
  ASSERT_EQ(stat(copy_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // it can hold connection settings

  ASSERT_TRUE(box.ClientStarted());
  EXPECT_EQ(box.ClientArgv0(), client);
  EXPECT_EQ(box.ClientArguments(), Args{copy_path});
  EXPECT_EQ(box.ClientCopy(), expected);
  EXPECT_EQ(ReadBytes(config), kConfig);  // the original is left alone
}

TEST(Launch, StoredSwitchesComeBeforeTheCopyAndTheLongestPathWins) {
  Sandbox box;
  // A decoy where the path would be cut at its first space.
  box.InstallClient("Axapta");
  const std::string client = box.InstallClient("Axapta Client/Bin/ax32");
  box.Register(client + " -x -y=\"a b\"");
  WriteBytes(box.path("Prod.kovra"), "%programfiles%\\Navision\\Axapta Client\n");

  const RunResult run = box.Run({box.path("Prod.kovra")});
  EXPECT_EQ(run.error_output, "");
  ASSERT_TRUE(box.ClientStarted());
  EXPECT_EQ(box.ClientArgv0(), client);
  EXPECT_EQ(box.ClientArguments(),
            (Args{"-x", "-y=a b", box.temp_dir() + "/AxaptaStart.Prod.kovra"}));
  EXPECT_EQ(box.ClientCopy(), box.path("Axapta Client/") + "\r\n");
}

// The client folder is the program's folder less "Bin/", whatever separators
// the stored switches hold; a decoy at a shorter prefix stays unstarted.
TEST(Launch, TheClientFolderComesFromTheProgramAlone) {
  const struct {
    const char* label;
    std::string stored;  // @ is the client
    Args switches;
  } cases[] = {
      {"a switch holding separators", "@ -log=/var/log/ax.log", {"-log=/var/log/ax.log"}},
      {"a quoted program",
       "\"@\" -log=/var/log/ax.log -aos=aos01:2712",
       {"-log=/var/log/ax.log", "-aos=aos01:2712"}},
      {"a quoted switch", "@ -x \"-log=/var/log/a b\"", {"-x", "-log=/var/log/a b"}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.InstallClient("Axapta");  // the decoy
    const std::string client = box.InstallClient("Axapta Client/Bin/ax32");
    std::string stored = c.stored;
    stored.replace(stored.find('@'), 1, client);
    box.Register(stored);
    WriteBytes(box.path("Prod.kovra"), "-bindir=%programfiles%\\Navision\\Axapta Client\\Bin\n");

    const RunResult run = box.Run({box.path("Prod.kovra")});
    EXPECT_EQ(run.error_output, "") << c.label;
    ASSERT_TRUE(box.ClientStarted()) << c.label;
    EXPECT_EQ(box.ClientArgv0(), client) << c.label;
    Args arguments = c.switches;
    arguments.push_back(box.temp_dir() + "/AxaptaStart.Prod.kovra");
    EXPECT_EQ(box.ClientArguments(), arguments) << c.label;
    EXPECT_EQ(box.ClientCopy(), "-bindir=" + box.path("Axapta Client/") + "\\Bin\r\n") << c.label;
  }
}

TEST(Launch, SameNameFromAnotherFolderOverwritesTheCopy) {
  Sandbox box;
  box.Register(box.InstallClient("c/Bin/ax32"));
  WriteBytes(box.path("A/Prod.kovra"), "first\n");
  WriteBytes(box.path("B/Prod.kovra"), "second\n");
  box.Run({box.path("A/Prod.kovra")});
  box.Run({box.path("B/Prod.kovra")});
  EXPECT_EQ(ReadBytes(box.temp_dir() + "/AxaptaStart.Prod.kovra"), "second\r\n");
  EXPECT_EQ(box.ClientCopy(), "second\r\n");
}

TEST(Launch, HostileFileNameReachesTheClientAsOneArgument) {
  Sandbox box;
  box.Register(box.InstallClient("c/Bin/ax32"));
  const std::string name = "a \" -evil \\\" $(touch pwned) `id`; x\\.kovra";
  WriteBytes(box.path(name), "x\n");
  ASSERT_TRUE(std::filesystem::exists(box.path(name)));

  const RunResult run = box.Run({box.path(name)});
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(box.ClientArguments(), Args{box.temp_dir() + "/AxaptaStart." + name});
  EXPECT_EQ(box.ClientCopy(), "x\r\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(Launch, SymbolicLinkAtTheCopysNameIsRefusedAndItsTargetUntouched) {
  Sandbox box;
  box.Register(box.InstallClient("c/Bin/ax32"));
  WriteBytes(box.path("victim"), "precious");
  ASSERT_EQ(symlink(box.path("victim").c_str(), (box.temp_dir() + "/AxaptaStart.P.kovra").c_str()),
            0);
  WriteBytes(box.path("P.kovra"), "x\n");

  const RunResult run = box.Run({box.path("P.kovra")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.error_output, "kovra_config: Fejl - StartAxapta\nCannot create file " +
                                  box.temp_dir() +
                                  "/AxaptaStart.P.kovra: a symbolic link is in its place\n");
  EXPECT_EQ(ReadBytes(box.path("victim")), "precious");
  EXPECT_FALSE(box.ClientStarted());
}

// The failures: each is one error box on standard error, exit code 0, and no
// client; the copy exists only where the failure comes after it.
TEST(Launch, FailuresAreReportedAndStartNothing) {
  struct Case {
    const char* label;
    bool registered = false;
    std::string client{};    // stored path, relative to the sandbox ("" none)
    std::string argument{};  // relative to the sandbox
    bool make_config = false;
    bool temp_missing = false;
    std::string message{};   // after "Fejl - StartAxapta\n"; @ is the sandbox
    bool no_client = false;  // the message is one that no client can start
    bool copy_written = false;
    std::string copy{};  // the copy's text, when written: the client folder
  };
  // A client that is gone leaves the folder to the whole stored text; a
  // decoy at a shorter prefix of it (the client's own folder's parent, say)
  // is never started in its place.
  const Case cases[] = {
      {.label = "missing file",
       .registered = true,
       .client = "c/Bin/ax32",
       .argument = "missing.kovra",
       .message = "Cannot open file @/missing.kovra: No such file or directory"},
      {.label = "a folder",
       .registered = true,
       .client = "c/Bin/ax32",
       .argument = "configs",
       .message = "Cannot open file @/configs: Is a directory"},
      {.label = "no registration",
       .argument = "P.kovra",
       .make_config = true,
       .message = "No client program is registered",
       .no_client = true,
       .copy_written = true,
       .copy = "\r\n"},
      {.label = "registered client missing",
       .registered = true,
       .client = "gone/Bin/ax32",
       .argument = "P.kovra",
       .make_config = true,
       .message = "Cannot find program @/gone/Bin/ax32",
       .no_client = true,
       .copy_written = true,
       .copy = "@/gone/\r\n"},
      {.label = "client gone, a decoy at a shorter prefix",
       .registered = true,
       .client = "c/Bin/ax32 Client/Bin/ax32",
       .argument = "P.kovra",
       .make_config = true,
       .message = "Cannot find program @/c/Bin/ax32 Client/Bin/ax32",
       .no_client = true,
       .copy_written = true,
       .copy = "@/c/Bin/ax32 Client/\r\n"},
      {.label = "client gone, a decoy and a switch",
       .registered = true,
       .client = "c/Bin/ax32 Client/Bin/ax32 -log=/v/l/ax.log",
       .argument = "P.kovra",
       .make_config = true,
       .message = "Cannot find program @/c/Bin/ax32 Client/Bin/ax32 -log=/v/l/ax.log",
       .no_client = true,
       .copy_written = true,
       .copy = "@/c/Bin/ax32 Client/Bin/ax32 -log=/v/l/\r\n"},
      {.label = "temp folder missing",
       .registered = true,
       .client = "c/Bin/ax32",
       .argument = "P.kovra",
       .make_config = true,
       .temp_missing = true,
       .message =
           "Cannot create file @/no-such-tmp/AxaptaStart.P.kovra: No such file or directory"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    auto in_box = [&box](std::string text) {
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, box.root());
      return text;
    };
    std::filesystem::create_directories(box.path("configs"));
    if (c.registered) {
      box.InstallClient("c/Bin/ax32");
      box.Register(box.path(c.client));
    }
    if (c.make_config)
      WriteBytes(box.path(c.argument), "%programfiles%\\Navision\\Axapta Client\n");
    if (c.temp_missing) box.set_temp_dir(box.path("no-such-tmp"));

    const RunResult run = box.Run({box.path(c.argument)});
    EXPECT_EQ(run.exit_code, 1) << c.label;
    EXPECT_EQ(run.error_output, "kovra_config: Fejl - StartAxapta\n" + in_box(c.message) +
                                    (c.no_client ? kChooseClient : "") + "\n")
        << c.label;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
    const std::string copy_path =
        box.temp_dir() + "/AxaptaStart." + std::filesystem::path(c.argument).filename().string();
    EXPECT_EQ(std::filesystem::exists(copy_path), c.copy_written) << c.label;
    if (c.copy_written) {
      EXPECT_EQ(ReadBytes(copy_path), in_box(c.copy)) << c.label;
    }
  }
}

// What a stored text names is the program, or nothing: a file at a shorter
// prefix is never started in place of a path that goes on into a folder that
// exists, a name that exists but is no program is reported as what it is, a
// quote in a folder name is part of the name, and a name that is not a full
// path is never looked for (it would be found beside the configuration file).
TEST(Launch, TheProgramIsTheStoredNameOrNothing) {
  enum Setup { kNothing, kFolder, kLinkToFolder, kDanglingLink, kNotExecutable, kClient };
  const struct {
    const char* label;
    const char* at;  // where the setup puts its thing, in the sandbox
    Setup setup;
    const char* stored;   // @ is the sandbox, ~ a relative way to it
    const char* message;  // "" when the client at `at` starts
    Args switches;
  } cases[] = {
      {"a folder named like a switch, the client gone",
       "Axapta -x/Bin",
       kFolder,
       "@/Axapta -x/Bin/ax32",
       "Cannot find program @/Axapta -x/Bin/ax32",
       {}},
      {"the same with a switch of its own",
       "Axapta -x/Bin",
       kFolder,
       "@/Axapta -x/Bin/ax32 -y",
       "Cannot find program @/Axapta -x/Bin/ax32 -y",
       {}},
      {"a folder at the client's name",
       "Axapta -x/Bin/ax32",
       kFolder,
       "@/Axapta -x/Bin/ax32",
       "Cannot find program @/Axapta -x/Bin/ax32: it is a folder",
       {}},
      {"a link to a folder at the client's name",
       "Axapta -x/Bin/ax32",
       kLinkToFolder,
       "@/Axapta -x/Bin/ax32",
       "Cannot find program @/Axapta -x/Bin/ax32: it is a folder",
       {}},
      {"a dangling link at the client's name",
       "Axapta -x/Bin/ax32",
       kDanglingLink,
       "@/Axapta -x/Bin/ax32",
       "Cannot find program @/Axapta -x/Bin/ax32",
       {}},
      // Found, and its start fails with the system's reason.
      {"a file that cannot run at the client's name",
       "Axapta -x/Bin/ax32",
       kNotExecutable,
       "@/Axapta -x/Bin/ax32",
       "Cannot start program @/Axapta -x/Bin/ax32: Permission denied",
       {}},
      {"a quote in a folder name", "Axapta \"q/Bin/ax32", kClient, "@/Axapta \"q/Bin/ax32", "", {}},
      {"a quote in a folder name, and a switch",
       "Axapta \"q/Bin/ax32",
       kClient,
       "@/Axapta \"q/Bin/ax32 -x",
       "",
       {"-x"}},
      {"a relative name",
       "c/Bin/ax32",
       kClient,
       "~/c/Bin/ax32",
       "Cannot find program ~/c/Bin/ax32: not a full path",
       {}},
      {"a relative quoted name",
       "c/Bin/ax32",
       kClient,
       "\"~/c/Bin/ax32\" -x",
       "Cannot find program \"~/c/Bin/ax32\" -x: not a full path",
       {}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const std::string decoy = box.InstallClient("Axapta");
    const std::string relative =
        std::filesystem::relative(box.root(), std::filesystem::current_path()).string();
    auto in_box = [&](std::string text) {
      for (size_t at; (at = text.find_first_of("@~")) != std::string::npos;) {
        text.replace(at, 1, text[at] == '@' ? box.root() : relative);
      }
      return text;
    };
    const std::string at = box.path(c.at);
    std::string client;
    std::filesystem::create_directories(std::filesystem::path(at).parent_path());
    switch (c.setup) {
      case kFolder:
        std::filesystem::create_directories(at);
        break;
      case kLinkToFolder:
        std::filesystem::create_directory_symlink(box.root(), at);
        break;
      case kDanglingLink:
        std::filesystem::create_symlink(box.path("nowhere"), at);
        break;
      case kNotExecutable:
        WriteBytes(at, "#!/bin/sh\n");
        std::filesystem::permissions(
            at, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        break;
      case kClient:
        client = box.InstallClient(c.at);
        break;
      case kNothing:
        break;
    }
    box.Register(in_box(c.stored));
    WriteBytes(box.path("P.kovra"), "x\n");

    const RunResult run = box.Run({box.path("P.kovra")});
    EXPECT_EQ(run.exit_code, *c.message == '\0' ? 0 : 1) << c.label;
    if (*c.message != '\0') {
      const bool found = c.setup == kNotExecutable;  // no advice after a failed start
      EXPECT_EQ(run.error_output, "kovra_config: Fejl - StartAxapta\n" + in_box(c.message) +
                                      (found ? "" : kChooseClient) + "\n")
          << c.label;
      EXPECT_FALSE(box.ClientStarted()) << c.label << ": started " << box.ClientArgv0();
      continue;
    }
    EXPECT_EQ(run.error_output, "") << c.label;
    ASSERT_TRUE(box.ClientStarted()) << c.label;
    EXPECT_EQ(box.ClientArgv0(), client) << c.label << " (the decoy is " << decoy << ")";
    Args arguments = c.switches;
    arguments.push_back(box.temp_dir() + "/AxaptaStart.P.kovra");
    EXPECT_EQ(box.ClientArguments(), arguments) << c.label;
  }
}

// A registration that cannot be read is reported once, by the read, and the
// launch stops there: no copy, and no claim that nothing is registered.
TEST(Launch, AFailedReadIsTheOneReport) {
  const struct {
    const char* label;
    std::string store;
    std::string message;  // @ is the store's path
  } cases[] = {
      {"a value that is no text",
       "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\n"
       "\"ax32.exe\"=dword:00000001\n",
       "Invalid data type for 'ax32.exe'"},
      {"a damaged store", "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra]\n@=\"unterminated\n",
       "Damaged registry store @, line 4: a string without its closing quote"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.InstallClient("c/Bin/ax32");
    WriteBytes(box.StorePath(), c.store);
    WriteBytes(box.path("P.kovra"), "%programfiles%\\Navision\\Axapta Client\n");
    std::string message = c.message;
    if (const size_t at = message.find('@'); at != std::string::npos) {
      message.replace(at, 1, box.StorePath());
    }
    const RunResult run = box.Run({box.path("P.kovra")});
    EXPECT_EQ(run.exit_code, 1) << c.label;
    EXPECT_EQ(run.error_output, "kovra_config: Fejl - GetAxaptaSti\n" + message + "\n") << c.label;
    EXPECT_FALSE(std::filesystem::exists(box.temp_dir() + "/AxaptaStart.P.kovra")) << c.label;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
  }
}
