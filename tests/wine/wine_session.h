// The Windows build under Wine, as the tests drive it: the prefix, display
// and wineserver that the setup fixture made (wine_fixture.sh), programs run
// with their output in files, the registry through Wine's reg, and the robot.
#ifndef KOVRA_TESTS_WINE_WINE_SESSION_H_
#define KOVRA_TESTS_WINE_WINE_SESSION_H_

#include <sys/types.h>

#include <string>
#include <vector>

// A program's end: its exit code (-1 when it had to be killed at its time
// limit) and what it printed.
struct Finished {
  int exit_code = -1;
  std::string output;
};

// A program started in the background under Wine.
class Started {
 public:
  Started(pid_t pid, std::string output_file) : pid_(pid), output_file_(std::move(output_file)) {}
  Started(Started&& other) noexcept;
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started();
  // Waits for the end, at most `limit_seconds`; then kills it.
  Finished Wait(int limit_seconds = 60);

 private:
  pid_t pid_;
  std::string output_file_;
};

// The Windows path of a Unix path, on Wine's drive Z:.
std::string WindowsPath(const std::string& unix_path);

// Runs `windows_program` (a Unix path) with `arguments` under wine.
Started StartWine(const std::vector<std::string>& arguments);
Finished RunWine(const std::vector<std::string>& arguments, int limit_seconds = 60);

// The wine commands started while it lives run in `locale` ("ru_RU") with
// UTF-8 file names, so with that locale's ANSI code page (1251 for ru_RU);
// the locale is made with localedef into a folder of the state's own, once.
class ScopedWineLocale {
 public:
  explicit ScopedWineLocale(const std::string& locale);
  ~ScopedWineLocale();
  ScopedWineLocale(const ScopedWineLocale&) = delete;
  ScopedWineLocale& operator=(const ScopedWineLocale&) = delete;
};

// The wine commands started while it lives print Wine's `channels` (as
// WINEDEBUG takes them: "+loaddll") into their output instead of nothing.
class ScopedWineDebug {
 public:
  explicit ScopedWineDebug(const std::string& channels);
  ~ScopedWineDebug();
  ScopedWineDebug(const ScopedWineDebug&) = delete;
  ScopedWineDebug& operator=(const ScopedWineDebug&) = delete;
};

// KOVRA_Config.exe with `arguments`.
Started StartKovraConfig(const std::vector<std::string>& arguments);
// The robot on the window `caption` (see helpers/wine_robot.cpp); its output,
// one line each, with the texts in them escaped.
Finished Robot(const std::string& caption, const std::vector<std::string>& commands);
// A text of the robot's output as it was: \\ is \, \r is CR, \n is LF.
std::string Unescaped(const std::string& text);
// A box's text as the program gave it: the box breaks a path wider than it
// takes after a separator (a CR LF after '\\' or '/'), so the same message
// is broken or not by where the tree is checked out; those breaks are
// removed, every other line break stays.
std::string WithoutBoxBreaks(const std::string& text);

// The caption of the program's boxes: its application title.
inline constexpr char kBoxCaption[] = "Kovra_config";
// The text of the program's next box, WithoutBoxBreaks. The robot reads it,
// presses OK and waits for the box to go. "<no box>" or "<no text>" and the
// robot's output when no box came or it holds no text.
std::string BoxText();

// The registry: a REGEDIT4 text imported with Wine's reg; a value's data as
// reg query shows it ("<missing>" when the key or value is not there).
void ImportRegistry(const std::string& regedit4_text);
std::string QueryValue(const std::string& key, const std::string& name);
// The same for any text: `text` (UTF-8, in the REGEDIT4 syntax) imported as
// a "Windows Registry Editor Version 5.00" file in UTF-16, and a key as
// regedit /e exports it, in UTF-8 ("<no export>" when there is none).
void ImportRegistryUnicode(const std::string& text);
std::string ExportKey(const std::string& key);
// Removes the program's registration and the served product's.
void ResetRegistry();
// The keys the tests read back, as reg query names them.
inline constexpr char kCommandKey[] = "HKCR\\Axapta.Dravelo.AXCFile\\shell\\open\\command";
inline constexpr char kServedKey[] = "HKCR\\Axapta.AXCFile\\shell\\open\\command";
// The served product's open command, as REGEDIT4 data ("..." or another type).
void SeedServedProduct(const std::string& value_data);
// A REGEDIT4 string literal of `text` ("..." with \ and " escaped).
std::string RegString(const std::string& text);

// The prefix's C: drive as a Unix folder.
std::string DriveC();
// A folder of the test's own under the state folder, empty.
std::string FreshFolder(const std::string& name);
// The display the fixture's X server runs on, e.g. ":3".
std::string Display();
// A screenshot of the whole display into `png_path`.
bool Screenshot(const std::string& png_path);

// What the recording client (helpers/wine_recording_client.cpp) at
// `client_unix` wrote beside itself, in `client_unix`.record.
struct Record {
  std::string command_line;
  std::vector<std::string> arguments;
  std::string temp;               // the temporary folder it was given
  std::string show;               // how it was asked to show its window
  std::string wide_command_line;  // the command line as it was given, in UTF-8
};
Record ReadRecord(const std::string& client_unix);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Waits up to `limit_seconds` for `path` to exist.
bool WaitForFile(const std::string& path, int limit_seconds = 60);

#endif  // KOVRA_TESTS_WINE_WINE_SESSION_H_
