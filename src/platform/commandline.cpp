#include "platform/commandline.h"

namespace {

// What CaptureCommandLine took, argument 0 included.
std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void CaptureCommandLine(int argc, char** argv) { Arguments() = PlatformArguments(argc, argv); }

int ParamCount() { return Arguments().empty() ? 0 : static_cast<int>(Arguments().size()) - 1; }

std::string ParamRest(int index) { return PlatformRest(Arguments(), index); }

std::string ParamStr(int index) {
  if (index < 1 || index >= static_cast<int>(Arguments().size())) return "";
  return Arguments()[index];
}
