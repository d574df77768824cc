// The package's tables, as msiinfo exports them, against what Windows
// Installer needs and Wine's msiexec does not show: the actions' kinds and
// places, the order that lets a rollback put the registration back, and the
// validation rules that Windows Installer's ICE03 and ICE60 state (no ICE
// validator runs on Linux).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msi_session.h"

namespace {

class MsiTables : public testing::Test {
 protected:
  void SetUp() override {
    if (*kMsi == '\0') GTEST_SKIP() << "no Windows Installer package in this build (no wixl)";
    if (*kMsiInfo == '\0') GTEST_SKIP() << "no msiinfo";
  }
};

// The action's place in the install's sequence; -1 when it has none.
int Sequence(const std::string& action, const std::string& msi = kMsi) {
  const std::vector<std::string> row = TableRow("InstallExecuteSequence", action, msi);
  return row.size() >= 3 && !row[2].empty() ? std::stoi(row[2]) : -1;
}

TEST_F(MsiTables, TheTablesHoldWhatWindowsInstallerNeeds) {
  const std::vector<std::string> program = TableRow("File", "KOVRA_Config.exe");
  ASSERT_GE(program.size(), 5u);
  // Unversioned, the program would be replaced by age, or not at all.
  EXPECT_EQ(program[4], std::string(kVersion) + ".0") << "the program's file version";
  // The Start-menu entry belongs to the component of the file it starts.
  const std::vector<std::string> shortcut = TableRow("Shortcut", "DialogShortcut");
  ASSERT_GE(shortcut.size(), 5u);
  EXPECT_EQ(shortcut[3], program[1]) << "the shortcut's component";
  EXPECT_EQ(shortcut[4], "[#KOVRA_Config.exe]") << "the shortcut's target";

  // Type bits: 1024 in the script, 256 rollback, 512 commit, 2048 no
  // impersonation (meaningful only in the script).
  struct {
    const char* action;
    int script_bits;  // 0 immediate, 1024 deferred, 1280 rollback, 1536 commit
  } actions[] = {
      {"FindReg", 0},
      {"KeepInstallDir", 0},
      {"SetInstallLocation", 0},
      {"NoteOursIsPlain", 0},
      {"ClearSaved", 1024},
      {"SaveFileType", 1024},
      {"SaveExtension", 1024},
      {"DropSavedOnRollback", 1280},
      {"RestoreFileType", 1280},
      {"RestoreExtension", 1280},
      {"ClearFileType", 1280},
      {"ClearExtension", 1280},
      {"Unregister", 1024},
      {"DropSaved", 1536},
      {"RegisterGivenClient", 1024},
  };
  for (const auto& a : actions) {
    const std::vector<std::string> row = TableRow("CustomAction", a.action);
    ASSERT_GE(row.size(), 2u) << a.action;
    const int type = std::stoi(row[1]);
    EXPECT_EQ(type & 1792, a.script_bits) << a.action << " " << type;
    EXPECT_EQ(type & 2048, a.script_bits == 0 ? 0 : 2048) << a.action << " " << type;
  }
  // Each action at its place: the kept folder before the costing fixes the
  // directories, what the searches found noted before the script is
  // written, the install location after the costing, the registration after
  // the program's file is installed and within the script, the uninstall's
  // while the program is there.
  struct {
    const char* action;
    const char* after;
    const char* before;
  } places[] = {
      {"KeepInstallDir", "AppSearch", "CostFinalize"},
      {"NoteOursIsPlain", "AppSearch", "InstallInitialize"},
      {"NoteOursIsEscaped", "AppSearch", "InstallInitialize"},
      {"NoteServedIsText", "AppSearch", "InstallInitialize"},
      {"FindReg", "CostFinalize", "InstallInitialize"},
      {"SetInstallLocation", "CostFinalize", "RegisterProduct"},
      {"RegisterGivenClient", "InstallFiles", "InstallFinalize"},
      {"RegisterKeptClient", "InstallFiles", "InstallFinalize"},
      {"RegisterFoundClient", "InstallFiles", "InstallFinalize"},
      {"Unregister", "InstallInitialize", "RemoveFiles"},
  };
  for (const auto& p : places) {
    const int at = Sequence(p.action);
    EXPECT_GT(at, Sequence(p.after)) << p.action << " after " << p.after;
    EXPECT_LT(at, Sequence(p.before)) << p.action << " before " << p.before;
  }

  // The uninstall's removal runs the installed program and never fails the
  // uninstall: 64 ignores its exit code.
  const std::vector<std::string> unregister = TableRow("CustomAction", "Unregister");
  ASSERT_GE(unregister.size(), 4u);
  EXPECT_EQ(std::stoi(unregister[1]) & 63, 18) << "a program installed with the package";
  EXPECT_EQ(std::stoi(unregister[1]) & 64, 64) << "its exit code ignored";
  EXPECT_EQ(unregister[2], "KOVRA_Config.exe");
  EXPECT_EQ(unregister[3], "/unregister");
  const std::vector<std::string> unregister_step = TableRow("InstallExecuteSequence", "Unregister");
  ASSERT_GE(unregister_step.size(), 2u);
  EXPECT_NE(unregister_step[1].find("NOT UPGRADINGPRODUCTCODE"), std::string::npos)
      << unregister_step[1];

  // The registration's exit code counts: 64 would ignore it.
  for (const char* action : {"RegisterGivenClient", "RegisterKeptClient", "RegisterFoundClient"}) {
    const std::vector<std::string> row = TableRow("CustomAction", action);
    ASSERT_GE(row.size(), 4u) << action;
    EXPECT_EQ(std::stoi(row[1]) & 64, 0) << action;
    EXPECT_EQ(row[3].find("/firstrun"), std::string::npos) << action << ": " << row[3];
  }
}

// reg's arguments in a custom action's command: `copy "A" "B" /s /f` or
// `delete "A" /f` gives {verb, A, B} or {verb, A}.
std::vector<std::string> RegWords(const std::string& action) {
  const std::vector<std::string> row = TableRow("CustomAction", action);
  std::vector<std::string> words;
  if (row.size() < 4) return words;
  const std::string& command = row[3];
  words.push_back(command.substr(0, command.find(' ')));
  for (size_t open = command.find('"'); open != std::string::npos;) {
    const size_t close = command.find('"', open + 1);
    if (close == std::string::npos) break;
    words.push_back(command.substr(open + 1, close - open - 1));
    open = command.find('"', close + 1);
  }
  return words;
}

// A failed install, upgrade, repair or uninstall puts the registration back:
// Windows Installer runs the rollback actions that the script reached, in
// reverse. Wine's msiexec runs an upgrade's removal of the older product
// apart from the new install, so only these tables show the upgrade's order.
TEST_F(MsiTables, TheRegistrationIsSavedBeforeAnythingChangesItAndPutBackOnRollback) {
  const char* saving[] = {"ClearSaved", "SaveFileType", "SaveExtension"};
  const char* rollback[] = {"DropSavedOnRollback", "RestoreFileType", "RestoreExtension",
                            "ClearFileType", "ClearExtension"};
  const char* changes[] = {"RemoveExistingProducts", "Unregister", "RegisterGivenClient",
                           "RegisterKeptClient", "RegisterFoundClient"};
  for (const char* change : changes) {
    EXPECT_GT(Sequence(change), Sequence("InstallInitialize")) << change << ": in the transaction";
    for (const char* step : saving) EXPECT_GT(Sequence(change), Sequence(step)) << change;
    for (const char* step : rollback) EXPECT_GT(Sequence(change), Sequence(step)) << change;
    EXPECT_LT(Sequence(change), Sequence("DropSaved")) << change << ": the copy kept until then";
  }
  EXPECT_LT(Sequence("DropSaved"), Sequence("InstallFinalize"));
  EXPECT_GT(Sequence("ClearSaved"), Sequence("InstallInitialize"));
  EXPECT_LT(Sequence("ClearSaved"), Sequence("SaveFileType"));
  EXPECT_LT(Sequence("ClearSaved"), Sequence("SaveExtension"));
  // Backwards: both keys cleared as the failed run left them, then the
  // saved ones copied back, then the copy dropped.
  for (const char* restore : {"RestoreFileType", "RestoreExtension"}) {
    EXPECT_GT(Sequence(restore), Sequence("DropSavedOnRollback")) << restore;
    EXPECT_LT(Sequence(restore), Sequence("ClearFileType")) << restore;
    EXPECT_LT(Sequence(restore), Sequence("ClearExtension")) << restore;
  }
  // A rollback action is scheduled whenever the save is.
  const std::string condition = TableRow("InstallExecuteSequence", "SaveFileType").at(1);
  for (const char* step : saving) {
    EXPECT_EQ(TableRow("InstallExecuteSequence", step).at(1), condition) << step;
  }
  for (const char* step : rollback) {
    EXPECT_EQ(TableRow("InstallExecuteSequence", step).at(1), condition) << step;
  }
  EXPECT_EQ(TableRow("InstallExecuteSequence", "DropSaved").at(1), condition);

  // What comes back is what the save copied, from the key that the save
  // cleared first, under our own key in HKLM where only administrators
  // write.
  struct {
    const char* save;
    const char* restore;
    const char* clear;
    const char* key;
  } pairs[] = {
      {"SaveFileType", "RestoreFileType", "ClearFileType", "HKCR\\Axapta.Dravelo.AXCFile"},
      {"SaveExtension", "RestoreExtension", "ClearExtension", "HKCR\\.kovra"},
  };
  const std::vector<std::string> cleared = RegWords("ClearSaved");
  ASSERT_EQ(cleared.size(), 2u);
  EXPECT_EQ(cleared[0], "delete");
  EXPECT_EQ(cleared[1].rfind("HKLM\\Software\\KOVRA Config\\", 0), 0u) << cleared[1];
  EXPECT_EQ(RegWords("DropSaved"), cleared);
  EXPECT_EQ(RegWords("DropSavedOnRollback"), cleared);
  for (const auto& p : pairs) {
    const std::vector<std::string> save = RegWords(p.save);
    const std::vector<std::string> restore = RegWords(p.restore);
    ASSERT_EQ(save.size(), 3u) << p.save;
    ASSERT_EQ(restore.size(), 3u) << p.restore;
    EXPECT_EQ(save[0], "copy") << p.save;
    EXPECT_EQ(save[1], p.key) << p.save;
    EXPECT_EQ(save[2].rfind(cleared[1] + "\\", 0), 0u) << p.save << ": " << save[2];
    EXPECT_EQ(restore, (std::vector<std::string>{"copy", save[2], save[1]})) << p.restore;
    EXPECT_EQ(RegWords(p.clear), (std::vector<std::string>{"delete", p.key})) << p.clear;
  }

  // No action reads a file that a user could have put there.
  for (const auto& row : TableRows("CustomAction")) {
    if (row.size() < 4) continue;
    EXPECT_EQ(row[3].find("import"), std::string::npos) << row[0] << ": " << row[3];
    EXPECT_EQ(row[3].find("[TempFolder]"), std::string::npos) << row[0] << ": " << row[3];
  }
}

// A name that the short-name column of a file name may hold: 8.3, none of
// the characters that short names exclude.
bool IsShortName(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string::npos && extension.empty()) return false;
  return (base + extension).find_first_of(" \\?|><:/*\"+,;=[].") == std::string::npos;
}

// ICE03's rule for a Filename column: a short name, or "short|long".
bool IsFileName(const std::string& name) {
  const size_t bar = name.find('|');
  if (bar == std::string::npos) return IsShortName(name);
  const std::string long_name = name.substr(bar + 1);
  return IsShortName(name.substr(0, bar)) && !long_name.empty() &&
         long_name.find_first_of("\\?|><:/*\"") == std::string::npos;
}

// What ICE03 and ICE60 would report in the package `msi`, one text each:
// a string longer than its column; a folder, file or shortcut name without
// the short form; a versioned file with a hash or without a language.
std::vector<std::string> ValidationFaults(const std::string& msi) {
  std::vector<std::string> faults;
  for (const char* table :
       {"AppSearch", "Component", "CustomAction", "Directory", "Feature", "File",
        "InstallExecuteSequence", "InstallUISequence", "LaunchCondition", "Property", "RegLocator",
        "Registry", "Shortcut", "Upgrade"}) {
    const auto rows = TableRows(table, msi, /*heading=*/true);
    if (rows.size() < 2) {
      faults.push_back(std::string(table) + ": not exported");
      continue;
    }
    const std::vector<std::string>& names = rows[0];
    const std::vector<std::string>& types = rows[1];
    for (size_t r = 2; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size() && c < types.size(); ++c) {
        const char kind = static_cast<char>(tolower(types[c][0]));
        const int width = atoi(types[c].c_str() + 1);
        if ((kind == 's' || kind == 'l') && width > 0 &&
            rows[r][c].size() > static_cast<size_t>(width)) {
          faults.push_back(std::string(table) + "." + names[c] + " of " + rows[r][0] + ": " +
                           std::to_string(rows[r][c].size()) + " characters in " + types[c]);
        }
      }
    }
  }
  for (const auto& row : TableRows("File", msi)) {
    if (row.size() >= 3 && !IsFileName(row[2])) faults.push_back("File " + row[0] + ": " + row[2]);
  }
  for (const auto& row : TableRows("Shortcut", msi)) {
    if (row.size() >= 3 && !IsFileName(row[2]))
      faults.push_back("Shortcut " + row[0] + ": " + row[2]);
  }
  for (const auto& row : TableRows("Directory", msi)) {
    if (row.size() < 3) continue;
    // "target[:source]"; "." is the parent folder itself.
    for (std::string part :
         {row[2].substr(0, row[2].find(':')), row[2].find(':') == std::string::npos
                                                  ? std::string(".")
                                                  : row[2].substr(row[2].find(':') + 1)}) {
      if (part != "." && part != "SourceDir" && !IsFileName(part)) {
        faults.push_back("Directory " + row[0] + ": " + row[2]);
      }
    }
  }
  for (const auto& row : TableRows("File", msi)) {
    if (row.size() < 6 || row[4].empty()) continue;
    if (!TableRow("MsiFileHash", row[0], msi).empty()) {
      faults.push_back("MsiFileHash: a row for the versioned " + row[0]);
    }
    if (row[5].empty()) faults.push_back("File " + row[0] + ": versioned, without a language");
  }
  return faults;
}

// ICE03 and ICE60 find nothing in the package; each fault planted into a
// copy of it is found.
TEST_F(MsiTables, TheTablesPassTheValidationRules) {
  for (const std::string& fault : ValidationFaults(kMsi)) ADD_FAILURE() << fault;
  // The resource's language: Danish.
  const std::vector<std::string> program = TableRow("File", "KOVRA_Config.exe");
  ASSERT_GE(program.size(), 6u);
  EXPECT_EQ(program[5], "1030");

  if (*kMsiBuild == '\0') GTEST_SKIP() << "no msibuild for the planted faults";
  struct {
    const char* label;
    const char* query;
  } planted[] = {
      {"a long condition",
       "UPDATE InstallExecuteSequence SET Condition = 'NOT A AND NOT A AND NOT A AND NOT A AND "
       "NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A "
       "AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT "
       "A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A AND NOT A' WHERE Action = 'DropSaved'"},
      {"a folder without a short name",
       "UPDATE Directory SET DefaultDir = 'KOVRA Config' WHERE Directory = 'INSTALLDIR'"},
      {"a file without a short name",
       "UPDATE File SET FileName = 'KOVRA_Config.exe' WHERE File = 'KOVRA_Config.exe'"},
      {"a shortcut without a short name",
       "UPDATE Shortcut SET Name = 'KOVRA Config' WHERE Shortcut = 'DialogShortcut'"},
      {"a versioned file without a language",
       "UPDATE File SET Language = '' WHERE File = 'KOVRA_Config.exe'"},
      {"a hash of a versioned file",
       "INSERT INTO MsiFileHash (File_, Options, HashPart1, HashPart2, HashPart3, HashPart4) "
       "VALUES ('KOVRA_Config.exe', 0, 1, 2, 3, 4)"},
  };
  const std::string folder = FreshFolder("MsiTables.planted");
  for (const auto& p : planted) {
    const std::string copy = folder + "/planted.msi";
    std::filesystem::copy_file(kMsi, copy, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(system((std::string(kMsiBuild) + " '" + copy + "' -q \"" + p.query + "\"").c_str()),
              0)
        << p.label;
    EXPECT_EQ(ValidationFaults(copy).size(), 1u) << p.label;
  }
}

}  // namespace
