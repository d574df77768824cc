// The program's own texts that are no error report: how it is used, its
// version and its status report.
#ifndef KOVRA_PLATFORM_OUTPUT_H_
#define KOVRA_PLATFORM_OUTPUT_H_

#include <string>

enum class TextKind {
  kAnswer,      // asked for (the usage, the version): standard output
                // natively, a box on Windows
  kUsageError,  // a switch used wrongly: standard error natively, a box on
                // Windows
  kReport,      // the status report: standard output natively; on Windows
                // the standard output the program was given or the console
                // it was started from, otherwise a box
};

// Shows `text` (lines ended by "\n") as `kind` says, under the application
// title where it has a caption. A box's text can be copied (Ctrl+C). Where
// no user can see a box, the text goes to the event log instead.
void ShowText(const std::string& text, TextKind kind);

// The platform's part of the usage text: the program's name as a user types
// it, the switches that ask for the usage and the version, and the lines
// about its store, its temporary folder, the environment and its manual.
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
