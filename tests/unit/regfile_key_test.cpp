// The read of one key from a store's text, beside the whole read.
#include <gtest/gtest.h>

#include <string>

#include "one_key_read.h"
#include "platform/posix/regfile/regfile.h"

TEST(RegFile, OneKeyReadKeepsThatKeyAsTheWholeReadHasIt) {
  const std::string text =
      "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\a]\n\"s\"=\"a \\\"q\\\" \\\\ \\n\"\n"
      "\"h\"=hex(2):41,42,\\\n  43,00\n; above the key\n[HKEY_CLASSES_ROOT\\Want\\Key]\n"
      "; above the value\n\"S\"=\"kept \\\"x\\\"\"\n@=dword:0000002a\n\"b\"=hex:01,\\\n 02\n"
      "[HKEY_CLASSES_ROOT\\want\\key\\below]\n\"s\"=\"below\"\n"
      "[HKEY_CLASSES_ROOT\\WANT\\KEY]\n\"late\"=\"y\"\n[HKEY_CLASSES_ROOT\\z]\n@=hex(7):00,00\n";
  RegStore whole = ParseRegFile(text, "store.reg");
  const RegKey& want = *whole.FindKey("want\\key");
  static const struct {
    const char* label;
    const char* path;
    bool found;   // whether the text has the key
    bool values;  // whether the key read has the values of want\key
  } cases[] = {
      {"the key", "\\want\\key\\", true, true},
      {"a key only its children name", "want", true, false},
      {"a key nowhere", "want\\ke", false, false},
  };
  for (const auto& c : cases) {
    RegStore one = ParseKeyAlone(text, c.path, "store.reg");
    const RegKey* found = one.FindKey(c.path);
    ASSERT_EQ(found != nullptr, c.found) << c.label;
    if (!c.found) {
      EXPECT_TRUE(one.keys().empty()) << c.label;
      continue;
    }
    const RegKey& got = *found;
    if (!c.values) {
      EXPECT_TRUE(got.values.empty()) << c.label;
      continue;
    }
    EXPECT_EQ(got.path, "Want\\Key") << c.label;
    EXPECT_EQ(got.comments, "; above the key\n") << c.label;
    ASSERT_EQ(got.values.size(), want.values.size()) << c.label;
    for (size_t i = 0; i < want.values.size(); ++i) {
      EXPECT_EQ(got.values[i].name, want.values[i].name) << c.label << " " << i;
      EXPECT_EQ(got.values[i].type, want.values[i].type) << c.label << " " << i;
      EXPECT_EQ(got.values[i].data, want.values[i].data) << c.label << " " << i;
      EXPECT_EQ(got.values[i].comments, want.values[i].comments) << c.label << " " << i;
    }
  }
}

// The header in any case, indented lines, and the Unicode editors' files in
// UTF-16 or UTF-8: the text and the UTF-16 data of text types become the
// store's single-byte code page ("ø" 0xF8, "€" 0x80); other data stays.
