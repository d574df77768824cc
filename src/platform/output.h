// The program's texts that are not error reports: the usage, the version and
// the status report.
#ifndef KOVRA_PLATFORM_OUTPUT_H_
#define KOVRA_PLATFORM_OUTPUT_H_

#include <string>

enum class TextKind {
  kAnswer,      // asked for (the usage, the version): goes to standard
                // output natively, and into a box on Windows
  kUsageError,  // a switch used wrongly: goes to standard error natively,
                // and into a box on Windows
  kReport,      // the status report: goes to standard output natively. On
                // Windows it goes to the standard output the program was
                // given, else to the console it was started from, else
                // into a box
  kNote,        // a remark beside a result that was reached (/register's):
                // goes to standard error natively. On Windows it goes where
                // a report goes but never into a box, because installers run
                // /register where a box would wait for nobody
};

// Shows `text` (lines ended by "\n") where `kind` says. A box has the
// application title as its caption, and Ctrl+C copies its text. On Windows,
// where no user can see a box, the text goes to the event log instead.
void ShowText(const std::string& text, TextKind kind);

// The platform's part of the usage text: the program's name as a user types
// it, the switches that ask for the usage and the version, and the lines
// about the store, the temporary folder, the environment and the manual.
struct UsagePlatform {
  bool windows;  // the Windows build, whose switches all begin with '/'
  std::string program;
  std::string help_switches;     // "--help, -h"
  std::string version_switches;  // "--version", or "" when there is none
  std::string file_example;      // a configuration file's path
  std::string switch_like_file;  // how a file named like a switch is given
  std::string store;
  std::string temp_folder;
  std::string environment;
  std::string manual;
};
const UsagePlatform& PlatformUsage();

#endif  // KOVRA_PLATFORM_OUTPUT_H_
