#include "base/command_line_rule.h"

#include "base/text.h"

namespace {

// Reads the argument that begins at or after `i` by the program's rule into
// `argument`; returns the position after it. An empty argument means that
// the line has no more.
size_t ScanArgument(std::string_view line, size_t i, std::string& argument) {
  const size_t n = line.size();
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i + 1 < n && line[i] == '"' && line[i + 1] == '"') {
      i += 2;
    } else {
      break;
    }
  }
  argument.clear();
  while (i < n && !IsBlank(line[i])) {
    if (line[i] == '"') {
      ++i;
      while (i < n && line[i] != '"') argument += line[i++];
      if (i < n) ++i;
    } else {
      argument += line[i++];
    }
  }
  return i;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> arguments;
  std::string argument;
  for (size_t i = ScanArgument(command_line, 0, argument); !argument.empty();
       i = ScanArgument(command_line, i, argument)) {
    arguments.push_back(argument);
  }
  return arguments;
}

std::string CommandLineAfter(std::string_view command_line, int index) {
  std::string argument;
  size_t i = 0;
  for (int scanned = 0; scanned <= index; ++scanned) {
    i = ScanArgument(command_line, i, argument);
    if (argument.empty()) return "";
  }
  return std::string(command_line.substr(i));
}

std::string SwitchText(std::string_view rest) {
  std::string text = Trim(rest);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}
