// These are the rules by which a Windows C runtime splits its command line
// into arguments, and the quoting that survives them. They work on text alone,
// so every build shares them: the native program splits a client's arguments
// by them, and the launch quotes the copy's path for them.
#ifndef KOVRA_PLATFORM_CRT_ARGUMENTS_H_
#define KOVRA_PLATFORM_CRT_ARGUMENTS_H_

#include <string>
#include <string_view>
#include <vector>

// Splits `line` as a Windows C runtime splits the arguments of its own command
// line: space and tab separate; 2n backslashes and a quote give n backslashes
// and toggle quoting; 2n+1 backslashes and a quote give n backslashes and a
// literal quote; other backslashes are literal; inside quotes, "" is a literal
// quote.
std::vector<std::string> SplitCrtArguments(std::string_view line);

// Returns `argument` in double quotes such that SplitCrtArguments gives it
// back as one argument. For a text without quotes and trailing backslashes
// the result is just the text between two quotes.
std::string QuoteArgument(std::string_view argument);

#endif  // KOVRA_PLATFORM_CRT_ARGUMENTS_H_
