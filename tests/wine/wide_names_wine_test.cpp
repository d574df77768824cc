// KOVRA_Config.exe under Wine with names outside the ANSI code page (1252 in
// the prefix): in the configuration file's name, its folder, the client's
// folder and the temporary folder. Beside each name lies its look-alike, the
// name that the system's "best fit" makes of it (Łódź gives Lódz), with a
// file or a client of its own: it must never be opened or started. The
// recording client opens its copy as a legacy client does, through its ANSI
// command line and CreateFileA.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* label;
  const char* name;
  const char* look_alike;  // its best-fit form in 1252, or "" when that is not a name
};
constexpr NameCase kNames[] = {
    {"Polish",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "L\xC3\xB3"
     "dz"},                                                                        // Łódź, Lódz
    {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB4\xD1\x83\xD0\xBA\xD1\x82", ""},  // Продукт
    {"CJK", "\xE5\xA3\xB2\xE4\xB8\x8A", ""},                                       // 売上
    {"an emoji", "Kunde\xF0\x9F\x98\x80", ""},                                     // Kunde😀
};

// Where a name comes in.
enum class Place { kFile, kFolder, kClientFolder, kTemp };
constexpr struct {
  const char* label;
  Place place;
} kPlaces[] = {
    {"the file's name", Place::kFile},
    {"the file's folder", Place::kFolder},
    {"the client's folder", Place::kClientFolder},
    {"the temporary folder", Place::kTemp},
};

class WineWideNames : public WineCase {};

bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// Each name in each place: the right client starts, it opens the copy of the
// right file through its ANSI functions, and no look-alike is touched.
TEST_F(WineWideNames, NoLookAlikeIsEverOpenedOrStarted) {
  for (const NameCase& n : kNames) {
    for (const auto& p : kPlaces) {
      SCOPED_TRACE(std::string(n.label) + " in " + p.label);
      const std::string root = At(std::string(n.label) + "-" + p.label);
      const std::string look_alike = n.look_alike;
      auto named = [&](const std::string& name, const std::string& place_name) {
        switch (p.place) {
          case Place::kFile:
            return root + "/cfg/" + place_name + ".kovra";
          case Place::kFolder:
            return root + "/" + place_name + "/Prod.kovra";
          default:
            return root + "/cfg/" + name + ".kovra";
        }
      };
      const std::string plain = "Prod";
      const std::string config = named(plain, n.name);
      const bool client_place = p.place == Place::kClientFolder;
      const std::string client = root + (client_place ? "/" + std::string(n.name) : "/Klient") +
                                 "/Axapta Client/Bin/ax32.exe";
      RegisterClientAt(client);
      fs::create_directories(fs::path(config).parent_path());
      WriteFileBytes(config,
                     "[Client]\r\nbin=%programfiles%\\Navision\\Axapta Client\\Bin\r\n"
                     "which=the file itself\r\n");
      std::string decoy_client;
      if (!look_alike.empty()) {
        if (client_place) {
          decoy_client = root + "/" + look_alike + "/Axapta Client/Bin/ax32.exe";
          fs::create_directories(fs::path(decoy_client).parent_path());
          fs::copy_file(WINE_RECORDING_CLIENT, decoy_client);
        } else if (p.place != Place::kTemp) {
          const std::string decoy_config = named(plain, look_alike);
          fs::create_directories(fs::path(decoy_config).parent_path());
          WriteFileBytes(decoy_config, "which=the look-alike\r\n");
        }
      }
      const std::string temp =
          root + (p.place == Place::kTemp ? "/" + std::string(n.name) : "") + "/Temp";
      fs::create_directories(temp);
      if (!look_alike.empty() && p.place == Place::kTemp) {
        fs::create_directories(root + "/" + look_alike + "/Temp");
      }
      const UserTmp tmp(WindowsPath(temp));

      Started program = StartKovraConfig({WindowsPath(config)});
      ASSERT_TRUE(WaitForFile(client + ".record", 20))
          << "the client was not started: " << BoxText();
      EXPECT_EQ(program.Wait().exit_code, 0);
      if (!decoy_client.empty()) {
        EXPECT_FALSE(fs::exists(decoy_client + ".record")) << "the look-alike client started";
      }
      const Record record = ReadRecord(client);
      const std::string copy = ReadFileBytes(client + ".copy");
      EXPECT_NE(copy.find("which=the file itself\r\n"), std::string::npos) << copy;
      // The folder in the copy is one that the ANSI client reads: ASCII here,
      // where none of these names has a 1252 form, so its short form, and
      // never the look-alike.
      const size_t bin = copy.find("bin=");
      ASSERT_NE(bin, std::string::npos) << copy;
      const std::string folder = copy.substr(bin + 4, copy.find("\\\\Bin", bin) + 1 - bin - 4);
      EXPECT_TRUE(IsAscii(folder)) << folder;
      EXPECT_EQ(folder.find('?'), std::string::npos) << folder;
      if (!client_place) {
        EXPECT_EQ(folder, WindowsPath(root) + "\\Klient\\Axapta Client\\");
      }
      // The copy's name on the command line is one that the ANSI client
      // opens, and it is the copy in the named temporary folder.
      ASSERT_EQ(record.arguments.size(), 1u) << record.command_line;
      EXPECT_TRUE(IsAscii(record.arguments[0])) << record.arguments[0];
      if (!look_alike.empty() && p.place == Place::kTemp) {
        EXPECT_TRUE(fs::is_empty(root + "/" + look_alike + "/Temp"));
      }
      bool copy_in_temp = false;
      for (const auto& entry : fs::directory_iterator(temp)) {
        copy_in_temp |= entry.path().filename().string().rfind("AxaptaStart.", 0) == 0;
      }
      EXPECT_TRUE(copy_in_temp) << "no copy in " << temp;
    }
  }
}

// The program installed in a folder outside the code page registers itself
// and a client outside it exactly, byte for byte in regedit's export; the
// shell's double-click then starts that client; the dialog shows the stored
// path as it is, an unchanged save keeps it, and a new one is stored exactly.
TEST_F(WineWideNames, RegistrationAndTheDialogKeepUnicodePathsExactly) {
  const std::string install =
      At("V\xC3\xA6rkt\xC3\xB8j \xC5\x81\xC3\xB3"
         "d\xC5\xBA");  // Værktøj Łódź
  fs::create_directories(install);
  const std::string program = install + "/KOVRA_Config.exe";
  fs::copy_file(KOVRA_WINDOWS_EXE, program);
  // C:\Программы\Axapta\Bin\ax32.exe, in the test's folder.
  const std::string client =
      At("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B/Axapta/Bin/"
         "ax32.exe");
  fs::create_directories(fs::path(client).parent_path());
  fs::copy_file(WINE_RECORDING_CLIENT, client);
  const std::string key = "HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile";

  ASSERT_EQ(RunWine({program, "/register", WindowsPath(client)}).exit_code, 0);
  const std::string registered = ExportKey(key);
  EXPECT_NE(registered.find("\"ax32.exe\"=" + RegString(WindowsPath(client))), std::string::npos)
      << registered;
  EXPECT_NE(registered.find("@=" + RegString("\"" + WindowsPath(program) + "\" \"%1\"")),
            std::string::npos)
      << registered;

  const std::string config = At("Prod.kovra");
  WriteFileBytes(config, "x\r\n");
  EXPECT_EQ(RunWine({"start", "/unix", config}).exit_code, 0);
  EXPECT_TRUE(WaitForFile(client + ".record")) << "the shell's open command started no client";

  constexpr char kDialog[] = "KOVRA Konfiguration";
  Started dialog = StartWine({program});
  const Finished shown = Robot(kDialog, {"texts", "press", "Gem konfiguration", "gone"});
  EXPECT_NE(Unescaped(shown.output).find("text Edit 1 " + WindowsPath(client) + "\n"),
            std::string::npos)
      << shown.output;
  EXPECT_EQ(dialog.Wait().exit_code, 0);
  EXPECT_EQ(ExportKey(key), registered);

  const std::string other = WindowsPath(At("\xE5\xA3\xB2\xE4\xB8\x8A/ax32.exe"));  // 売上
  Started changed = StartWine({program});
  EXPECT_EQ(Robot(kDialog, {"set", "1", other, "press", "Gem konfiguration", "gone"}).exit_code, 0);
  EXPECT_EQ(changed.Wait().exit_code, 0);
  const std::string saved = ExportKey(key);
  EXPECT_NE(saved.find("\"ax32.exe\"=" + RegString(other)), std::string::npos) << saved;
}
