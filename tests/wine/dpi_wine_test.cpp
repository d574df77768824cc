// The dialog under Wine at the screen's DPI (HKCU\Control Panel\Desktop
// LogPixels, which Wine reads when a program starts): its size, its controls
// and its font are the 96-DPI layout scaled by the DPI.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

constexpr char kDialogCaption[] = "KOVRA Konfiguration";
constexpr char kDesktopKey[] = "HKCU\\Control Panel\\Desktop";

// LogPixels set while it lives, and put back (or removed) afterwards.
class ScopedLogPixels {
 public:
  explicit ScopedLogPixels(int dpi) : old_(QueryValue(kDesktopKey, "LogPixels")) { Set(dpi); }
  ~ScopedLogPixels() {
    if (old_ == "<not a string>") {
      Set(96);  // what it was is a DWORD that reg query does not show here
    } else {
      ImportRegistry("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"LogPixels\"=-\r\n");
    }
  }
  ScopedLogPixels(const ScopedLogPixels&) = delete;
  ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

 private:
  static void Set(int dpi) {
    char data[16];
    std::snprintf(data, sizeof data, "dword:%08x", dpi);
    ImportRegistry("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"LogPixels\"=" +
                   std::string(data) + "\r\n");
  }
  std::string old_;
};

// The dump's "client WxH" line and each control's "class bounds", the
// label's width left out (it is its caption's width in the font).
std::vector<std::string> Layout(const std::string& dump) {
  std::vector<std::string> layout;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("client ", 0) == 0) layout.push_back(line);
    if (line.rfind("control ", 0) != 0) continue;
    std::istringstream fields(line.substr(8));
    std::string window_class, id, bounds;
    fields >> window_class >> id >> bounds;
    if (window_class == "Static") {
      const size_t second = bounds.find(',', bounds.find(',') + 1);
      bounds = bounds.substr(0, second) + ",-" + bounds.substr(bounds.find(',', second + 1));
    }
    layout.push_back(window_class + " " + bounds);
  }
  return layout;
}

int LabelWidth(const std::string& dump) {
  const size_t at = dump.find("control Static ");
  if (at == std::string::npos) return -1;
  std::istringstream fields(dump.substr(at + 15));
  std::string id, bounds;
  fields >> id >> bounds;
  return std::stoi(bounds.substr(bounds.find(',', bounds.find(',') + 1) + 1));
}

class WineDpi : public WineCase {};

}  // namespace

TEST_F(WineDpi, TheDialogScalesWithTheScreensDpi) {
  const struct {
    const char* label;
    int dpi;
    std::vector<std::string> layout;
  } cases[] = {
      {"96 DPI",
       96,
       {"client 499x113", "Static 8,8,-,13", "Edit 8,24,401,21", "Button 416,23,75,25",
        "Button 168,72,115,25"}},
      {"192 DPI",
       192,
       {"client 998x226", "Static 16,16,-,26", "Edit 16,48,802,42", "Button 832,46,150,50",
        "Button 336,144,230,50"}},
  };
  int label_at_96 = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedLogPixels dpi(c.dpi);
    Started dialog = StartKovraConfig({});
    const Finished shown = Robot(kDialogCaption, {"dump", "close", "gone"});
    ASSERT_EQ(shown.exit_code, 0) << shown.output;
    EXPECT_EQ(Layout(shown.output), c.layout) << shown.output;
    // The font grows with the DPI: the caption's width nearly doubles.
    const int label = LabelWidth(shown.output);
    if (c.dpi == 96) label_at_96 = label;
    if (c.dpi == 192) {
      EXPECT_GE(label, label_at_96 * 17 / 10) << shown.output;
    }
    EXPECT_EQ(dialog.Wait().exit_code, 0);
  }
}
