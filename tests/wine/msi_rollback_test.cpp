// A failed run of the package leaves the machine as it was: copies of the
// package with a failing action planted after a step of the install's script
// (as an administrator's test of a deployment does it), run under Wine's
// msiexec. Wine's msiexec runs an upgrade's removal of the older product
// apart from the new install, whatever the sequence, and commits it: there
// the failed upgrade can only leave no registration that names a missing
// program, and msi_tables_test.cpp holds the order that Windows rolls back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msi_session.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

// A registration that a program made before the package came: a file type
// of ours with a picked client, and an extension with another program's
// value beside ours.
constexpr char kEarlierRegistration[] =
    "[HKEY_CLASSES_ROOT\\.kovra]\r\n"
    "@=\"Axapta.Dravelo.AXCFile\"\r\n"
    "\"Content Type\"=\"text/plain\"\r\n"
    "[HKEY_CLASSES_ROOT\\.kovra\\OpenWithProgids]\r\n"
    "\"Other.File\"=\"\"\r\n"
    "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
    "@=\"\\\"C:\\\\Portable\\\\KOVRA_Config.exe\\\" \\\"%1\\\"\"\r\n"
    "\"ax32.exe\"=hex(2):43,00,3a,00,5c,00,50,00,00,00\r\n";

// What the registry holds of ours: both keys with everything below them,
// as reg query shows them.
std::string Registration() {
  std::string shown;
  for (const char* key : {"HKCR\\.kovra", "HKCR\\Axapta.Dravelo.AXCFile"}) {
    const Finished query = RunWine({"reg", "query", key, "/s"});
    shown += std::string(key) + " (" + std::to_string(query.exit_code) + ")\n" + query.output;
  }
  return shown;
}

class MsiRollbackTest : public MsiTest {
 protected:
  void TearDown() override {
    ImportRegistry("[-HKEY_LOCAL_MACHINE\\Software\\Planted]\r\n");
    MsiTest::TearDown();
  }

  // A copy of `msi` whose script fails at `sequence` where `condition`
  // holds (NOT REMOVE in an install, REINSTALL in a repair, REMOVE in an
  // uninstall): reg with a word it does not know, deferred, its exit code
  // checked.
  std::string FailingCopy(const std::string& msi, int sequence, const std::string& condition) {
    const std::string copy = folder_ + "/failing-" + std::to_string(++copies_) + ".msi";
    fs::copy_file(msi, copy, fs::copy_options::overwrite_existing);
    const std::string command =
        std::string(kMsiBuild) + " '" + copy +
        "' -q \"INSERT INTO CustomAction (Action, Type, Source, Target) VALUES "
        "('InjectedFailure', 3122, 'KOVRA_REG', 'fail')\" -q \"INSERT INTO "
        "InstallExecuteSequence (Action, Condition, Sequence) VALUES ('InjectedFailure', '" +
        condition + "', " + std::to_string(sequence) + ")\"";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    return copy;
  }

  int copies_ = 0;
};

// Where a failure lands: after the step named, in the script's order.
struct FailurePoint {
  const char* after;
  int sequence;
};

// A fresh install that fails after any of its steps puts the registration
// back as it was, down to another program's value and the value's type, and
// leaves no product and no program.
TEST_F(MsiRollbackTest, AFailedInstallLeavesTheRegistrationAsItWas) {
  if (*kMsiBuild == '\0') GTEST_SKIP() << "no msibuild";
  const FailurePoint points[] = {
      {"the saved registration", 1513}, {"the program's file", 4000}, {"the registration", 4004},
      {"our key's values", 5001},       {"the last step", 6500},
  };
  for (const bool registered_before : {false, true}) {
    for (const auto& point : points) {
      SCOPED_TRACE(std::string(registered_before ? "registered before" : "nothing before") +
                   ", a failure after " + point.after);
      Clean();
      SeedServedClient();
      if (registered_before) ImportRegistry(kEarlierRegistration);
      const std::string before = Registration();
      const std::string msi = FailingCopy(kMsi, point.sequence, "NOT REMOVE");
      EXPECT_NE(Install(msi).exit_code, 0);
      EXPECT_EQ(Registration(), before);
      EXPECT_FALSE(Installed(kProductCode));
      EXPECT_FALSE(fs::exists(UnixPath(Program(kInstallDir))));
      EXPECT_EQ(QueryValue(kProgramKey, "Program"), "<missing>");
      EXPECT_FALSE(KeyExists(kSavedRegistrationKey));
    }
  }
}

// An uninstall that fails leaves the program and the registration as they
// were; the .reg file that an older package's rollback imported from the
// temporary folder is never read, so the machine key that a user planted in
// it is not written. Wine's own rollback of an uninstall does not publish
// the product again (Windows does), and once the files are removed it stops
// at putting them back, before it reaches the registration: those points are
// held by the tables' order (msi_tables_test.cpp).
TEST_F(MsiRollbackTest, AFailedUninstallLeavesTheRegistrationAndImportsNothing) {
  if (*kMsiBuild == '\0') GTEST_SKIP() << "no msibuild";
  const FailurePoint points[] = {
      {"the saved registration", 1513},
      {"the removal of the registration", 1531},
  };
  // The temporary folder of whoever runs msiexec: under Wine the user, under
  // a deployment tool the system account.
  const std::string temp = RunWine({"cmd", "/c", "echo %TEMP%"}).output;
  const std::string temp_unix =
      RunWine({"winepath", "-u", temp.substr(0, temp.find_first_of("\r\n"))}).output;
  const std::string planted =
      temp_unix.substr(0, temp_unix.find_first_of("\r\n")) + "/kovra_file_type.reg";
  // Without our file type, an older package's export found nothing to
  // write over the planted file.
  for (const bool file_type : {true, false}) {
    for (const auto& point : points) {
      SCOPED_TRACE(std::string(file_type ? "" : "no file type, ") + "a failure after " +
                   point.after);
      Clean();
      SeedServedClient();
      ASSERT_EQ(Install(FailingCopy(kMsi, point.sequence, "REMOVE")).exit_code, 0);
      ImportRegistry("[HKEY_CLASSES_ROOT\\.kovra]\r\n\"Content Type\"=\"text/plain\"\r\n");
      if (!file_type) ImportRegistry("[-HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile]\r\n");
      const std::string before = Registration();
      WriteFileBytes(
          planted,
          "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Planted]\r\n\"By\"=\"a user\"\r\n");

      EXPECT_NE(Uninstall(kProductCode).exit_code, 0);
      EXPECT_EQ(Registration(), before);
      EXPECT_TRUE(fs::exists(UnixPath(Program(kInstallDir))));
      EXPECT_EQ(QueryValue("HKLM\\Software\\Planted", "By"), "<missing>");
      fs::remove(planted);
    }
  }
}

// An upgrade that fails late never leaves .kovra naming a program that is
// gone. Windows puts the older product and its registration back (the
// tables' order); Wine has already removed it, and then no registration is
// left.
TEST_F(MsiRollbackTest, AFailedUpgradeLeavesNoRegistrationOfAMissingProgram) {
  if (*kMsiBuild == '\0') GTEST_SKIP() << "no msibuild";
  for (const int sequence : {4004, 6500}) {
    SCOPED_TRACE("a failure at " + std::to_string(sequence));
    Clean();
    SeedServedClient();
    const std::string picked = SeedClient("Picked/Bin");
    ASSERT_EQ(Install(kMsi, {"AXAPTA_CLIENT=" + picked}).exit_code, 0);
    const std::string before = Registration();

    EXPECT_NE(Install(FailingCopy(kUpgradeMsi, sequence, "NOT REMOVE")).exit_code, 0);
    EXPECT_FALSE(Installed(kUpgradeProductCode));
    if (Installed(kProductCode)) {
      EXPECT_EQ(Registration(), before);
      EXPECT_TRUE(fs::exists(UnixPath(Program(kInstallDir))));
    } else {
      EXPECT_EQ(QueryValue(kCommandKey, ""), "<missing>");
      EXPECT_EQ(QueryValue("HKCR\\.kovra", ""), "<missing>");
    }
  }
}

}  // namespace
