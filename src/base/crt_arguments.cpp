/*
 * Splits a command line in one pass with a quote flag, and quotes an argument by doubling
 * backslashes exactly where that pass halves them, so the two must change together.
 */
#include "base/crt_arguments.h"

std::vector<std::string> SplitCrtArguments(std::string_view line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == n) break;
    std::string argument;
    bool quoted = false;
    // An opening quote also enters this loop, so `""` yields an empty argument; an unclosed quote
    // runs to the end of the line.
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        size_t backslashes = 0;
        while (i < n && line[i] == '\\') ++backslashes, ++i;
        if (i < n && line[i] == '"') {
          argument.append(backslashes / 2, '\\');
          // After an even count the quote stays at `i`, and the next pass takes it as a delimiter.
          if (backslashes % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += line[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string QuoteArgument(std::string_view argument) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // The one extra backslash makes the quote literal: `a\"b` becomes `"a\\\"b"`.
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Undoubled, a trailing backslash would turn the closing quote into text.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}
