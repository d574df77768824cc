#include "platform/program_finder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

TEST(ResolveProgram, TakesTheLongestPrefixThatNamesAFile) {
  const std::set<std::string> files = {
      "/opt/Axapta",                  // a decoy at a shorter prefix
      "/opt/Axapta Client/Bin/ax32",  // the client
      "/usr/bin/ax32",
      "/opt/x y/ax32 -x",                     // a name that swallows a switch
      "/usr/bin/ax32 \"/tmp/c",               // a name that reaches into the copy's path
      "C:\\Program Files\\Navision\\Axapta",  // a decoy beside a missing client
      "C:\\Axapta\\Bin\\ax32.exe",
      "C:\\Axapta",  // a decoy before a folder named with a dash
  };
  auto find = [&](const std::string& name) -> std::optional<std::string> {
    if (files.count(name)) return name;
    return std::nullopt;
  };
  constexpr const char* kLinux = "-";
  constexpr const char* kWindows = "-/";
  static const struct {
    const char* label;
    const char* switch_marks;
    const char* line;
    const char* program;  // nullptr: nothing to start
    const char* arguments;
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
      {"no prefix reaches into a quoted argument", kLinux, "/usr/bin/ax32 \"/tmp/c\"",
       "/usr/bin/ax32", "\"/tmp/c\""},
      {"quoted program", kLinux, "\"/opt/Axapta Client/Bin/ax32\" -x",
       "/opt/Axapta Client/Bin/ax32", " -x"},
      {"quoted program that does not exist", kLinux, "\"/opt/Axapta Client\" -x", nullptr, ""},
      {"nothing exists", kLinux, "/nowhere/ax32 \"/tmp/c\"", nullptr, ""},
      {"empty registration", kLinux, " \"/tmp/c\"", nullptr, ""},
      {"empty line", kLinux, "", nullptr, ""},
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
      {"a quoted argument after the program", kLinux, "/usr/bin/ax32 \"/opt/x\" -y",
       "/usr/bin/ax32", "\"/opt/x\" -y"},
  };
  for (const auto& c : cases) {
    const auto resolved = ResolveProgram(c.line, find, c.switch_marks);
    if (c.program == nullptr) {
      EXPECT_FALSE(resolved) << c.label << ": " << resolved->program;
      continue;
    }
    ASSERT_TRUE(resolved) << c.label;
    EXPECT_EQ(resolved->program, c.program) << c.label;
    EXPECT_EQ(resolved->arguments, c.arguments) << c.label;
  }
}
