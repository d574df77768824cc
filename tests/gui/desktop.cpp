/*
 * Drives an X display from a test by running command-line tools as child processes and reading
 * what they print. The window functions build an argument list and pass it to Command, which waits
 * for the tool to end; GuiRun calls Spawn directly, since its child must outlive the call. What
 * ties the parts together is the process environment: SmallScreen rewrites DISPLAY there, and
 * children started afterwards pick it up. So a SmallScreen has to exist before the GuiRun that
 * should appear on it.
 */
#include "desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/posix/regfile/regfile.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Generous bounds: they only turn a hang into a failure.
constexpr auto kProgramEnd = 30s;
constexpr auto kPoll = 50ms;
// Text, because it becomes an argument of timeout(1), in seconds; kCommandTimeoutMs is the same 30
// s for poll().
const char* const kCommandTimeout = "30";
constexpr int kCommandTimeoutMs = 30000;

// The pointers borrow the strings' own buffers, so `texts` must stay alive and unchanged while
// they are used. The extra slot stays nullptr and ends the array: two texts give three pointers.
std::vector<char*> NullTerminated(const std::vector<std::string>& texts) {
  std::vector<char*> out(texts.size() + 1, nullptr);
  std::transform(texts.begin(), texts.end(), out.begin(),
                 [](const std::string& text) { return const_cast<char*>(text.c_str()); });
  return out;
}

// An empty `env` means "inherit this process's environment". `args` needs at least the program's
// name, and the caller has to reap the returned pid.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& output_file, const std::string& error_file) {
  std::vector<char*> argv = NullTerminated(args), envp = NullTerminated(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  // The error comes back as the return value, and `pid` is set only when that is 0.
  const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(),
                                 env.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

// Same process and same `what` give the same path, for example /tmp/kovra-gui-812-out, so each
// Command overwrites the files of the one before and two must not run at once.
std::string Scratch(const std::string& what) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/kovra-gui-" + std::to_string(getpid()) +
         "-" + what;
}

struct Output {
  int status = -1;
  std::string text;
};

// Runs a helper (xdotool, x_robot, import) to its end, bounded by timeout(1).
Output Command(std::vector<std::string> args) {
  // {"xdotool", "key"} becomes {"timeout", "30", "xdotool", "key"}. On expiry timeout(1) exits
  // with 124, which callers see as an ordinary non-zero status.
  args.insert(args.begin(), {"timeout", kCommandTimeout});
  const std::string out = Scratch("out"), err = Scratch("err");
  const pid_t pid = Spawn(args, {}, out, err);
  int status = 0;
  // A signal can interrupt waitpid; waiting again makes sure `status` is filled in before it is
  // read.
  while (waitpid(pid, &status, 0) < 0) {
  }
  Output result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after the child has ended, so the output is complete.
  result.text = ReadBytes(out);
  unlink(out.c_str());
  unlink(err.c_str());
  return result;
}

// Without a newline, find gives npos and substr keeps the whole text; an empty text stays empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// "^name$" as xdotool's regular expression.
std::string ExactName(const std::string& name) {
  std::string pattern = "^";
  for (char c : name) {
    // Escapes what a regular expression would interpret: "Find ax32.exe" becomes "^Find
    // ax32\.exe$", where a bare dot would match any character.
    if (std::string_view(".[]()*+?^$|\\{}").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

// --sync returns once the window has the focus, so keys sent next do not go to another window.
bool Focus(const std::string& window) {
  return Command({"xdotool", "windowfocus", "--sync", window}).status == 0;
}

}  // namespace

GuiRun::GuiRun(const Sandbox& box, const std::vector<std::string>& arguments,
               const std::string& program, const char* display,
               const std::vector<std::string>& extra_env)
    : error_file_(box.path("stderr")) {
  std::vector<std::string> env = box.Environment();
  // Only nullptr falls back to the test's display; an empty string is passed on as "DISPLAY=".
  if (display == nullptr) display = std::getenv("DISPLAY");
  if (display != nullptr) env.push_back(std::string("DISPLAY=") + display);
  if (const char* value = std::getenv("XAUTHORITY"))
    env.push_back(std::string("XAUTHORITY=") + value);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  pid_ = Spawn(args, env, "/dev/null", error_file_);
}

GuiRun::~GuiRun() {
  // Running() reaps a child that has already ended, so the kill cannot hit a pid the system has
  // since reused.
  if (pid_ > 0 && Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool GuiRun::Running() {
  // A non-negative exit_code_ means the child has been reaped, and its pid must not be waited for
  // again.
  if (pid_ <= 0 || exit_code_ >= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // Death by a signal becomes 128 plus its number, as in a shell: SIGSEGV (11) gives 139. That
  // keeps it apart from the -1 that Wait returns on a timeout.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int GuiRun::Wait() {
  const auto deadline = std::chrono::steady_clock::now() + kProgramEnd;
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      // Marks the child as gone: Running() is false from here on, a second Wait returns -1 again,
      // and the destructor leaves the pid alone.
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return exit_code_;
}

std::string GuiRun::ErrorOutput() const { return ReadBytes(error_file_); }

// Xvfb picks a free display number itself and writes it to -displayfd once
// it accepts connections.
SmallScreen::SmallScreen(int width, int height) {
  if (const char* display = std::getenv("DISPLAY")) old_display_ = display;
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {
      "Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen, "-nolisten", "tcp"};
  std::vector<char*> argv = NullTerminated(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int error = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy of the write end closed, the read below sees end of file as soon as Xvfb dies,
  // instead of sitting out the timeout.
  close(ready[1]);
  if (error != 0) {
    close(ready[0]);
    throw std::runtime_error("cannot start Xvfb");
  }
  std::string number;
  pollfd fd = {ready[0], POLLIN, 0};
  // Stops at the newline, at end of file, on an error or on a timeout. "7\n" leaves "7", and
  // DISPLAY becomes ":7".
  for (char c; poll(&fd, 1, kCommandTimeoutMs) > 0 && read(ready[0], &c, 1) == 1 && c != '\n';) {
    number += c;
  }
  close(ready[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

SmallScreen::~SmallScreen() {
  if (old_display_.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", old_display_.c_str(), 1);
  }
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string StoredPath(const Sandbox& box) {
  return StoreData(box.StorePath(), "\\Axapta.Dravelo.AXCFile\\shell\\open\\command", "ax32.exe");
}

std::string CommandOutput(const std::vector<std::string>& args) { return Command(args).text; }

std::string WaitForWindow(const std::string& name) {
  return FirstLine(
      Command({"xdotool", "search", "--sync", "--onlyvisible", "--name", ExactName(name)}).text);
}

bool WaitForNoWindow(const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramEnd;
  while (std::chrono::steady_clock::now() < deadline) {
    // No --sync here, since it would wait for a window to appear. A non-zero status is taken as
    // "no match".
    if (Command({"xdotool", "search", "--onlyvisible", "--name", ExactName(name)}).status != 0) {
      return true;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

testing::AssertionResult OpenWindow(GuiRun& run, const std::string& name, std::string* window) {
  *window = WaitForWindow(name);
  if (window->empty()) {
    if (!run.Running()) {
      // Running() has just stored the exit code, so Wait returns it at once.
      return testing::AssertionFailure() << "the program ended with " << run.Wait() << " before \""
                                         << name << "\" showed; it wrote: " << run.ErrorOutput();
    }
    return testing::AssertionFailure()
           << "no window \"" << name << "\" showed; the program wrote: " << run.ErrorOutput();
  }
  if (!Focus(*window)) {
    return testing::AssertionFailure() << "the window \"" << name << "\" took no focus";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult OpenDialog(GuiRun& run, std::string* dialog) {
  return OpenWindow(run, kDialog, dialog);
}

Geometry WindowGeometry(const std::string& window) {
  // Without a window manager this is the client area in root coordinates.
  std::istringstream lines(Command({"xdotool", "getwindowgeometry", "--shell", window}).text);
  Geometry g;
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // In "WIDTH=499" `eq` is 5, so the number is read from index 6. Keys not listed below are
    // ignored, and a failed command leaves the geometry all zero.
    const int value = std::atoi(line.c_str() + eq + 1);
    const std::string key = line.substr(0, eq);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

Geometry ScreenSize() {
  std::istringstream text(Command({"xdotool", "getdisplaygeometry"}).text);
  Geometry g;
  text >> g.width >> g.height;
  return g;
}

void Keys(const std::string& window, const std::vector<std::string>& keys) {
  Focus(window);
  std::vector<std::string> args = {"xdotool", "key", "--clearmodifiers", "--delay", "30"};
  args.insert(args.end(), keys.begin(), keys.end());
  Command(args);
}

void Type(const std::string& window, const std::string& text) {
  Focus(window);
  // "--" ends the options, so a text such as "-changed" is typed and not parsed as one.
  Command({"xdotool", "type", "--clearmodifiers", "--delay", "20", "--", text});
}

// No --sync: it waits for a motion, and there is none when the pointer is
// there already.
void Click(const std::string& window, int x, int y, int count) {
  Command({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
           "click", "--repeat", std::to_string(count), "1"});
}

void CloseWindow(const std::string& window) { Command({X_ROBOT_PATH, "close", window}); }

std::string CopiedText(const std::string& window, const std::vector<std::string>& keys) {
  Command({X_ROBOT_PATH, "clear"});
  std::vector<std::string> all = keys;
  all.push_back("ctrl+c");
  Keys(window, all);
  const auto deadline = std::chrono::steady_clock::now() + kProgramEnd;
  // The copy happens in another process some time after the key press, hence the polling. An empty
  // clipboard counts as "not yet".
  while (std::chrono::steady_clock::now() < deadline) {
    const Output copied = Command({X_ROBOT_PATH, "clipboard"});
    if (copied.status == 0 && !copied.text.empty()) return copied.text;
    std::this_thread::sleep_for(kPoll);
  }
  return "<nothing copied>";
}

// Raw bytes without a header, NULs included: a 499 by 113 window gives 56387 of them.
std::string GrayPixels(const std::string& window) {
  return Command({"import", "-window", window, "-depth", "8", "gray:-"}).text;
}

// The status is ignored, so a failed screenshot does not fail the test.
void Screenshot(const std::string& name) {
  Command({"import", "-window", "root", std::string(SCREENSHOT_DIR) + "/" + name + ".png"});
}
