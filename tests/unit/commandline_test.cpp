/*
 * Checks, through tables of raw command lines, three functions that cut up a line without the C
 * runtime's rules. SplitCommandLine breaks it into arguments, CommandLineAfter returns the
 * untouched text behind the argument at an index, and SwitchText trims such a rest down to one
 * value. The rows for the last two use the same kind of text, so a path with blanks or quotes can
 * be followed from line to value.
 */
#include "platform/commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/command_line_rule.h"

using Args = std::vector<std::string>;

// Quotes group blanks and are dropped, while a backslash has no special meaning: a\"b" gives a\b.
// An empty pair at an argument's start yields no argument, so the index of what follows does not
// move.
TEST(SplitCommandLine, FollowsTheProgramsOwnRule) {
  // The control-code row is written as several literals because a \x escape takes all hex digits
  // after it: "\x01b" would be one character, not code 1 and a b.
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

// The rest of a raw line after an argument keeps its quotes and blanks; the
// arguments before it are found by the splitting rule.
TEST(CommandLineAfter, KeepsTheRestAsItStands) {
  static const struct {
    const char* label;
    std::string line;
    // Counts as SplitCommandLine does, with the program at 0 and skipped empty pairs left out: in
    // prog "" /register x the switch is 1. An index past the last argument gives an empty rest.
    int index;
    // Starts right behind the argument, or behind its closing quote, so the separating blank is
    // still there.
    std::string expected;
  } cases[] = {
      {"after the switch", "prog /register C:\\a b", 1, " C:\\a b"},
      {"a quoted program first", "\"C:\\Program Files\\K.exe\" /register x", 1, " x"},
      {"quotes in the rest stay", "prog /register \"\"C:\\a\" -x\"", 1, " \"\"C:\\a\" -x\""},
      {"blanks in the rest stay", "prog /register\t a  b \t", 1, "\t a  b \t"},
      {"a quoted switch", "prog \"/register\" x", 1, " x"},
      {"empty pairs before the switch are skipped", "prog \"\" /register x", 1, " x"},
      {"nothing after the switch", "prog /register", 1, ""},
      {"no such argument", "prog", 1, ""},
      {"after the program", "prog a b", 0, " a b"},
      {"an unclosed quote in the program", "\"prog a b", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLineAfter(c.line, c.index), c.expected) << c.label;
  }
}

// One pair of quotes around the whole goes, and nothing else: so a text that
// must be kept exactly arrives whole when one more pair is put around it.
TEST(SwitchText, TrimsAndDropsOnePairAroundTheWhole) {
  // Outer blanks go first, then one pair of quotes, and what was inside is not trimmed again:
  // blank " a " blank becomes " a ", then a with a blank on either side. The pair must be the
  // first and last characters, so "C:\Given Folder\ax32.exe" -x keeps its quotes, and a lone quote
  // cannot serve as both ends.
  static const struct {
    const char* label;
    std::string rest;
    std::string expected;
  } cases[] = {
      {"plain", " C:\\Axapta\\Bin\\ax32.exe", "C:\\Axapta\\Bin\\ax32.exe"},
      {"quoted with spaces", " \"C:\\Given Folder\\ax32.exe\"", "C:\\Given Folder\\ax32.exe"},
      {"a quoted program with a switch, quoted again", " \"\"C:\\Given Folder\\ax32.exe\" -x\"",
       "\"C:\\Given Folder\\ax32.exe\" -x"},
      {"a quoted program with a switch, as it is", " \"C:\\Given Folder\\ax32.exe\" -x",
       "\"C:\\Given Folder\\ax32.exe\" -x"},
      {"copy as path, quoted again", " \"\"C:\\A B\\ax32.exe\"\"", "\"C:\\A B\\ax32.exe\""},
      {"a trailing backslash stays", " \"C:\\Axapta\\Bin\\\"", "C:\\Axapta\\Bin\\"},
      {"blanks inside the quotes stay", " \" a \" ", " a "},
      {"only one pair goes", "\"\"\"\"", "\"\""},
      {"a lone quote stays", " \" ", "\""},
      {"an empty pair is empty", " \"\" ", ""},
      {"blanks only", " \t ", ""},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SwitchText(c.rest), c.expected) << c.label;
  }
}
