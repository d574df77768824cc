// The native store through real processes: its size, what it reads and writes,
// a store behind a link, a save it may not make. Concurrency, kills and a
// read-only folder are the fault tests' (tests/fault/store_fault_test.cpp).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../helpers/classes_root.h"
#include "base/exception.h"
#include "platform/posix/regfile/regfile.h"
#include "program.h"

using namespace std::string_literals;

namespace {

pid_t StartStoreTool(const Sandbox& box, const std::vector<std::string>& arguments,
                     uid_t as_user = kNoUser) {
  return StartOnStore(box, STORE_TOOL_PATH, arguments, as_user);
}

// The program with `arguments` in the sandbox as `user`: its standard error.
std::string RunAs(const Sandbox& box, uid_t user, const std::vector<std::string>& arguments) {
  const std::string errors = box.path("stderr-of-run");
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(125);
    if (user != kNoUser && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) {
      _exit(126);
    }
    std::vector<std::string> env = box.Environment();
    std::vector<char*> envp, argv = {const_cast<char*>(KOVRA_CONFIG_PATH)};
    for (auto& e : env) envp.push_back(e.data());
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    envp.push_back(nullptr);
    argv.push_back(nullptr);
    execve(KOVRA_CONFIG_PATH, argv.data(), envp.data());
    _exit(127);
  }
  WaitFor(pid);
  return ReadBytes(errors);
}

const std::string kCommandKey = "\\Axapta.Dravelo.AXCFile\\shell\\open\\command";

// The names in `folder` that hold `part`.
std::vector<std::string> NamesWith(const std::string& folder, const std::string& part) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(part) != std::string::npos) names.push_back(name);
  }
  return names;
}

// `utf8` as UTF-16 LE with its byte-order mark, as Windows' editor saves it
// (characters below U+10000 only).
std::string Utf16(std::string_view utf8) {
  std::string out = "\xff\xfe";
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xe0 ? 3 : 2;
    uint32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    i += length;
    out += static_cast<char>(c & 0xff);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The program with `arguments` in at most `megabytes` of address space and
// for at most a minute, so that a store it would wait on or read for ever
// ends the run, without its text, rather than the tests. Under
// AddressSanitizer only the time is bounded.
RunResult RunBounded(const Sandbox& box, const std::vector<std::string>& arguments,
                     int megabytes = 1000) {
  const std::string limit =
      kAddressSanitizer ? "" : "ulimit -v " + std::to_string(megabytes * 1000) + " && ";
  std::vector<std::string> shell = {"-c", limit + "exec /usr/bin/timeout -s KILL 60 \"$0\" \"$@\"",
                                    KOVRA_CONFIG_PATH};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return box.Run(shell, "/bin/sh");
}

std::string Repeated(std::string_view text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The heading and the reason of a failed save of the whole registration.
std::string SaveFailed(const std::string& why) {
  return "kovra_config: Fejl - SetAxaptaSti\n" + why + "\n";
}

std::string KeysNotCreated(const std::string& why) {
  return SaveFailed(
      "Cannot create key \\.kovra, \\Axapta.Dravelo.AXCFile, "
      "\\Axapta.Dravelo.AXCFile\\shell, "
      "\\Axapta.Dravelo.AXCFile\\shell\\open\\command: " +
      why);
}

// A socket bound at `path`, left there when its descriptor closes.
bool MakeSocketFile(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return bound;
}

}  // namespace

// A registration whose keys all exist, into a folder this user may not
// write: every key is named with the system's reason, and nothing changes.
TEST(Store, ASaveIntoAFolderThatCannotBeWrittenSaysWhy) {
  Sandbox box;
  box.Register("/opt/old/ax32");
  box.SeedServedProduct("\"/opt/new/ax32\" \"%1\"");
  std::string why_not;
  const uid_t user = UserForModes(box, &why_not);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  ASSERT_EQ(WaitFor(StartStoreTool(box, {"get", kCommandKey, "ax32.exe"}, user)), 0);
  const std::string folder = box.config_dir() + "/kovra";
  ASSERT_TRUE(std::filesystem::exists(folder + "/HKEY_CLASSES_ROOT.reg.lock"));
  const std::string before = ReadBytes(box.StorePath());
  chmod(folder.c_str(), 0555);
  EXPECT_EQ(RunAs(box, user, {"/firstrun"}),
            "kovra_config: Fejl - SetAxaptaSti\nCannot create key \\.kovra, "
            "\\Axapta.Dravelo.AXCFile, \\Axapta.Dravelo.AXCFile\\shell, "
            "\\Axapta.Dravelo.AXCFile\\shell\\open\\command: Permission denied\n");
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadBytes(box.StorePath()), before);
}

// A store the size of a real classes root still starts the client; a launch
// reads it twice.
TEST(Store, ALaunchWithAClassesRootOf160000KeysStartsTheClient) {
  Sandbox box;
  const std::string client = box.InstallClient("c/Bin/ax32");
  WriteBytes(box.StorePath(), classes_root::Export(160000));
  box.Register(client);
  WriteBytes(box.path("P.kovra"), "-bindir=%programfiles%\\Navision\\Axapta Client\\Bin\r\n");

  const RunResult run = box.Run({box.path("P.kovra")});
  EXPECT_EQ(run.error_output, "");
  EXPECT_TRUE(box.ClientStarted());
  EXPECT_EQ(box.ClientCopy(), "-bindir=" + box.path("c/") + "\\Bin\r\n");
}

// A value with no data reads as empty whatever its type, as the system's own
// registry reads it; data of a type that is no text is still refused.
TEST(Store, AValueWithoutDataReadsAsEmptyWhateverItsType) {
  static const struct {
    const char* data;
    const char* before;  // what the launch reports before its own message
  } cases[] = {
      {"hex(0):", ""},
      {"hex:", ""},
      {"hex(4):", ""},
      {"hex(7):", ""},
      {"hex(1):", ""},
      {"hex(2):", ""},
      {"\"\"", ""},
      {"hex(0):00", "Invalid data type for 'ax32.exe'"},
      {"dword:00000000", "Invalid data type for 'ax32.exe'"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    WriteBytes(box.StorePath(),
               "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open"
               "\\command]\n\"ax32.exe\"=" +
                   std::string(c.data) + "\n");
    WriteBytes(box.path("P.kovra"), "x\n");
    // A failed read is the one report; otherwise the launch finds no client.
    const std::string expected =
        *c.before != '\0' ? "kovra_config: Fejl - GetAxaptaSti\n" + std::string(c.before) + "\n"
                          : "kovra_config: Fejl - StartAxapta\nNo client program is registered" +
                                kChooseClient + "\n";
    EXPECT_EQ(box.Run({box.path("P.kovra")}).error_output, expected) << c.data;
  }
}

// What the registry editors write is read: their Unicode export, with the
// client's path in it, starts the client; the next save writes REGEDIT4 in
// the store's bytes, and keeps the comment lines where they were.
TEST(Store, AnEditorsUnicodeExportIsReadAndSavedAsRegedit4WithItsComments) {
  Sandbox box;
  const std::string client = box.InstallClient(
      "Kl\xf8"
      "ft/Bin/ax32");
  const std::string unix_client = box.path("Kl\u00f8ft/Bin/ax32");
  std::string escaped;
  for (char c : unix_client) escaped += c == '\\' ? "\\\\" : std::string(1, c);
  WriteBytes(box.StorePath(),
             Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                   "; set by the administrator\r\n"
                   "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
                   "  \"ax32.exe\"=\"" +
                   escaped + "\"\r\n\r\n"));
  WriteBytes(box.path("P.kovra"), "x\n");
  RunResult run = box.Run({box.path("P.kovra")});
  EXPECT_EQ(run.error_output, "");
  EXPECT_TRUE(box.ClientStarted());

  ASSERT_EQ(WaitFor(StartStoreTool(box, {"set", "\\.kovra", "", "Axapta.Dravelo.AXCFile"})), 0);
  EXPECT_EQ(ReadBytes(box.StorePath()),
            "REGEDIT4\n\n"
            "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile]\n\n"
            "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell]\n\n"
            "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open]\n\n"
            "; set by the administrator\n"
            "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\n"
            "\"ax32.exe\"=\"" +
                client + "\"\n\n[HKEY_CLASSES_ROOT\\.kovra]\n@=\"Axapta.Dravelo.AXCFile\"\n");
}

// A store that is a symbolic link is written through to the file at its end,
// the new file made beside that file: the link stays a link.
TEST(Store, AStoreThatIsALinkIsWrittenThroughIt) {
  static const struct {
    const char* label;
    const char* link;    // the store's link, to ...
    const char* second;  // ... and, when not null, a link there to the file
  } cases[] = {
      {"relative link", "../../shared/classes.reg", nullptr},
      {"absolute link", "@/shared/classes.reg", nullptr},
      {"link to a link", "../../shared/link.reg", "classes.reg"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const std::string shared = box.path("shared");
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(box.config_dir() + "/kovra");
    WriteBytes(shared + "/classes.reg", "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Other]\n@=\"kept\"\n");
    chmod((shared + "/classes.reg").c_str(), 0640);
    std::string link = c.link;
    if (link[0] == '@') link = box.root() + link.substr(1);
    ASSERT_EQ(symlink(link.c_str(), box.StorePath().c_str()), 0) << c.label;
    if (c.second != nullptr) {
      ASSERT_EQ(symlink(c.second, (shared + "/link.reg").c_str()), 0) << c.label;
    }

    ASSERT_EQ(WaitFor(StartStoreTool(box, {"set", kCommandKey, "ax32.exe", "/opt/a/ax32"})), 0)
        << c.label;
    EXPECT_TRUE(std::filesystem::is_symlink(box.StorePath())) << c.label;
    if (c.second != nullptr) {
      EXPECT_TRUE(std::filesystem::is_symlink(shared + "/link.reg")) << c.label;
    }
    EXPECT_EQ(StoreData(shared + "/classes.reg", kCommandKey, "ax32.exe"), "/opt/a/ax32\0"s)
        << c.label;
    EXPECT_EQ(StoreData(shared + "/classes.reg", "\\Other", ""), "kept\0"s) << c.label;
    struct stat st;
    ASSERT_EQ(stat((shared + "/classes.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << c.label;
    EXPECT_EQ(NamesWith(shared, ".new-"), std::vector<std::string>{}) << c.label;
    EXPECT_EQ(NamesWith(box.config_dir() + "/kovra", ".new-"), std::vector<std::string>{})
        << c.label;
  }
}

// Brackets inside data open no key: a value made of millions of them is read
// and rewritten in memory that grows with the keys, not with the brackets.
TEST(Store, BracketsInsideDataTakeNoRoomForKeys) {
  if (kAddressSanitizer) GTEST_SKIP() << "needs an address-space limit";
  Sandbox box;
  std::filesystem::create_directories(box.config_dir() + "/kovra");
  WriteBytes(box.StorePath(), "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\Notes]\r\n\"text\"=\"" +
                                  std::string(20'000'000, '[') + "\"\r\n");
  // 300 MB of address space: the room for one key per bracket took more.
  const RunResult run = box.Run(
      {"-c", "ulimit -v 300000 && exec \"$0\" /register /opt/ax32", KOVRA_CONFIG_PATH}, "/bin/sh");
  EXPECT_EQ(run.exit_code, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(StoreData(box.StorePath(), kCommandKey, "ax32.exe"), "/opt/ax32\0"s);
}

// A store with a key far deeper, or a name longer, than the system's
// registry allows, or a flood of lines that open with a bracket before the
// damaged one, is reported as damaged at its line: the save neither crashes
// on the deep key nor runs out of memory on room for keys that are not
// there, and the store is kept.
TEST(Store, AHostileStoreIsReportedAsDamagedAtItsLine) {
  std::string deep = "[HKEY_CLASSES_ROOT";
  for (int i = 0; i < 60000; ++i) deep += "\\k";
  static const struct {
    const char* label;
    std::string text;
    std::string damage;  // after the store's name
  } cases[] = {
      {"a key 60,000 names deep", "REGEDIT4\n\n" + deep + "]\n@=\"x\"\n",
       ", line 3: a key more than 512 names deep"},
      {"a key name of 256 characters",
       "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\" + std::string(256, 'n') + "]\n",
       ", line 3: a key name longer than 255 characters"},
      {"ten million lines of a bracket", "REGEDIT4\n" + Repeated("[\n", 10'000'000),
       ", line 2: a key line without its closing ]"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    WriteBytes(box.StorePath(), c.text);
    const std::string damaged = "Damaged registry store " + box.StorePath() + c.damage;
    RunResult run = RunBounded(box, {"/register", "/opt/ax32"});
    EXPECT_EQ(run.exit_code, 1) << c.label;
    EXPECT_EQ(run.error_output, SaveFailed(damaged)) << c.label;
    WriteBytes(box.path("P.kovra"), "x\n");
    run = RunBounded(box, {box.path("P.kovra")});
    EXPECT_EQ(run.exit_code, 1) << c.label;
    EXPECT_NE(run.error_output.find("Fejl - GetAxaptaSti\n" + damaged + "\n"), std::string::npos)
        << c.label << ": " << run.error_output;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
    EXPECT_EQ(ReadBytes(box.StorePath()), c.text) << c.label;
  }
}

// A whole store that does not fit in the memory there is fails its save as
// a store that cannot be read, in the usual report, and is kept.
TEST(Store, AStoreTooLargeForTheMemoryIsReportedNotAborted) {
  if (kAddressSanitizer) GTEST_SKIP() << "needs an address-space limit";
  Sandbox box;
  std::string text = "REGEDIT4\n\n";
  for (int i = 0; i < 3'000'000; ++i) text += "[HKEY_CLASSES_ROOT\\k" + std::to_string(i) + "]\n";
  WriteBytes(box.StorePath(), text);
  const RunResult run = RunBounded(box, {"/register", "/opt/ax32"}, 300);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.error_output, SaveFailed("Cannot read registry store " + box.StorePath() +
                                         ": Cannot allocate memory"));
  EXPECT_EQ(ReadBytes(box.StorePath()).size(), text.size());
}

// A store, or its lock file, that is no regular file is refused with what
// it is, at once: a named pipe would hold the launch and the save at their
// open for ever, and /dev/zero would be read until memory ran out. A reader
// passes over a lock file that is no regular file; a writer does not.
TEST(Store, AStoreThatIsNoRegularFileIsRefusedWithoutWaiting) {
  enum class Kind { kFifo, kLinkToZero, kSocket };
  static const struct {
    const char* label;
    bool lock;  // the lock file, not the store, is the odd file
    Kind kind;
    const char* what;
  } cases[] = {
      {"a named pipe", false, Kind::kFifo, "a named pipe"},
      {"a link to /dev/zero", false, Kind::kLinkToZero, "a character device"},
      {"a socket", false, Kind::kSocket, "a socket"},
      {"a lock file that is a named pipe", true, Kind::kFifo, "a named pipe"},
      // A link at the lock's name is never followed, wherever it leads.
      {"a lock file that links to /dev/zero", true, Kind::kLinkToZero, "a symbolic link"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const std::string client = box.InstallClient("c/Bin/ax32");
    if (c.lock) box.Register(client);
    std::filesystem::create_directories(box.config_dir() + "/kovra");
    const std::string odd = c.lock ? box.StorePath() + ".lock" : box.StorePath();
    std::filesystem::remove(odd);
    switch (c.kind) {
      case Kind::kFifo:
        ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0) << c.label;
        break;
      case Kind::kLinkToZero:
        ASSERT_EQ(symlink("/dev/zero", odd.c_str()), 0) << c.label;
        break;
      case Kind::kSocket:
        ASSERT_TRUE(MakeSocketFile(odd)) << c.label;
        break;
    }
    const std::string store_before = c.lock ? ReadBytes(box.StorePath()) : "";

    RunResult run = RunBounded(box, {"/register", "/opt/ax32"});
    EXPECT_EQ(run.exit_code, 1) << c.label;
    if (c.lock) {
      EXPECT_EQ(run.error_output,
                KeysNotCreated("The lock file " + odd + " is " + c.what + ", not a regular file"))
          << c.label;
      EXPECT_EQ(ReadBytes(box.StorePath()), store_before) << c.label;
    } else {
      EXPECT_EQ(run.error_output, SaveFailed("Cannot read registry store " + odd + ": Is " +
                                             c.what + ", not a regular file"))
          << c.label;
    }

    WriteBytes(box.path("P.kovra"), "x\n");
    run = RunBounded(box, {box.path("P.kovra")});
    EXPECT_EQ(run.exit_code, c.lock ? 0 : 1) << c.label;  // a reader passes over the lock
    if (c.lock) {
      EXPECT_EQ(run.error_output, "") << c.label;
      EXPECT_TRUE(box.ClientStarted()) << c.label;
    } else {
      EXPECT_NE(run.error_output.find("Fejl - GetAxaptaSti\nCannot read registry store " + odd +
                                      ": Is " + c.what + ", not a regular file\n"),
                std::string::npos)
          << c.label << ": " << run.error_output;
      EXPECT_FALSE(box.ClientStarted()) << c.label;
    }
    struct stat st;
    ASSERT_EQ(lstat(odd.c_str(), &st), 0) << c.label;
    EXPECT_FALSE(S_ISREG(st.st_mode)) << c.label << ": the odd file was replaced";
  }
}
