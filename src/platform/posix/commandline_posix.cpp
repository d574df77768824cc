#include <string>
#include <vector>

#include "platform/commandline.h"

// argv as the shell split it, less its empty arguments after argument 0: the
// program's own rule skips an empty pair of quotes too, so `kovra_config ""`
// opens the dialog.
std::vector<std::string> PlatformArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    if (i == 0 || argv[i][0] != '\0') arguments.emplace_back(argv[i]);
  }
  return arguments;
}

// The shell has split the text already; its arguments come back joined.
std::string PlatformRest(const std::vector<std::string>& arguments, int index) {
  std::string rest;
  for (size_t i = static_cast<size_t>(index) + 1; i < arguments.size(); ++i) {
    if (!rest.empty()) rest += ' ';
    rest += arguments[i];
  }
  return rest;
}
