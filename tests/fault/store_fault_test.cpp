// The native store under concurrent writers and readers, kills, a full or
// failing disk, read-only and missing folders and a damaged file, through
// real processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"
#include "transaction.h"

using namespace std::string_literals;

namespace {

constexpr char kNewFilePrefix[] = "HKEY_CLASSES_ROOT.reg.new-";
const std::string kCommandKey = "\\Axapta.Dravelo.AXCFile\\shell\\open\\command";

std::string StoreFolder(const Sandbox& box) { return box.config_dir() + "/kovra"; }

// The store tool of the tests: one value set or read per run.
pid_t StartStoreTool(const Sandbox& box, const std::vector<std::string>& arguments,
                     uid_t as_user = kNoUser) {
  return StartOnStore(box, STORE_TOOL_PATH, arguments, as_user);
}

}  // namespace

// Every reader sees all five values of one transaction, and no writer's
// transaction is lost: the last number is the count of all transactions.
// Many more writers at once, each of a key of its own, lose no key either.
TEST(StoreFaults, ReadersSeeWholeTransactionsWhileManyWrite) {
  Sandbox box;
  constexpr int kWriters = 6;
  constexpr int kTransactions = 25;
  constexpr int kReaders = 6;
  constexpr int kKeyWriters = 48;
  std::vector<pid_t> writers, readers, setters, key_writers;
  for (int i = 0; i < kReaders; ++i) readers.push_back(StartFaultTool(box, {"read", "150", "all"}));
  for (int i = 0; i < kWriters; ++i) {
    writers.push_back(StartFaultTool(box, {"write", std::to_string(kTransactions)}));
  }
  // The program's own operation, writing other keys of the same store at once.
  for (int i = 0; i < 4; ++i) {
    setters.push_back(StartFaultTool(box, {"set", "/opt/client" + std::to_string(i) + "/ax32"}));
  }
  for (int i = 0; i < kKeyWriters; ++i) {
    key_writers.push_back(StartStoreTool(
        box, {"set", "\\Test\\K" + std::to_string(i), "v", "value " + std::to_string(i)}));
  }
  for (pid_t pid : writers) EXPECT_EQ(WaitFor(pid), 0) << "writer";
  for (pid_t pid : readers) EXPECT_EQ(WaitFor(pid), 0) << "reader";
  for (pid_t pid : setters) EXPECT_EQ(WaitFor(pid), 0) << "setter";
  for (pid_t pid : key_writers) EXPECT_EQ(WaitFor(pid), 0) << "key writer";

  const std::vector<std::string> values = TransactionInStore(box);
  EXPECT_EQ(WhyNotOneTransaction(values), "");
  EXPECT_EQ(values.front(), std::to_string(kWriters * kTransactions));
  EXPECT_EQ(StoreData(box.StorePath(), kCommandKey, "ax32.exe").rfind("/opt/client", 0), 0u);
  for (int i = 0; i < kKeyWriters; ++i) {
    EXPECT_EQ(StoreData(box.StorePath(), "\\Test\\K" + std::to_string(i), "v"),
              "value " + std::to_string(i) + '\0')
        << i;
  }
  EXPECT_EQ(NamesStartingWith(StoreFolder(box), kNewFilePrefix), std::vector<std::string>{});
}

// Killed at any moment, a writer leaves the store whole: the values written
// before the kill stay, the rest are the transaction before; a reader at work
// the whole time never sees anything else; and at most one new file that a
// killed writer left lies in the folder, until the next writer clears it.
TEST(StoreFaults, WriterKilledAtRandomMomentsManyTimes) {
  Sandbox box;
  // A key that no killed writer writes stays as it was.
  ASSERT_EQ(WaitFor(StartStoreTool(box, {"set", "\\Keep", "", "kept"})), 0);
  ASSERT_EQ(WaitFor(StartFaultTool(box, {"write", "1"})), 0);
  const pid_t reader = StartFaultTool(box, {"read", "100000000", "prefix"});
  std::mt19937 random(20261218);
  long newest = 1;
  for (int round = 0; round < 150; ++round) {
    const pid_t writer = StartFaultTool(box, {"write", "100000"});
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
    kill(writer, SIGKILL);
    WaitFor(writer);

    const std::vector<std::string> values = TransactionInStore(box);
    ASSERT_EQ(WhyNotAPrefix(values), "") << "round " << round;
    EXPECT_EQ(StoreData(box.StorePath(), "\\Keep", ""), "kept\0"s) << "round " << round;
    EXPECT_GE(Generation(values.front()), newest) << "round " << round;
    newest = Generation(values.front());
    EXPECT_LE(NamesStartingWith(StoreFolder(box), kNewFilePrefix).size(), 1u) << "round " << round;
    ASSERT_EQ(waitpid(reader, nullptr, WNOHANG), 0) << "the reader stopped in round " << round;
  }
  kill(reader, SIGKILL);
  EXPECT_EQ(WaitFor(reader), -SIGKILL);

  ASSERT_EQ(WaitFor(StartFaultTool(box, {"write", "1"})), 0);
  EXPECT_EQ(WhyNotOneTransaction(TransactionInStore(box)), "");
  EXPECT_EQ(NamesStartingWith(StoreFolder(box), kNewFilePrefix), std::vector<std::string>{});
}

// Each write, flush and rename of a registration fails in turn, the way a
// full or failing disk fails it. The store is always whole: the values
// written before the failure stay, the failure is reported with the value
// whose write failed and the system's reason, nothing is left beside the store and its mode stays.
TEST(StoreFaults, FailingDiskAtEachStepOfTheRegistration) {
  const std::string old_client = "/old/Bin/ax32";
  const std::string new_client = "/new/Bin/ax32";
  for (const char* call : {"write", "fsync", "rename"}) {
    // The registration rewrites five values, one file each; the sixth call
    // is never made.
    for (int n = 1; n <= 6; ++n) {
      const std::string fault = call + ":"s + std::to_string(n);
      Sandbox box;
      box.Register(old_client);
      box.SeedServedProduct("\"" + new_client + "\" \"%1\"");
      chmod(box.StorePath().c_str(), 0640);

      // The first run would keep the old path: the new one is given.
      const RunResult run =
          box.Run({"inject", fault, KOVRA_CONFIG_PATH, "/register", new_client}, FAULT_TOOL_PATH);
      // A failed save reaches the caller.
      EXPECT_EQ(run.exit_code, n == 6 ? 0 : 1) << fault;
      const std::string client = StoreData(box.StorePath(), kCommandKey, "ax32.exe");
      if (n == 6) {
        EXPECT_EQ(run.error_output, "") << fault;
        EXPECT_EQ(client, new_client + '\0') << fault;
      } else {
        const std::string value = n == 5 ? "ax32.exe" : "";
        // The injected failures: a full disk, and a flush that fails as a
        // failing disk does.
        const std::string why = call == "fsync"s ? "Input/output error" : "No space left on device";
        EXPECT_EQ(run.error_output, "kovra_config: Fejl - SetAxaptaSti\nFailed to set data for '" +
                                        value + "': " + why + "\n")
            << fault;
        EXPECT_EQ(client, old_client + '\0') << fault;
      }
      struct stat st;
      ASSERT_EQ(stat(box.StorePath().c_str(), &st), 0) << fault;
      EXPECT_EQ(st.st_mode & 0777, 0640u) << fault;
      EXPECT_EQ(NamesStartingWith(StoreFolder(box), kNewFilePrefix), std::vector<std::string>{})
          << fault;
    }
  }
}

// A flush of the folder that fails after the rename: the new store is in
// place but may not survive a power cut, so the save is reported as failed,
// with the value and the system's reason, and the registration stops there.
// What the file holds is the store up to that save.
TEST(StoreFaults, AFailedFlushOfTheFolderIsReported) {
  const std::string old_client = "/old/Bin/ax32";
  const std::string new_client = "/new/Bin/ax32";
  // The registration saves five values; the fifth is the client's path.
  for (int n = 1; n <= 5; ++n) {
    const std::string fault = "fsyncdir:" + std::to_string(n);
    Sandbox box;
    box.Register(old_client);
    const RunResult run =
        box.Run({"inject", fault, KOVRA_CONFIG_PATH, "/register", new_client}, FAULT_TOOL_PATH);
    EXPECT_EQ(run.exit_code, 1) << fault;
    EXPECT_EQ(run.error_output, "kovra_config: Fejl - SetAxaptaSti\nFailed to set data for '" +
                                    std::string(n == 5 ? "ax32.exe" : "") +
                                    "': Input/output error\n")
        << fault;
    EXPECT_EQ(StoreData(box.StorePath(), kCommandKey, "ax32.exe"),
              (n == 5 ? new_client : old_client) + '\0')
        << fault;
    EXPECT_EQ(NamesStartingWith(StoreFolder(box), kNewFilePrefix), std::vector<std::string>{})
        << fault;
  }
}

// A disk that is full from the start: the first registration writes nothing,
// says so, and leaves the served product's key as it was.
TEST(StoreFaults, FirstRegistrationOnAFullDisk) {
  Sandbox box;
  box.SeedServedProduct("\"" + box.InstallClient("new/Bin/ax32") + "\" \"%1\"");
  const std::string before = ReadBytes(box.StorePath());
  const RunResult run =
      box.Run({"inject", "write:1", KOVRA_CONFIG_PATH, "/firstrun"}, FAULT_TOOL_PATH);
  EXPECT_EQ(run.error_output,
            "kovra_config: Fejl - SetAxaptaSti\nCannot create key \\.kovra, "
            "\\Axapta.Dravelo.AXCFile, \\Axapta.Dravelo.AXCFile\\shell, "
            "\\Axapta.Dravelo.AXCFile\\shell\\open\\command: No space left on device\n");
  EXPECT_EQ(ReadBytes(box.StorePath()), before);
  EXPECT_EQ(NamesStartingWith(StoreFolder(box), kNewFilePrefix), std::vector<std::string>{});
}

// A real full disk: the store's folder on a small tmpfs that is then filled.
TEST(StoreFaults, FullTmpfsKeepsTheOldRegistration) {
  Sandbox box;
  std::string why_not;
  PrivateMount disk(box.config_dir(), "64k", &why_not);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  box.Register("/old/Bin/ax32");
  box.SeedServedProduct("\"/new/Bin/ax32\" \"%1\"");
  const std::string before = ReadBytes(box.StorePath());
  FillDisk(box.config_dir(), "filler");

  // The first run would keep the old path: the new one is given.
  RunResult run = box.Run({"/register", "/new/Bin/ax32"});
  EXPECT_EQ(run.error_output.rfind("kovra_config: Fejl - SetAxaptaSti\nFailed to set data", 0), 0u)
      << run.error_output;
  EXPECT_EQ(ReadBytes(box.StorePath()), before);
  EXPECT_EQ(NamesStartingWith(StoreFolder(box), kNewFilePrefix), std::vector<std::string>{});

  std::filesystem::remove(box.config_dir() + "/filler");
  run = box.Run({"/register", "/new/Bin/ax32"});
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(StoreData(box.StorePath(), kCommandKey, "ax32.exe"), "/new/Bin/ax32\0"s);
}

// A folder that may not be written (mode 0555, for root's run as an
// unprivileged user, since root writes past a mode) and without its lock
// file: the store is read, a write is refused, and the store stays as it was.
TEST(StoreFaults, ReadOnlyFolderModeIsReadAndNeverWritten) {
  Sandbox box;
  std::string why_not;
  const uid_t user = UserForModes(box, &why_not);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  ASSERT_EQ(WaitFor(StartStoreTool(box, {"set", "\\K", "v", "x"}, user)), 0);
  const std::string folder = StoreFolder(box);
  const std::string before = ReadBytes(box.StorePath());
  std::filesystem::remove(folder + "/HKEY_CLASSES_ROOT.reg.lock");
  chmod(folder.c_str(), 0555);
  EXPECT_EQ(WaitFor(StartStoreTool(box, {"get", "\\K", "v"}, user)), 0);
  EXPECT_EQ(WaitFor(StartStoreTool(box, {"set", "\\K", "v", "y"}, user)), 1);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadBytes(box.StorePath()), before);
}

// A read-only folder, which root cannot write past either: a read-only mount.
// The registration is read and used, a write is refused and reported, and
// the store stays as it was.
TEST(StoreFaults, ReadOnlyFolderIsReadAndNeverWritten) {
  Sandbox box;
  std::string why_not;
  PrivateMount disk(box.config_dir(), "1m", &why_not);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  const std::string client = box.InstallClient("c/Bin/ax32");
  box.Register(client);
  box.SeedServedProduct("\"/new/Bin/ax32\" \"%1\"");
  const std::string before = ReadBytes(box.StorePath());
  ASSERT_TRUE(disk.MakeReadOnly());

  RunResult run = box.Run({"/firstrun"});
  EXPECT_EQ(run.error_output,
            "kovra_config: Fejl - SetAxaptaSti\nCannot create key \\.kovra, "
            "\\Axapta.Dravelo.AXCFile, \\Axapta.Dravelo.AXCFile\\shell, "
            "\\Axapta.Dravelo.AXCFile\\shell\\open\\command: Read-only file system\n");
  EXPECT_EQ(ReadBytes(box.StorePath()), before);

  WriteBytes(box.path("P.kovra"), "x\n");
  run = box.Run({box.path("P.kovra")});
  EXPECT_EQ(run.error_output, "");
  EXPECT_TRUE(box.ClientStarted());
}

// Where the store's folder is missing it is made on the first write; where a
// file stands in its way, a write is reported and a read finds nothing.
TEST(StoreFaults, MissingOrBlockedStoreFolder) {
  {
    Sandbox box;
    std::filesystem::remove_all(box.config_dir());
    RunResult run = box.Run({"set", "/opt/a/ax32"}, FAULT_TOOL_PATH);
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(StoreData(box.StorePath(), kCommandKey, "ax32.exe"), "/opt/a/ax32\0"s);
    struct stat st;
    ASSERT_EQ(stat(StoreFolder(box).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // the registration is the user's own
  }
  {
    Sandbox box;
    std::filesystem::remove_all(box.config_dir());
    WriteBytes(box.config_dir(), "a file where the folder belongs");
    RunResult run = box.Run({"set", "/opt/a/ax32"}, FAULT_TOOL_PATH);
    EXPECT_EQ(run.error_output.rfind("fault_tool: Fejl - SetAxaptaSti\nCannot create key ", 0), 0u)
        << run.error_output;
    WriteBytes(box.path("P.kovra"), "x\n");
    run = box.Run({box.path("P.kovra")});
    EXPECT_EQ(
        run.error_output,
        "kovra_config: Fejl - StartAxapta\nNo client program is registered" + kChooseClient + "\n");
    EXPECT_EQ(ReadBytes(box.config_dir()), "a file where the folder belongs");
  }
}

// A damaged store is reported with its file and line by every operation that
// meets it, and never written over.
TEST(StoreFaults, DamagedStoreIsReportedAndKept) {
  const struct {
    const char* label;
    std::string text;
    std::string message;  // after the operation's heading; @ is the sandbox
  } cases[] = {
      {"not a store", "<html>\n",
       "Damaged registry store @/config/kovra/HKEY_CLASSES_ROOT.reg, "
       "line 1: the first line is not REGEDIT4"},
      {"cut in a string", "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra]\n@=\"Axapta.Dra",
       "Damaged registry store @/config/kovra/HKEY_CLASSES_ROOT.reg, line 4: a string without "
       "its closing quote"},
      {"a NUL", "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra]\n\0\0\0\0"s,
       "Damaged registry store @/config/kovra/HKEY_CLASSES_ROOT.reg, line 4: a NUL character"},
      {"cut in a continued line", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n\"b\"=hex:01,\\\n",
       "Damaged registry store @/config/kovra/HKEY_CLASSES_ROOT.reg, line 3: a continued line at "
       "the end of the file"},
      {"carriage returns alone", "REGEDIT4\r\r[HKEY_CLASSES_ROOT\\.kovra]\r@=\"x\"\r",
       "Damaged registry store @/config/kovra/HKEY_CLASSES_ROOT.reg, line 1: a carriage return "
       "without its line feed (lines end in CR LF or LF)"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    WriteBytes(box.StorePath(), c.text);
    WriteBytes(box.path("P.kovra"), "x\n");
    const std::string message = InBox(box, c.message);

    // The launch reads the client's path once, and a failed read is its one
    // report.
    RunResult run = box.Run({box.path("P.kovra")});
    EXPECT_EQ(run.error_output, "kovra_config: Fejl - GetAxaptaSti\n" + message + "\n") << c.label;
    run = box.Run({"set", "/opt/a/ax32"}, FAULT_TOOL_PATH);
    EXPECT_EQ(run.error_output, "fault_tool: Fejl - SetAxaptaSti\n" + message + "\n") << c.label;
    EXPECT_EQ(ReadBytes(box.StorePath()), c.text) << c.label;
    EXPECT_EQ(NamesStartingWith(StoreFolder(box), kNewFilePrefix), std::vector<std::string>{})
        << c.label;
  }
}

// A folder where the store's file belongs cannot be read: reported, kept.
TEST(StoreFaults, UnreadableStoreIsReported) {
  Sandbox box;
  std::filesystem::create_directories(box.StorePath());
  const RunResult run = box.Run({"set", "/opt/a/ax32"}, FAULT_TOOL_PATH);
  EXPECT_EQ(run.error_output, InBox(box,
                                    "fault_tool: Fejl - SetAxaptaSti\nCannot read registry "
                                    "store @/config/kovra/HKEY_CLASSES_ROOT.reg: Is a "
                                    "directory\n"));
  EXPECT_TRUE(std::filesystem::is_directory(box.StorePath()));
}
