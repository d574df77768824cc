#include "platform/commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheProgramsOwnRule) {
  static const struct {
    const char* label;
    std::string line;
    Args expected;
  } cases[] = {
      {"program only", "KOVRA_Config.exe", {"KOVRA_Config.exe"}},
      {"empty line", "", {}},
      {"one argument", "prog Prod.kovra", {"prog", "Prod.kovra"}},
      {"quoted path with spaces",
       "\"C:\\Tools\\K.exe\" \"C:\\My Files\\Prod.kovra\"",
       {"C:\\Tools\\K.exe", "C:\\My Files\\Prod.kovra"}},
      {"quotes inside an argument drop", "prog a\"b c\"d", {"prog", "ab cd"}},
      {"empty pair at an argument start is skipped", "prog \"\" x", {"prog", "x"}},
      {"several empty pairs are skipped", "prog \"\"\"\" x", {"prog", "x"}},
      {"empty pair inside an argument adds nothing", "prog a\"\"b", {"prog", "ab"}},
      {"only an empty pair", "prog \"\"", {"prog"}},
      {"every code up to 32 is white space",
       std::string("prog\ta\x01"
                   "b\x1f"
                   "c\x20"
                   "d"),
       {"prog", "a", "b", "c", "d"}},
      {"bytes above 127 belong to arguments", "prog \xe6\xf8\xe5", {"prog", "\xe6\xf8\xe5"}},
      {"unclosed quote runs to the end", "prog \"a b", {"prog", "a b"}},
      {"lone quote at the end is no argument", "prog a \"", {"prog", "a"}},
      {"backslashes are plain", "prog a\\\"b\"", {"prog", "a\\b"}},
      {"switch keeps its case", "prog /FIRSTRUN", {"prog", "/FIRSTRUN"}},
      {"two arguments", "prog /firstrun x", {"prog", "/firstrun", "x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.label;
  }
}
