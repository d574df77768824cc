// Launches of configuration files saved as UTF-16 (as PowerShell and Notepad
// save them) and as UTF-8 with a byte-order mark, through the built program,
// with the client in a folder whose name is not ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../helpers/file_forms.h"
#include "program.h"

using namespace std::string_literals;

namespace {

// `utf8` in the form's encoding, without a mark: UTF-16 from UTF-8 of one-
// and two-byte sequences, which is all these tests write.
std::string Encoded(FileForm form, const std::string& utf8) {
  if (form == FileForm::kSingleByte || form == FileForm::kUtf8) return utf8;
  std::string bytes;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned unit = static_cast<unsigned char>(utf8[i]);
    if (unit >= 0xC0) unit = (unit & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += form == FileForm::kUtf16Be ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

const std::string kConfig =
    "-aos=Prod@server:2712\r\n"
    "-bindir=%programfiles%\\Navision\\Axapta Client\\Bin\n"
    "-log=%PROGRAMFILES%\\navision\\AXAPTA CLIENT\\log\r"
    "-caption=\xC3\x98konomi";

}  // namespace

// The copy is in the file's own encoding, mark first, with the client folder
// in that encoding too; a single-byte file's copy is as it always was.
TEST(UnicodeLaunch, TheCopyKeepsTheFilesEncoding) {
  for (const auto& c : kFileForms) {
    Sandbox box;
    const std::string client = box.InstallClient("\xC3\x98konomi/Axapta Client/Bin/ax32");
    box.Register(client);
    const std::string config = box.path("Prod.kovra");
    const std::string file = MarkOf(c.form) + Encoded(c.form, kConfig);
    WriteBytes(config, file);

    const RunResult run = box.Run({config});
    EXPECT_EQ(run.exit_code, 0) << c.label;
    EXPECT_EQ(run.error_output, "") << c.label;
    const std::string dir = box.path("\xC3\x98konomi/Axapta Client/");
    const std::string copy_text = "-aos=Prod@server:2712\r\n-bindir=" + dir +
                                  "\\Bin\r\n-log=" + dir + "\\log\r\n-caption=\xC3\x98konomi\r\n";
    const std::string expected = MarkOf(c.form) + Encoded(c.form, copy_text);
    ASSERT_TRUE(box.ClientStarted()) << c.label;
    EXPECT_EQ(box.ClientArguments(),
              std::vector<std::string>{box.temp_dir() + "/AxaptaStart.Prod.kovra"})
        << c.label;
    EXPECT_EQ(testing::PrintToString(box.ClientCopy()), testing::PrintToString(expected))
        << c.label;
    EXPECT_EQ(ReadBytes(config), file) << c.label;
  }
}

// The mark alone gives the mark alone; an odd last byte of UTF-16 is dropped,
// and a NUL unit ends the text where a NUL byte inside a unit does not.
TEST(UnicodeLaunch, MarkAloneOddByteAndNulUnit) {
  const struct {
    const char* label;
    std::string file;
    std::string copy;
  } cases[] = {
      {"UTF-16 LE mark alone", "\xFF\xFE", "\xFF\xFE"},
      {"UTF-16 BE mark alone", "\xFE\xFF", "\xFE\xFF"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      {"UTF-16 LE odd last byte", "\xFF\xFE-\0x\0y"s, "\xFF\xFE-\0x\0\r\0\n\0"s},
      {"UTF-16 BE NUL unit", "\xFE\xFF\0a\0\0\0b"s, "\xFE\xFF\0a\0\r\0\n"s},
      {"half a mark is single-byte text", "\xFF", "\xFF\r\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.Register(box.InstallClient("Axapta Client/Bin/ax32"));
    WriteBytes(box.path("P.kovra"), c.file);
    const RunResult run = box.Run({box.path("P.kovra")});
    EXPECT_EQ(run.error_output, "") << c.label;
    ASSERT_TRUE(box.ClientStarted()) << c.label;
    EXPECT_EQ(testing::PrintToString(box.ClientCopy()), testing::PrintToString(c.copy)) << c.label;
  }
}

// A client folder whose name is not UTF-8 has no form in a Unicode copy: the
// launch says so, names the folder, starts nothing and leaves an old copy as
// it was. A single-byte file takes the folder's bytes as they are.
TEST(UnicodeLaunch, AFolderWithNoUnicodeFormIsReported) {
  const struct {
    const char* label;
    std::string file;
    bool starts;
  } cases[] = {
      {"UTF-16 LE", "\xFF\xFE%\0p\0r\0o\0g\0r\0a\0m\0"s, false},
      {"UTF-16 BE", "\xFE\xFF\0%"s, false},
      {"UTF-8 with a mark", "\xEF\xBB\xBF-x", false},
      {"single-byte", "%programfiles%\\Navision\\Axapta Client\n", true},
  };
  for (const auto& c : cases) {
    Sandbox box;
    // Latin-1 bytes, as an old archive may leave a folder's name.
    const std::string client = box.InstallClient("\xD8konomi/Axapta Client/Bin/ax32");
    box.Register(client);
    WriteBytes(box.path("P.kovra"), c.file);
    const std::string copy_path = box.temp_dir() + "/AxaptaStart.P.kovra";
    WriteBytes(copy_path, "the copy of an earlier launch");

    const RunResult run = box.Run({box.path("P.kovra")});
    EXPECT_EQ(run.exit_code, c.starts ? 0 : 1) << c.label;
    EXPECT_EQ(box.ClientStarted(), c.starts) << c.label;
    if (c.starts) {
      EXPECT_EQ(run.error_output, "") << c.label;
      EXPECT_EQ(ReadBytes(copy_path), box.path("\xD8konomi/Axapta Client/") + "\r\n") << c.label;
      continue;
    }
    EXPECT_EQ(run.error_output,
              "kovra_config: Fejl - StartAxapta\nCannot write the client folder " +
                  box.path("\xD8konomi/Axapta Client/") +
                  " into a configuration file saved as Unicode\n")
        << c.label;
    EXPECT_EQ(ReadBytes(copy_path), "the copy of an earlier launch") << c.label;
  }
}
