// The launch under a hostile temp directory: whatever stands at the launch
// copy's name, whatever the folder allows, the copy is written whole or not
// at all, nothing outside it is written, and the client gets exactly one
// argument for it without a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "association/client_path.h"
#include "base/text.h"
#include "fault_support.h"
#include "launch/rewrite.h"
#include "platform/system_text.h"
#include "rewrite_reference.h"

using namespace std::string_literals;
using Args = std::vector<std::string>;

namespace {

const std::string kHeading = "kovra_config: Fejl - StartAxapta\n";

std::string CopyPath(const Sandbox& box) { return box.temp_dir() + "/AxaptaStart.P.kovra"; }

// A sandbox with a client registered and a configuration file P.kovra.
struct LaunchBox {
  LaunchBox() {
    box.Register(box.InstallClient("c/Bin/ax32"));
    WriteBytes(box.path("P.kovra"), "new\n");
  }
  RunResult Launch() const { return box.Run({box.path("P.kovra")}); }
  Sandbox box;
};

}  // namespace

// What stands at the copy's name is replaced by the new copy, or the launch
// is refused; a file it leads to is never written.
TEST(HostileTemp, WhatStandsAtTheCopysName) {
  const struct {
    const char* label;
    void (*plant)(const Sandbox& box);
    std::string message;  // "" for a launch that goes ahead; @ is the sandbox
  } cases[] = {
      {"a link to nowhere, where the link would make a file",
       [](const Sandbox& box) {
         EXPECT_EQ(symlink(box.path("made").c_str(), CopyPath(box).c_str()), 0);
       },
       "Cannot create file @/tmp/AxaptaStart.P.kovra: a symbolic link is in its place"},
      {"a link to a folder",
       [](const Sandbox& box) {
         EXPECT_EQ(symlink(box.path("c").c_str(), CopyPath(box).c_str()), 0);
       },
       "Cannot create file @/tmp/AxaptaStart.P.kovra: a symbolic link is in its place"},
      {"a hard link to the victim: only the name is replaced",
       [](const Sandbox& box) {
         EXPECT_EQ(link(box.path("victim").c_str(), CopyPath(box).c_str()), 0);
       },
       ""},
      {"a named pipe that would block a writer",
       [](const Sandbox& box) { mkfifo(CopyPath(box).c_str(), 0600); }, ""},
      {"a folder", [](const Sandbox& box) { std::filesystem::create_directory(CopyPath(box)); },
       "Cannot create file @/tmp/AxaptaStart.P.kovra: Is a directory"},
  };
  for (const auto& c : cases) {
    LaunchBox launch;
    const Sandbox& box = launch.box;
    WriteBytes(box.path("victim"), "precious");
    c.plant(box);

    const RunResult run = launch.Launch();
    EXPECT_EQ(run.exit_code, c.message.empty() ? 0 : 1) << c.label;
    EXPECT_EQ(ReadBytes(box.path("victim")), "precious") << c.label;
    EXPECT_FALSE(std::filesystem::exists(box.path("made"))) << c.label;
    EXPECT_EQ(NamesStartingWith(box.temp_dir(), ".kovra-"), Args{}) << c.label;
    if (c.message.empty()) {
      EXPECT_EQ(run.error_output, "") << c.label;
      EXPECT_EQ(ReadBytes(CopyPath(box)), "new\r\n") << c.label;
      EXPECT_TRUE(box.ClientStarted()) << c.label;
    } else {
      EXPECT_EQ(run.error_output, kHeading + InBox(box, c.message) + "\n") << c.label;
      EXPECT_FALSE(box.ClientStarted()) << c.label;
    }
  }
}

// Another user's file at the copy's name in $TMPDIR (a shared folder, where
// this user cannot remove it) is never written into, and blocks nobody: the
// copy goes to the user's own folder in /tmp instead.
TEST(HostileTemp, CopyOwnedByAnotherUserIsNotWrittenInto) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  LaunchBox launch;
  const Sandbox& box = launch.box;
  WriteBytes(CopyPath(box), "theirs");
  ASSERT_EQ(chown(CopyPath(box).c_str(), nobody->pw_uid, nobody->pw_gid), 0);

  const RunResult run = launch.Launch();
  EXPECT_EQ(run.exit_code, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(ReadBytes(CopyPath(box)), "theirs");
  struct stat st;
  ASSERT_EQ(stat(CopyPath(box).c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  ASSERT_TRUE(box.ClientStarted());
  const Args arguments = box.ClientArguments();
  ASSERT_EQ(arguments.size(), 1u);
  const std::string own = "/tmp/kovra-" + std::to_string(geteuid());
  EXPECT_EQ(arguments[0].rfind(own, 0), 0u) << arguments[0];
  EXPECT_EQ(arguments[0].substr(arguments[0].rfind('/')), "/AxaptaStart.P.kovra");
  EXPECT_EQ(box.ClientCopy(), "new\r\n");
  std::filesystem::remove(arguments[0]);
}

// A temp directory that cannot take the copy: read-only (a read-only mount,
// which holds for root too), or a file in the folder's place.
TEST(HostileTemp, TempDirectoryThatCannotTakeTheCopy) {
  {
    LaunchBox launch;
    const Sandbox& box = launch.box;
    std::string why_not;
    PrivateMount temp(box.temp_dir(), "1m", &why_not);
    if (why_not.empty()) {
      WriteBytes(CopyPath(box), "old\r\n");
      ASSERT_TRUE(temp.MakeReadOnly());
      const RunResult run = launch.Launch();
      EXPECT_EQ(run.error_output,
                kHeading + "Cannot create file " + CopyPath(box) + ": Read-only file system\n");
      EXPECT_EQ(ReadBytes(CopyPath(box)), "old\r\n");
      EXPECT_FALSE(box.ClientStarted());
    } else {
      std::printf("read-only temp directory not tried: %s\n", why_not.c_str());
    }
  }
  {
    LaunchBox launch;
    Sandbox& box = launch.box;
    WriteBytes(box.path("a-file"), "x");
    box.set_temp_dir(box.path("a-file"));
    const RunResult run = launch.Launch();
    EXPECT_EQ(run.error_output, kHeading + "Cannot create file " +
                                    box.path("a-file/AxaptaStart.P.kovra") + ": Not a directory\n");
    EXPECT_EQ(ReadBytes(box.path("a-file")), "x");
    EXPECT_FALSE(box.ClientStarted());
  }
}

// A copy's name longer than a folder allows (the configuration file's name is
// not): reported, and nothing of the copy is left.
TEST(HostileTemp, CopyNameTooLongForTheFolder) {
  Sandbox box;
  box.Register(box.InstallClient("c/Bin/ax32"));
  const std::string name = std::string(245, 'a') + ".kovra";
  WriteBytes(box.path(name), "x\n");
  const RunResult run = box.Run({box.path(name)});
  EXPECT_EQ(run.error_output, kHeading + "Cannot create file " + box.temp_dir() + "/AxaptaStart." +
                                  name + ": File name too long\n");
  EXPECT_EQ(NamesStartingWith(box.temp_dir(), ".kovra-"), Args{});
  EXPECT_FALSE(box.ClientStarted());
}

// A disk that fills up or fails while the copy is written: the copy that was
// there stays whole, no part of the new one is left, the client does not
// start.
TEST(HostileTemp, FailingDiskKeepsTheOldCopy) {
  const struct {
    const char* fault;
    const char* message;
  } cases[] = {
      {"write:1", "Cannot write file @: No space left on device"},
      {"rename:1", "Cannot create file @: No space left on device"},
  };
  for (const auto& c : cases) {
    LaunchBox launch;
    const Sandbox& box = launch.box;
    WriteBytes(CopyPath(box), "old\r\n");
    const RunResult run =
        box.Run({"inject", c.fault, KOVRA_CONFIG_PATH, box.path("P.kovra")}, FAULT_TOOL_PATH);
    std::string message = c.message;
    message.replace(message.find('@'), 1, CopyPath(box));
    EXPECT_EQ(run.error_output, kHeading + message + "\n") << c.fault;
    EXPECT_EQ(ReadBytes(CopyPath(box)), "old\r\n") << c.fault;
    EXPECT_EQ(NamesStartingWith(box.temp_dir(), ".kovra-"), Args{}) << c.fault;
    EXPECT_FALSE(box.ClientStarted()) << c.fault;
  }
}

// The same on a real disk: the temp directory on a small tmpfs that the copy
// does not fit.
TEST(HostileTemp, FullTmpfsKeepsTheOldCopy) {
  LaunchBox launch;
  const Sandbox& box = launch.box;
  std::string why_not;
  PrivateMount temp(box.temp_dir(), "64k", &why_not);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  WriteBytes(box.path("P.kovra"), std::string(256 * 1024, 'x'));
  WriteBytes(CopyPath(box), "old\r\n");
  const RunResult run = launch.Launch();
  EXPECT_EQ(run.error_output,
            kHeading + "Cannot write file " + CopyPath(box) + ": No space left on device\n");
  EXPECT_EQ(ReadBytes(CopyPath(box)), "old\r\n");
  EXPECT_EQ(NamesStartingWith(box.temp_dir(), ".kovra-"), Args{});
  EXPECT_FALSE(box.ClientStarted());
}

// File names and a client path that a shell would take apart: each file name
// reaches the client whole, as the last of its arguments, and the client path
// is a path.
TEST(HostileTemp, NamesAShellWouldTakeApart) {
  static const char* const names[] = {
      "-x.kovra",
      "%1 \"%1\" %L.kovra",
      "line\nbreak.kovra",
      "tab\tand trailing space .kovra ",
      "; rm -rf ~ && echo $HOME | cat > out.kovra",
      "\xe6\xf8\xe5 \x7f\x01.kovra",
  };
  Sandbox box;
  const std::string client = box.InstallClient("$(touch pwned); `id` && x/Bin/ax32");
  box.Register(client + " -x");
  for (const char* name : names) {
    std::filesystem::remove_all(box.record_dir());
    std::filesystem::create_directories(box.record_dir());
    WriteBytes(box.path(name), "x\n");

    const RunResult run = box.Run({box.path(name)});
    EXPECT_EQ(run.error_output, "") << name;
    EXPECT_EQ(box.ClientArgv0(), client) << name;
    EXPECT_EQ(box.ClientArguments(), (Args{"-x", box.temp_dir() + "/AxaptaStart." + name})) << name;
    EXPECT_EQ(box.ClientCopy(), "x\r\n") << name;
  }
  EXPECT_FALSE(std::filesystem::exists(box.path("pwned")));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(box.path("out.kovra")));
}

// A registered client that is a text of shell commands without an
// interpreter line is not handed to a shell: it does not start, and says so.
TEST(HostileTemp, ClientThatOnlyAShellWouldRun) {
  Sandbox box;
  WriteBytes(box.path("client"), "touch " + box.path("pwned") + "\n");
  chmod(box.path("client").c_str(), 0755);
  box.Register(box.path("client"));
  WriteBytes(box.path("P.kovra"), "x\n");
  const RunResult run = box.Run({box.path("P.kovra")});
  EXPECT_EQ(run.error_output,
            kHeading + "Cannot start program " + box.path("client") + ": Exec format error\n");
  EXPECT_FALSE(std::filesystem::exists(box.path("pwned")));
}

// A launch killed at any moment while it writes the copy: the copy at its
// name is the old one or the whole new one, never a part. (What a killed
// launch leaves under its private name stays there, unreadable to others.)
TEST(HostileTemp, LaunchKilledWhileWritingTheCopy) {
  Sandbox box;
  box.Register("/bin/true");
  const std::string line = "-dir=" + std::string(kPlaceholder) + "\\Bin\n";
  std::string config;
  while (config.size() < 8 * 1024 * 1024) config += line;
  WriteBytes(box.path("P.kovra"), config);
  const std::string expected =
      RewriteConfiguration(config, ClientDirectory("/bin/true"), AnsiUpperCaseTable());
  WriteBytes(CopyPath(box), "old\r\n");

  std::mt19937 random(1218);
  int old_seen = 0, new_seen = 0;
  for (int round = 0; round < 30; ++round) {
    const pid_t launch = fork();
    if (launch == 0) {
      setenv("XDG_CONFIG_HOME", box.config_dir().c_str(), 1);
      setenv("TMPDIR", box.temp_dir().c_str(), 1);
      execl(KOVRA_CONFIG_PATH, KOVRA_CONFIG_PATH, box.path("P.kovra").c_str(), nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    kill(launch, SIGKILL);
    WaitFor(launch);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {  // a client it started, ours as the subreaper
    }
    const std::string copy = ReadBytes(CopyPath(box));
    ASSERT_TRUE(copy == "old\r\n" || copy == expected) << "round " << round << ": " << copy.size();
    (copy == expected ? new_seen : old_seen)++;
    if (copy == expected) WriteBytes(CopyPath(box), "old\r\n");
  }
  std::printf("old copy kept %d times, new copy in place %d times, %zu private files left\n",
              old_seen, new_seen, NamesStartingWith(box.temp_dir(), ".kovra-").size());
}

// A launch ended from outside while it writes the copy (Ctrl+C, kill, a
// closed terminal): the private file it was writing goes with it, the copy
// at its name stays as it was, and the launch ends by the signal as it would
// have without us. The configuration file is a pipe that the test holds
// open, so the launch is caught with its private file made, waiting for more.
TEST(HostileTemp, LaunchEndedBySignalRemovesItsPrivateFile) {
  const struct {
    const char* label;
    int signal_number;
    bool ignored;  // the launch was started with the signal ignored
  } cases[] = {
      {"an interrupt", SIGINT, false},
      {"a termination", SIGTERM, false},
      {"a hang-up", SIGHUP, false},
      {"a hang-up that the launch was started to ignore, as nohup does", SIGHUP, true},
  };
  for (const auto& c : cases) {
    LaunchBox launch;
    const Sandbox& box = launch.box;
    WriteBytes(CopyPath(box), "old\r\n");
    const std::string config = box.path("P.kovra");
    std::filesystem::remove(config);
    ASSERT_EQ(mkfifo(config.c_str(), 0600), 0) << c.label;
    const int writer = open(config.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0) << c.label;
    ASSERT_EQ(write(writer, "first\n", 6), 6) << c.label;

    std::vector<std::string> environment = box.Environment();
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      signal(c.signal_number, c.ignored ? SIG_IGN : SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execle(KOVRA_CONFIG_PATH, KOVRA_CONFIG_PATH, config.c_str(), nullptr, envp.data());
      _exit(127);
    }
    // The private file appears once the input is open and the copy begun.
    bool begun = false;
    for (int i = 0; i < 6000 && !begun; ++i) {
      begun = !NamesStartingWith(box.temp_dir(), ".kovra-").empty();
      if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(begun) << c.label;
    kill(pid, c.signal_number);
    if (c.ignored) {
      ASSERT_EQ(write(writer, "last\n", 5), 5) << c.label;
      close(writer);
      EXPECT_EQ(WaitFor(pid), 0) << c.label;
      EXPECT_EQ(ReadBytes(CopyPath(box)), "first\r\nlast\r\n") << c.label;
    } else {
      EXPECT_EQ(WaitFor(pid), -c.signal_number) << c.label;
      close(writer);
      EXPECT_EQ(ReadBytes(CopyPath(box)), "old\r\n") << c.label;
    }
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {  // a client it started
    }
    EXPECT_EQ(NamesStartingWith(box.temp_dir(), ".kovra-"), Args{}) << c.label;
    EXPECT_EQ(box.ClientStarted(), c.ignored) << c.label;
  }
}
