#include "platform/commandline.h"

#include <gtest/gtest.h>

#include <set>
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
    EXPECT_EQ(SplitCrtArguments("-x " + QuoteArgument(name)), (Args{"-x", name})) << name;
  }
  // A name without quotes or a trailing backslash is the name between quotes.
  EXPECT_EQ(QuoteArgument("C:\\Temp\\AxaptaStart.P.kovra"), "\"C:\\Temp\\AxaptaStart.P.kovra\"");
}

TEST(ResolveProgram, TakesTheLongestPrefixThatNamesAFile) {
  const std::set<std::string> files = {
      "/opt/Axapta",                  // a decoy at a shorter prefix
      "/opt/Axapta Client/Bin/ax32",  // the client
      "/usr/bin/ax32",
      "/opt/x y/ax32 -x",        // a name that swallows a switch
      "/usr/bin/ax32 \"/tmp/c",  // a name that reaches into the copy's path
  };
  auto find = [&](const std::string& name) -> std::optional<std::string> {
    if (files.count(name)) return name;
    return std::nullopt;
  };
  static const struct {
    const char* label;
    const char* line;
    const char* program;  // nullptr: nothing to start
    const char* arguments;
  } cases[] = {
      {"spaces without quotes", "/opt/Axapta Client/Bin/ax32 \"/tmp/c\"",
       "/opt/Axapta Client/Bin/ax32", "\"/tmp/c\""},
      {"a switch stays with the arguments", "/usr/bin/ax32 -x \"/tmp/c\"", "/usr/bin/ax32",
       "-x \"/tmp/c\""},
      {"the longest existing prefix wins", "/opt/x y/ax32 -x \"/tmp/c\"", "/opt/x y/ax32 -x",
       "\"/tmp/c\""},
      {"the whole text", "/usr/bin/ax32", "/usr/bin/ax32", ""},
      {"no prefix reaches into a quoted argument", "/usr/bin/ax32 \"/tmp/c\"", "/usr/bin/ax32",
       "\"/tmp/c\""},
      {"quoted program", "\"/opt/Axapta Client/Bin/ax32\" -x", "/opt/Axapta Client/Bin/ax32",
       " -x"},
      {"quoted program that does not exist", "\"/opt/Axapta Client\" -x", nullptr, ""},
      {"nothing exists", "/nowhere/ax32 \"/tmp/c\"", nullptr, ""},
      {"empty registration", " \"/tmp/c\"", nullptr, ""},
      {"empty line", "", nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto resolved = ResolveProgram(c.line, find);
    if (c.program == nullptr) {
      EXPECT_FALSE(resolved) << c.label;
      continue;
    }
    ASSERT_TRUE(resolved) << c.label;
    EXPECT_EQ(resolved->program, c.program) << c.label;
    EXPECT_EQ(resolved->arguments, c.arguments) << c.label;
  }
}
