// The one-pass rewrite against the whole-text rewrite on every short sequence
// of the tokens that steer it (a '%', whole and broken placeholders, NUL, CR,
// LF, plain text), fed in two pieces split at every byte, with and without a
// long tail that puts whole placeholders and words in one piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "launch/rewrite.h"
#include "platform/system_text.h"
#include "rewrite_reference.h"

using namespace std::string_literals;

namespace {

// With the launch's own output buffer, and with a tiny one that the copy
// fills over and over; each piece in an allocation of its own.
std::string RewriteInTwoPieces(const std::string& content, size_t split, const std::string& dir,
                               bool tiny_output) {
  std::vector<size_t> sizes = {split, content.size() - split};
  if (split == 0) sizes = {content.size()};
  return OnePassRewrite(TextEncoding::kSingleByte, content, dir, AnsiUpperCaseTable(), sizes,
                        tiny_output ? 16 : ConfigurationRewriter::kDefaultOutputSize);
}

}  // namespace

TEST(ConfigurationRewriterPieces, EveryShortTokenSequenceAtEverySplit) {
  const std::vector<std::string> tokens = {
      "%", "%PROGRAMFILES%\\navision\\Axapta Client", "%programfiles%\\Nav", "\0"s, "\r", "\n",
      "x"};
  const std::vector<std::string> tails = {"", std::string(40, '%'), "\0"s + std::string(40, '%')};
  const std::vector<std::string> dirs = {"D", "", "a\rb\n"};
  int failures = 0;
  for (size_t count = 0; count <= 3; ++count) {
    std::vector<size_t> pick(count, 0);
    for (;;) {
      std::string head;
      for (size_t t : pick) head += tokens[t];
      for (const std::string& tail : tails) {
        const std::string content = head + tail;
        for (const std::string& dir : dirs) {
          const std::string expected = RewriteConfiguration(content, dir, AnsiUpperCaseTable());
          for (size_t split = 0; split <= content.size() && failures < 5; ++split) {
            for (const bool tiny_output : {false, true}) {
              if (RewriteInTwoPieces(content, split, dir, tiny_output) != expected) {
                ++failures;
                ADD_FAILURE() << "split at " << split << " of " << testing::PrintToString(content)
                              << " with directory " << testing::PrintToString(dir)
                              << (tiny_output ? ", tiny output" : "");
              }
            }
          }
        }
      }
      size_t i = 0;
      while (i < count && ++pick[i] == tokens.size()) pick[i++] = 0;
      if (i == count) break;
    }
  }
}
