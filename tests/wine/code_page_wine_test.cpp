// KOVRA_Config.exe under Wine with a Cyrillic ANSI code page (1251, from a
// ru_RU locale): the Danish texts keep their letters, and a single-byte
// configuration file gets the client folder in that code page, exactly where
// it has the letters and by its short name where it has not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

class WineCodePage : public WineCase {};

}  // namespace

// "Vælg" has no æ in 1251: the box shows it as it is, not as "V?lg".
TEST_F(WineCodePage, TheDanishTextsKeepTheirLetters) {
  const ScopedWineLocale cyrillic("ru_RU");
  const std::string config = At("Prod.kovra");
  WriteFileBytes(config, "x\r\n");
  Started program = StartKovraConfig({WindowsPath(config)});
  // The box's button is the locale's "ОК".
  const Finished box = Robot(kBoxCaption, {"texts", "press", "\xD0\x9E\xD0\x9A", "gone"});
  EXPECT_EQ(box.exit_code, 0) << box.output;
  EXPECT_NE(Unescaped(box.output)
                .find("Fejl - StartAxapta\r\nNo client program is registered\r\n"
                      "V\xC3\xA6lg ax32.exe i KOVRA Konfiguration (Start-menuen)\n"),
            std::string::npos)
      << box.output;
  EXPECT_EQ(program.Wait().exit_code, 1);
}

TEST_F(WineCodePage, ASingleByteFileGetsTheClientFolderInTheCodePage) {
  const ScopedWineLocale cyrillic("ru_RU");
  const struct {
    const char* label;
    std::string folder;   // under the test's folder, in UTF-8
    std::string in_copy;  // what the copy holds for it: its 1251 bytes, or "" for a short name
  } cases[] = {
      // Программы: in 1251.
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B",
       "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB"},
      // Økonomi: no Ø in 1251, and its best fit (O) is a look-alike.
      {"Danish", "\xC3\x98konomi", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string client = At(c.folder + "/Axapta Client/Bin/ax32.exe");
    RegisterClientAt(client);
    fs::create_directories(At("Okonomi/Axapta Client/Bin"));  // the look-alike
    const std::string config = At("Prod.kovra");
    WriteFileBytes(config, "bin=%programfiles%\\Navision\\Axapta Client\\Bin\r\n");
    Started program = StartKovraConfig({WindowsPath(config)});
    ASSERT_TRUE(WaitForFile(client + ".record", 20)) << "no client: " << BoxText();
    EXPECT_EQ(program.Wait().exit_code, 0);
    const std::string copy = ReadFileBytes(client + ".copy");
    const std::string folder = WindowsPath(folder_);
    if (!c.in_copy.empty()) {
      EXPECT_EQ(copy, "bin=" + folder + "\\" + c.in_copy + "\\Axapta Client\\\\Bin\r\n");
    } else {
      // The short form: ASCII, with its ~, and never the look-alike.
      EXPECT_EQ(copy.find("Okonomi"), std::string::npos) << copy;
      EXPECT_NE(copy.find('~'), std::string::npos) << copy;
      for (const char ch : copy) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << copy;
    }
  }
}
