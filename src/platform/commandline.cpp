#include "platform/commandline.h"

#include <utility>

#include "platform/text.h"

namespace {

// The arguments that CaptureCommandLine took, argument 0 included.
std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void CaptureCommandLine(int argc, char** argv) { Arguments() = PlatformArguments(argc, argv); }

int ParamCount() { return Arguments().empty() ? 0 : static_cast<int>(Arguments().size()) - 1; }

std::string ParamStr(int index) {
  if (index < 1 || index >= static_cast<int>(Arguments().size())) return "";
  return Arguments()[index];
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    for (;;) {
      while (i < n && IsBlank(line[i])) ++i;
      if (i + 1 < n && line[i] == '"' && line[i + 1] == '"') {
        i += 2;
      } else {
        break;
      }
    }
    std::string argument;
    while (i < n && !IsBlank(line[i])) {
      if (line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"') argument += line[i++];
        if (i < n) ++i;
      } else {
        argument += line[i++];
      }
    }
    if (argument.empty()) break;
    arguments.push_back(std::move(argument));
  }
  return arguments;
}
