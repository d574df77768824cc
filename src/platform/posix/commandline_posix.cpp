#include <string>
#include <vector>

#include "platform/commandline.h"

namespace {

// argv as the system handed it over; the shell has split it already.
std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void CaptureCommandLine(int argc, char** argv) { Arguments().assign(argv, argv + argc); }

int ParamCount() { return Arguments().empty() ? 0 : static_cast<int>(Arguments().size()) - 1; }

std::string ParamStr(int index) {
  if (index < 1 || index >= static_cast<int>(Arguments().size())) return "";
  return Arguments()[index];
}
