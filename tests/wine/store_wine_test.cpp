// The registry as Wine's own tools leave it, read by both builds: values of
// any type without data, and Wine's regedit export as the native store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kNoClient[] =
    "Fejl - StartAxapta\r\nNo client program is registered\r\n"
    "V\xC3\xA6lg ax32.exe i KOVRA Konfiguration (Start-menuen)";
// The command key as REGEDIT4 names it.
constexpr char kCommandKeyName[] =
    "HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command";

class WineStore : public WineCase {};

// Wine keeps a value of any type with no data (its reg import takes
// "hex(4):" as a DWORD of no bytes, and reg add makes an empty REG_BINARY),
// and the Windows build reads each as empty: the launch finds no client, and
// no read error comes before that. A DWORD with data is still refused.
TEST_F(WineStore, AValueWithoutDataReadsAsEmptyWhateverItsType) {
  static const struct {
    const char* label;
    const char* data;  // REGEDIT4 data, or null for reg add's empty REG_BINARY
    const char* first_box;
    int boxes;  // in all: a failed read is the one report
  } cases[] = {
      {"hex(0):", "hex(0):", kNoClient, 1},
      {"hex:", "hex:", kNoClient, 1},
      {"hex(4):", "hex(4):", kNoClient, 1},
      {"reg add /t REG_BINARY", nullptr, kNoClient, 1},
      {"dword:00000000", "dword:00000000",
       "Fejl - GetAxaptaSti\r\nInvalid data type for 'ax32.exe'", 1},
  };
  WriteFileBytes(At("P.kovra"), "x\r\n");
  for (const auto& c : cases) {
    ResetRegistry();
    if (c.data != nullptr) {
      ImportRegistry(std::string("[") + kCommandKeyName + "]\r\n\"ax32.exe\"=" + c.data + "\r\n");
    } else {
      RunWine({"reg", "add", "HKCR\\Axapta.Dravelo.AXCFile\\shell\\open\\command", "/v", "ax32.exe",
               "/t", "REG_BINARY", "/f"});
    }
    Started program = StartKovraConfig({WindowsPath(At("P.kovra"))});
    EXPECT_EQ(BoxText(), c.first_box) << c.label;
    for (int box = 1; box < c.boxes; ++box) BoxText();
    EXPECT_EQ(program.Wait().exit_code, 1) << c.label;
  }
}

// The registration's keys, which SetAxaptaSti opens for writing.
const char* const kRegistrationKeys[] = {
    ".kovra",
    "Axapta.Dravelo.AXCFile",
    "Axapta.Dravelo.AXCFile\\shell",
    "Axapta.Dravelo.AXCFile\\shell\\open\\command",
};

// A registration whose keys all exist but may not be written: the one box
// names every key with the system's reason, and nothing changes.
TEST_F(WineStore, ASaveIntoKeysThatMayNotBeWrittenSaysWhy) {
  ImportRegistry(
      "[HKEY_CLASSES_ROOT\\.kovra]\r\n@=\"Axapta.Dravelo.AXCFile\"\r\n"
      "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell]\r\n@=\"open\"\r\n"
      "[" +
      std::string(kCommandKeyName) +
      "]\r\n\"ax32.exe\"=\"C:\\\\old\\\\ax32.exe\"\r\n"
      "[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\r\n"
      "@=\"\\\"C:\\\\new\\\\ax32.exe\\\" \\\"%1\\\"\"\r\n");
  for (const char* key : kRegistrationKeys) {
    const Finished guard = RunWine({WINE_KEY_GUARD, "deny", key});
    ASSERT_EQ(guard.exit_code, 0) << guard.output;
  }
  Started program = StartKovraConfig({"/firstrun"});
  const std::string text = BoxText();
  // The failed save reaches the caller.
  EXPECT_EQ(program.Wait().exit_code, 1);
  for (const char* key : kRegistrationKeys) RunWine({WINE_KEY_GUARD, "allow", key});
  EXPECT_EQ(text,
            "Fejl - SetAxaptaSti\r\nCannot create key \\.kovra, \\Axapta.Dravelo.AXCFile, "
            "\\Axapta.Dravelo.AXCFile\\shell, \\Axapta.Dravelo.AXCFile\\shell\\open\\command: "
            "Access denied.");
  EXPECT_EQ(QueryValue("HKCR\\Axapta.Dravelo.AXCFile\\shell\\open\\command", "ax32.exe"),
            "C:\\old\\ax32.exe");
}

// The native program with its store and its temp and record folders in
// `folder`: its standard error, once it and the client it started are done.
std::string RunNative(const std::string& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + folder,
                                  "XDG_CONFIG_HOME=" + folder + "/config",
                                  "TMPDIR=" + folder + "/tmp", "RECORD_DIR=" + folder + "/record"};
  fs::create_directories(folder + "/tmp");
  fs::create_directories(folder + "/record");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv{NATIVE_KOVRA_CONFIG};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const std::string errors = folder + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) return "<not started>";
  int status = 0;
  waitpid(pid, &status, 0);
  return ReadFileBytes(errors);
}

// Wine's regedit exports the registration as "Windows Registry Editor
// Version 5.00" in UTF-16; that file as the native store starts the native
// client, whose path has a letter outside ASCII (the store's byte 0xF8).
TEST_F(WineStore, WinesRegeditExportIsANativeStore) {
  const std::string client =
      At("Kl\xf8"
         "ft/Bin/ax32");
  fs::create_directories(fs::path(client).parent_path());
  fs::copy_file(NATIVE_RECORDING_CLIENT, client);
  ImportRegistry(std::string("; the client\r\n[") + kCommandKeyName +
                 "]\r\n@=\"\\\"C:\\\\KOVRA\\\\KOVRA_Config.exe\\\" \\\"%1\\\"\"\r\n\"ax32.exe\"=" +
                 RegString(client) + "\r\n");
  fs::create_directories(At("config/kovra"));
  const std::string store = At("config/kovra/HKEY_CLASSES_ROOT.reg");
  const Finished exported =
      RunWine({"regedit", "/e", WindowsPath(store), "HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile"});
  ASSERT_EQ(exported.exit_code, 0) << exported.output;
  const std::string text = ReadFileBytes(store);
  ASSERT_EQ(text.substr(0, 4), std::string("\xff\xfeW\0", 4)) << "not Wine's UTF-16 export";

  WriteFileBytes(At("P.kovra"), "-bindir=%programfiles%\\Navision\\Axapta Client\\Bin\r\n");
  EXPECT_EQ(RunNative(folder_, {At("P.kovra")}), "");
  ASSERT_TRUE(WaitForFile(At("record/done"), 10)) << "the native client was not started";
  EXPECT_EQ(ReadFileBytes(At("record/argv0")), client);
  EXPECT_EQ(ReadFileBytes(At("record/copy")), "-bindir=" +
                                                  At("Kl\xf8"
                                                     "ft/") +
                                                  "\\Bin\r\n");
}

}  // namespace
