#include <string>
#include <vector>

#include "base/command_line_rule.h"
#include "platform/commandline.h"
#include "platform/win32/wide.h"

// The raw command line split by the program's own rule. The C runtime's argv
// is not used: its splitting rule is not the program's, and it holds the
// ANSI code page's look-alikes of the letters that the code page lacks.
std::vector<std::string> PlatformArguments(int /*argc*/, char** /*argv*/) {
  return SplitCommandLine(Utf8(GetCommandLineW()));
}

// The raw command line, so that quotes and switches in the text survive.
std::string PlatformRest(const std::vector<std::string>& /*arguments*/, int index) {
  return CommandLineAfter(Utf8(GetCommandLineW()), index);
}
