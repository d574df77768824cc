// The native store through real processes: its size, what it reads and writes,
// a store behind a link, a save it may not make. Concurrency, kills and a
// read-only folder are the fault tests' (tests/fault/store_fault_test.cpp).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../helpers/classes_root.h"
#include "platform/exception.h"
#include "platform/posix/regfile.h"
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
            "kovra_config: Fejl - SetAxaptaSti\r\nCannot create key \\.kovra, "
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
        *c.before != '\0'
            ? "kovra_config: Fejl - GetAxaptaSti\r\n" + std::string(c.before) + "\n"
            : "kovra_config: Fejl - StartAxapta\r\nNo client program is registered\r\n"
              "K\xc3\xb8r kovra_config for at v\xc3\xa6lge klienten\n";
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
