// The program's rule for splitting a command line into arguments, and the
// text that a switch takes from the rest of its line.
#ifndef KOVRA_BASE_COMMAND_LINE_RULE_H_
#define KOVRA_BASE_COMMAND_LINE_RULE_H_

#include <string>
#include <string_view>
#include <vector>

// Splits a command line by the program's own rule; argument 0 is included.
// Runs of characters with a code of 32 or less separate the arguments. A
// stretch in double quotes belongs to one argument, and the quotes are
// dropped. An empty pair of quotes where an argument would begin is skipped.
// An argument that comes out empty (a lone quote at the end) ends the list.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// The raw text of `command_line` after its argument `index` (0 is the
// program). SplitCommandLine's rule finds the arguments. Returns "" when the
// line has no such argument.
std::string CommandLineAfter(std::string_view command_line, int index);

// The text that a switch takes from the rest of its command line. The text
// is trimmed. When it then begins and ends with a double quote, that one
// pair is removed. Quotes inside stay, so a caller who wants a text kept
// exactly puts one more pair of quotes around it.
std::string SwitchText(std::string_view rest);

#endif  // KOVRA_BASE_COMMAND_LINE_RULE_H_
