// The usage text and the version notice.
#ifndef KOVRA_APP_USAGE_H_
#define KOVRA_APP_USAGE_H_

#include <string>

// The usage text for this platform, each line ended by "\n".
std::string UsageText();

// What --version says after the program's name and version: the copyright,
// the licence and the warranty, each line ended by "\n".
std::string VersionNotice();

#endif  // KOVRA_APP_USAGE_H_
