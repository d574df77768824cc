// What both installers' uninstalls meet at the extension: still ours, taken
// by another program, or ours with another program's value beside it; and
// what each must leave (see ExpectOnlyOursRemoved).
#ifndef KOVRA_TESTS_WINE_UNINSTALL_CASES_H_
#define KOVRA_TESTS_WINE_UNINSTALL_CASES_H_

struct UninstallCase {
  const char* label;
  const char* extension_before;  // the extension's value at the uninstall
  const char* other_value;       // a value another program added, or ""
  const char* extension_after;
};

inline constexpr UninstallCase kUninstallCases[] = {
    {"still ours", "Axapta.Dravelo.AXCFile", "", "<missing>"},
    {"taken by another program", "Other.File", "", "Other.File"},
    // Wine's reg shows a key's unset default value so.
    {"ours, with another program's value", "Axapta.Dravelo.AXCFile", "text/plain",
     "(value not set)"},
};

#endif  // KOVRA_TESTS_WINE_UNINSTALL_CASES_H_
