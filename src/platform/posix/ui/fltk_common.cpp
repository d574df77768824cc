#include "platform/posix/ui/fltk_common.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <utility>

#include "platform/posix/ui/kovra_icon.xpm"

namespace {

void SetDefaultIcon() {
  static Fl_Pixmap pixmap(kovra_icon_xpm);
  static Fl_RGB_Image icon(&pixmap, FL_BACKGROUND_COLOR);
  Fl_Window::default_icon(&icon);
}

// Enter presses the focused push button, as in a Windows dialog, in every
// window of the program. FLTK presses a focused button on Space only and
// leaves Enter to the window, where the form has no button for it and the
// chooser presses its Åbn even with the focus on Annuller. FLTK has no key
// filter per window, so this one sits in front of its event handling. Shift
// or Ctrl may be held (Alt+Enter is another command on Windows); check boxes
// are no push buttons.
int PressFocusedButtonOnEnter(int event, Fl_Window* window) {
  if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
      !(Fl::event_state() & (FL_ALT | FL_META))) {
    auto* button = dynamic_cast<Fl_Button*>(Fl::focus());
    if (button != nullptr && button->type() == FL_NORMAL_BUTTON && button->active_r()) {
      button->do_callback();
      return 1;
    }
  }
  return Fl::handle_(event, window);
}

}  // namespace

bool OpenDisplay(std::string* why_not) {
  static bool opened = false;
  if (opened) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    *why_not = std::string("cannot open display ") + XDisplayName(nullptr);
    return false;
  }
  fl_open_display(display);
  Fl::scheme("gtk+");
  // Every window made from here on: the form, the file chooser, the error box.
  Fl_Window::default_xclass(kWindowClass);
  Fl::event_dispatch(&PressFocusedButtonOnEnter);
  SetDefaultIcon();
  opened = true;
  return true;
}

int FittingFontSize(const std::vector<FittedCaption>& captions) {
  for (int size = kFontSize; size > kSmallestFontSize; --size) {
    fl_font(FL_HELVETICA, size);
    const bool fits = std::all_of(captions.begin(), captions.end(), [](const FittedCaption& c) {
      return fl_width(c.text.c_str()) <= c.width - 2 * kCaptionRoom;
    });
    if (fits) return size;
  }
  return kSmallestFontSize;
}

void CentreOnScreen(Fl_Window& window) {
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h, 0);
  window.position(x + (w - window.w()) / 2, y + (h - window.h()) / 2);
}

void ShowAndWait(Fl_Window& window) {
  window.show();
  while (window.shown()) Fl::wait();
}

PlainText::PlainText(int x, int y, int w, int h, std::string text, Fl_Align align)
    : Fl_Widget(x, y, w, h), text_(std::move(text)), align_(align) {
  labelfont(FL_HELVETICA);
  labelsize(kFontSize);
  labelcolor(FL_FOREGROUND_COLOR);
  box(FL_NO_BOX);
}

void PlainText::draw() {
  draw_box();
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  fl_draw(text_.c_str(), x(), y(), w(), h(), align_, /*img=*/nullptr, /*draw_symbols=*/0);
}

std::string LiteralLabel(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '@') out += '@';
    out += c;
  }
  return out;
}
