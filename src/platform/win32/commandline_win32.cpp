#include <string>
#include <vector>

#include "platform/commandline.h"
#include "platform/win32/win32.h"

namespace {

// The raw command line split by the program's own rule, argument 0 included.
std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments = SplitCommandLine(GetCommandLineA());
  return arguments;
}

}  // namespace

// The C runtime's argv is not used: its splitting rule is not the program's.
void CaptureCommandLine(int /*argc*/, char** /*argv*/) { Arguments(); }

int ParamCount() { return Arguments().empty() ? 0 : static_cast<int>(Arguments().size()) - 1; }

std::string ParamStr(int index) {
  if (index < 1 || index >= static_cast<int>(Arguments().size())) return "";
  return Arguments()[index];
}
