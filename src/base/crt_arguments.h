// The rules by which a Windows C runtime splits its command line into
// arguments, and a quoting that survives them. Both builds start the client
// by these rules.
#ifndef KOVRA_BASE_CRT_ARGUMENTS_H_
#define KOVRA_BASE_CRT_ARGUMENTS_H_

#include <string>
#include <string_view>
#include <vector>

// Splits `line` as a Windows C runtime splits its own command line:
// - Space and tab separate arguments.
// - 2n backslashes and a quote give n backslashes, and the quote starts or
//   ends a quoted stretch.
// - 2n+1 backslashes and a quote give n backslashes and a literal quote.
// - Other backslashes are literal.
// - Inside quotes, "" is a literal quote.
std::vector<std::string> SplitCrtArguments(std::string_view line);

// Puts `argument` in double quotes so that SplitCrtArguments gives it back as
// one argument. A text without quotes and trailing backslashes just gets a
// quote on each side.
std::string QuoteArgument(std::string_view argument);

#endif  // KOVRA_BASE_CRT_ARGUMENTS_H_
