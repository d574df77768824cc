// The one-pass rewrite against the whole-text one, which is the reference:
// same bytes for every input, however the file is cut into pieces and however
// small the output pieces are.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "base/text.h"
#include "launch/launch.h"
#include "launch/rewrite.h"
#include "platform/system_text.h"
#include "rewrite_reference.h"
#include "temp_folder.h"

using namespace std::string_literals;

namespace {

using UpperTable = std::array<unsigned char, 256>;

UpperTable AsciiUpperTable() {
  UpperTable upper;
  for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) upper[c] = static_cast<unsigned char>(c - 'a' + 'A');
  return upper;
}

// The Windows code page 1252 mapping: accented letters have upper cases too.
UpperTable Windows1252Upper() {
  UpperTable upper = AsciiUpperTable();
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) upper[c] = static_cast<unsigned char>(c - 0x20);
  }
  upper[0x9A] = 0x8A;
  upper[0x9C] = 0x8C;
  upper[0x9E] = 0x8E;
  upper[0xFF] = 0x9F;
  return upper;
}

// A mapping where bytes outside ASCII have the placeholder's letters as their
// upper cases.
UpperTable ForeignUpper() {
  UpperTable upper = Windows1252Upper();
  upper[0xFD] = 'I';
  upper[0xE5] = 'A';
  return upper;
}

// A mapping no system has, under which CR, LF and NUL compare equal to
// letters of the placeholder (a line ending can begin it: CR LF reads "%P")
// and other bytes can start it: more bytes matter than the usual four, and a
// placeholder can run across a line ending.
UpperTable HostileUpper() {
  UpperTable upper = AsciiUpperTable();
  upper['\r'] = '%';
  upper['\n'] = 'P';
  upper['\0'] = 'A';
  upper['#'] = '%';
  upper[0xFF] = '\\';
  return upper;
}

// The copy made by the one-pass rewrite, fed `chunk` bytes at a time, each
// piece in an allocation of its own.
std::string Streamed(std::string_view input, std::string_view client_dir,
                     const unsigned char* upper, size_t chunk, size_t output_size) {
  bool bad_output = false;
  std::string copy = OnePassRewrite(TextEncoding::kSingleByte, input, client_dir, upper, {chunk},
                                    output_size, &bad_output);
  EXPECT_FALSE(bad_output) << "an output piece is empty or larger than " << output_size;
  return copy;
}

std::string Printable(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  return shown;
}

const std::string kDir = "C:\\Program Files\\Navision\\Axapta Client\\";
const std::string kHolder(kPlaceholder);

}  // namespace

// Every cut of the file, every output piece size that matters.
TEST(ConfigurationRewriter, MatchesTheWholeTextRewriteAtEveryCut) {
  static const struct {
    const char* label;
    std::string input;
  } cases[] = {
      {"empty", ""},
      {"only CR LF", "\r\n"},
      {"only CR", "\r"},
      {"LF CR", "\n\r"},
      {"CR CR LF LF", "a\r\r\n\nb"},
      {"last line without ending", "a\r\nb"},
      {"NUL first", "\0abc"s},
      {"NUL after CR", "a\r\0\nb"s},
      {"NUL inside a placeholder", "x%programfiles%\\Navi\0sion\\Axapta Client\r\n"s},
      {"placeholder", "[%programfiles%\\Navision\\Axapta Client]\r\n"},
      {"mixed case, several on a line",
       "%ProgramFiles%\\NAVISION\\axapta client;%PROGRAMFILES%\\navision\\AXAPTA CLIENT\n"},
      {"many in a row", kHolder + kHolder + kHolder + "\\Bin" + kHolder},
      {"placeholder at the very end, no ending", "a" + kHolder},
      {"near miss, then a placeholder from inside it",
       "%programfiles%\\Navision\\Axapta Clien%programfiles%\\Navision\\Axapta Client\n"},
      {"second % of the placeholder starts the real one",
       "%programfiles%programfiles%\\Navision\\Axapta Client"},
      {"placeholder broken by a line ending",
       "%programfiles%\\Navision\r\n\\Axapta Client\n%programfiles%\\Navision\\Axapta\rClient"},
      {"lone % and near misses", "%%%\n%p%pr%\r%programfiles%\\"},
      {"a held '%' ended by a NUL", std::string(36, 'a') + "%\0"s + std::string(40, 'b')},
  };
  const UpperTable upper = AsciiUpperTable();
  for (const std::string& dir : {kDir, ""s, "a\rb\nc\r\nd\n"s, "x\0y"s, "\nend\r"s}) {
    for (const auto& c : cases) {
      const std::string expected = RewriteConfiguration(c.input, dir, upper.data());
      for (size_t chunk = 1; chunk <= c.input.size() + 1; ++chunk) {
        for (const size_t output_size : {size_t{1}, size_t{3}, size_t{1024}}) {
          ASSERT_EQ(Printable(Streamed(c.input, dir, upper.data(), chunk, output_size)),
                    Printable(expected))
              << c.label << ", client directory " << Printable(dir) << ", pieces of " << chunk
              << ", output pieces of " << output_size;
        }
      }
    }
  }
}

namespace {

// Text made of the pieces that matter to the rewrite: line endings of every
// kind, rare NULs, the placeholder in random case, parts of it, and bytes of
// every value.
// For each byte, the bytes with the same upper case.
using Spellings = std::array<std::string, 256>;

Spellings SpellingsOf(const UpperTable& upper) {
  Spellings same;
  for (int c = 0; c < 256; ++c) {
    for (int b = 0; b < 256; ++b) {
      if (upper[b] == upper[c]) same[c] += static_cast<char>(b);
    }
  }
  return same;
}

std::string RandomConfiguration(std::mt19937& random, const Spellings& spellings) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Each byte replaced by a random one with the same upper case.
  auto random_case = [&](std::string text) {
    for (char& c : text) {
      const std::string& same = spellings[static_cast<unsigned char>(c)];
      c = same[static_cast<size_t>(pick(static_cast<int>(same.size())))];
    }
    return text;
  };
  std::string text;
  const int tokens = pick(60);
  for (int i = 0; i < tokens; ++i) {
    switch (pick(13)) {
      case 0:
        text += "\r\n";
        break;
      case 1:
        text += '\r';
        break;
      case 2:
        text += '\n';
        break;
      case 3:
        if (pick(8) == 0) text += '\0';
        break;
      case 4:
        text += random_case(kHolder);
        break;
      case 5:
        text += random_case(kHolder.substr(0, 1 + pick(static_cast<int>(kHolder.size()))));
        break;
      case 6:
        for (int n = pick(5); n >= 0; --n) text += kHolder;
        break;
      case 7:
        text += static_cast<char>(pick(256));
        break;
      case 8:
        text.append(static_cast<size_t>(pick(300)), static_cast<char>('a' + pick(26)));
        break;
      case 9:
        // A line ending where the placeholder's "%p" would be.
        text += pick(2) != 0 ? '\r' : '\n';
        text += random_case(kHolder.substr(2));
        break;
      default:
        text += "-aos=PROD@aos01:2712";
        break;
    }
  }
  return text;
}

}  // namespace

TEST(ConfigurationRewriter, MatchesTheWholeTextRewriteOnRandomFiles) {
  static const struct {
    const char* label;
    UpperTable upper;
  } tables[] = {
      {"ASCII", AsciiUpperTable()},
      {"code page 1252", Windows1252Upper()},
      {"foreign bytes with ASCII upper cases", ForeignUpper()},
      {"another byte that reads as '%'",
       [] {
         UpperTable upper = AsciiUpperTable();
         upper[0xA7] = '%';
         return upper;
       }()},
      {"code page 1254, where i and I are no pair",
       [] {
         UpperTable upper = AsciiUpperTable();
         upper['i'] = 0xDD;
         upper[0xFD] = 'I';
         return upper;
       }()},
      {"CR, LF and NUL as placeholder letters", HostileUpper()},
  };
  const std::string dirs[] = {kDir,      "",      "\r\n",  "\nend\r",
                              "a\rb\nc", "x\0y"s, kHolder, "%programfiles%"};
  std::mt19937 random(20261218);
  for (const auto& table : tables) {
    const Spellings spellings = SpellingsOf(table.upper);
    for (int round = 0; round < 2000; ++round) {
      const std::string input = RandomConfiguration(random, spellings);
      const std::string& dir = dirs[random() % std::size(dirs)];
      // Small pieces cross every boundary; larger ones hold whole placeholders
      // and runs of words.
      const size_t chunk = 1 + random() % (random() % 2 != 0 ? 40 : 400);
      const size_t output_size = 1 + random() % 100;
      ASSERT_EQ(Printable(Streamed(input, dir, table.upper.data(), chunk, output_size)),
                Printable(RewriteConfiguration(input, dir, table.upper.data())))
          << table.label << ", round " << round << ", input " << Printable(input)
          << ", client directory " << Printable(dir) << ", pieces of " << chunk
          << ", output pieces of " << output_size;
    }
  }
}

// Lines and runs longer than any buffer, in the sizes the launch uses.
TEST(ConfigurationRewriter, MatchesTheWholeTextRewriteOnLongLines) {
  std::string input(300 * 1024, 'x');
  input += "\r\n";
  for (int i = 0; i < 5000; ++i) input += kHolder;
  input += "\n";
  for (int i = 0; i < 5000; ++i) input += "%programfiles%\\Navision\\Axapta Clien\r";
  const unsigned char* upper = AnsiUpperCaseTable();
  const std::string expected = RewriteConfiguration(input, kDir, upper);
  for (const size_t chunk : {size_t{4096}, size_t{65536}, size_t{65537}}) {
    EXPECT_EQ(Streamed(input, kDir, upper, chunk, ConfigurationRewriter::kDefaultOutputSize),
              expected)
        << "pieces of " << chunk;
  }
}

// The launch copy from a real file, read in the launch's own 64 KiB pieces,
// with the awkward bytes placed at the joints between reads.
TEST(WriteLaunchCopy, MatchesTheWholeTextRewriteAcrossReads) {
  constexpr size_t kRead = 64 * 1024;
  auto at_joint = [](std::string text, size_t joint, const std::string& bytes, size_t before) {
    text.resize(joint - before, 'x');
    return text + bytes;
  };
  std::string crlf = at_joint("", kRead, "\r\n", 1);
  std::string placeholder = at_joint(crlf, 2 * kRead, kHolder + "\n", 20);
  std::string near_miss = at_joint(placeholder, 3 * kRead, kHolder.substr(0, 30) + "\r", 10);
  static const struct {
    const char* label;
    std::string content;
  } cases[] = {
      {"CR LF, a placeholder and a near miss across reads", near_miss + "tail"},
      {"NUL in the second read", crlf + "ab\0"s + kHolder + std::string(kRead, 'y')},
      {"empty", ""},
  };
  // The NUL really is in the second read, with a placeholder after it.
  ASSERT_EQ(cases[1].content.find('\0'), kRead + 3);
  TempFolder folder;
  for (const auto& c : cases) {
    WriteBytes(folder / "Prod.kovra", c.content);
    WriteLaunchCopy(folder / "Prod.kovra", folder / "AxaptaStart.Prod.kovra", kDir);
    EXPECT_EQ(ReadBytes(folder / "AxaptaStart.Prod.kovra"),
              RewriteConfiguration(c.content, kDir, AnsiUpperCaseTable()))
        << c.label;
  }
}
