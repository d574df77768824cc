// The rewrite's rules on the cases that show them: the whole-text reference
// piece by piece, and the launch's one-pass rewrite beside it.
#include "launch/rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "platform/system_text.h"
#include "rewrite_reference.h"

using namespace std::string_literals;
using Lines = std::vector<std::string>;

namespace {

// The launch's rewrite, the whole file in one piece.
std::string OnePass(std::string_view content, std::string_view client_dir) {
  // Declared before the rewriter, whose callback holds a reference to it, so it outlives the
  // rewriter. Unlike OnePassRewrite, this feeds even an empty content once.
  std::string copy;
  ConfigurationRewriter rewriter(client_dir, AnsiUpperCaseTable(),
                                 [&copy](std::string_view piece) { copy.append(piece); });
  rewriter.Feed(content);
  rewriter.Finish();
  return copy;
}

}  // namespace

// The cases pin how endings pair up. In "a\r\r\nb" the first CR ends "a", and since another CR
// follows, it stands alone; the second CR takes the LF with it and ends an empty line, giving "a",
// "" and "b".
TEST(SplitLines, EndsLinesAtCrLfCrAndLfAndTheTextAtNul) {
  static const struct {
    const char* label;
    // A std::string, not a char pointer, so that the cases with the s suffix keep their NUL and
    // what follows it.
    std::string text;
    // {} means no line at all and {""} one empty line; the empty text and a lone CR LF differ in
    // just this.
    Lines lines;
  } cases[] = {
      {"empty", "", {}},
      {"one line, no ending", "a", {"a"}},
      {"final ending starts no line", "a\r\n", {"a"}},
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"LF CR is two endings", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"only CR LF", "\r\n", {""}},
      {"empty lines", "\n\n", {"", ""}},
      {"NUL ends the text", "a\nb\0c\nd"s, {"a", "b"}},
      {"NUL first", "\0abc"s, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.label;
  }
}

// No lines and one empty line stay apart after joining too, as "" and "\r\n", so an empty file
// does not gain a line in its copy.
TEST(JoinLines, EveryLineEndsInCrLf) {
  EXPECT_EQ(JoinLines({}), "");
  EXPECT_EQ(JoinLines({""}), "\r\n");
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// In the joint case, "aab" keeps its first 'a' because "aa" is no match, then "ab" turns into "b".
// The result "ab" would match again, but the search has already passed that 'a' and never looks
// back at its own output.
TEST(ReplaceIgnoreCase, LeftToRightWithoutSearchingReplacedText) {
  const unsigned char* upper = AnsiUpperCaseTable();
  static const struct {
    const char* label;
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"every occurrence", "xAbyabz", "ab", "-", "x-y-z"},
      {"case of the rest kept", "AbC aBc", "abc", "d", "d d"},
      {"overlaps taken from the left", "aaa", "aa", "b", "ba"},
      {"replacement is not searched again", "ab", "ab", "abab", "abab"},
      {"replacement forms a new match only across the joint", "aab", "ab", "b", "ab"},
      {"no match", "abc", "x", "y", "abc"},
      {"removed", "xaby", "ab", "", "xy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceIgnoreCase(c.text, c.from, c.to, upper), c.result) << c.label;
  }
}

TEST(RewriteConfiguration, ReplacesThePlaceholderAndWritesCrLfLines) {
  const unsigned char* upper = AnsiUpperCaseTable();
  // Ends in a backslash, which is why a placeholder followed by \Bin gives two in the expected
  // copy.
  const std::string dir = "C:\\Program Files\\Navision\\Axapta Client\\";
  static const struct {
    const char* label;
    std::string input;
    std::string output;
  } cases[] = {
      {"empty file", "", ""},
      {"only CR LF", "\r\n", "\r\n"},
      {"LF endings become CR LF", "a\nb\n", "a\r\nb\r\n"},
      {"last line gets an ending", "a", "a\r\n"},
      {"placeholder then \\Bin gives two backslashes",
       "Path=%programfiles%\\Navision\\Axapta Client\\Bin\n",
       "Path=C:\\Program Files\\Navision\\Axapta Client\\\\Bin\r\n"},
      {"mixed case, several on a line",
       "%ProgramFiles%\\NAVISION\\axapta client;%PROGRAMFILES%\\navision\\AXAPTA CLIENT",
       "C:\\Program Files\\Navision\\Axapta Client\\;C:\\Program Files\\Navision\\Axapta "
       "Client\\\r\n"},
      {"NUL ends the copy", "a\r\nb\0%programfiles%\\Navision\\Axapta Client\r\n"s, "a\r\nb\r\n"},
      {"near miss stays", "%programfiles%\\Navision\\Axapta Clien",
       "%programfiles%\\Navision\\Axapta Clien\r\n"},
  };
  // Both rewrites are held to the output written out by hand, so an error they share would still
  // show here, where comparing one with the other would miss it.
  for (const auto& c : cases) {
    EXPECT_EQ(RewriteConfiguration(c.input, dir, upper), c.output) << c.label;
    EXPECT_EQ(OnePass(c.input, dir), c.output) << c.label << ", one pass";
  }
}

// The text around the placeholder joins the first and last lines of the directory: 'x' goes before
// "a" and 'y' after "d", so four lines come out, "xa", "b", "c" and "dy". The lone CR and lone LF
// inside the directory become CR LF like those of the file.
TEST(RewriteConfiguration, ClientDirectoryWithLineBreaksIsSplitAgain) {
  const unsigned char* upper = AnsiUpperCaseTable();
  const std::string with_breaks = "x%programfiles%\\navision\\axapta clienty";
  const std::string expected =
      "xa\r\nb\r\nc\r\nd"
      "y\r\n";
  EXPECT_EQ(RewriteConfiguration(with_breaks, "a\rb\nc\r\nd", upper), expected);
  EXPECT_EQ(OnePass(with_breaks, "a\rb\nc\r\nd"), expected);
  // No registration: the placeholder is removed.
  const std::string no_registration = "[%programfiles%\\Navision\\Axapta Client]\n";
  // With an empty directory only the placeholder goes; the brackets close up on one line, which
  // keeps its ending.
  EXPECT_EQ(RewriteConfiguration(no_registration, "", upper), "[]\r\n");
  EXPECT_EQ(OnePass(no_registration, ""), "[]\r\n");
}
