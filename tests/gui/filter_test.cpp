// The file-open dialog's filter, turned into FLTK's notation.
#include "platform/posix/ui/filter.h"

#include <gtest/gtest.h>

TEST(FltkFilter, TurnsTheVclNotationIntoTheChoosers) {
  static const struct {
    const char* vcl;
    const char* fltk;
  } cases[] = {
      // The chooser reads a pattern from the first '(' to the last ')'.
      {"Axapta (ax.exe)|ax32.exe", "Axapta [ax.exe] (ax32.exe)"},
      {"Programs|*.exe;*.com", "Programs ({*.exe,*.com})"},
      {"A|a.x|B|b.x", "A (a.x)\tB (b.x)"},
      {"Lonely description", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FltkFilter(c.vcl), c.fltk) << c.vcl;
}
