#include "base/text.h"

#include <gtest/gtest.h>

#include "association/client_path.h"

TEST(PathParts, DirectoryAndFileName) {
  static const struct {
    const char* path;
    const char* delimiters;
    const char* directory;
    const char* file_name;
  } cases[] = {
      {"C:\\Axapta\\Bin\\ax32.exe", "\\:", "C:\\Axapta\\Bin\\", "ax32.exe"},
      {"C:ax32.exe", "\\:", "C:", "ax32.exe"},
      {"ax32.exe", "\\:", "", "ax32.exe"},
      {"", "\\:", "", ""},
      {"C:\\Axapta\\", "\\:", "C:\\Axapta\\", ""},
      {"/opt/axapta/Bin/ax32", "/", "/opt/axapta/Bin/", "ax32"},
      {"/opt/odd\\name:x", "/", "/opt/", "odd\\name:x"},
      {"Prod.kovra", "/", "", "Prod.kovra"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path, c.delimiters), c.directory) << c.path;
    EXPECT_EQ(FileNamePart(c.path, c.delimiters), c.file_name) << c.path;
  }
}

TEST(ClientDirectory, IsTheClientsFolderWithoutALastFolderNamedBin) {
  static const struct {
    const char* client_path;
    const char* directory;
    bool in_bin;
  } cases[] = {
      {"/opt/Navision/Axapta Client/Bin/ax32", "/opt/Navision/Axapta Client/", true},
      {"/opt/axapta/BIN/ax32", "/opt/axapta/", true},  // in any case
      {"/opt/axapta/Bin/ax32 -x", "/opt/axapta/", true},
      {"/Bin/ax32", "/", true},
      // Any other folder is the client's folder itself.
      {"/opt/axapta/ax32", "/opt/axapta/", false},
      {"/abc/ax32", "/abc/", false},
      {"/a/ax32", "/a/", false},
      {"/opt/Cabin/ax32", "/opt/Cabin/", false},
      {"/opt/Bin.old/ax32", "/opt/Bin.old/", false},
      {"Bin/ax32", "Bin/", false},  // no folder before Bin to leave
      {"ax32", "", false},          // no directory part
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClientDirectory(c.client_path), c.directory) << c.client_path;
    EXPECT_EQ(InBinFolder(c.client_path), c.in_bin) << c.client_path;
  }
}

TEST(ApplicationTitle, FileNameUpToTheFirstDotWithTheRestLowered) {
  // The first letter keeps its case, so "KOVRA_Config" gives "Kovra_config" while "kovra_config"
  // stays as it is.
  EXPECT_EQ(ApplicationTitle("C:\\Tools\\KOVRA_Config.exe", "\\:"), "Kovra_config");
  EXPECT_EQ(ApplicationTitle("/usr/bin/kovra_config", "/"), "kovra_config");
  EXPECT_EQ(ApplicationTitle("/x/My.App.exe", "/"), "My");
  EXPECT_EQ(ApplicationTitle("", "/"), "");
}

TEST(TextHelpers, LowerCaseAndTrim) {
  EXPECT_EQ(AsciiLowerCase("/FirstRun \xC6\xD8"), "/firstrun \xC6\xD8");
  // The control character \x01 is trimmed like a blank, and the blank between the letters stays.
  EXPECT_EQ(Trim(std::string(" \t\x01 a b \r\n\x20", 11)), "a b");
  EXPECT_EQ(Trim("   "), "");
}
