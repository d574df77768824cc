// The program on a machine that turns against it: another user's store,
// links planted at the store's names, limits on memory and file size,
// signals in the middle of a write, a lock that another process holds, and
// escape codes in the store. Each case runs the real program in a real
// process and looks at its exit code and at what it left on disk.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "machine.h"

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

namespace {

// Every file in `folder` (the folder itself too) belongs to `owner`: "" or
// the first that does not.
std::string NotOwnedBy(const std::string& folder, uid_t owner) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || st.st_uid != owner) return folder;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (lstat(entry.path().c_str(), &st) != 0 || st.st_uid != owner) return entry.path();
  }
  return "";
}

// A store of about `size` bytes with the registration in it.
std::string LargeStore(const Machine& m, size_t size) {
  std::string text = ReadBytes(m.box.StorePath()) + "\n[HKEY_CLASSES_ROOT\\Large]\n";
  for (int i = 0; text.size() < size; ++i) {
    text += "\"v" + std::to_string(i) + "\"=\"" + std::string(100, 'x') + "\"\n";
  }
  return text;
}

// Feeds the launch a configuration file through a named pipe and sends
// `signal_number` while the unfinished copy exists.
struct SignalDuringWrite {
  int signal_number;
  int writer = -1;

  void Setup(Machine& m) {
    ASSERT_EQ(mkfifo(m.box.path("P.kovra").c_str(), 0600), 0);
    // A writer is there before the launch opens the pipe, so the launch's
    // reads wait for more instead of meeting the end.
    writer = open(m.box.path("P.kovra").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
  }

  void During(Machine& m, pid_t pid) {
    const std::string line = "Line=%programfiles%\\Navision\\Axapta Client\\Bin\n";
    std::string text;
    while (text.size() < 16 * 1024) text += line;
    ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    for (int i = 0; i < 1000 && NamesStartingWith(m.box.temp_dir(), ".kovra-").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(NamesStartingWith(m.box.temp_dir(), ".kovra-").size(), 1u) << "no copy is written";
    kill(pid, signal_number);
  }

  ~SignalDuringWrite() {
    if (writer >= 0) close(writer);
  }
};

}  // namespace

// One row for each fault: what is set up, how the program is run, what it
// must end with, and what must (not) be on disk after it. On every row no
// unfinished file is left and nothing aborts.
TEST(MachineFaults, EachFaultEndsWithItsCodeAndLeavesNothingBehind) {
  static const std::string kStoreRel = "@/config/kovra/HKEY_CLASSES_ROOT.reg";
  struct Case {
    const char* label;
    bool needs_user;  // a second user, so root
    std::function<void(Machine&)> setup;
    Spawn spawn;
    int exit_code;
    std::string reported;  // a piece of standard error or output (@ is the sandbox)
    std::function<std::string(const Machine&, const RunResult&)> left;  // "" when right
    int signal_number = 0;  // sent while the copy is written
  };
  const auto nothing_left = [](const Machine&, const RunResult&) { return std::string(); };
  const auto no_copy = [](const Machine& m, const RunResult&) {
    return fs::exists(m.box.temp_dir() + "/AxaptaStart.P.kovra") ? "a copy" : "";
  };
  const auto store_of_user = [](const Machine& m, const RunResult&) {
    return NotOwnedBy(m.StoreFolder(), m.user);
  };
  const auto client = [](Machine& m) {
    m.box.Register(m.box.InstallClient("c/Bin/ax32"));
    WriteBytes(m.box.path("P.kovra"), "x\n");
  };
  const auto hand_over = [client](Machine& m) {
    client(m);
    std::string why_not;
    m.user = UserForModes(m.box, &why_not);
    ASSERT_EQ(why_not, "");
  };
  const Case cases[] = {
      {"a launch of a file that is not there", false, client, Running({"@/missing.kovra"}), 1,
       "Cannot open file @/missing.kovra", no_copy},
      {"the dialog without a display", false, client, Running({}), 1,
       "the configuration dialog cannot be shown", nothing_left},
      {"a 2 MB file under a file size limit of 100 KiB", false,
       [client](Machine& m) {
         client(m);
         WriteBytes(m.box.path("P.kovra"), std::string(2 << 20, 'x'));
       },
       SizeLimited({"@/P.kovra"}, 100 << 10), 1,
       "Cannot write file @/tmp/AxaptaStart.P.kovra: File too large", no_copy},
      {"/register of a 300 KiB store under a file size limit of 100 KiB", false,
       [client](Machine& m) {
         client(m);
         WriteBytes(m.box.StorePath(), LargeStore(m, 300 << 10));
         WriteBytes(m.box.path("before"), ReadBytes(m.box.StorePath()));
       },
       SizeLimited({"/register", "@/other/ax32"}, 100 << 10), 1, "File too large",
       [](const Machine& m, const RunResult&) {
         return ReadBytes(m.box.StorePath()) == ReadBytes(m.box.path("before")) ? "" : "changed";
       }},
      {"root's /register on a user's store", true, hand_over,
       Running({"/register", "@/c/Bin/ax32"}), 1,
       "@/config/kovra belongs to user nobody; run as nobody", store_of_user},
      {"root's launch on a user's store makes nothing of root's there", true, hand_over,
       Running({"@/P.kovra"}), 0, "", store_of_user},
      {"root's /register through a link into a folder only root may enter", true,
       [hand_over](Machine& m) {
         hand_over(m);
         fs::create_directory(m.box.path("root-only"));
         chmod(m.box.path("root-only").c_str(), 0700);
         fs::remove(m.box.StorePath());
         fs::create_symlink(m.box.path("root-only/made"), m.box.StorePath());
         if (lchown(m.box.StorePath().c_str(), m.user, m.user) != 0) {
           ADD_FAILURE() << "lchown: " << std::strerror(errno);
         }
       },
       Running({"/register", "@/c/Bin/ax32"}), 1, "belongs to user nobody; run as nobody",
       [](const Machine& m, const RunResult&) {
         return fs::exists(m.box.path("root-only/made")) ? "made through the link" : "";
       }},
      {"a store that is a link to nothing", false,
       [](Machine& m) {
         fs::create_directories(m.StoreFolder());
         fs::create_symlink(m.box.path("elsewhere/made.reg"), m.box.StorePath());
         fs::create_directories(m.box.path("elsewhere"));
       },
       Running({"/register", "/opt/ax32"}), 1,
       kStoreRel + " is a symbolic link to a file that is not there; a new store is never made "
                   "through a link",
       [](const Machine& m, const RunResult&) {
         return fs::exists(m.box.path("elsewhere/made.reg")) ? "made through the link" : "";
       }},
      {"a launch while another process holds the lock", false,
       [client](Machine& m) {
         client(m);
         m.HoldLock(LOCK_EX);
       },
       Running({"@/P.kovra"}), 1,
       "Fejl - GetAxaptaSti\nThe registry store " + kStoreRel + " is locked by another process",
       no_copy},
      {"/status while another process holds the lock", false,
       [client](Machine& m) {
         client(m);
         m.HoldLock(LOCK_EX);
       },
       Running({"/status"}), 1,
       "(cannot be read: The registry store " + kStoreRel + " is locked by another process)",
       nothing_left},
      {"/register while another process holds the lock", false,
       [client](Machine& m) {
         client(m);
         WriteBytes(m.box.path("before"), ReadBytes(m.box.StorePath()));
         m.HoldLock(LOCK_EX);
       },
       Running({"/register", "/opt/other/ax32"}), 1,
       "The registry store " + kStoreRel + " is locked by another process",
       [](const Machine& m, const RunResult&) {
         return ReadBytes(m.box.StorePath()) == ReadBytes(m.box.path("before")) ? "" : "changed";
       }},
      {"a launch while another process reads", false,
       [client](Machine& m) {
         client(m);
         m.HoldLock(LOCK_SH);
       },
       Running({"@/P.kovra"}), 0, "", nothing_left},
      {"/status of a stored path with escape codes", false,
       [](Machine& m) {
         m.box.Register(
             "/opt/\x1b]0;owned\x07/\x9b"
             "2J/\xc2\x9b/ax32");
       },
       Running({"/status"}), 1,
       "Client program (\"ax32.exe\"): /opt/\\x1B]0;owned\\x07/\\x9B2J/\\u009B/ax32\n",
       [](const Machine&, const RunResult& run) {
         return run.output.find_first_of("\x1b\x07\x9b") == std::string::npos ? "" : "raw codes";
       }},
  };
  std::vector<std::unique_ptr<SignalDuringWrite>> feeders;
  for (const int signal_number : {SIGQUIT, SIGALRM, SIGUSR1, SIGABRT, SIGTERM, SIGXCPU}) {
    feeders.push_back(std::make_unique<SignalDuringWrite>(SignalDuringWrite{signal_number}));
  }
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (auto& feeder : feeders) {
    SignalDuringWrite* f = feeder.get();
    all.push_back({strsignal(f->signal_number), false,
                   [f](Machine& m) {
                     m.box.Register(m.box.InstallClient("c/Bin/ax32"));
                     f->Setup(m);
                   },
                   Running({"@/P.kovra"}), 128 + f->signal_number, "", no_copy, f->signal_number});
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    SCOPED_TRACE(c.label);
    Machine m;
    if (c.needs_user && geteuid() != 0) {
      std::cout << "skipped without root: " << c.label << "\n";
      continue;
    }
    c.setup(m);
    if (::testing::Test::HasFatalFailure()) continue;
    const pid_t pid = m.Start(c.spawn, "run");
    if (c.signal_number != 0) feeders[i - std::size(cases)]->During(m, pid);
    const RunResult run = m.Finish(pid, "run", /*clients=*/m.holder < 0);
    const std::string said = run.error_output + run.output;
    EXPECT_EQ(run.exit_code, c.exit_code) << said;
    if (!c.reported.empty()) {
      EXPECT_NE(said.find(m.At(c.reported)), std::string::npos) << said;
    }
    EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
    EXPECT_EQ(NamesStartingWith(m.box.temp_dir(), ".kovra-"), Args{});
    EXPECT_EQ(NamesStartingWith(m.StoreFolder(), "HKEY_CLASSES_ROOT.reg.new-"), Args{});
    EXPECT_EQ(c.left(m, run), "");
  }
}
