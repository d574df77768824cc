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

// The entries the chooser shows: each description verbatim, parentheses and
// all, beside the pattern it filters by.
TEST(FilterEntries, KeepEachDescriptionAsItStands) {
  static const struct {
    const char* vcl;
    std::vector<FilterEntry> entries;
  } cases[] = {
      {"Axapta (ax.exe)|ax32.exe", {{"Axapta (ax.exe)", "{ax32.exe,ax32}"}}},
      {"A (x) & @b|a.x|B|b.x", {{"A (x) & @b", "a.x"}, {"B", "b.x"}}},
      {"Lonely description", {}},
  };
  for (const auto& c : cases) {
    const std::vector<FilterEntry> entries = FilterEntries(c.vcl);
    ASSERT_EQ(entries.size(), c.entries.size()) << c.vcl;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].description, c.entries[i].description) << c.vcl;
      EXPECT_EQ(entries[i].pattern, c.entries[i].pattern) << c.vcl;
    }
  }
}
