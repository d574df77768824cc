#include <string>
#include <vector>

#include "platform/commandline.h"

namespace {

// argv as the system handed it over, less its empty arguments; the shell has
// split it already.
std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

// An empty argument is skipped, as the program's own rule skips an empty pair
// of quotes: `kovra_config ""` opens the dialog.
void CaptureCommandLine(int argc, char** argv) {
  Arguments().clear();
  for (int i = 0; i < argc; ++i) {
    if (i == 0 || argv[i][0] != '\0') Arguments().emplace_back(argv[i]);
  }
}

int ParamCount() { return Arguments().empty() ? 0 : static_cast<int>(Arguments().size()) - 1; }

std::string ParamStr(int index) {
  if (index < 1 || index >= static_cast<int>(Arguments().size())) return "";
  return Arguments()[index];
}
