// The configuration dialog and the error box as real windows on an X server,
// driven the way a user drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop.h"
#include "platform/posix/regfile/regfile.h"

using namespace std::string_literals;

namespace {

// The centres of the form's controls, in its client area.
constexpr int kFieldX = 8 + 401 / 2, kFieldY = 24 + 21 / 2;
constexpr int kBrowseX = 416 + 75 / 2, kBrowseY = 23 + 25 / 2;
constexpr int kSaveX = 168 + 115 / 2, kSaveY = 72 + 25 / 2;
// The error box's margins and OK button; the button's centre, up from the
// box's bottom edge.
constexpr int kBoxMargin = 12, kBoxButtonHeight = 23;
constexpr int kBoxButtonFromBottom = kBoxMargin + kBoxButtonHeight / 2;
// The file chooser's list, second row, as FLTK 1.3 lays the chooser out.
constexpr int kChooserSecondRowX = 60, kChooserSecondRowY = 75;

// The field's text, read through the clipboard. A marker typed at its end
// makes an empty field copy something too; it is taken away again.
std::string FieldText(const std::string& dialog) {
  Click(dialog, kFieldX, kFieldY);
  std::string text = CopiedText(dialog, {"End", "bar", "ctrl+a"});
  Keys(dialog, {"End", "BackSpace"});
  if (!text.empty() && text.back() == '|') text.pop_back();
  return text;
}

void ReplaceField(const std::string& dialog, const std::string& text) {
  Click(dialog, kFieldX, kFieldY);
  Keys(dialog, {"ctrl+a", "BackSpace"});
  if (!text.empty()) Type(dialog, text);
}

}  // namespace

// Each dialog mode opens the same form: its caption, its client size, centred
// on the screen, the field holding the stored path or nothing.
TEST(Dialog, OpensCentredAtItsSizeWithTheStoredPath) {
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    const char* registered;  // nullptr: no registration
  } cases[] = {
      {"no-arguments", {}, "/opt/Axapta Client/Bin/ax32.exe"},
      {"two-arguments", {"Prod.kovra", "x"}, nullptr},
      {"fruitless-firstrun", {"/firstrun"}, nullptr},
  };
  const Geometry screen = ScreenSize();
  for (const auto& c : cases) {
    Sandbox box;
    if (c.registered != nullptr) box.Register(c.registered);
    const std::string before = ReadBytes(box.StorePath());
    GuiRun run(box, c.arguments);
    std::string dialog;
    ASSERT_TRUE(OpenDialog(run, &dialog)) << c.label;
    Screenshot("dialog-opens-" + std::string(c.label));

    const Geometry g = WindowGeometry(dialog);
    EXPECT_EQ(g.width, 499) << c.label;
    EXPECT_EQ(g.height, 113) << c.label;
    EXPECT_NEAR(g.x, (screen.width - 499) / 2, 1) << c.label;
    EXPECT_NEAR(g.y, (screen.height - 113) / 2, 1) << c.label;
    EXPECT_EQ(FieldText(dialog), c.registered ? c.registered : "") << c.label;
    // A fixed size, and the program's icon.
    const std::string hints = CommandOutput({"xprop", "-id", dialog, "WM_NORMAL_HINTS"});
    EXPECT_NE(hints.find("minimum size: 499 by 113"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 499 by 113"), std::string::npos) << hints;
    const std::string icon = CommandOutput({"xprop", "-id", dialog, "_NET_WM_ICON"});
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << c.label;

    CloseWindow(dialog);
    EXPECT_EQ(run.Wait(), 0) << c.label;
    EXPECT_EQ(ReadBytes(box.StorePath()), before) << c.label;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
  }
}

// Saving writes the whole registration with the field's text as it stands,
// an empty one too, and ends the program.
TEST(Dialog, SaveWritesTheRegistrationWithTheFieldAndEnds) {
  const struct {
    const char* label;
    std::string typed;
  } cases[] = {
      {"typed-path", "/opt/Axapta Client/Bin/ax32 -x"},
      {"empty-field", ""},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.Register("/old/Bin/ax32");
    GuiRun run(box, {});
    std::string dialog;
    ASSERT_TRUE(OpenDialog(run, &dialog)) << c.label;
    ReplaceField(dialog, c.typed);
    Screenshot("dialog-save-" + std::string(c.label));
    Click(dialog, kSaveX, kSaveY);
    EXPECT_EQ(run.Wait(), 0) << c.label;
    EXPECT_EQ(run.ErrorOutput(), "") << c.label;

    SCOPED_TRACE(c.label);
    ExpectRegistration(box.StorePath(), KOVRA_CONFIG_PATH, c.typed);
  }
}

// Neither button is a default or a cancel button: Enter in the field and
// Escape anywhere press nothing (Enter on a focused button presses that one,
// see TabOrderIsFieldBrowseSaveAndSpaceOrEnterPressesTheFocusedButton). The
// close button only closes.
TEST(Dialog, EnterInTheFieldAndEscapeDoNothingAndTheCloseButtonSavesNothing) {
  Sandbox box;
  box.Register("/opt/a/Bin/ax32");
  const std::string before = ReadBytes(box.StorePath());
  GuiRun run(box, {});
  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));

  Click(dialog, kFieldX, kFieldY);
  Keys(dialog, {"End"});
  Type(dialog, "-changed");
  Keys(dialog, {"Return", "Escape", "KP_Enter"});
  // Tab to each button in turn: Escape presses neither.
  Keys(dialog, {"Tab", "Escape", "Tab", "Escape"});
  Screenshot("dialog-enter-escape");
  EXPECT_TRUE(run.Running());
  EXPECT_EQ(WaitForWindow(kDialog), dialog);
  EXPECT_EQ(ReadBytes(box.StorePath()), before);
  EXPECT_EQ(FieldText(dialog), "/opt/a/Bin/ax32-changed");

  CloseWindow(dialog);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(ReadBytes(box.StorePath()), before);
}

// Enter, Escape and their kin typed in the middle of a path press nothing and
// leave the focus and the caret in the field: the rest of the path, which
// begins with a space, lands in the field instead of pressing a button.
TEST(Dialog, EnterInTheFieldKeepsTheFocusAndTheCaretThere) {
  const std::string head = "/opt/Navision/Axapta", tail = " Client/Bin/ax32";
  for (const char* key : {"Return", "KP_Enter", "shift+Return", "ctrl+Return", "Escape"}) {
    Sandbox box;
    GuiRun run(box, {});
    std::string dialog;
    ASSERT_TRUE(OpenDialog(run, &dialog)) << key;
    Type(dialog, head);
    Keys(dialog, {key});
    Type(dialog, tail);
    if (!run.Running()) {
      ADD_FAILURE() << key << ": the dialog closed; registered " << StoredPath(box);
      continue;
    }
    EXPECT_FALSE(std::filesystem::exists(box.StorePath())) << key;
    EXPECT_EQ(FieldText(dialog), head + tail) << key;
    Click(dialog, kSaveX, kSaveY);
    EXPECT_EQ(run.Wait(), 0) << key;
    EXPECT_EQ(StoredPath(box), head + tail + "\0"s) << key;
  }
}

// The field has the focus when the form opens; Tab goes to browse, then to
// save. Space presses the focused button, and so does Enter, as on Windows;
// Enter in the field and Escape anywhere press nothing.
TEST(Dialog, TabOrderIsFieldBrowseSaveAndSpaceOrEnterPressesTheFocusedButton) {
  for (const std::string press : {"space", "Return", "KP_Enter"}) {
    SCOPED_TRACE(press);
    Sandbox box;
    const std::string bin = box.path("Bin");
    std::filesystem::create_directories(bin);
    box.Register(bin + "/ax32");
    const std::string before = ReadBytes(box.StorePath());
    GuiRun run(box, {});
    std::string dialog;
    ASSERT_TRUE(OpenDialog(run, &dialog));

    Keys(dialog, {"End"});
    Type(dialog, "-typed");
    if (press != "space") {  // a space in the field is a letter of the path
      Keys(dialog, {press, "Escape"});
      ASSERT_TRUE(run.Running()) << "Enter or Escape in the field closed the dialog";
      EXPECT_EQ(ReadBytes(box.StorePath()), before) << "Enter in the field saved";
    }

    // Browse: the key opens the chooser; Escape there cancels it alone.
    Keys(dialog, {"Tab", press});
    const std::string chooser = WaitForWindow(kChooser);
    ASSERT_FALSE(chooser.empty()) << press << " on Gennemse... opened no chooser";
    Screenshot("dialog-tab-order-" + press);
    Keys(chooser, {"Escape"});
    EXPECT_TRUE(WaitForNoWindow(kChooser));
    Keys(dialog, {"Escape"});
    ASSERT_TRUE(run.Running()) << "Escape on a button closed the dialog";

    // Save: the key saves the field as it stands and ends the program.
    Keys(dialog, {"Tab", press});
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(StoredPath(box), bin + "/ax32-typed\0"s);
  }
}

// A store that cannot be read: the error box comes first, then the dialog
// with an empty field; saving reports again, and the dialog closes all the
// same. The store is never overwritten.
TEST(Dialog, ReportsAStoreThatCannotBeReadAndClosesAfterAFailedSave) {
  Sandbox box;
  std::filesystem::create_directories(box.config_dir() + "/kovra");
  WriteBytes(box.StorePath(), "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.kovra\n@=\"unterminated\n");
  const std::string damaged = ReadBytes(box.StorePath());
  GuiRun run(box, {});

  std::string error_box;
  ASSERT_TRUE(OpenWindow(run, kErrorBox, &error_box));
  EXPECT_EQ(CopiedText(error_box, {}).rfind("Fejl - GetAxaptaSti\r\n", 0), 0u);
  Keys(error_box, {"Return"});

  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));
  EXPECT_EQ(FieldText(dialog), "");
  Click(dialog, kSaveX, kSaveY);
  ASSERT_TRUE(OpenWindow(run, kErrorBox, &error_box));
  Screenshot("dialog-failed-save");
  EXPECT_EQ(CopiedText(error_box, {}).rfind("Fejl - SetAxaptaSti\r\n", 0), 0u);
  Keys(error_box, {"Return"});
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(ReadBytes(box.StorePath()), damaged);
}

// Browse opens the chooser in the field's directory; a chosen file's full
// path, or a typed name that names no file, goes into the field; cancel
// leaves the field.
TEST(Dialog, BrowseOpensInTheFieldsDirectoryAndFillsTheField) {
  Sandbox box;
  const std::string bin = box.path("Axapta Client/Bin");
  std::filesystem::create_directories(bin);
  WriteBytes(bin + "/ax32.exe", "");
  WriteBytes(bin + "/notes.txt", "");
  box.Register(bin + "/old-ax32");
  GuiRun run(box, {});
  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));

  // The typed name comes first: later the chooser starts with the last choice
  // in its name field.
  const struct {
    const char* label;
    bool pick_from_list;  // else: `typed` in the name field, and Return
    std::string typed;    // "" presses Escape
    std::string field;    // the field afterwards
  } steps[] = {
      {"cancel", false, "", bin + "/old-ax32"},
      {"typed-missing", false, "new-ax32.exe", bin + "/new-ax32.exe"},
      {"pick-from-list", true, "", bin + "/ax32.exe"},
  };
  for (const auto& step : steps) {
    Click(dialog, kBrowseX, kBrowseY);
    const std::string chooser = WaitForWindow(kChooser);
    ASSERT_FALSE(chooser.empty()) << step.label;
    Screenshot("browse-" + std::string(step.label));
    if (step.pick_from_list) {
      // The list shows "../" and, the filter leaving out notes.txt, ax32.exe.
      Click(chooser, kChooserSecondRowX, kChooserSecondRowY, 2);
    } else if (step.typed.empty()) {
      Keys(chooser, {"Escape"});
    } else {
      Type(chooser, step.typed);
      Keys(chooser, {"Return"});
    }
    EXPECT_TRUE(WaitForNoWindow(kChooser)) << step.label;
    EXPECT_EQ(FieldText(dialog), step.field) << step.label;
  }
  CloseWindow(dialog);
  EXPECT_EQ(run.Wait(), 0);
}

// The client built for Linux has no ".exe"; the chooser's filter shows it all
// the same, and picking it fills the field.
TEST(Dialog, BrowseListsTheClientWithoutExe) {
  Sandbox box;
  const std::string client = box.InstallClient("Axapta Client/Bin/ax32");
  WriteBytes(box.path("Axapta Client/Bin/notes.txt"), "");
  box.Register(client);
  GuiRun run(box, {});
  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));

  Click(dialog, kBrowseX, kBrowseY);
  const std::string chooser = WaitForWindow(kChooser);
  ASSERT_FALSE(chooser.empty());
  Screenshot("browse-linux-client");
  // The list shows "../" and ax32, not notes.txt.
  Click(chooser, kChooserSecondRowX, kChooserSecondRowY, 2);
  EXPECT_TRUE(WaitForNoWindow(kChooser));
  EXPECT_EQ(FieldText(dialog), client);
  CloseWindow(dialog);
  EXPECT_EQ(run.Wait(), 0);
}

// A failed launch shows the error box on the display, in the launch mode too:
// its caption, its two lines as they stand, and OK, which ends the program.
TEST(ErrorBox, AFailedLaunchShowsTheBoxUntilOk) {
  Sandbox box;
  const std::string missing = box.path("no such folder/Prod.kovra");
  GuiRun run(box, {missing});
  std::string error_box;
  ASSERT_TRUE(OpenWindow(run, kErrorBox, &error_box));
  Screenshot("error-box");

  EXPECT_EQ(CopiedText(error_box, {}),
            "Fejl - StartAxapta\r\nCannot open file " + missing + ": No such file or directory");
  const Geometry screen = ScreenSize();
  const Geometry g = WindowGeometry(error_box);
  EXPECT_NEAR(g.x, (screen.width - g.width) / 2, 1);
  EXPECT_NEAR(g.y, (screen.height - g.height) / 2, 1);
  EXPECT_TRUE(run.Running());  // modal: the program waits for OK

  // OK sits centred at the bottom.
  Click(error_box, g.width / 2, g.height - kBoxButtonFromBottom);
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_EQ(run.ErrorOutput(), "");  // shown, not written
  EXPECT_FALSE(box.ClientStarted());
}

// The rows of text in a window's gray image above `bottom`: each run of rows
// with dark pixels, its first row and the rightmost dark column in it.
struct TextRow {
  int top, right;
};
std::vector<TextRow> TextRows(const std::string& pixels, const Geometry& g, int bottom) {
  std::vector<TextRow> rows;
  bool in_row = false;
  for (int y = 0; y < bottom; ++y) {
    int right = -1;
    for (int x = 0; x < g.width; ++x) {
      if (static_cast<unsigned char>(pixels[static_cast<size_t>(y) * g.width + x]) < 128) right = x;
    }
    if (right >= 0 && !in_row) rows.push_back({y, right});
    if (right >= 0) rows.back().right = std::max(rows.back().right, right);
    in_row = right >= 0;
  }
  return rows;
}

// A long path without a space, on a small screen: the box stays inside the
// screen with its OK, and the path breaks inside, lines filled to the width,
// the box as tall as all its lines; Ctrl+C still copies the whole text.
TEST(ErrorBox, ALongPathWrapsInsideASmallScreen) {
  SmallScreen small(640, 480);
  Sandbox box;
  std::string missing = box.root() + "/";
  for (int i = 0; i < 8; ++i) missing += std::string(40, 'x') + "-" + std::to_string(i) + "/";
  missing += "Prod.kovra";
  GuiRun run(box, {missing});
  std::string error_box;
  ASSERT_TRUE(OpenWindow(run, kErrorBox, &error_box));
  Screenshot("error-box-long-path");

  const Geometry screen = ScreenSize();
  ASSERT_EQ(screen.width, 640);
  const Geometry g = WindowGeometry(error_box);
  EXPECT_GE(g.x, 0);
  EXPECT_GE(g.y, 0);
  EXPECT_LE(g.x + g.width, screen.width);
  EXPECT_LE(g.y + g.height, screen.height);
  EXPECT_LE(g.width, screen.width * 7 / 8);

  const std::string pixels = GrayPixels(error_box);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(g.width) * g.height);
  // The caption's line, "Cannot open file" (broken at its space), then the
  // path: each of its lines filled to the margin. The path's last piece and
  // the reason after it ("...: No such file or directory", broken at its
  // spaces) may take up to three lines that are not filled, however long the
  // sandbox's folder makes the path.
  const std::vector<TextRow> rows = TextRows(pixels, g, g.height - kBoxMargin - kBoxButtonHeight);
  ASSERT_GE(rows.size(), 7u) << "the path is not broken into lines";
  const int n = static_cast<int>(rows.size());
  for (int i = 2; i + 3 < n; ++i) {
    EXPECT_GT(rows[i].right, g.width - kBoxMargin - 12) << "line " << i << " is not filled";
  }
  // Margin, the lines, margin, OK, margin: room for every line.
  const double pitch = (rows[n - 2].top - rows[2].top) / (n - 4.0);
  EXPECT_NEAR(g.height, 3 * kBoxMargin + kBoxButtonHeight + n * pitch, pitch / 2);

  EXPECT_EQ(CopiedText(error_box, {}),
            "Fejl - StartAxapta\r\nCannot open file " + missing + ": No such file or directory");
  Click(error_box, g.width / 2, g.height - kBoxButtonFromBottom);
  EXPECT_EQ(run.Wait(), 1);
}

// A text that does not fit even at the widest: the box is cut to the screen,
// OK still on it and working, and Ctrl+C copies the whole text.
TEST(ErrorBox, ABoxTallerThanTheScreenIsCutAboveOk) {
  SmallScreen small(320, 200);
  Sandbox box;
  std::string missing = box.root() + "/";
  for (int i = 0; i < 16; ++i) missing += std::string(40, 'x') + "/";
  missing += "Prod.kovra";
  GuiRun run(box, {missing});
  std::string error_box;
  ASSERT_TRUE(OpenWindow(run, kErrorBox, &error_box));
  Screenshot("error-box-cut");

  const Geometry g = WindowGeometry(error_box);
  EXPECT_GE(g.x, 0);
  EXPECT_GE(g.y, 0);
  EXPECT_LE(g.x + g.width, 320);
  EXPECT_LE(g.y + g.height, 200);
  EXPECT_GT(g.height, 200 - 20);  // cut after its last whole line
  EXPECT_EQ(CopiedText(error_box, {}),
            "Fejl - StartAxapta\r\nCannot open file " + missing + ": No such file or directory");
  Click(error_box, g.width / 2, g.height - kBoxButtonFromBottom);
  EXPECT_EQ(run.Wait(), 1);
}

// Without the ui module, or when the display cannot be opened, the dialog
// mode says why on standard error and the error box falls back to it; every
// mode still ends with 0.
TEST(NoWindow, WithoutModuleOrDisplayTheProgramSaysSoOnStandardError) {
  Sandbox box;
  const std::string lonely = box.path("bin/kovra_config");  // no kovra_ui.so beside it
  std::filesystem::create_directories(box.path("bin"));
  std::filesystem::copy_file(KOVRA_CONFIG_PATH, lonely);
  const struct {
    const char* label;
    std::string program;
    const char* display;
    const char* reason;
  } cases[] = {
      {"no-module", lonely, nullptr, "kovra_ui.so is neither beside the program"},
      {"display-cannot-open", KOVRA_CONFIG_PATH, ":4097", "cannot open display :4097"},
      {"empty-display", KOVRA_CONFIG_PATH, "", "no display (DISPLAY is not set)"},
  };
  for (const auto& c : cases) {
    const std::string missing = box.path("missing.kovra");
    GuiRun dialog(box, {}, c.program, c.display);
    EXPECT_EQ(dialog.Wait(), 1) << c.label;  // a dialog that cannot be shown fails
    EXPECT_NE(dialog.ErrorOutput().find("the configuration dialog cannot be shown"),
              std::string::npos)
        << c.label << ": " << dialog.ErrorOutput();
    EXPECT_NE(dialog.ErrorOutput().find(c.reason), std::string::npos)
        << c.label << ": " << dialog.ErrorOutput();

    GuiRun launch(box, {missing}, c.program, c.display);
    EXPECT_EQ(launch.Wait(), 1) << c.label;
    Screenshot("no-window-" + std::string(c.label));  // an empty screen
    EXPECT_EQ(launch.ErrorOutput(), "kovra_config: Fejl - StartAxapta\nCannot open file " +
                                        missing + ": No such file or directory\n")
        << c.label;
  }
}

// Installed, the program finds its module in ../lib/kovra.
TEST(NoWindow, TheInstalledLayoutFindsTheModule) {
  Sandbox box;
  const std::string program = box.path("prefix/bin/kovra_config");
  std::filesystem::create_directories(box.path("prefix/bin"));
  std::filesystem::create_directories(box.path("prefix/lib/kovra"));
  std::filesystem::copy_file(KOVRA_CONFIG_PATH, program);
  std::filesystem::copy_file(KOVRA_UI_PATH, box.path("prefix/lib/kovra/kovra_ui.so"));
  GuiRun run(box, {}, program);
  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));
  Screenshot("installed-layout");
  CloseWindow(dialog);
  EXPECT_EQ(run.Wait(), 0);
}

// A launch never pays for the toolkit: the executable links no FLTK or X
// library, and a launch that reports nothing loads no ui module, display or
// not.
TEST(Launch, NeverLoadsTheToolkit) {
  const std::string needed = CommandOutput({"readelf", "-d", KOVRA_CONFIG_PATH});
  ASSERT_NE(needed.find("NEEDED"), std::string::npos);
  for (const char* library : {"libfltk", "libX11", "libXft", "libfontconfig", "kovra_ui"}) {
    EXPECT_EQ(needed.find(library), std::string::npos) << library;
  }

  Sandbox box;
  box.Register(box.InstallClient("Axapta Client/Bin/ax32"));
  WriteBytes(box.path("Prod.kovra"), "x\r\n");
  const std::string trace = box.path("ld-trace");
  GuiRun run(box, {box.path("Prod.kovra")}, KOVRA_CONFIG_PATH, nullptr,
             {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace});
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.ErrorOutput(), "");
  Screenshot("launch-shows-nothing");
  std::string loaded;
  for (const auto& entry : std::filesystem::directory_iterator(box.root())) {
    if (entry.path().filename().string().rfind("ld-trace", 0) == 0) {
      loaded += ReadBytes(entry.path());
    }
  }
  ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "no loader trace";
  EXPECT_EQ(loaded.find("kovra_ui"), std::string::npos);
  EXPECT_EQ(loaded.find("libfltk"), std::string::npos);
}

// A path that the registration refuses: the reason in the error box, and the
// dialog open with the path in its field, for the user to correct.
TEST(Dialog, ARefusedPathKeepsTheDialogOpenForItsCorrection) {
  Sandbox box;
  box.Register("/opt/a/Bin/ax32");
  const std::string before = ReadBytes(box.StorePath());
  GuiRun run(box, {});
  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));

  ReplaceField(dialog, "Bin/ax32 -x");
  Click(dialog, kSaveX, kSaveY);
  std::string error_box;
  ASSERT_TRUE(OpenWindow(run, kErrorBox, &error_box));
  Screenshot("dialog-save-refused");
  EXPECT_EQ(CopiedText(error_box, {}),
            "Fejl - SetAxaptaSti\r\nCannot register program Bin/ax32 -x: not a full path");
  Keys(error_box, {"Return"});
  ASSERT_TRUE(WaitForNoWindow(kErrorBox));

  ASSERT_TRUE(run.Running()) << "the dialog closed after a refused save";
  EXPECT_EQ(WaitForWindow(kDialog), dialog);
  EXPECT_EQ(FieldText(dialog), "Bin/ax32 -x");
  EXPECT_EQ(ReadBytes(box.StorePath()), before);

  ReplaceField(dialog, "/opt/b/Bin/ax32 -x");
  Click(dialog, kSaveX, kSaveY);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(StoredPath(box), "/opt/b/Bin/ax32 -x\0"s);
}
