// The rewrite of a configuration file into its launch copy. The one-pass
// rewrite that the launch uses must give, for any file fed in pieces of any
// size, byte for byte what the tests' whole-text rewrite gives; and the
// whole-text rewrite keeps its own properties. The first bytes of the input choose an
// upper-case mapping, the client directory, the output and piece sizes; the
// rest is the file, whose own first bytes tell its encoding as they do for the
// launch: a file with a UTF-16 mark is rewritten a 16-bit unit at a time, and
// its client directory is taken as bytes in the file's byte order.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "check.h"
#include "launch/rewrite.h"
#include "platform/system_text.h"
#include "rewrite_reference.h"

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

// The system's mapping, or one where some bytes, line ends and NUL among
// them, map to other bytes' upper case, as a code page's table may: more
// bytes can then start the placeholder, and it can run across line endings.
std::array<unsigned char, 256> UpperTable(FuzzedDataProvider& input) {
  std::array<unsigned char, 256> table;
  const unsigned char* ascii = AnsiUpperCaseTable();
  for (int c = 0; c < 256; ++c) table[c] = ascii[c];
  const int changes = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < changes; ++i) {
    const auto from = input.ConsumeIntegral<unsigned char>();
    table[from] = ascii[input.ConsumeIntegral<unsigned char>()];
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::array<unsigned char, 256> table = UpperTable(input);
  const std::string client_dir = input.ConsumeRandomLengthString(64);
  const size_t output_size = input.ConsumeIntegralInRange<size_t>(1, 80);
  std::vector<size_t> pieces(input.ConsumeIntegralInRange(1, 4));
  for (size_t& piece : pieces) piece = input.ConsumeIntegralInRange<size_t>(1, 100);
  const std::string content = input.ConsumeRemainingBytesAsString();

  const TextEncoding encoding = *EncodingOfStart(content, true);
  // Fed as the launch feeds it, in pieces, each in an allocation of exactly
  // its size so that a read past a piece is caught, stopping once the text
  // has ended.
  bool bad_output = false;
  FUZZ_CHECK(OnePassRewrite(encoding, content, client_dir, table.data(), pieces, output_size,
                            &bad_output) ==
             RewriteConfiguration(encoding, content, client_dir, table.data()));
  FUZZ_CHECK(!bad_output);
  if (encoding != TextEncoding::kSingleByte) {
    // The copy keeps the mark, and UTF-16 stays whole units.
    const std::string copy = RewriteConfiguration(encoding, content, client_dir, table.data());
    FUZZ_CHECK(copy.substr(0, ByteOrderMark(encoding).size()) == ByteOrderMark(encoding));
    FUZZ_CHECK(encoding == TextEncoding::kUtf8 || copy.size() % 2 == 0);
    return 0;
  }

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
