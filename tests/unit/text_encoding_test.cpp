// The Linux build's conversion of its own text, UTF-8, for the launch copies
// of Unicode files: exact where the bytes are UTF-8, and nothing where they
// are not, so that no copy is written with a folder that means something else.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(TextEncoding, SystemTextIsConvertedOnlyWhenItIsUtf8) {
  const struct {
    const char* label;
    std::string text;
    std::optional<std::u16string> utf16;  // nothing: not UTF-8
  } cases[] = {
      {"empty", "", u""},
      {"ASCII", "/opt/Axapta Client/", u"/opt/Axapta Client/"},
      {"two bytes", "/\xC3\x98konomi", u"/\u00D8konomi"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes, a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"Latin-1", "/\xD8konomi", std::nullopt},
      {"a lone continuation byte", "\x80", std::nullopt},
      {"cut short", "a\xC3", std::nullopt},
      {"cut short before a byte that is not a continuation", "\xE2\x82x", std::nullopt},
      {"overlong two bytes", "\xC0\xAF", std::nullopt},
      {"overlong three bytes", "\xE0\x80\xAF", std::nullopt},
      {"overlong four bytes", "\xF0\x80\x80\xAF", std::nullopt},
      {"an encoded surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"a byte that starts nothing", "\xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemTextToUtf16(c.text), c.utf16) << c.label;
    // UTF-8 stays as it is, or has no form either.
    EXPECT_EQ(SystemTextToUtf8(c.text), c.utf16 ? std::optional<std::string>(c.text) : std::nullopt)
        << c.label;
  }
}
