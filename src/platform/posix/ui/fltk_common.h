// What the FLTK side of the ui module shares: the display, the look, and
// text drawn as it stands.
#ifndef KOVRA_PLATFORM_POSIX_UI_FLTK_COMMON_H_
#define KOVRA_PLATFORM_POSIX_UI_FLTK_COMMON_H_

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "platform/forms.h"

// The module's two services (see module.h).
Toolkit* OpenFltkToolkit(std::string* why_not);
bool ShowFltkErrorBox(const std::string& caption, const std::string& text);

// The 8-point sans-serif of the form: FL_HELVETICA at 11 pixels is the size
// of "MS Sans Serif" at height -11. The system's sans-serif behind
// FL_HELVETICA is often wider than that font, so the form may take it smaller
// (FittingFontSize).
constexpr int kFontSize = 11;
// The smallest size the form takes, where even that leaves no room.
constexpr int kSmallestFontSize = 8;
// The room a button's caption leaves on either side, between it and the
// frame: the focus rectangle sits inside it, clear of the text, as in the
// Windows dialog font.
constexpr int kCaptionRoom = 6;

// The X window class of every window of the program: the program's name.
// FLTK makes the instance of it and the class of it capitalised,
// "Kovra_config", which the dialog's desktop entry names (StartupWMClass), so
// that a taskbar can match the window to the entry and its icon.
constexpr const char* kWindowClass = "kovra_config";

// A button's caption and the button's width.
struct FittedCaption {
  std::string text;
  int width;
};

// The largest size of FL_HELVETICA, from kFontSize down to
// kSmallestFontSize, at which every caption leaves kCaptionRoom on either
// side in its button. Needs the display open.
int FittingFontSize(const std::vector<FittedCaption>& captions);

// Opens the display once. FLTK would end the process when it cannot open one,
// so it is opened here first and handed to FLTK; false, with the reason in
// `why_not`, when that fails. Also sets the look and the default icon.
bool OpenDisplay(std::string* why_not);

// Moves `window` to the centre of the primary screen's work area.
void CentreOnScreen(Fl_Window& window);

// Shows `window` and waits until it is hidden.
void ShowAndWait(Fl_Window& window);

// A static text drawn as it stands: FLTK labels would read "@..." as a symbol
// and '&' as a shortcut mark, and a path or a message may hold either.
class PlainText : public Fl_Widget {
 public:
  PlainText(int x, int y, int w, int h, std::string text, Fl_Align align);
  void draw() override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  Fl_Align align_;
};

// `text` with every "@" doubled, for an FLTK label that is to show it as it
// stands.
std::string LiteralLabel(const std::string& text);

#endif  // KOVRA_PLATFORM_POSIX_UI_FLTK_COMMON_H_
