// What the FLTK side of the ui module shares: the display, the look, and
// text drawn as it stands.
#ifndef KOVRA_PLATFORM_POSIX_UI_FLTK_COMMON_H_
#define KOVRA_PLATFORM_POSIX_UI_FLTK_COMMON_H_

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <string>

#include "platform/forms.h"

// The module's two services (see module.h).
Toolkit* OpenFltkToolkit(std::string* why_not);
bool ShowFltkErrorBox(const std::string& caption, const std::string& text);

// The 8-point sans-serif of the form: FL_HELVETICA at 11 pixels matches
// "MS Sans Serif" at height -11.
constexpr int kFontSize = 11;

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

 private:
  std::string text_;
  Fl_Align align_;
};

// `text` with every "@" doubled, for an FLTK label that is to show it as it
// stands.
std::string LiteralLabel(const std::string& text);

#endif  // KOVRA_PLATFORM_POSIX_UI_FLTK_COMMON_H_
