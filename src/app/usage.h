// How the program is used, as --help (or /? on Windows) and a misused switch
// show it.
#ifndef KOVRA_APP_USAGE_H_
#define KOVRA_APP_USAGE_H_

#include <string>

// The usage text, lines ended by "\n", for this platform.
std::string UsageText();

#endif  // KOVRA_APP_USAGE_H_
