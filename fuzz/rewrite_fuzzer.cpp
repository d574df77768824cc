// The rewrite of a configuration file into its launch copy. The first bytes
// of the input choose the client directory, the rest is the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "launch/rewrite.h"
#include "platform/text.h"

namespace {

std::string Upper(std::string_view text) {
  const unsigned char* upper = AnsiUpperCaseTable();
  std::string result(text);
  for (char& c : result) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
  return result;
}

// Every line of a launch copy ends in CR LF, and it holds no NUL.
void CheckLines(std::string_view copy) {
  FUZZ_CHECK(copy.find('\0') == std::string_view::npos);
  FUZZ_CHECK(copy.empty() || copy.substr(copy.size() - 2) == "\r\n");
  for (size_t i = 0; i < copy.size(); ++i) {
    if (copy[i] == '\r') FUZZ_CHECK(i + 1 < copy.size() && copy[i + 1] == '\n');
    if (copy[i] == '\n') FUZZ_CHECK(i > 0 && copy[i - 1] == '\r');
  }
}

// A directory that cannot take part in a placeholder: it has no '%', and its
// first byte is none of the placeholder's letters, so no occurrence can end
// inside it or run across it. (An empty one can: it joins the text around a
// replaced placeholder.)
bool CannotFormPlaceholder(std::string_view dir) {
  if (dir.find_first_of(std::string_view("%\r\n\0", 4)) != std::string_view::npos) return false;
  return !dir.empty() && Upper(kPlaceholder).find(Upper(dir.substr(0, 1))) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string client_dir = input.ConsumeRandomLengthString(64);
  const std::string content = input.ConsumeRemainingBytesAsString();
  const unsigned char* upper = AnsiUpperCaseTable();

  const std::string copy = RewriteConfiguration(content, client_dir, upper);
  CheckLines(copy);

  // Replacing the placeholder by itself changes at most the letters' case.
  const std::string lines = JoinLines(SplitLines(content));
  FUZZ_CHECK(Upper(RewriteConfiguration(content, kPlaceholder, upper)) == Upper(lines));

  if (CannotFormPlaceholder(client_dir)) {
    // Nothing is left to replace, so a second rewrite changes nothing.
    FUZZ_CHECK(Upper(copy).find(Upper(kPlaceholder)) == std::string::npos);
    FUZZ_CHECK(RewriteConfiguration(copy, client_dir, upper) == copy);
  }
  return 0;
}
