// How the dialog looks and answers the keyboard on the screen: its captions
// fit their controls, its windows carry the program's class, and Enter on a
// focused button of the file chooser presses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop.h"

using namespace std::string_literals;

namespace {

// The window class: the program's name as the instance, and capitalised as
// the class, which the dialog's desktop entry names (StartupWMClass).
const std::string kWindowClass = "WM_CLASS(STRING) = \"kovra_config\", \"Kovra_config\"";

// A rectangle of a window's client area.
struct Box {
  int left, top, width, height;
};

// A gray image of a window's client area, one byte a pixel.
class Gray {
 public:
  Gray(std::string pixels, int width) : pixels_(std::move(pixels)), width_(width) {}
  int at(int x, int y) const {
    return static_cast<unsigned char>(pixels_[static_cast<size_t>(y) * width_ + x]);
  }

 private:
  std::string pixels_;
  int width_;
};

// The ink of a caption: the dark pixels inside `box`, leaving out its outer
// `frame` pixels (a button's border).
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
Ink InkIn(const Gray& image, const Box& box, int frame) {
  Ink ink;
  for (int y = box.top + frame; y < box.top + box.height - frame; ++y) {
    for (int x = box.left + frame; x < box.left + box.width - frame; ++x) {
      if (image.at(x, y) >= 100) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// The pixels of `box` that the focus changed: the focus rectangle.
std::vector<std::pair<int, int>> Changed(const Gray& before, const Gray& after, const Box& box) {
  std::vector<std::pair<int, int>> changed;
  for (int y = box.top; y < box.top + box.height; ++y) {
    for (int x = box.left; x < box.left + box.width; ++x) {
      if (std::abs(before.at(x, y) - after.at(x, y)) > 40) changed.push_back({x, y});
    }
  }
  return changed;
}

// The window's image once it is drawn as `ready` wants it: the same in two
// captures in a row, since the program draws while the test looks. Bounded:
// the last capture when it never settles.
template <class Ready>
Gray SettledImage(const std::string& window, int width, Ready ready) {
  std::string last;
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::string now = GrayPixels(window);
    if (now == last && ready(Gray(now, width))) break;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Gray(last, width);
}

}  // namespace

// Every caption fits its control in the form's font with room to spare: a
// button's text keeps clear of its frame and of the focus rectangle that Tab
// draws around it. The label, with nothing beside it, shows its caption whole
// on its one line above the field.
TEST(FormLook, EveryCaptionFitsItsControlWithRoomForTheFocusFrame) {
  Sandbox box;
  GuiRun run(box, {});
  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));
  const Geometry g = WindowGeometry(dialog);
  ASSERT_EQ(g.width, 499);
  const struct {
    const char* label;
    Box bounds;
  } buttons[] = {
      {"Gennemse...", {416, 23, 75, 25}},
      {"Gem konfiguration", {168, 72, 115, 25}},
  };
  // The focus starts in the field; each Tab moves it to the next button.
  const Gray unfocused = SettledImage(dialog, g.width, [&](const Gray& image) {
    return !InkIn(image, buttons[0].bounds, 2).empty() &&
           !InkIn(image, buttons[1].bounds, 2).empty();
  });
  Screenshot("form-look-unfocused");

  const Ink label = InkIn(unfocused, {0, 0, 160, 24}, 0);
  ASSERT_FALSE(label.empty()) << "no caption drawn for the label";
  EXPECT_GE(label.left, 8);
  EXPECT_GE(label.top, 8);
  EXPECT_LT(label.bottom, 8 + 13) << "the label's caption runs below the label";

  // Windows' dialog font leaves the caption well clear of a button's focus
  // rectangle, which sits 3 or 4 pixels inside the frame.
  constexpr int kRoomToFrame = 6;
  for (const auto& b : buttons) {
    const Box& r = b.bounds;
    Keys(dialog, {"Tab"});
    const Gray focused = SettledImage(dialog, g.width, [&](const Gray& image) {
      return Changed(unfocused, image, r).size() > 20;
    });
    Screenshot("form-look-focused-" + std::string(b.label));
    const Ink ink = InkIn(unfocused, r, 2);
    ASSERT_FALSE(ink.empty()) << b.label << ": no caption drawn";
    EXPECT_GE(ink.left - r.left, kRoomToFrame) << b.label << ": text too near the left frame";
    EXPECT_GE(r.left + r.width - 1 - ink.right, kRoomToFrame)
        << b.label << ": text too near the right frame";

    const auto focus = Changed(unfocused, focused, r);
    ASSERT_GT(focus.size(), 20u) << b.label << ": no focus rectangle drawn";
    for (const auto& [x, y] : focus) {
      const bool touches =
          x >= ink.left - 1 && x <= ink.right + 1 && y >= ink.top - 1 && y <= ink.bottom + 1;
      EXPECT_FALSE(touches) << b.label << ": the focus rectangle crosses the text at " << x << ","
                            << y << " (text " << ink.left << ".." << ink.right << ")";
      if (touches) break;
    }
  }
  CloseWindow(dialog);
  EXPECT_EQ(run.Wait(), 0);
}

// The dialog, its file chooser and the error box carry the program's window
// class, the one the dialog's desktop entry names, so a taskbar can match
// them to the entry and its icon.
TEST(FormLook, WindowsCarryTheProgramsClass) {
  Sandbox box;
  box.Register(box.path("Bin/ax32"));
  std::filesystem::create_directories(box.path("Bin"));
  GuiRun run(box, {});
  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));
  EXPECT_EQ(CommandOutput({"xprop", "-id", dialog, "WM_CLASS"}), kWindowClass + "\n") << "dialog";

  Keys(dialog, {"Tab", "space"});
  const std::string chooser = WaitForWindow(kChooser);
  ASSERT_FALSE(chooser.empty());
  EXPECT_EQ(CommandOutput({"xprop", "-id", chooser, "WM_CLASS"}), kWindowClass + "\n") << "chooser";
  Keys(chooser, {"Escape"});
  EXPECT_TRUE(WaitForNoWindow(kChooser));
  CloseWindow(dialog);
  EXPECT_EQ(run.Wait(), 0);

  GuiRun launch(box, {box.path("missing.kovra")});
  std::string error_box;
  ASSERT_TRUE(OpenWindow(launch, kErrorBox, &error_box));
  EXPECT_EQ(CommandOutput({"xprop", "-id", error_box, "WM_CLASS"}), kWindowClass + "\n")
      << "error box";
  Keys(error_box, {"Return"});
  EXPECT_EQ(launch.Wait(), 1);  // the launch failed
}

// As in the dialog, Enter in the file chooser presses the focused button: on
// Annuller it cancels, where the chooser's own Return button would take the
// name.
TEST(FormKeys, EnterOnTheChoosersCancelCancels) {
  Sandbox box;
  const std::string bin = box.path("Bin");
  std::filesystem::create_directories(bin);
  box.Register(bin + "/ax32");
  GuiRun run(box, {});
  std::string dialog;
  ASSERT_TRUE(OpenDialog(run, &dialog));

  Keys(dialog, {"Tab", "Return"});
  const std::string chooser = WaitForWindow(kChooser);
  ASSERT_FALSE(chooser.empty());
  // The chooser opens with the focus in its name field, ahead of Åbn and
  // Annuller. A name typed there is what Åbn would take.
  Type(chooser, "other");
  Keys(chooser, {"Tab", "Tab", "Return"});
  EXPECT_TRUE(WaitForNoWindow(kChooser)) << "Enter on Annuller left the chooser open";
  // Save: the field as it was before the chooser.
  Keys(dialog, {"Tab", "Return"});
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(StoredPath(box), bin + "/ax32\0"s);
}
