#include "base/program_finder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

TEST(ResolveProgram, TakesTheLongestPrefixThatNamesAFile) {
  const std::set<std::string> files = {
      "/opt/Axapta \"q/Bin/ax32",     // a quote in a folder name
      "/opt/Axapta",                  // a decoy at a shorter prefix
      "/opt/Axapta Client/Bin/ax32",  // the client
      "/usr/bin/ax32",
      "/opt/x y/ax32 -x",                     // a name that swallows a switch
      "/usr/bin/ax32 \"/tmp/c",               // a name that reaches into the copy's path
      "C:\\Program Files\\Navision\\Axapta",  // a decoy beside a missing client
      "C:\\Axapta\\Bin\\ax32.exe",
      "C:\\Axapta",  // a decoy before a folder named with a dash
  };
  // The folders of the files above, and a few of their own.
  std::set<std::string> folders = {"/opt/Axapta -x/Bin/", "/opt/Axapta \"q/Bin/ax32 -x/",
                                   "C:\\Axapta -x\\Bin\\"};
  for (const std::string& file : files) {
    for (size_t at = file.find_first_of("/\\"); at != std::string::npos;
         at = file.find_first_of("/\\", at + 1)) {
      folders.insert(file.substr(0, at + 1));
    }
  }
  auto find = [&](const std::string& name) -> FoundFile {
    if (files.count(name)) return {FileKind::kFile, name};
    if (folders.count(name + "/") || folders.count(name + "\\")) return {FileKind::kFolder, name};
    return {};
  };
  auto is_folder = [&](const std::string& name) { return folders.count(name) > 0; };
  const ProgramFileSystem kLinux{find, is_folder, "-", "/", IsFullPosixPath};
  const ProgramFileSystem kWindows{find, is_folder, "-/", "\\/", IsFullWindowsPath};
  static const struct {
    const char* label;
    const ProgramFileSystem& platform;
    const char* line;
    const char* program;    // nullptr: nothing to start
    const char* arguments;  // or, when nothing starts, the reason
  } cases[] = {
      {"spaces without quotes", kLinux, "/opt/Axapta Client/Bin/ax32 \"/tmp/c\"",
       "/opt/Axapta Client/Bin/ax32", "\"/tmp/c\""},
      {"a switch stays with the arguments", kLinux, "/usr/bin/ax32 -x \"/tmp/c\"", "/usr/bin/ax32",
       "-x \"/tmp/c\""},
      {"a switch holding separators", kLinux,
       "/opt/Axapta Client/Bin/ax32 -log=/var/log/ax.log \"/tmp/c\"", "/opt/Axapta Client/Bin/ax32",
       "-log=/var/log/ax.log \"/tmp/c\""},
      {"the longest existing prefix wins", kLinux, "/opt/x y/ax32 -x \"/tmp/c\"",
       "/opt/x y/ax32 -x", "\"/tmp/c\""},
      {"the whole text", kLinux, "/usr/bin/ax32", "/usr/bin/ax32", ""},
      {"blanks after the program", kLinux, "/usr/bin/ax32 \t ", "/usr/bin/ax32", "\t "},
      // A text that goes on into a folder that is there, as this one does
      // into `/usr/bin/ax32 "/tmp/`, names no program at a shorter prefix.
      {"a quoted argument that goes on into a folder", kLinux, "/usr/bin/ax32 \"/tmp/c\"", nullptr,
       ""},
      {"a quoted argument", kLinux, "/usr/bin/ax32 \"-x y\"", "/usr/bin/ax32", "\"-x y\""},
      {"quoted program", kLinux, "\"/opt/Axapta Client/Bin/ax32\" -x",
       "/opt/Axapta Client/Bin/ax32", " -x"},
      {"quoted program that does not exist", kLinux, "\"/opt/Axapta Client/ax32\" -x", nullptr, ""},
      {"quoted folder", kLinux, "\"/opt/Axapta -x/Bin\" -x", nullptr, "it is a folder"},
      {"unclosed quote", kLinux, "\"/usr/bin/ax32", nullptr, ""},
      // A prefix never ends inside a folder that the text goes on into.
      {"a folder named like a switch", kLinux, "/opt/Axapta -x/Bin/ax32", nullptr, ""},
      {"a folder named like a switch, and a switch", kLinux, "/opt/Axapta -x/Bin/ax32 -y", nullptr,
       ""},
      {"a folder at the whole name", kLinux, "/opt/Axapta -x/Bin", nullptr, "it is a folder"},
      {"a quote in a folder name", kLinux, "/opt/Axapta \"q/Bin/ax32", "/opt/Axapta \"q/Bin/ax32",
       ""},
      {"a quote in a folder name, and a switch", kLinux, "/opt/Axapta \"q/Bin/ax32 -x \"a b\"",
       "/opt/Axapta \"q/Bin/ax32", "-x \"a b\""},
      // An unclosed quote is no quoted argument.
      {"a quote in a missing folder's name", kLinux, "/opt/Axapta \"r/Bin/ax32", nullptr, ""},
      {"a decoy before a folder named with a switch, Windows", kWindows,
       "C:\\Axapta -x\\Bin\\ax32.exe", nullptr, ""},
      // Nothing is looked for by a name that is not a full path.
      {"relative", kLinux, "ax32", nullptr, "not a full path"},
      {"relative with a folder", kLinux, "usr/bin/ax32 -x", nullptr, "not a full path"},
      {"relative and quoted", kLinux, "\"usr/bin/ax32\" -x", nullptr, "not a full path"},
      {"a leading blank", kLinux, " /usr/bin/ax32", nullptr, "not a full path"},
      {"relative on Windows", kWindows, "Bin\\ax32.exe", nullptr, "not a full path"},
      {"a drive's current folder", kWindows, "C:Axapta\\Bin\\ax32.exe", nullptr, "not a full path"},
      {"the current drive's root", kWindows, "\\Axapta\\Bin\\ax32.exe", nullptr, "not a full path"},
      {"a Linux path on Windows", kWindows, "/usr/bin/ax32", nullptr, "not a full path"},
      {"nothing exists", kLinux, "/nowhere/ax32 \"/tmp/c\"", nullptr, ""},
      {"empty line", kLinux, "", nullptr, "not a full path"},
      // A missing client never starts the decoy at a shorter prefix.
      {"missing client beside a decoy", kLinux, "/opt/Axapta Client/Bin/gone \"/tmp/c\"", nullptr,
       ""},
      {"missing client beside a decoy, alone", kLinux, "/opt/Axapta Client/Bin/gone", nullptr, ""},
      {"missing client beside a decoy, Windows", kWindows,
       "C:\\Program Files\\Navision\\Axapta Client\\Bin\\nothere.exe \"C:\\t\\c\"", nullptr, ""},
      {"a dash alone is no switch", kWindows, "C:\\Axapta - Test\\Bin\\ax32.exe \"C:\\t\\c\"",
       nullptr, ""},
      {"a slash is a switch on Windows", kWindows, "C:\\Axapta\\Bin\\ax32.exe /x \"C:\\t\\c\"",
       "C:\\Axapta\\Bin\\ax32.exe", "/x \"C:\\t\\c\""},
      {"a Windows switch holding a colon", kWindows, "C:\\Axapta\\Bin\\ax32.exe -aos=aos01:2712",
       "C:\\Axapta\\Bin\\ax32.exe", "-aos=aos01:2712"},
      // On Linux a '/' after a space may go on with the path.
      {"a slash is no switch on Linux", kLinux, "/opt/Axapta /Bin/ax32 \"/tmp/c\"", nullptr, ""},
      {"the whole text, quote and all", kLinux, "/usr/bin/ax32 \"/tmp/c", "/usr/bin/ax32 \"/tmp/c",
       ""},
      {"a quoted argument after the program", kLinux, "/usr/bin/ax32 \"-o x\" -y", "/usr/bin/ax32",
       "\"-o x\" -y"},
  };
  for (const auto& c : cases) {
    const ProgramSearch search = ResolveProgram(c.line, c.platform);
    const auto& resolved = search.found;
    if (c.program == nullptr) {
      EXPECT_FALSE(resolved) << c.label << ": " << resolved->program;
      EXPECT_EQ(search.reason, c.arguments) << c.label;
      continue;
    }
    ASSERT_TRUE(resolved) << c.label;
    EXPECT_EQ(resolved->program, c.program) << c.label;
    EXPECT_EQ(resolved->arguments, c.arguments) << c.label;
  }
}

TEST(FullPath, EachPlatformsFormsAndNoOther) {
  static const struct {
    const char* path;
    bool posix;
    bool windows;
  } cases[] = {
      {"/opt/ax32", true, false},
      {"C:\\Axapta\\ax32.exe", false, true},
      {"c:/Axapta/ax32.exe", false, true},
      {"\\\\server\\share\\ax32.exe", false, true},
      {"//server/share/ax32.exe", true, true},
      {"C:ax32.exe", false, false},
      {"\\ax32.exe", false, false},
      {"\\\\", false, false},
      {"1:\\ax32.exe", false, false},
      {"ax32.exe", false, false},
      {" /opt/ax32", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsFullPosixPath(c.path), c.posix) << c.path;
    EXPECT_EQ(IsFullWindowsPath(c.path), c.windows) << c.path;
  }
  EXPECT_TRUE(NamesAFullPath("\"/opt/a b/ax32\" -x", IsFullPosixPath));
  EXPECT_FALSE(NamesAFullPath("\"ax32\" /opt", IsFullPosixPath));
}

// Windows starts a file by its name only when it is no device and ends in
// .exe or .com; a device name is one in any folder, case and extension.
TEST(WhyWindowsCannotRun, DeviceNamesAndExtensionsTheLoaderRefuses) {
  static const char kDevice[] = "it is a device, not a program";
  static const char kNotAProgram[] = "it is not a program that Windows starts (.exe or .com)";
  static const struct {
    const char* program;
    const char* why;
  } cases[] = {
      {"C:\\Axapta\\Bin\\ax32.exe", ""},
      {"C:\\Axapta\\Bin\\AX32.EXE", ""},
      {"C:\\tools\\run.com", ""},
      {"C:/Axapta/Bin/ax32.exe", ""},
      {"C:\\NUL", kDevice},
      {"C:\\Axapta\\Bin\\COM1", kDevice},
      {"C:\\Axapta\\Bin\\com1.exe", kDevice},
      {"C:\\Axapta\\Bin\\Lpt9", kDevice},
      {"C:\\x\\con.txt", kDevice},
      {"C:\\x\\aux .exe", kDevice},
      {"C:\\x\\prn", kDevice},
      {"C:\\x\\COM10.exe", ""},  // only one digit makes a device
      {"C:\\x\\CONSOLE.exe", ""},
      {"C:\\x\\ax32.bat", kNotAProgram},
      {"C:\\x\\ax32", kNotAProgram},
      {"C:\\x.exe\\ax32", kNotAProgram},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WhyWindowsCannotRun(c.program), c.why) << c.program;
  }
}
