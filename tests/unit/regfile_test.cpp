#include "platform/posix/regfile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exception.h"

using namespace std::string_literals;

namespace {

RegValue* Value(RegStore& store, const char* key, const char* name) {
  RegKey* k = store.FindKey(key);
  return k == nullptr ? nullptr : RegStore::FindValue(*k, name);
}

}  // namespace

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
  EXPECT_EQ(open->data, "\"/opt/kovra/bin/kovra_config\" \"%1\"\0"s);
  EXPECT_EQ(Value(store, "axapta.dravelo.axcfile\\SHELL\\open\\command", "AX32.EXE")->data,
            "C:\\Axapta\\Bin\\ax32.exe\0"s);
  EXPECT_EQ(Value(store, "Axapta.Dravelo.AXCFile\\shell\\open\\command", "n")->data, "\x2a\0\0\0"s);
  EXPECT_EQ(Value(store, "Axapta.Dravelo.AXCFile\\shell\\open\\command", "e")->type, kRegExpandSz);
  EXPECT_EQ(Value(store, "Axapta.Dravelo.AXCFile\\shell\\open\\command", "b")->data, "\1\2\3");
  EXPECT_EQ(Value(store, "Axapta.Dravelo.AXCFile\\shell\\open\\command", "none")->data, "");
  // The parents of a key exist.
  EXPECT_NE(store.FindKey("\\Axapta.Dravelo.AXCFile\\shell"), nullptr);
  EXPECT_EQ(store.FindKey("\\Axapta.Dravelo.AXCFile\\shel"), nullptr);
}

TEST(RegFile, RoundTripKeepsBytesTypesAndFirstCase) {
  RegStore store;
  RegKey& key = store.CreateKey("\\Axapta.Dravelo.AXCFile\\shell\\open\\command");
  RegStore::SetValue(key, "", kRegSz, "\"/opt/x y/kovra_config\" \"%1\"\0"s);
  RegStore::SetValue(key, "ax32.exe", kRegSz, "C:\\a\\\"b\\\0"s);
  RegStore::SetValue(key, "AX32.EXE", kRegSz, "second write, first name\0"s);
  RegStore::SetValue(key, "odd", kRegSz, "line\r\nbreak\0inside\0"s);
  RegStore::SetValue(key, "no terminator", kRegSz, "abc");
  RegStore::SetValue(key, "empty", kRegSz, "");
  RegStore::SetValue(key, "dword", kRegDword, "\xff\xfe\x00\x01"s);
  RegStore::SetValue(key, "short dword", kRegDword, "\x01"s);
  RegStore::SetValue(key, "multi", 7, "a\0b\0\0"s);
  RegStore::SetValue(key, "high bytes \xe6\xf8", kRegSz, "\xc6\xd8\xc5\0"s);
  store.CreateKey("\\.kovra");

  const std::string text = FormatRegFile(store);
  RegStore again = ParseRegFile(text, "store.reg");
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
  EXPECT_EQ(FormatRegFile(again), text);
  EXPECT_NE(text.find("\"ax32.exe\"=\"second write, first name\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"dword\"=dword:0100feff\n"), std::string::npos) << text;
}

TEST(RegFile, DamagedStoreNamesFileAndLine) {
  static const struct {
    const char* label;
    std::string text;
    int line;
  } cases[] = {
      {"empty file", "", 1},
      {"no header", "[HKEY_CLASSES_ROOT\\.kovra]\n", 1},
      {"value outside a key", "REGEDIT4\n\n@=\"x\"\n", 3},
      {"other root", "REGEDIT4\n[HKEY_CURRENT_USER\\x]\n", 2},
      {"root prefix only", "REGEDIT4\n[HKEY_CLASSES_ROOTX]\n", 2},
      {"unclosed key", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x\n", 2},
      {"unclosed string", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=\"abc\n", 3},
      {"unknown escape", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=\"a\\nb\"\n", 3},
      {"bad dword", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=dword:123456789\n", 3},
      {"bad hex byte", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=hex:0g\n", 3},
      {"continuation at the end", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=hex:01,\\\n", 3},
      {"a NUL", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n@=\"a\0\"\n"s, 3},
      {"garbage", "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\nrandom text\n", 3},
  };
  for (const auto& c : cases) {
    try {
      ParseRegFile(c.text, "/home/u/.config/kovra/HKEY_CLASSES_ROOT.reg");
      ADD_FAILURE() << c.label << ": parsed";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().rfind("Damaged registry store /home/u/.config/kovra/"
                                  "HKEY_CLASSES_ROOT.reg, line " +
                                      std::to_string(c.line) + ": ",
                                  0),
                0u)
          << c.label << ": " << e.Message();
    }
  }
}
