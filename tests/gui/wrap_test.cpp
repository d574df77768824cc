// The error box's line breaking, measured in characters: every character is
// one pixel wide, so a width is a number of characters.
#include "platform/posix/ui/wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// UTF-8 continuation bytes (10xxxxxx) are no characters of their own.
double Characters(std::string_view text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "[" + line + "]";
  return out;
}

}  // namespace

TEST(WrapLines, BreaksAtSpacesAndInsideWordsTooWideForALine) {
  static const struct {
    const char* text;
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", 10, {"short"}},
      {"", 10, {""}},
      {"a b c", 3, {"a b", "c"}},
      {"one two", 3, {"one", "two"}},  // the space at the break is dropped
      {"ab\ncd", 10, {"ab", "cd"}},
      {"ab\n\ncd\n", 10, {"ab", "", "cd", ""}},
      {"/opt/aaaaaaaa", 5, {"/opt/", "aaaaa", "aaa"}},
      {"Cannot open /tmp/abcdefgh", 8, {"Cannot", "open", "/tmp/abc", "defgh"}},
      {"\xc3\xa6\xc3\xb8\xc3\xa5\xc3\xa6\xc3\xb8",
       2,  // æøæø, two letters a line
       {"\xc3\xa6\xc3\xb8", "\xc3\xa5\xc3\xa6", "\xc3\xb8"}},
      {"abc", 0, {"a", "b", "c"}},  // one character a line at the least
      {"a  b", 1, {"a", " ", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Joined(WrapLines(c.text, c.width, Characters)), Joined(c.lines)) << c.text;
  }
}

// A long message at many widths: no line is too wide, and nothing is lost.
TEST(WrapLines, KeepsEveryCharacterAndFitsEveryLine) {
  std::string text = "Fejl - StartAxapta\nCannot open file /tmp/kovra";
  for (int i = 0; i < 40; ++i) text += "/folder-" + std::to_string(i) + "-\xc3\xa6";
  text += " and some words after it\n\nend";
  for (double width : {1.0, 7.0, 33.0, 80.0, 1000.0}) {
    const std::vector<std::string> lines = WrapLines(text, width, Characters);
    size_t at = 0;
    for (const std::string& line : lines) {
      EXPECT_TRUE(Characters(line) <= width || Characters(line) == 1) << width << ": " << line;
      ASSERT_EQ(text.compare(at, line.size(), line), 0) << width << ": " << line;
      at += line.size();
      if (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;  // the break
    }
    EXPECT_EQ(at, text.size()) << width;
  }
}
