// KOVRA_Config.exe under Wine: the launch copy is written beside its name and
// moved into place, so a running client that holds the old copy, a second
// launch at the same instant or a full disk never costs a launch its copy.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

class WineLaunchCopy : public WineCase {
 protected:
  void SetUp() override {
    WineCase::SetUp();
    client_ = At("Axapta/Bin/ax32.exe");
    fs::create_directories(fs::path(client_).parent_path());
    fs::copy_file(WINE_RECORDING_CLIENT, client_, fs::copy_options::overwrite_existing);
    ImportRegistry(
        "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n\"ax32.exe\"=" +
        RegString(WindowsPath(client_)) + "\r\n");
  }

  // Launches `config` and waits for the client's record; "" when the client
  // did not start, with the box's text in `box`.
  Record Launch(const std::string& config, std::string* box = nullptr) const {
    fs::remove(client_ + ".record");
    Started program = StartKovraConfig({WindowsPath(config)});
    if (!WaitForFile(client_ + ".record", 20)) {
      const std::string text = BoxText();
      if (box != nullptr) *box = text;
      program.Wait();
      return {};
    }
    EXPECT_EQ(program.Wait().exit_code, 0);
    return ReadRecord(client_);
  }

  std::string client_;
};

}  // namespace

// While a client holds its copy (open, without leave to replace it), the
// next launch of the same file writes a fresh copy beside it and starts its
// client with that one; the held copy stays as it was. Once it is let go,
// the copy goes back to its own name.
TEST_F(WineLaunchCopy, ASecondLaunchWhileTheClientHoldsItsCopyStartsItsClient) {
  const std::string temp = At("temp");
  fs::create_directories(temp);
  const UserTmp tmp(WindowsPath(temp));
  const std::string config = At("Prod.kovra");
  const std::string copy = temp + "/AxaptaStart.Prod.kovra";
  WriteFileBytes(config, "first\r\n");
  ASSERT_FALSE(Launch(config).arguments.empty());
  ASSERT_EQ(ReadFileBytes(copy), "first\r\n");

  Started holder = StartWine({WINE_FILE_HOLDER, WindowsPath(copy)});
  ASSERT_TRUE(WaitForFile(copy + ".held")) << "the copy is not held";
  WriteFileBytes(config, "second\r\n");
  std::string box;
  const Record second = Launch(config, &box);
  EXPECT_EQ(second.arguments,
            std::vector<std::string>{WindowsPath(temp) + "\\AxaptaStart.Prod (2).kovra"})
      << box;
  EXPECT_EQ(ReadFileBytes(client_ + ".copy"), "second\r\n");
  EXPECT_EQ(ReadFileBytes(copy), "first\r\n");
  fs::remove(copy + ".held");
  EXPECT_EQ(holder.Wait().exit_code, 0);

  WriteFileBytes(config, "third\r\n");
  EXPECT_EQ(Launch(config).arguments,
            std::vector<std::string>{WindowsPath(temp) + "\\AxaptaStart.Prod.kovra"});
  EXPECT_EQ(ReadFileBytes(copy), "third\r\n");
  // Nothing is left under a private name.
  for (const auto& entry : fs::directory_iterator(temp)) {
    EXPECT_EQ(entry.path().extension(), ".kovra") << entry.path();
  }
}

// Two double-clicks at the same instant: both launches write their copy and
// start the client, round after round, and no box waits for a user.
TEST_F(WineLaunchCopy, TwoLaunchesAtOnceBothStartTheirClient) {
  const std::string config = At("Prod.kovra");
  WriteFileBytes(config, "x\r\n");
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Started first = StartKovraConfig({WindowsPath(config)});
    Started second = StartKovraConfig({WindowsPath(config)});
    EXPECT_EQ(first.Wait(30).exit_code, 0);
    EXPECT_EQ(second.Wait(30).exit_code, 0);
  }
  ASSERT_TRUE(WaitForFile(client_ + ".record"));
  EXPECT_EQ(ReadFileBytes(client_ + ".copy"), "x\r\n");
}

// A temporary folder on a full disk (a small tmpfs, which only root may
// mount): the copy that does not fit fails with the system's reason, the
// old copy stays whole, nothing of the new one is left and no client starts.
TEST_F(WineLaunchCopy, AFullDiskKeepsTheOldCopy) {
  const std::string temp = At("small");
  fs::create_directories(temp);
  if (mount("tmpfs", temp.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs (not root)";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{temp};
  const UserTmp tmp(WindowsPath(temp));
  const std::string config = At("Prod.kovra");
  WriteFileBytes(config, "old\r\n");
  ASSERT_FALSE(Launch(config).arguments.empty());

  WriteFileBytes(config, std::string(1 << 20, 'x') + "\r\n");
  fs::remove(client_ + ".record");
  Started program = StartKovraConfig({WindowsPath(config)});
  EXPECT_EQ(BoxText(), "Fejl - StartAxapta\r\nCannot write file " + WindowsPath(temp) +
                           "\\AxaptaStart.Prod.kovra: Disk full.");
  EXPECT_EQ(program.Wait().exit_code, 1);
  EXPECT_FALSE(fs::exists(client_ + ".record")) << "the client was started";
  EXPECT_EQ(ReadFileBytes(temp + "/AxaptaStart.Prod.kovra"), "old\r\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"AxaptaStart.Prod.kovra"});
}

// A configuration file cut short while it is read (by a program of the Unix
// side, which Wine's sharing rules do not hold back): the launch fails with
// the reason, no copy is left and no client starts. The file is large enough
// to be read for a while; the cut comes as soon as the copy's private name
// appears, which is after the first read.
TEST_F(WineLaunchCopy, AFileThatShrinksWhileItIsReadFails) {
  const std::string temp = At("temp");
  fs::create_directories(temp);
  const UserTmp tmp(WindowsPath(temp));
  const std::string config = At("Big.kovra");
  {
    std::ofstream out(config, std::ios::binary);
    const std::string line = std::string(1000, 'x') + "\r\n";
    for (int i = 0; i < 256 * 1024; ++i) out << line;
  }
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, temp.c_str(), IN_CREATE), 0);
  Started program = StartKovraConfig({WindowsPath(config)});
  pollfd ready{watch, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 30000), 1) << "no copy was begun";
  ASSERT_EQ(truncate(config.c_str(), 1 << 20), 0);
  close(watch);
  EXPECT_EQ(BoxText(), "Fejl - StartAxapta\r\nCannot read file " + WindowsPath(config) +
                           ": it changed while it was read");
  EXPECT_EQ(program.Wait().exit_code, 1);
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_FALSE(fs::exists(client_ + ".record")) << "the client was started";
  fs::remove(config);
}

// A configuration that a program hands over through a named pipe, a few bytes
// at a time (the placeholder split across pieces). When the writer cuts the
// pipe off, the read fails with the system's reason, no copy is left and no
// client starts. When it closes its end instead, the launch reads the pipe to
// that end: the copy holds the whole rewritten text and the client starts
// with it.
TEST_F(WineLaunchCopy, AConfigurationThroughAPipeIsReadToItsEnd) {
  const std::string temp = At("temp");
  fs::create_directories(temp);
  const UserTmp tmp(WindowsPath(temp));
  const std::string text =
      "[Client]\r\nbin=%ProgramFiles%\\Navision\\Axapta Client\\Bin\r\n"
      "log=%programfiles%\\Navision\\Axapta Client\\Log\r\n-aos=x\r\n";
  const std::string folder = WindowsPath(At("Axapta/"));
  const std::string rewritten =
      "[Client]\r\nbin=" + folder + "\\Bin\r\nlog=" + folder + "\\Log\r\n-aos=x\r\n";
  WriteFileBytes(At("served.kovra"), text);
  const struct {
    const char* label;
    const char* pipe;
    bool cut;
  } cases[] = {
      {"cut off by its writer", "kovra-cut.kovra", true},
      {"closed by its writer", "kovra-closed.kovra", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(client_ + ".record");
    std::vector<std::string> arguments{WINE_PIPE_WRITER, c.pipe, "7",
                                       WindowsPath(At("served.kovra")),
                                       WindowsPath(KOVRA_WINDOWS_EXE)};
    if (c.cut) arguments.push_back("--disconnect");
    Started writer = StartWine(arguments);
    const std::string copy = temp + "/AxaptaStart." + c.pipe;
    if (c.cut) {
      EXPECT_EQ(BoxText(), "Fejl - StartAxapta\r\nCannot read file \\\\.\\pipe\\" +
                               std::string(c.pipe) + ": Pipe not connected.");
      EXPECT_EQ(writer.Wait().exit_code, 1);
      EXPECT_FALSE(fs::exists(client_ + ".record")) << "the client was started";
      EXPECT_FALSE(fs::exists(copy));
      continue;
    }
    ASSERT_TRUE(WaitForFile(client_ + ".record", 20))
        << "the client was not started: " << BoxText();
    const Finished served = writer.Wait();
    EXPECT_EQ(served.exit_code, 0) << served.output;
    EXPECT_EQ(ReadFileBytes(client_ + ".copy"), rewritten);
    EXPECT_EQ(ReadFileBytes(copy), rewritten);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 1);
}
