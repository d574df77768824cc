// The Windows build's launch of configuration files saved as UTF-16 and as
// UTF-8 with a byte-order mark, with the client in a folder whose name is not
// ASCII: the stored path is bytes of the prefix's ANSI code page (1252, where
// Ø is D8), and the copy must hold the folder in the file's own encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../helpers/file_forms.h"
#include "wine_case.h"
#include "wine_session.h"

using namespace std::string_literals;

namespace {

namespace fs = std::filesystem;

// The client as an administrator installs it, and as the store holds it.
constexpr char kClientUnixTail[] = "/Program Files/\xC3\x98konomi/Axapta Client/Bin/ax32.exe";
constexpr char kClientAnsi[] = "C:\\Program Files\\\xD8konomi\\Axapta Client\\Bin\\ax32.exe";

// `text`, ASCII but for Ø as "\xD8", in the form's encoding without a mark.
std::string Encoded(FileForm form, const std::string& text) {
  std::string bytes;
  for (const char c : text) {
    const bool o_slash = c == '\xD8';
    switch (form) {
      case FileForm::kSingleByte:
        bytes += c;
        break;
      case FileForm::kUtf8:
        bytes += o_slash ? "\xC3\x98"s : std::string(1, c);
        break;
      case FileForm::kUtf16Le:
        bytes += std::string{c, '\0'};
        break;
      case FileForm::kUtf16Be:
        bytes += std::string{'\0', c};
        break;
    }
  }
  return bytes;
}

class WineUnicode : public WineCase {
 protected:
  void TearDown() override { fs::remove_all(DriveC() + "/Program Files/\xC3\x98konomi"); }
};

}  // namespace

TEST_F(WineUnicode, TheCopyKeepsTheFilesEncodingAndTheFolderItsLetters) {
  const std::string client_unix = DriveC() + kClientUnixTail;
  fs::create_directories(fs::path(client_unix).parent_path());
  fs::copy_file(WINE_RECORDING_CLIENT, client_unix, fs::copy_options::overwrite_existing);
  ImportRegistry(
      "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
      "\"ax32.exe\"=" +
      RegString(kClientAnsi) + "\r\n");

  const std::string text =
      "[Client]\r\nbin=%ProgramFiles%\\NAVISION\\axapta client\\Bin\n"
      "log=%programfiles%\\Navision\\Axapta Client\rcaption=\xD8konomi";
  const std::string copy_text =
      "[Client]\r\nbin=C:\\Program Files\\\xD8konomi\\Axapta Client\\\\Bin\r\n"
      "log=C:\\Program Files\\\xD8konomi\\Axapta Client\\\r\ncaption=\xD8konomi\r\n";
  for (const auto& c : kFileForms) {
    SCOPED_TRACE(c.label);
    fs::remove(client_unix + ".record");
    fs::remove(client_unix + ".copy");
    const std::string config = At("Prod.kovra");
    const std::string file = MarkOf(c.form) + Encoded(c.form, text);
    WriteFileBytes(config, file);

    EXPECT_EQ(StartKovraConfig({WindowsPath(config)}).Wait(60).exit_code, 0);
    ASSERT_TRUE(WaitForFile(client_unix + ".record")) << "the client was not started";
    const Record record = ReadRecord(client_unix);
    const std::string copy = record.temp + "AxaptaStart.Prod.kovra";
    EXPECT_EQ(record.arguments, std::vector<std::string>{copy});
    EXPECT_EQ(testing::PrintToString(ReadFileBytes(client_unix + ".copy")),
              testing::PrintToString(MarkOf(c.form) + Encoded(c.form, copy_text)));
    EXPECT_EQ(ReadFileBytes(config), file);
  }
}
