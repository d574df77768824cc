#include <string>
#include <vector>

#include "platform/commandline.h"
#include "platform/win32/win32.h"

// The raw command line split by the program's own rule. The C runtime's argv
// is not used: its splitting rule is not the program's.
std::vector<std::string> PlatformArguments(int /*argc*/, char** /*argv*/) {
  return SplitCommandLine(GetCommandLineA());
}

// The raw command line, so that quotes and switches in the text survive.
std::string PlatformRest(const std::vector<std::string>& /*arguments*/, int index) {
  return CommandLineAfter(GetCommandLineA(), index);
}
