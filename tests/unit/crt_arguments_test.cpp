/*
 * Checks SplitCrtArguments against the C runtime's quoting rules, then uses it to prove
 * QuoteArgument, whose output must split back into the very same name.
 */
#include "base/crt_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Args = std::vector<std::string>;

// Backslashes count only before a quote: "a\\" b has two, giving one backslash and a closing
// quote, while a third makes the quote literal. Unlike SplitCommandLine, an empty pair here is an
// argument.
TEST(SplitCrtArguments, FollowsTheCRuntimeRules) {
  static const struct {
    const char* label;
    std::string line;
    Args expected;
  } cases[] = {
      {"plain", "a b\tc", {"a", "b", "c"}},
      {"leading and trailing blanks", "  a  ", {"a"}},
      {"quoted with spaces",
       "-x \"C:\\Temp\\AxaptaStart.P.kovra\"",
       {"-x", "C:\\Temp\\AxaptaStart.P.kovra"}},
      {"empty quotes are an empty argument", "\"\" a", {"", "a"}},
      {"escaped quote", "a\\\"b", {"a\"b"}},
      {"even backslashes before a quote", "\"a\\\\\" b", {"a\\", "b"}},
      {"odd backslashes before a quote", "\"a\\\\\\\"b\"", {"a\\\"b"}},
      {"backslashes not before a quote are literal", "a\\\\b\\", {"a\\\\b\\"}},
      {"doubled quote inside quotes", "\"a\"\"b\"", {"a\"b"}},
      {"newline is not a separator", "a\nb", {"a\nb"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCrtArguments(c.line), c.expected) << c.label;
  }
}

TEST(QuoteArgument, GivesBackExactlyOneArgument) {
  // Names that break naive quoting: an inner quote could end the argument early, a final backslash
  // could escape the closing quote, and an empty name could vanish.
  static const char* const names[] = {
      "/tmp/AxaptaStart.Prod.kovra",
      "C:\\Temp\\AxaptaStart.Prod.kovra",
      "/tmp/AxaptaStart.a\" -evil \"b.kovra",
      "/tmp/AxaptaStart.\\\"x\\\\\".kovra",
      "ends in backslash\\",
      "",
      "$(rm -rf ~); `id` & | > <",
  };
  for (const char* name : names) {
    // The leading -x shows that the name stays a separate argument, and comparing the whole list
    // also catches extra ones.
    EXPECT_EQ(SplitCrtArguments("-x " + QuoteArgument(name)), (Args{"-x", name})) << name;
  }
  // A name without quotes or a trailing backslash is the name between quotes.
  EXPECT_EQ(QuoteArgument("C:\\Temp\\AxaptaStart.P.kovra"), "\"C:\\Temp\\AxaptaStart.P.kovra\"");
}
