// What every Wine test case starts from: a folder of its own and, where the
// case installs something, a home of its own.
#ifndef KOVRA_TESTS_WINE_WINE_CASE_H_
#define KOVRA_TESTS_WINE_WINE_CASE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "wine_session.h"

// What both installers write beside the registration: the detection values,
// and the program's event-log source.
inline constexpr char kProgramKey[] = "HKLM\\Software\\KOVRA Config";
inline constexpr char kEventSourceKey[] =
    "HKLM\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\KOVRA Config";

// A fresh folder named after the test (Suite.Name), with the program's and
// the served product's registrations removed.
class WineCase : public testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = FreshFolder(std::string(info->test_suite_name()) + "." + info->name());
  }
  // A path in the test's own folder.
  std::string At(const std::string& relative) const { return folder_ + "/" + relative; }

  std::string folder_;
};

// $HOME set to `home` while it lives. Wine mirrors Start-menu entries into
// the Unix desktop of $HOME: a home of the test's own keeps the tester's
// menus clean.
class ScopedHome {
 public:
  explicit ScopedHome(const std::string& home) {
    if (const char* saved = getenv("HOME")) saved_ = saved;
    setenv("HOME", home.c_str(), 1);
  }
  ~ScopedHome() { setenv("HOME", saved_.c_str(), 1); }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  std::string saved_;
};

// The extension key as an uninstall may find it: `value` as its default and,
// unless it is "", `content_type` as another program's value beside it.
inline void ImportExtension(const std::string& value, const std::string& content_type) {
  std::string extension = "[HKEY_CLASSES_ROOT\\.kovra]\r\n@=" + RegString(value);
  if (!content_type.empty()) extension += "\r\n\"Content Type\"=" + RegString(content_type);
  ImportRegistry(extension + "\r\n");
}

// After an uninstall, what is not ours stays: the extension's default as
// `extension_after`, the other program's value beside it, and the served
// product's `client` registration; the program's file type is gone.
inline void ExpectOnlyOursRemoved(const std::string& extension_after,
                                  const std::string& content_type, const std::string& client) {
  EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), extension_after);
  if (!content_type.empty()) {
    EXPECT_EQ(QueryValue("HKCR\\.kovra", "Content Type"), content_type);
  }
  EXPECT_EQ(QueryValue("HKCR\\Axapta.Dravelo.AXCFile", ""), "<missing>");
  EXPECT_EQ(QueryValue(kServedKey, ""), "\"" + client + "\" \"%1\"");
}

// A recording client at `unix_path`, stored as the client through a UTF-16
// registry file, so that a path of any letters comes through.
inline void RegisterClientAt(const std::string& unix_path) {
  std::filesystem::create_directories(std::filesystem::path(unix_path).parent_path());
  std::filesystem::copy_file(WINE_RECORDING_CLIENT, unix_path,
                             std::filesystem::copy_options::overwrite_existing);
  ImportRegistryUnicode(
      "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n\"ax32.exe\"=" +
      RegString(WindowsPath(unix_path)) + "\r\n");
}

// The user's TMP, which the system's temporary directory comes from, set for
// the programs started while it lives and put back afterwards.
class UserTmp {
 public:
  explicit UserTmp(const std::string& windows_path) : old_(QueryValue(kEnvironmentKey, "TMP")) {
    Set(RegString(windows_path));
  }
  ~UserTmp() { Set(old_ == "<missing>" ? "-" : RegString(old_)); }
  UserTmp(const UserTmp&) = delete;
  UserTmp& operator=(const UserTmp&) = delete;

 private:
  static constexpr char kEnvironmentKey[] = "HKCU\\Environment";
  static void Set(const std::string& data) {
    // In UTF-16, so that a folder of any name comes through.
    ImportRegistryUnicode("[HKEY_CURRENT_USER\\Environment]\r\n\"TMP\"=" + data + "\r\n");
  }
  std::string old_;
};

#endif  // KOVRA_TESTS_WINE_WINE_CASE_H_
