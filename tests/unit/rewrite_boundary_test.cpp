// The one-pass rewrite against the whole-text reference with every unit that
// steers it placed at every offset around the joints between pieces, in each
// of the four forms of a configuration file. Each piece lives in an
// allocation of exactly its size, so AddressSanitizer reports a read past it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "launch/launch.h"
#include "launch/rewrite.h"
#include "platform/system_text.h"
#include "rewrite_reference.h"
#include "temp_folder.h"

using namespace std::string_literals;

namespace {

const std::string kHolder(kPlaceholder);
const std::string kDir = "C:\\Program Files\\Navision\\Axapta Client\\";

struct Token {
  const char* label;
  std::string text;
};

const Token kTokens[] = {
    {"placeholder", "%ProgramFiles%\\Navision\\Axapta Client"},
    {"near miss at the last letter", kHolder.substr(0, kHolder.size() - 1) + "x"},
    {"placeholder cut by a line ending", kHolder.substr(0, 20) + "\r\n" + kHolder.substr(20)},
    {"percent before a placeholder", "%" + kHolder},
    {"CR LF", "\r\n"},
    {"lone CR", "\r"},
    {"lone LF", "\n"},
    {"CR CR LF", "\r\r\n"},
    {"NUL", "\0"s},
};

const TextEncoding kEncodings[] = {TextEncoding::kSingleByte, TextEncoding::kUtf8,
                                   TextEncoding::kUtf16Le, TextEncoding::kUtf16Be};

const char* Name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kUtf16Le:
      return "UTF-16 LE";
    case TextEncoding::kUtf16Be:
      return "UTF-16 BE";
    case TextEncoding::kSingleByte:
      break;
  }
  return "single-byte";
}

// The file in `encoding` with `token` starting `offset` units before the
// joint at `joint` units of text (a negative offset starts it after the
// joint), with text around it.
std::string FileWith(TextEncoding encoding, const std::string& token, size_t joint, int offset) {
  const std::string text = std::string(joint - offset, 'a') + token + "b\r\n" + kHolder + "\n";
  return std::string(ByteOrderMark(encoding)) + InEncoding(encoding, text);
}

const unsigned char* UpperFor(TextEncoding encoding) {
  return encoding == TextEncoding::kSingleByte ? AnsiUpperCaseTable() : AsciiUpperCaseTable();
}

}  // namespace

// Pieces of a few units, even and odd in bytes, so that every token meets a
// joint at every offset, the joint between the two bytes of a UTF-16 unit
// and the joint inside the mark among them.
TEST(RewriteAtJoints, EveryTokenAtEveryOffsetAroundAJoint) {
  int failures = 0;
  for (const TextEncoding encoding : kEncodings) {
    const std::string dir = InEncoding(encoding, kDir);
    for (const Token& token : kTokens) {
      const int size = static_cast<int>(token.text.size());
      for (const size_t piece : {size_t{16}, size_t{17}, size_t{64}}) {
        for (int offset = -2; offset <= size + 1; ++offset) {
          const std::string file = FileWith(encoding, token.text, 3 * piece, offset);
          const std::string expected =
              RewriteConfiguration(encoding, file, dir, UpperFor(encoding));
          for (const std::vector<size_t>& sizes :
               {std::vector<size_t>{piece}, std::vector<size_t>{piece, piece + 1, 1}}) {
            // The launch's own output size, and a tiny one that the copy
            // fills over and over.
            for (const size_t output_size :
                 {ConfigurationRewriter::kDefaultOutputSize, size_t{7}}) {
              bool bad_output = false;
              const std::string copy = OnePassRewrite(encoding, file, dir, UpperFor(encoding),
                                                      sizes, output_size, &bad_output);
              if ((copy != expected || bad_output) && ++failures <= 5) {
                ADD_FAILURE() << Name(encoding) << ", " << token.label << " " << offset
                              << " units before the joint, pieces of " << sizes.size()
                              << " sizes from " << piece << ", output of " << output_size << ": "
                              << testing::PrintToString(copy) << " against "
                              << testing::PrintToString(expected);
              }
            }
          }
        }
      }
    }
  }
}

// The launch's own reads of a real file: the tokens just before, at and after
// its read size.
TEST(RewriteAtJoints, TheLaunchCopyAcrossTheLaunchsReads) {
  TempFolder folder;
  const std::string config = folder / "Prod.kovra";
  const std::string copy = folder / "AxaptaStart.Prod.kovra";
  for (const TextEncoding encoding : kEncodings) {
    const size_t unit =
        encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be ? 2 : 1;
    const size_t mark = ByteOrderMark(encoding).size();
    for (const Token& token : {kTokens[0], kTokens[2], kTokens[5], kTokens[8]}) {
      for (const size_t read : {size_t{64 * 1024}, size_t{1024 * 1024}}) {
        for (const int offset : {-1, 0, 1}) {
          // The token starts `offset` units before the end of the first read.
          const size_t joint = (read - mark) / unit;
          const std::string file = FileWith(encoding, token.text, joint, offset);
          WriteBytes(config, file);
          WriteLaunchCopy(config, copy, kDir);
          EXPECT_EQ(
              ReadBytes(copy),
              RewriteConfiguration(encoding, file, InEncoding(encoding, kDir), UpperFor(encoding)))
              << Name(encoding) << ", " << token.label << " " << offset
              << " units before the read of " << read;
        }
      }
    }
  }
}
