// The file-open dialog's filter, turned into FLTK's notation.
#include "platform/posix/ui/filter.h"

#include <gtest/gtest.h>

TEST(FltkFilter, TurnsTheVclNotationIntoTheChoosers) {
  static const struct {
    const char* vcl;
    const char* fltk;
  } cases[] = {
      // The chooser reads a pattern from the first '(' to the last ')'.
      // A program's name matches the Linux build of it too, with no ".exe".
      {"Axapta (ax.exe)|ax32.exe", "Axapta [ax.exe] ({ax32.exe,ax32})"},
      {"Upper|AX32.EXE", "Upper ({AX32.EXE,AX32})"},
      {"Two|a.exe;b.txt", "Two ({a.exe,a,b.txt})"},
      // Only a name: "*" would show every file, ".exe" nothing at all.
      {"Programs|*.exe;*.com", "Programs ({*.exe,*.com})"},
      {"Wild|ax?.exe", "Wild (ax?.exe)"},
      {"Bare|.exe", "Bare (.exe)"},
      {"A|a.x|B|b.x", "A (a.x)\tB (b.x)"},
      {"Lonely description", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FltkFilter(c.vcl), c.fltk) << c.vcl;
}
