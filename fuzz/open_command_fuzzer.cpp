// The served product's open command stripped down to a program path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "association/association.h"
#include "check.h"

namespace {

// The oracle's own blank, not the program's, so that a change to the
// program's rule shows.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The same rule written as one pass: quotes dropped, then the shell's
// argument placeholders (%1 to %9, %L, %V, %*, in any case) dropped in a
// left-to-right scan that never looks at what it has already dropped, then
// the blanks at both ends.
std::string StripInOnePass(std::string_view command) {
  std::string unquoted;
  for (char c : command) {
    if (c != '"') unquoted += c;
  }
  std::string stripped;
  for (size_t i = 0; i < unquoted.size(); ++i) {
    if (unquoted[i] == '%' && i + 1 < unquoted.size() &&
        std::string_view("123456789lLvV*").find(unquoted[i + 1]) != std::string_view::npos) {
      ++i;
    } else {
      stripped += unquoted[i];
    }
  }
  size_t begin = 0;
  size_t end = stripped.size();
  while (begin < end && IsBlank(stripped[begin])) ++begin;
  while (end > begin && IsBlank(stripped[end - 1])) --end;
  return stripped.substr(begin, end - begin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string command(reinterpret_cast<const char*>(data), size);
  const std::string path = StripOpenCommand(command);
  FUZZ_CHECK(path == StripInOnePass(command));
  FUZZ_CHECK(path.find('"') == std::string::npos);
  FUZZ_CHECK(path.empty() || (!IsBlank(path.front()) && !IsBlank(path.back())));
  return 0;
}
