// Launch copies of configuration files saved as UTF-16 or as UTF-8 with a
// byte-order mark: the encoding their first bytes tell, the copy in that
// encoding, the one-pass rewrite against the whole-text one at every cut, and
// the client folder converted into the copy's encoding.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "base/text.h"
#include "launch/launch.h"
#include "launch/rewrite.h"
#include "rewrite_reference.h"
#include "temp_folder.h"

using namespace std::string_literals;

namespace {

constexpr TextEncoding kLe = TextEncoding::kUtf16Le;
constexpr TextEncoding kBe = TextEncoding::kUtf16Be;
constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;
constexpr TextEncoding kSingle = TextEncoding::kSingleByte;

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when TextEncoding gains one. The single-byte case leaves the switch for the shared return, which
// also gives the function a result on every path.
const char* Name(TextEncoding encoding) {
  switch (encoding) {
    case kLe:
      return "UTF-16 LE";
    case kBe:
      return "UTF-16 BE";
    case kUtf8:
      return "UTF-8";
    case kSingle:
      break;
  }
  return "single-byte";
}

// The copy made by the one-pass rewrite from `pieces`, each in an allocation
// of its own, with output pieces of at most `output_size` bytes.
std::string Rewritten(TextEncoding encoding, const std::vector<std::string_view>& pieces,
                      std::string_view dir, size_t output_size = 64 * 1024) {
  std::string file;
  std::vector<size_t> sizes;
  for (const std::string_view piece : pieces) {
    file.append(piece);
    if (!piece.empty()) sizes.push_back(piece.size());
  }
  if (sizes.empty()) sizes.push_back(1);
  bool bad_output = false;
  std::string copy =
      OnePassRewrite(encoding, file, dir, AsciiUpperCaseTable(), sizes, output_size, &bad_output);
  EXPECT_FALSE(bad_output) << "an output piece is empty or larger than " << output_size;
  return copy;
}

}  // namespace

TEST(TextEncoding, TheFirstBytesDecide) {
  // `complete` tells whether `start` is the whole file. It matters only while the bytes could
  // still grow into a mark: EF BB gives nothing while more may come, but single-byte when the file
  // ends there. Bytes that already rule a mark out, such as FF FF, are decided without waiting.
  struct Case {
    const char* label;
    std::string start;
    bool complete;
    std::optional<TextEncoding> expected;
  };
  // The `s` suffix keeps the NUL in the second row: as a plain literal the string would stop
  // before it, and the high byte of the UTF-16 "-" would be lost.
  const Case cases[] = {
      {"UTF-16 LE mark", "\xFF\xFE", true, kLe},
      {"UTF-16 LE mark and text", "\xFF\xFE-\0"s, false, kLe},
      {"UTF-16 BE mark", "\xFE\xFF", true, kBe},
      {"UTF-8 mark", "\xEF\xBB\xBF", true, kUtf8},
      {"UTF-8 mark and text", "\xEF\xBB\xBF-aos", false, kUtf8},
      {"nothing yet", "", false, std::nullopt},
      {"empty file", "", true, kSingle},
      {"half a UTF-16 mark, more to come", "\xFF", false, std::nullopt},
      {"half a UTF-16 mark, the whole file", "\xFE", true, kSingle},
      {"two thirds of the UTF-8 mark, more to come", "\xEF\xBB", false, std::nullopt},
      {"two thirds of the UTF-8 mark, the whole file", "\xEF\xBB", true, kSingle},
      {"UTF-8 mark gone wrong at its last byte", "\xEF\xBB\xBE", false, kSingle},
      {"FF FF", "\xFF\xFF", false, kSingle},
      {"text", "-aos", false, kSingle},
      {"a mark later in the file", "x\xFF\xFE", false, kSingle},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodingOfStart(c.start, c.complete), c.expected) << c.label;
  }
}

// Copies written out by hand, not by the reference.
TEST(ConfigurationRewriter, UnicodeFilesGiveCopiesInTheirOwnEncoding) {
  const std::string le = "\xFF\xFE";
  const std::string be = "\xFE\xFF";
  const std::string bom8 = "\xEF\xBB\xBF";
  // L and B spell ASCII text as two-byte units, so the rows stay readable. The folder is given to
  // the rewriter already in the file's encoding, which is why it goes through them too.
  auto L = [](std::string_view ascii) { return InEncoding(kLe, ascii); };
  auto B = [](std::string_view ascii) { return InEncoding(kBe, ascii); };
  struct Case {
    const char* label;
    TextEncoding encoding;
    std::string file;
    std::string dir;
    std::string copy;
  };
  const Case cases[] = {
      {"UTF-16 LE lines with the placeholder", kLe,
       le + L("-a=1\r\n-b=%ProgramFiles%\\Navision\\Axapta Client\\Bin\n-c"), L("D:\\AX\\"),
       le + L("-a=1\r\n-b=D:\\AX\\\\Bin\r\n-c\r\n")},
      {"UTF-16 BE lines with the placeholder", kBe,
       be + B("-a=1\r-b=%PROGRAMFILES%\\NAVISION\\AXAPTA CLIENT\r\n"), B("D:\\AX\\"),
       be + B("-a=1\r\n-b=D:\\AX\\\r\n")},
      {"UTF-16 LE mark alone", kLe, le, L("D"), le},
      {"UTF-16 BE mark alone", kBe, be, L("D"), be},
      {"UTF-8 mark alone", kUtf8, bom8, "D", bom8},
      {"UTF-16 LE empty line", kLe, le + L("\r\n"), L("D"), le + L("\r\n")},
      {"UTF-16 LE odd last byte is dropped", kLe, le + L("ab") + "c", L("D"), le + L("ab\r\n")},
      {"UTF-16 BE odd last byte after a CR", kBe, be + B("a\r") + "\0"s, L("D"), be + B("a\r\n")},
      {"UTF-16 LE NUL unit ends the text", kLe, le + L("a"s + '\0' + "b"), L("D"), le + L("a\r\n")},
      {"UTF-16 LE NUL unit at once", kLe, le + L("\0"s) + L("b"), L("D"), le},
      {"UTF-16 LE unit 0x0D0A is no line ending", kLe, le + "\x0A\x0D" + L("x"), L("D"),
       le + "\x0A\x0D" + L("x\r\n")},
      {"UTF-16 LE unit 0x2500 is no percent sign", kLe,
       le + "\x00\x25"s + L("programfiles%\\Navision\\Axapta Client"), L("D"),
       le + "\x00\x25"s + L("programfiles%\\Navision\\Axapta Client\r\n")},
      {"UTF-16 BE lone surrogates and a pair are copied", kBe,
       be + "\xD8\x00"s + B("a") + "\xDC\x00\xD8\x3D\xDE\x00"s, L("D"),
       be + "\xD8\x00"s + B("a") + "\xDC\x00\xD8\x3D\xDE\x00"s + B("\r\n")},
      {"UTF-16 LE letters outside ASCII do not match", kLe,
       le + L("%programf") + "\x30\x01" + L("les%\\Navision\\Axapta Client"), L("D"),
       le + L("%programf") + "\x30\x01" + L("les%\\Navision\\Axapta Client\r\n")},
      {"UTF-16 LE client folder outside ASCII", kLe,
       le + L("-d=%programfiles%\\Navision\\Axapta Client"),
       L("C:\\Program Files\\") + "\xD8\x00"s + L("konomi\\Axapta Client\\"),
       le + L("-d=C:\\Program Files\\") + "\xD8\x00"s + L("konomi\\Axapta Client\\\r\n")},
      {"UTF-8 client folder outside ASCII", kUtf8,
       bom8 + "-d=%programfiles%\\Navision\\Axapta Client\\Bin\r\n-x=\xC3\xA6",
       "C:\\\xC3\x98konomi\\", bom8 + "-d=C:\\\xC3\x98konomi\\\\Bin\r\n-x=\xC3\xA6\r\n"},
      {"UTF-8 lone LF and NUL", kUtf8, bom8 + "a\nb\0c"s, "D", bom8 + "a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    // PrintToString escapes NULs and other unprintable bytes, so a mismatch in UTF-16 can be read
    // in the failure message.
    EXPECT_EQ(testing::PrintToString(Rewritten(c.encoding, {c.file}, c.dir)),
              testing::PrintToString(c.copy))
        << c.label;
    // The same handwritten copies hold the whole-text rewrite to account, because the test of
    // every cut takes its expected results from it.
    EXPECT_EQ(testing::PrintToString(
                  RewriteConfiguration(c.encoding, c.file, c.dir, AsciiUpperCaseTable())),
              testing::PrintToString(c.copy))
        << c.label << " (the whole-text rewrite)";
  }
}

// Every cut of tricky files, in every encoding: between the two bytes of a
// unit, inside the mark, inside a CR LF pair, inside and around the
// placeholder; as two pieces at every cut and as pieces of one to three
// bytes, with the launch's output and with a tiny one.
TEST(ConfigurationRewriter, UnicodeFilesMatchTheWholeTextRewriteAtEveryCut) {
  // Each text aims at a state that a cut could lose. "\r\r\n\n" is a lone CR, a pair and a lone
  // LF. "%%programfiles%" has a false start one character before the real placeholder, and the
  // same text ends in a placeholder one letter short, which must come out unchanged.
  const std::vector<std::string> texts = {
      "",
      "\r\n",
      "a\r",
      "\r\r\n\n",
      "%programfiles%\\Navision\\Axapta Client",
      "-d=%PROGRAMFILES%\\navision\\axapta client\\Bin\r\n%",
      "%%programfiles%\\Navision\\Axapta Client%programfiles%\\Navision\\Axapta Clien",
      "%programfiles%\r\n\\Navision\\Axapta Client\n",
      "x\0y\r\n"s,
      // Lone endings between runs long enough for the block scan.
      "-aos=PROD@aos01:2712\r-company=DAT-and-more-text\n-x\n\r-startupmsg=Welcome to it\r",
      "%programfiles%\\Navision\\Axapta Client\0"s,
      "-aos=PROD@aos01:2712\r\n-company=DAT\r\n-bindir=%programfiles%\\Navision\\Axapta "
      "Client\\Bin\r\n-log=%ProgramFiles%\\Navision\\Axapta Client\\Log\r\n",
  };
  // The same directories in UTF-16 and UTF-8, and a lone surrogate that
  // UTF-16 carries as it is.
  const std::vector<std::u16string> dirs16 = {u"D:\\", u"", u"C:\\\u00D8konomi\\", u"a\rb\n",
                                              u"\xD800%"};
  // Entries pair up by index with dirs16, so both lists must keep the same length and order. The
  // last one is only "%" here, since a lone surrogate has no UTF-8 form.
  const std::vector<std::string> dirs8 = {"D:\\", "", "C:\\\xC3\x98konomi\\", "a\rb\n", "%"};
  // Counted across all encodings, texts and folders: after five mismatches `check` returns at
  // once, so one defect does not flood the log with thousands of cuts.
  int failures = 0;
  for (const TextEncoding encoding : {kLe, kBe, kUtf8}) {
    for (const std::string& text : texts) {
      for (const std::string& tail : {""s, "\x01"s}) {
        // A tail of one byte: the odd last byte of UTF-16, a byte of text in UTF-8.
        const std::string file =
            std::string(ByteOrderMark(encoding)) + InEncoding(encoding, text) + tail;
        for (size_t d = 0; d < dirs8.size(); ++d) {
          const std::string dir = encoding == kUtf8 ? dirs8[d] : InEncoding(encoding, dirs16[d]);
          // Worked out once for each file and folder, since neither the cuts nor the output size
          // may change the result.
          const std::string expected =
              RewriteConfiguration(encoding, file, dir, AsciiUpperCaseTable());
          auto check = [&](const std::vector<std::string_view>& pieces, size_t output_size,
                           const std::string& how) {
            if (failures >= 5) return;
            if (Rewritten(encoding, pieces, dir, output_size) != expected) {
              ++failures;
              ADD_FAILURE() << Name(encoding) << " " << testing::PrintToString(file)
                            << " with directory " << testing::PrintToString(dir) << ", " << how;
            }
          };
          // The pieces are views into `file`, which stays alive and unchanged through all the
          // checks below.
          const std::string_view whole = file;
          // An output size of 1 splits every two-byte unit between two output pieces, and 5, being
          // odd, makes a full piece end in the middle of a unit.
          for (const size_t output_size : {size_t{64 * 1024}, size_t{1}, size_t{5}}) {
            // Both ends are included: a cut at 0 makes the first piece empty and a cut at
            // file.size() the last, so empty input is fed as well.
            for (size_t cut = 0; cut <= file.size(); ++cut) {
              check({whole.substr(0, cut), whole.substr(cut)}, output_size,
                    "cut at " + std::to_string(cut) + ", output " + std::to_string(output_size));
            }
            for (size_t piece = 1; piece <= 3; ++piece) {
              std::vector<std::string_view> pieces;
              // substr shortens the last piece to what is left: 8 bytes in pieces of 3 give 3, 3
              // and 2.
              for (size_t at = 0; at < file.size(); at += piece) {
                pieces.push_back(whole.substr(at, piece));
              }
              check(
                  pieces, output_size,
                  "pieces of " + std::to_string(piece) + ", output " + std::to_string(output_size));
            }
          }
        }
      }
    }
  }
}
