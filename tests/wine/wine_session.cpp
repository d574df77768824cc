/*
 * Runs Wine commands as child processes in the fixture's own prefix and display, and hands back
 * what they print or write. StartWine passes its arguments to Spawn, which gives the child the
 * environment of WineEnvironment and an output file; the Started it returns owns the child until
 * Wait reaps it and reads that file. The registry, robot and box helpers are built on RunWine,
 * which does both steps. Locale and debug channels are file-wide state read at each spawn, so the
 * scoped classes affect only commands started while they live.
 */
#include "wine_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>

#include "utf16_text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string StateDir() { return WINE_STATE_DIR; }

std::string NewOutputFile() {
  // The process id keeps apart the names of test processes that share the state folder, the
  // counter those within one process.
  static int counter = 0;
  fs::create_directories(StateDir() + "/out");
  return StateDir() + "/out/" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".txt";
}

// The locale of the wine commands, LC_ALL and LOCPATH (ScopedWineLocale).
std::string wine_locale = "C.UTF-8";
std::string wine_locale_path;
// What WINEDEBUG says (ScopedWineDebug).
std::string wine_debug = "-all";

// The environment of every wine command: the fixture's prefix and display.
std::vector<std::string> WineEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // These are dropped because the fixture's own values are added below, and an inherited one
    // would stand beside them. The match is by prefix, so LANG takes LANGUAGE with it.
    if (entry.rfind("WINE", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
        entry.rfind("LANG", 0) == 0 || entry.rfind("LC_", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("WINEPREFIX=" + StateDir() + "/prefix");
  env.push_back("WINEARCH=win32");
  env.push_back("WINEDEBUG=" + wine_debug);
  // With mscoree and mshtml disabled, Wine does not offer to install Mono or Gecko, a dialog that
  // would hold up a test.
  env.push_back("WINEDLLOVERRIDES=mscoree=;mshtml=;winemenubuilder.exe=d");
  env.push_back("DISPLAY=" + Display());
  // Wine takes the Unix file names in the locale's character set: UTF-8,
  // whatever the test run's own locale, so that any name reaches Windows.
  // The program's ANSI code page is then 1252.
  env.push_back("LC_ALL=" + wine_locale);
  if (!wine_locale_path.empty()) env.push_back("LOCPATH=" + wine_locale_path);
  return env;
}

// Output into a file, never a pipe: wine's background processes inherit it
// and would keep a pipe open for ever.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& output_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The actions run in the order added, so this must follow the opening of 1. Sharing one open
  // file, the two streams append to each other instead of overwriting.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env = WineEnvironment();
  std::vector<char*> envp;
  // The pointers go into env's strings, so env must be complete before this loop and outlive the
  // spawn.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  // The PATH is not searched, so the first argument must be the program's path. A failure becomes
  // pid -1, which Started takes as nothing to wait for.
  if (posix_spawn(&pid, args[0], &actions, /*attrp=*/nullptr, args.data(), envp.data()) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

// Reads a backslash and the character after it as a pair, so two backslashes and an r give a
// backslash and an r, not a CR. A lone backslash at the end stays.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
  }
  return out;
}

// Joins a path that the box has broken after a separator: C:\A\, CR LF, B becomes C:\A\B. A break
// after any other character stays, such as the one after the box's heading.
std::string WithoutBoxBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if ((text[i] == '\\' || text[i] == '/') && text.compare(i + 1, 2, "\r\n") == 0) i += 2;
  }
  return out;
}

// The source is left with pid -1, so that only one object waits for the child.
Started::Started(Started&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), output_file_(std::move(other.output_file_)) {}

// A test that ends early leaves its child to this: one second to finish, then it is killed.
Started::~Started() {
  if (pid_ > 0) Wait(1);
}

Finished Started::Wait(int limit_seconds) {
  Finished finished;
  // Covers a failed spawn and a child already waited for: only the first Wait brings the output.
  if (pid_ <= 0) return finished;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  int status = 0;
  for (;;) {
    // Polled, since waitpid has no time limit of its own. It comes before the deadline check, so a
    // child that has just ended still gives its exit code.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      finished.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      // Reaps the killed child. Its status is not used: exit_code keeps its initial value.
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  finished.output = ReadFileBytes(output_file_);
  return finished;
}

// Wine's drive Z: is the Unix root, so the path must be absolute: /t/P.kovra gives Z:\t\P.kovra.
std::string WindowsPath(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

Started StartWine(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{WINE_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string output = NewOutputFile();
  return Started(Spawn(argv, output), output);
}

Finished RunWine(const std::vector<std::string>& arguments, int limit_seconds) {
  return StartWine(arguments).Wait(limit_seconds);
}

Started StartKovraConfig(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{KOVRA_WINDOWS_EXE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return StartWine(argv);
}

Finished Robot(const std::string& caption, const std::vector<std::string>& commands) {
  std::vector<std::string> argv{WINE_ROBOT, caption};
  argv.insert(argv.end(), commands.begin(), commands.end());
  Finished finished = RunWine(argv, 120);
  // Wine ends a console program's lines with CR LF; the CRs inside the
  // texts are escaped.
  std::string lines;
  for (char c : finished.output) {
    if (c != '\r') lines += c;
  }
  finished.output = lines;
  return finished;
}

// Reading the box also presses its OK, so call this once for each box, before waiting for the
// program to exit. A failure comes back as text, which a failed comparison then shows.
std::string BoxText() {
  const Finished box = Robot(kBoxCaption, {"dump", "press", "OK", "gone"});
  if (box.exit_code != 0) return "<no box> " + box.output;
  // The box's text is its static control without an id of its own:
  // "control Static 65535 BOUNDS TAB TEXT".
  const std::string marker = "control Static 65535 ";
  for (size_t line = 0; line < box.output.size();) {
    size_t end = box.output.find('\n', line);
    if (end == std::string::npos) end = box.output.size();
    if (box.output.compare(line, marker.size(), marker) == 0) {
      const size_t bounds_end = box.output.find(' ', line + marker.size());
      const size_t tab_end = box.output.find(' ', bounds_end + 1);
      // Both spaces must lie on this line. The text starts after the second one, so spaces within
      // it are kept.
      if (bounds_end < end && tab_end < end) {
        return WithoutBoxBreaks(Unescaped(box.output.substr(tab_end + 1, end - tab_end - 1)));
      }
    }
    line = end + 1;
  }
  return "<no text> " + box.output;
}

void ImportRegistry(const std::string& regedit4_text) {
  const std::string file = NewOutputFile() + ".reg";
  // The text's bytes go in unchanged, and this form is read in the ANSI code page: Ø must be given
  // as D8. ImportRegistryUnicode takes UTF-8 instead.
  WriteFileBytes(file, "REGEDIT4\r\n\r\n" + regedit4_text);
  RunWine({"reg", "import", WindowsPath(file)});
}

ScopedWineLocale::ScopedWineLocale(const std::string& locale) {
  const std::string path = StateDir() + "/locales";
  // A locale is compiled once and kept in the state folder. For da_DK the folder is da_DK.UTF-8,
  // the name LC_ALL then gives.
  if (!fs::exists(path + "/" + locale + ".UTF-8")) {
    fs::create_directories(path);
    const pid_t pid =
        Spawn({LOCALEDEF_PROGRAM, "-i", locale, "-f", "UTF-8", path + "/" + locale + ".UTF-8"},
              NewOutputFile());
    int status = 0;
    waitpid(pid, &status, 0);
  }
  wine_locale = locale + ".UTF-8";
  wine_locale_path = path;
}

ScopedWineLocale::~ScopedWineLocale() {
  // Goes back to the default, not to an earlier value, so these objects must not be nested.
  wine_locale = "C.UTF-8";
  wine_locale_path.clear();
}

// Wine prints the channels on stderr, which Spawn sends to the output file, so they appear in
// Finished::output.
ScopedWineDebug::ScopedWineDebug(const std::string& channels) { wine_debug = channels; }

ScopedWineDebug::~ScopedWineDebug() { wine_debug = "-all"; }

void ImportRegistryUnicode(const std::string& text) {
  const std::string file = NewOutputFile() + ".reg";
  WriteFileBytes(file,
                 "\xFF\xFE" + Utf16LeOf("Windows Registry Editor Version 5.00\r\n\r\n" + text));
  RunWine({"reg", "import", WindowsPath(file)});
}

std::string ExportKey(const std::string& key) {
  const std::string file = NewOutputFile() + ".reg";
  // A later run can get the same process id and so the same name; an old export must not pass for
  // this one.
  fs::remove(file);
  RunWine({"regedit", "/e", WindowsPath(file), key});
  const std::string bytes = ReadFileBytes(file);
  // A file that was not written reads as empty and ends here too.
  if (bytes.rfind("\xFF\xFE", 0) != 0) return "<no export>";
  return Utf8OfUtf16Le(bytes.substr(2));
}

std::string QueryValue(const std::string& key, const std::string& name) {
  std::vector<std::string> argv{"reg", "query", key};
  if (name.empty()) {
    argv.push_back("/ve");
  } else {
    argv.insert(argv.end(), {"/v", name});
  }
  const Finished finished = RunWine(argv);
  if (finished.exit_code != 0) return "<missing>";
  // "    <name>    REG_SZ    <data>": the data is what follows the type.
  for (const std::string type : {"    REG_SZ    ", "    REG_EXPAND_SZ    "}) {
    const size_t at = finished.output.find(type);
    if (at == std::string::npos) continue;
    const size_t begin = at + type.size();
    const size_t end = finished.output.find_first_of("\r\n", begin);
    return finished.output.substr(begin, end == std::string::npos ? end : end - begin);
  }
  // Without the spaces after the type there is no data: the value is an empty string.
  const size_t empty = finished.output.find("    REG_SZ");
  if (empty != std::string::npos) return "";
  return "<not a string>";
}

void ResetRegistry() {
  // The minus deletes a key with everything below it.
  ImportRegistry(
      "[-HKEY_CLASSES_ROOT\\.kovra]\r\n"
      "[-HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile]\r\n"
      "[-HKEY_CLASSES_ROOT\\Axapta.AXCFile]\r\n");
}

// The data is written as a registry file has it, so a string must come through RegString first.
void SeedServedProduct(const std::string& value_data) {
  ImportRegistry("[HKEY_CLASSES_ROOT\\Axapta.AXCFile\\shell\\open\\command]\r\n@=" + value_data +
                 "\r\n");
}

std::string DriveC() { return StateDir() + "/prefix/drive_c"; }

std::string RegString(const std::string& text) {
  std::string literal = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') literal += '\\';
    literal += c;
  }
  return literal + "\"";
}

std::string FreshFolder(const std::string& name) {
  const std::string folder = StateDir() + "/cases/" + name;
  // Records left by an earlier run would otherwise satisfy WaitForFile at once.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string Display() {
  std::string number = ReadFileBytes(StateDir() + "/display");
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  return ":" + number;
}

bool Screenshot(const std::string& png_path) {
  const std::string output = NewOutputFile();
  // Not a Wine program, but Spawn gives it the fixture's DISPLAY.
  const pid_t pid = Spawn({IMPORT_PROGRAM, "-window", "root", png_path}, output);
  return Started(pid, output).Wait(60).exit_code == 0;
}

// A file that cannot be opened gives an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // The stream closes at the end of the statement, so the bytes are written before the next
  // command reads them.
  std::ofstream(path, std::ios::binary) << bytes;
}

Record ReadRecord(const std::string& client_unix) {
  Record record;
  std::istringstream lines(ReadFileBytes(client_unix + ".record"));
  for (std::string line; std::getline(lines, line);) {
    // Split at the first equals sign: arg=a=b gives the argument a=b. Repeated arg lines keep
    // their order.
    const size_t eq = line.find('=');
    const std::string key = line.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
    if (key == "cmdline") record.command_line = value;
    if (key == "arg") record.arguments.push_back(value);
    if (key == "temp") record.temp = value;
    if (key == "show") record.show = value;
    if (key == "wcmdline") record.wide_command_line = value;
  }
  return record;
}

// Looks only for the path's existence, so a file from an earlier start must be removed first.
bool WaitForFile(const std::string& path, int limit_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}
