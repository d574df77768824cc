// The GUI tests' hands and eyes on the X server that xvfb-run gives each test
// program: the program under test started with a display, xdotool for keys
// and clicks, a small X client (x_robot) for the clipboard and the close
// button, and screenshots. Every wait is bounded, so a hang fails the test.
#ifndef KOVRA_TESTS_GUI_DESKTOP_H_
#define KOVRA_TESTS_GUI_DESKTOP_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "../e2e/program.h"

// The program's windows, by their captions; the error box's is the
// application title of "kovra_config".
inline const std::string kDialog = "KOVRA Konfiguration";
inline const std::string kChooser = "Find ax32.exe";
inline const std::string kErrorBox = "kovra_config";

// The client path in `box`'s store, as its bytes (with the NUL that ends it).
std::string StoredPath(const Sandbox& box);

// The program under test, running with the display, in `box`'s sandbox.
class GuiRun {
 public:
  GuiRun(const GuiRun&) = delete;
  GuiRun& operator=(const GuiRun&) = delete;
  // `display` replaces the test's own display when not nullptr;
  // `extra_env` ("NAME=value") is added to the program's environment.
  GuiRun(const Sandbox& box, const std::vector<std::string>& arguments,
         const std::string& program = KOVRA_CONFIG_PATH, const char* display = nullptr,
         const std::vector<std::string>& extra_env = {});
  ~GuiRun();  // kills it if it is still running

  bool Running();
  // Waits for the end; the exit code, or -1 when it did not end in time (it
  // is killed then).
  int Wait();
  std::string ErrorOutput() const;

 private:
  std::string error_file_;
  pid_t pid_ = -1;
  int exit_code_ = -1;
};

// An X server of its own size for one test: while it lives, DISPLAY names it,
// so the program under test and every helper below use it.
class SmallScreen {
 public:
  SmallScreen(int width, int height);
  ~SmallScreen();  // ends the server and gives DISPLAY back
  SmallScreen(const SmallScreen&) = delete;
  SmallScreen& operator=(const SmallScreen&) = delete;

 private:
  pid_t pid_ = -1;
  std::string old_display_;
};

// Runs a command to its end (bounded); its standard output.
std::string CommandOutput(const std::vector<std::string>& args);

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// The id of the visible window whose name is exactly `name`, or "" when none
// shows up in time.
std::string WaitForWindow(const std::string& name);
// True when no visible window is named `name` any more (waits for that).
bool WaitForNoWindow(const std::string& name);
Geometry WindowGeometry(const std::string& window);

// Waits for the window `name` of `run` and focuses it, so the first key goes
// to it. The window's id goes to `window`. Fails with what the program wrote
// on standard error when the program ends first or the window does not show
// up in time. A test opens a window with ASSERT_TRUE(OpenWindow(...)).
testing::AssertionResult OpenWindow(GuiRun& run, const std::string& name, std::string* window);
// OpenWindow for the configuration dialog.
testing::AssertionResult OpenDialog(GuiRun& run, std::string* dialog);
Geometry ScreenSize();

// Focuses `window` and sends it key presses in xdotool's names ("Return",
// "ctrl+a"), or types `text` into it.
void Keys(const std::string& window, const std::vector<std::string>& keys);
void Type(const std::string& window, const std::string& text);
// A left click (`count` of them: 2 is a double click) at `x`, `y` of
// `window`'s client area.
void Click(const std::string& window, int x, int y, int count = 1);
// The close request of a title bar's close button.
void CloseWindow(const std::string& window);

// The text that Ctrl+C copies in `window` after `keys` (the clipboard is
// emptied first, so nothing stale is read); "<nothing copied>" when nothing
// arrives in time.
std::string CopiedText(const std::string& window, const std::vector<std::string>& keys);

// `window`'s client area as gray levels, one byte a pixel, row after row.
std::string GrayPixels(const std::string& window);

// The whole screen as `name`.png in the build folder's screenshots.
void Screenshot(const std::string& name);

#endif  // KOVRA_TESTS_GUI_DESKTOP_H_
