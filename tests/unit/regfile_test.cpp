/*
 * Feeds registry text to the parser and compares the resulting store, or the damage it reports,
 * with what the text should mean. Data runs in three directions: text parsed into a store and
 * looked up, a store built by hand and written out and read back, and faulty text that must throw
 * an Exception naming file and line. The expected data is in the store's raw form, single-byte
 * text with the terminating NUL counted as data, whatever encoding the input had. Tables of
 * labelled cases drive the larger tests, and the tests share no state, since each builds its own
 * stores.
 */
#include "platform/posix/regfile/regfile.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exception.h"
#include "one_key_read.h"

using namespace std::string_literals;

namespace {

// A missing key and a missing value look the same to the caller: both give nullptr. The empty name
// stands for the key's default value, which the text writes as @.
RegValue* Value(RegStore& store, const char* key, const char* name) {
  RegKey* k = store.FindKey(key);
  return k == nullptr ? nullptr : RegStore::FindValue(*k, name);
}

// `utf8` as UTF-16 LE bytes after `mark`, as Windows' editor saves it.
std::string Utf16(const std::string& mark, std::string_view utf8) {
  // An empty mark gives UTF-16 text without a byte-order mark, which the tests on line ends and
  // unread forms rely on.
  std::string out = mark;
  // The low byte goes first, so 0x20ac becomes ac 20. A unit has to fit in 16 bits; larger
  // characters are split in two before they get here.
  auto put = [&out](uint32_t unit) {
    out += static_cast<char>(unit & 0xff);
    out += static_cast<char>(unit >> 8);
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone gives the length of the sequence, and the bytes after it are not
    // checked. The input therefore has to be well-formed UTF-8, or the inner loop reads past its
    // end.
    const int length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    // The shift leaves just the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three,
    // 0x07 for four. For e2 82 ac the lead gives 2, the next byte makes it 0x82, and the last
    // makes it 0x20ac.
    uint32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    i += length;
    // Beyond 16 bits a character takes a surrogate pair. U+1F600 less 0x10000 is 0xf600; its top
    // bits, 0x3d, give d83d and its low ten bits, 0x200, give de00.
    if (c >= 0x10000) {
      put(0xd800 + ((c - 0x10000) >> 10));
      put(0xdc00 + ((c - 0x10000) & 0x3ff));
    } else {
      put(c);
    }
  }
  return out;
}

}  // namespace

// One store holds each spelling of a value: quoted with escapes, dword, typed hex, plain hex
// continued on a second line, and hex with no bytes. The lookups vary in case and in the leading
// backslash, because neither may matter.
TEST(RegFile, ReadsEveryTypeAndEscape) {
  RegStore store = ParseRegFile(
      "REGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
      "@=\"\\\"/opt/kovra/bin/kovra_config\\\" \\\"%1\\\"\"\r\n"
      "\"ax32.exe\"=\"C:\\\\Axapta\\\\Bin\\\\ax32.exe\"\r\n"
      "\"n\"=dword:0000002a\r\n"
      "\"e\"=hex(2):25,54,4d,50,25,00\r\n"
      "\"b\"=hex:01,02,\\\r\n"
      "  03\r\n"
      "\"none\"=hex(0):\r\n",
      "store.reg");
  RegValue* open = Value(store, "\\Axapta.Dravelo.AXCFile\\shell\\open\\command", "");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->type, kRegSz);
  // The s suffix keeps the NUL at the end of the literal. Without it the string would be built up
  // to the first NUL, and the comparison would miss the terminator that is part of the data.
  EXPECT_EQ(open->data, "\"/opt/kovra/bin/kovra_config\" \"%1\"\0"s);
  EXPECT_EQ(Value(store, "axapta.dravelo.axcfile\\SHELL\\open\\command", "AX32.EXE")->data,
            "C:\\Axapta\\Bin\\ax32.exe\0"s);
  // The digits 0000002a are a number, and the store holds it with its low byte first: 2a 00 00 00.
  EXPECT_EQ(Value(store, "Axapta.Dravelo.AXCFile\\shell\\open\\command", "n")->data, "\x2a\0\0\0"s);
  EXPECT_EQ(Value(store, "Axapta.Dravelo.AXCFile\\shell\\open\\command", "e")->type, kRegExpandSz);
  // Hex data is taken as it stands, so no terminator is added, unlike for a quoted string.
  EXPECT_EQ(Value(store, "Axapta.Dravelo.AXCFile\\shell\\open\\command", "b")->data, "\1\2\3");
  EXPECT_EQ(Value(store, "Axapta.Dravelo.AXCFile\\shell\\open\\command", "none")->data, "");
  // The parents of a key exist.
  EXPECT_NE(store.FindKey("\\Axapta.Dravelo.AXCFile\\shell"), nullptr);
  // A path that is only the beginning of a key's name must not find that key.
  EXPECT_EQ(store.FindKey("\\Axapta.Dravelo.AXCFile\\shel"), nullptr);
}

// The values are chosen to be awkward for a format of quoted lines: quotes, backslashes, line
// breaks, NULs inside data and names, high bytes, and data that does not fit its type. All of it
// has to come back byte for byte.
TEST(RegFile, RoundTripKeepsBytesTypesAndFirstCase) {
  RegStore store;
  RegKey& key = store.CreateKey("\\Axapta.Dravelo.AXCFile\\shell\\open\\command");
  RegStore::SetValue(key, "", kRegSz, "\"/opt/x y/kovra_config\" \"%1\"\0"s);
  RegStore::SetValue(key, "ax32.exe", kRegSz, "C:\\a\\\"b\\\0"s);
  // The name differs from the one above only in case, so this replaces the data and adds no value.
  // The name keeps its first spelling, which the search in the written text confirms further down.
  RegStore::SetValue(key, "AX32.EXE", kRegSz, "second write, first name\0"s);
  RegStore::SetValue(key, "odd", kRegSz, "line\r\nbreak\0inside\0"s);
  // A string without its NUL, and below it one with no bytes at all, must not gain a terminator on
  // the way through the text.
  RegStore::SetValue(key, "no terminator", kRegSz, "abc");
  RegStore::SetValue(key, "empty", kRegSz, "");
  RegStore::SetValue(key, "dword", kRegDword, "\xff\xfe\x00\x01"s);
  // One byte is not a whole dword. Writing it as eight digits would bring back four bytes, so the
  // length has to survive as well as the type.
  RegStore::SetValue(key, "short dword", kRegDword, "\x01"s);
  RegStore::SetValue(key, "multi", 7, "a\0b\0\0"s);
  RegStore::SetValue(key, "high bytes \xe6\xf8", kRegSz, "\xc6\xd8\xc5\0"s);
  RegStore::SetValue(key, "a name\nwith \r breaks \0 and a NUL"s, kRegSz, "x\0"s);
  store.CreateKey("\\.kovra");

  const std::string text = FormatRegFile(store);
  RegStore again = ParseRegFile(text, "store.reg");
  // This has to stop the test on a mismatch, because the loop uses the first store's positions to
  // index the second. The same holds for the count of values inside the loop.
  ASSERT_EQ(again.keys().size(), store.keys().size()) << text;
  for (size_t k = 0; k < store.keys().size(); ++k) {
    const RegKey& a = store.keys()[k];
    const RegKey& b = again.keys()[k];
    EXPECT_EQ(a.path, b.path);
    ASSERT_EQ(a.values.size(), b.values.size()) << a.path;
    for (size_t v = 0; v < a.values.size(); ++v) {
      EXPECT_EQ(a.values[v].name, b.values[v].name);
      EXPECT_EQ(a.values[v].type, b.values[v].type) << a.values[v].name;
      EXPECT_EQ(a.values[v].data, b.values[v].data) << a.values[v].name;
    }
  }
  // Writing what was read gives the same text again, so repeated saves do not change the file.
  EXPECT_EQ(FormatRegFile(again), text);
  EXPECT_NE(text.find("\"ax32.exe\"=\"second write, first name\"\n"), std::string::npos) << text;
  // The bytes ff fe 00 01 are stored low byte first, so the number written is 0100feff.
  EXPECT_NE(text.find("\"dword\"=dword:0100feff\n"), std::string::npos) << text;
}

TEST(RegFile, DamagedStoreNamesFileAndLine) {
  static const struct {
    const char* label;
    std::string text;
    int line;
  } cases[] = {
      {"no header", "[HKEY_CLASSES_ROOT\\.kovra]\n", 1},
      {"value outside a key", "REGEDIT4\n\n@=\"x\"\n", 3},
      {"other root", "REGEDIT4\n[HKEY_CURRENT_USER\\x]\n", 2},
      {"root prefix only", "REGEDIT4\n[HKEY_CLASSES_ROOTX]\n", 2},
      {"unclosed key", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x\n", 2},
      {"unclosed string", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=\"abc\n", 3},
      {"unknown escape", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=\"a\\tb\"\n", 3},
      {"bad dword", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=dword:123456789\n", 3},
      {"bad hex byte", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=hex:0g\n", 3},
      {"continuation at the end", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=hex:01,\\\n", 3},
      {"a NUL", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=\"a\0\"\n"s, 3},
      {"garbage", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\nrandom text\n", 3},
      {"a character of no single byte, UTF-8",
       "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\x]\n@=\"\xe4\xb8\xad\"\n", 4},
      {"a character of no single byte, UTF-16", Utf16("\xff\xfe", "REGEDIT4\n@=\"\xe4\xb8\xad\"\n"),
       2},
      {"a character beyond 16 bits, UTF-16",
       Utf16("\xff\xfe", "REGEDIT4\n\n\n@=\"\xf0\x9f\x98\x80\"\n"), 4},
      {"bytes that are not UTF-8", "\xef\xbb\xbfREGEDIT4\n\xc3(\n", 2},
      {"odd UTF-16 text", Utf16("\xff\xfe", "REGEDIT4\n") + "\n", 2},
      {"odd UTF-16 data",
       Utf16("\xff\xfe",
             "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\x]\n"
             "@=hex(2):41,00,42\n"),
       3},
      {"other header", "Windows Registry Editor Version 4.00\n", 1},
  };
  const std::string file = "/home/u/.config/kovra/HKEY_CLASSES_ROOT.reg";
  for (const auto& c : cases) {
    // Declared outside the try so that the reads of one key below can be held against the same
    // message.
    std::string whole;
    try {
      ParseRegFile(c.text, file);
      ADD_FAILURE() << c.label << ": parsed";
    } catch (const Exception& e) {
      whole = e.Message();
      // A search from the back limited to position 0 can match only at the start, so this is a
      // test for a prefix. The reason after the colon is left open here; only file and line are
      // fixed.
      EXPECT_EQ(
          whole.rfind("Damaged registry store " + file + ", line " + std::to_string(c.line) + ": ",
                      0),
          0u)
          << c.label << ": " << whole;
    }
    // A read of one key checks the whole text as closely, whether the damage
    // is in the key it keeps ("x") or in a key it drops.
    for (const char* only : {"x", "y", "x\\below"}) {
      try {
        ParseKeyAlone(c.text, only, file);
        ADD_FAILURE() << c.label << ", only " << only << ": parsed";
      } catch (const Exception& e) {
        // The entire message is compared, so the reason has to agree too, not just the line.
        EXPECT_EQ(e.Message(), whole) << c.label << ", only " << only;
      }
    }
  }
}

TEST(RegFile, ReadsWhatTheEditorsWrite) {
  // This body and the two below describe the same key and values in different encodings. Under the
  // version 5 header the bytes of hex(2) are UTF-16, so ac,20 is U+20AC and ends up as the store's
  // single byte 80. Plain hex is binary and stays 41,00 in all of them.
  const std::string v5_body =
      "\r\n[HKEY_CLASSES_ROOT\\K\\s\u00f8g]\r\n"
      "@=\"C:\\\\Pr\u00f8gram \u20ac\"\r\n"
      "\"e\"=hex(2):25,00,54,00,f8,00,ac,20,25,00,00,00\r\n"
      "\"b\"=hex:41,00\r\n"
      "\"n\"=dword:00000002\r\n\r\n";
  // A hex escape takes in every hex digit that follows it. Here \xf8 ends at the g, which is not
  // one; before a letter from a to f the literal would have to be split.
  const std::string v4_body =
      "\n[HKEY_CLASSES_ROOT\\K\\s\xf8g]\n"
      "@=\"C:\\\\Pr\xf8gram \x80\"\n"
      "\"e\"=hex(2):25,54,f8,80,25,00\n"
      "\"b\"=hex:41,00\n"
      "\"n\"=dword:00000002\n";
  // A mark decides the text's encoding; the REGEDIT4 header keeps the data
  // of text types as the store's bytes.
  const std::string v4_unicode_body =
      "\n[HKEY_CLASSES_ROOT\\K\\s\u00f8g]\n"
      "@=\"C:\\\\Pr\u00f8gram \u20ac\"\n"
      "\"e\"=hex(2):25,54,f8,80,25,00\n"
      "\"b\"=hex:41,00\n"
      "\"n\"=dword:00000002\n";
  const std::string v5 = "Windows Registry Editor Version 5.00\r\n";
  static const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"REGEDIT4", "REGEDIT4\n" + v4_body},
      {"lower-case header", "regedit4\n" + v4_body},
      {"indented",
       "  REGEDIT4\n\n  [HKEY_CLASSES_ROOT\\K\\s\xf8g]\n\t@=\"C:\\\\Pr\xf8gram \x80\"\n"
       "   \"e\" = hex(2):25,54,f8,\\\n    80,25,00\n \"b\"=hex:41,00\n"
       " \"n\"=dword:00000002\n"},
      {"REGEDIT4, UTF-16 with its mark", Utf16("\xff\xfe", "REGEDIT4\n" + v4_unicode_body)},
      {"REGEDIT4, UTF-8 with its mark", "\xef\xbb\xbfREGEDIT4\n" + v4_unicode_body},
      {"version 5, UTF-16 with its mark", Utf16("\xff\xfe", v5 + v5_body)},
      {"version 5, UTF-8 with its mark", "\xef\xbb\xbf" + v5 + v5_body},
      {"version 5, UTF-8", v5 + v5_body},
      {"version 5, any case", "WINDOWS REGISTRY EDITOR VERSION 5.00\n" + v5_body},
  };
  for (const auto& c : cases) {
    RegStore store;
    try {
      store = ParseRegFile(c.text, "store.reg");
    } catch (const Exception& e) {
      ADD_FAILURE() << c.label << ": " << e.Message();
      // Leaves out the checks for this case, as the store is still empty, and lets the remaining
      // cases run.
      continue;
    }
    // The file spells the key in lower case, so finding it also shows that case is ignored in a
    // path with a high byte in it.
    const char* key = "\\K\\S\xf8G";
    ASSERT_NE(store.FindKey(key), nullptr) << c.label;
    EXPECT_EQ(Value(store, key, "")->data, "C:\\Pr\xf8gram \x80\0"s) << c.label;
    EXPECT_EQ(Value(store, key, "e")->type, kRegExpandSz) << c.label;
    EXPECT_EQ(Value(store, key, "e")->data, "%T\xf8\x80%\0"s) << c.label;
    EXPECT_EQ(Value(store, key, "b")->data, "A\0"s) << c.label;
    EXPECT_EQ(Value(store, key, "n")->data, "\2\0\0\0"s) << c.label;
    // It is written as REGEDIT4 again, in the store's bytes.
    EXPECT_EQ(FormatRegFile(store).substr(0, 9), "REGEDIT4\n") << c.label;
  }
}

// Nothing but blank lines, or a byte-order mark alone, needs no header. As soon as there is
// content the header is required, as the "no header" damage case shows.
TEST(RegFile, AnEmptyFileIsAnEmptyStore) {
  for (const std::string text : {"", "\n\r\n  \n", "\xff\xfe", "\xef\xbb\xbf"}) {
    RegStore store;
    ASSERT_NO_THROW(store = ParseRegFile(text, "store.reg")) << testing::PrintToString(text);
    EXPECT_EQ(store.keys().size(), 0u) << testing::PrintToString(text);
  }
}

// Comment lines stay above the key or value they stood above, and those
// after the last key stay at the end.
TEST(RegFile, CommentsAreKept) {
  // The second comment is indented and has two spaces after its semicolon. The expected output
  // drops the indent and keeps the spaces, so the text of a comment is preserved from the
  // semicolon on.
  const std::string text =
      "REGEDIT4\n"
      "\n"
      "; the file type\n"
      "[HKEY_CLASSES_ROOT\\.kovra]\n"
      "@=\"Axapta.Dravelo.AXCFile\"\n"
      "  ;  the client, set by hand\n"
      "\"ax32.exe\"=\"/opt/a/ax32\"\n"
      "\n"
      ";; end\n";
  RegStore store = ParseRegFile(text, "store.reg");
  RegStore::SetValue(*store.FindKey("\\.kovra"), "ax32.exe", kRegSz, "/opt/b/ax32\0"s);
  // The new key goes after the last key but before the closing comment, which belongs to the end
  // of the file and not to the key above it.
  RegStore::SetValue(store.CreateKey("\\Axapta.Dravelo.AXCFile"), "", kRegSz, "d\0"s);
  EXPECT_EQ(FormatRegFile(store),
            "REGEDIT4\n"
            "\n"
            "; the file type\n"
            "[HKEY_CLASSES_ROOT\\.kovra]\n"
            "@=\"Axapta.Dravelo.AXCFile\"\n"
            ";  the client, set by hand\n"
            "\"ax32.exe\"=\"/opt/b/ax32\"\n"
            "\n"
            "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile]\n"
            "@=\"d\"\n"
            "\n"
            ";; end\n");
}

// Keys and values are found through their index without regard to case,
// and keep their first case and their order, also past the point where a
// key's values are indexed.
TEST(RegFile, ManyKeysAndValuesKeepCaseAndOrder) {
  RegStore store;
  // Each call makes two keys, the parent first and then Sub, which fixes the positions checked
  // below: Key0 at 0 and Key0\Sub at 1.
  for (int i = 0; i < 1000; ++i) store.CreateKey("\\Key" + std::to_string(i) + "\\Sub");
  RegKey& many = store.CreateKey("\\Many");
  for (int i = 0; i < 40; ++i) RegStore::SetValue(many, "Value" + std::to_string(i), kRegSz, "a");
  RegStore::SetValue(*store.FindKey("MANY"), "VALUE3", kRegSz, "b");
  RegStore again = ParseRegFile(FormatRegFile(store), "store.reg");
  // A thousand parents, a thousand subkeys and Many make 2001. The counts are taken after a trip
  // through the text, so the order is that of the file as well.
  ASSERT_EQ(again.keys().size(), 2001u);
  EXPECT_EQ(again.keys()[0].path, "Key0");
  EXPECT_EQ(again.keys()[1].path, "Key0\\Sub");
  EXPECT_EQ(again.keys()[2000].path, "Many");
  EXPECT_NE(again.FindKey("\\key999\\SUB"), nullptr);
  RegKey* key = again.FindKey("many");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->values.size(), 40u);
  // The write to VALUE3 changed the data in place: still 40 values, the same position and the
  // first spelling of the name.
  EXPECT_EQ(key->values[3].name, "Value3");
  EXPECT_EQ(key->values[3].data, "b");
  EXPECT_EQ(RegStore::FindValue(*key, "value39")->name, "Value39");
  EXPECT_EQ(RegStore::FindValue(*key, "value40"), nullptr);
}

// A removed tree takes its key and the keys below it, in any case, and no
// key whose name only begins like it; the index still finds every key left,
// and a key's values after a removed one, also past the value index.
TEST(RegFile, RemovalsLeaveEverythingElseFound) {
  RegStore store;
  for (int i = 0; i < 100; ++i) store.CreateKey("\\Key" + std::to_string(i) + "\\Sub");
  store.CreateKey("\\Type\\shell\\open\\command");
  store.CreateKey("\\Type.Old\\shell");
  store.CreateKey("\\Typed");
  EXPECT_TRUE(store.HasSubKeys("type"));
  EXPECT_FALSE(store.HasSubKeys("\\Typed"));
  // Type, shell, open and command are the four. A match on the bare beginning of the name would
  // also take Type.Old, its shell and Typed, and return seven.
  EXPECT_EQ(store.RemoveKeyTree("\\TYPE"), 4u);
  EXPECT_EQ(store.RemoveKeyTree("\\Type"), 0u);
  EXPECT_EQ(store.FindKey("Type\\shell"), nullptr);
  EXPECT_NE(store.FindKey("Type.Old\\shell"), nullptr);
  EXPECT_NE(store.FindKey("Typed"), nullptr);
  for (int i = 0; i < 100; ++i) {
    EXPECT_NE(store.FindKey("key" + std::to_string(i) + "\\sub"), nullptr) << i;
  }
  // Two hundred from the loop, four under Type, two under Type.Old and Typed make 207, less the
  // four removed.
  EXPECT_EQ(store.keys().size(), 203u);

  for (const int count : {3, 40}) {  // searched value by value, and through the index
    RegKey& key = store.CreateKey("\\Values" + std::to_string(count));
    for (int i = 0; i < count; ++i) {
      RegStore::SetValue(key, "Value" + std::to_string(i), kRegSz, std::to_string(i));
    }
    EXPECT_TRUE(RegStore::RemoveValue(key, "VALUE1")) << count;
    EXPECT_FALSE(RegStore::RemoveValue(key, "Value1")) << count;
    EXPECT_EQ(RegStore::FindValue(key, "Value1"), nullptr) << count;
    // Each value's data is its own number, so a lookup that lands one place off after the removal
    // shows up as wrong data and not just as a missing value.
    for (int i = 0; i < count; ++i) {
      if (i == 1) continue;
      const RegValue* value = RegStore::FindValue(key, "value" + std::to_string(i));
      ASSERT_NE(value, nullptr) << count << " " << i;
      EXPECT_EQ(value->data, std::to_string(i)) << count << " " << i;
    }
    // The removed name can be used again, and the value that followed it is still found under its
    // own name.
    RegStore::SetValue(key, "Value1", kRegSz, "again");
    EXPECT_EQ(RegStore::FindValue(key, "value1")->data, "again") << count;
    EXPECT_EQ(RegStore::FindValue(key, "value2")->data, "2") << count;
  }
}

// Keys as deep and names as long as the system's registry allows are read;
// one name or one level more makes the store damaged at that key's line.
// A key far deeper than that is refused as well, not followed down.
TEST(RegFile, KeysBeyondTheSystemsLimitsAreDamaged) {
  // Builds a path with a backslash before each name, so deep(2, "k") is \k\k and can follow the
  // root's name directly.
  auto deep = [](size_t names, const std::string& name) {
    std::string path;
    for (size_t i = 0; i < names; ++i) path += "\\" + name;
    return path;
  };
  // The limits apply to the depth and to each name separately. The last case meets both at once, a
  // path of 512 times 256 characters, and is still read.
  static const struct {
    const char* label;
    std::string path;    // below HKEY_CLASSES_ROOT
    const char* damage;  // "" when read
  } cases[] = {
      {"512 names deep", deep(512, "k"), ""},
      {"513 names deep", deep(513, "k"), "a key more than 512 names deep"},
      {"60,000 names deep", deep(60000, "k"), "a key more than 512 names deep"},
      {"a name of 255 characters", "\\a\\" + std::string(255, 'n') + "\\b", ""},
      {"a name of 256 characters", "\\a\\" + std::string(256, 'n') + "\\b",
       "a key name longer than 255 characters"},
      {"512 names of 255 characters", deep(512, std::string(255, 'n')), ""},
  };
  for (const auto& c : cases) {
    const std::string text = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra]\n\n[HKEY_CLASSES_ROOT" +
                             c.path + "]\n@=\"deep\"\n";
    try {
      RegStore store = ParseRegFile(text, "store.reg");
      // Reaching this line means the text was read, which is right only for a case with no damage
      // listed.
      EXPECT_STREQ(c.damage, "") << c.label << ": read";
      ASSERT_NE(Value(store, c.path.c_str(), ""), nullptr) << c.label;
      // Every parent was made, each once.
      size_t names = 0;
      // The number of backslashes is the number of names. For \a\n...n\b that is three, so with
      // .kovra the store holds four keys.
      for (char ch : c.path) names += ch == '\\';
      EXPECT_EQ(store.keys().size(), 1 + names) << c.label;
      // Parents are made before their children, so the deepest key is the last one. Its path is
      // held without the leading backslash, hence the substr.
      EXPECT_EQ(store.keys()[1 + names - 1].path, c.path.substr(1)) << c.label;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Damaged registry store store.reg, line 5: " + std::string(c.damage))
          << c.label;
    }
  }
}

// What is wrong is said of the forms the editors never write: lines that
// end in a carriage return alone, UTF-16 in big-endian order or without its
// mark.
TEST(RegFile, LineEndsAndUtf16FormsThatAreNotReadSayWhy) {
  const std::string lone_return =
      "a carriage return without its line feed (lines end in CR LF or LF)";
  // Swaps the two bytes of each unit, the mark included, so ff fe at the front becomes fe ff.
  auto big_endian = [](const std::string& little) {
    std::string out = little;
    for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
    return out;
  };
  const std::string store = "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.kovra]\r\n@=\"x\"\r\n";
  const std::string v5 = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\x]\r\n";
  static const struct {
    const char* label;
    std::string text;
    int line;
    std::string what;
  } cases[] = {
      {"carriage returns alone", "REGEDIT4\r\r[HKEY_CLASSES_ROOT\\.kovra]\r@=\"x\"\r", 1,
       lone_return},
      {"carriage returns alone after the header",
       "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra]\r@=\"x\"\r", 3, lone_return},
      {"carriage returns alone, UTF-16", Utf16("\xff\xfe", "REGEDIT4\r\r[HKEY_CLASSES_ROOT\\x]\r"),
       1, lone_return},
      {"UTF-16 BE with its mark", big_endian(Utf16("\xff\xfe", v5)), 1,
       "UTF-16 text in big-endian byte order (only little-endian is read)"},
      {"UTF-16 LE without its mark", Utf16("", store), 1,
       "UTF-16 text without its byte-order mark"},
      {"UTF-16 BE without its mark", big_endian(Utf16("", v5)), 1,
       "UTF-16 text without its byte-order mark"},
      {"UTF-16 LE without its mark, blank line first", Utf16("", "\r\n" + store), 1,
       "UTF-16 text without its byte-order mark"},
  };
  for (const auto& c : cases) {
    try {
      ParseRegFile(c.text, "store.reg");
      ADD_FAILURE() << c.label << ": parsed";
    } catch (const Exception& e) {
      // Unlike the table of damaged stores above, this fixes the reason word for word, since the
      // wording is what tells the user which form was met.
      EXPECT_EQ(e.Message(),
                "Damaged registry store store.reg, line " + std::to_string(c.line) + ": " + c.what)
          << c.label;
    }
  }
  // A carriage return inside a quoted string is data, as it was.
  RegStore read = ParseRegFile("REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=\"a\rb\"\r\n", "store.reg");
  EXPECT_EQ(Value(read, "x", "")->data, "a\rb\0"s);
}
