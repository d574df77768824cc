// The error box on FLTK: a modal box centred on the screen, the application
// title as its caption, the text as it stands, one OK button and no icon.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/ui/fltk_common.h"
#include "platform/posix/ui/wrap.h"

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMinTextWidth = 120;

// The report's CR LF is one line break; so is a lone CR or LF.
std::string WithLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

struct BoxSize {
  std::string lines;   // the text, broken into lines that fit
  int text_w, text_h;  // the lines', as measured
  int w, h;            // the box's client area
};

int BoxHeight(int text_h) { return kMargin + text_h + kMargin + kButtonHeight + kMargin; }

BoxSize SizeForWidth(const std::string& shown, int max_text_w) {
  std::string lines;
  for (const std::string& line : WrapLines(shown, max_text_w, [](std::string_view piece) {
         return fl_width(piece.data(), static_cast<int>(piece.size()));
       })) {
    if (!lines.empty()) lines += '\n';
    lines += line;
  }
  BoxSize size{std::move(lines), 0, 0, 0, 0};
  fl_measure(size.lines.c_str(), size.text_w, size.text_h, /*draw_symbols=*/0);
  size.text_w = std::max(size.text_w, kMinTextWidth);
  size.w = size.text_w + 2 * kMargin;
  size.h = BoxHeight(size.text_h);
  return size;
}

// As a message box on Windows does, the text wraps at five eighths of the
// work area, or at three quarters or seven eighths when the box would
// otherwise be taller than the work area; a word too long for a line (a path)
// breaks inside. A box still too tall is cut to the work area after its last
// whole line, its OK button kept on screen; Ctrl+C copies the whole text all
// the same.
BoxSize Measure(const std::string& shown) {
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh, 0);
  fl_font(FL_HELVETICA, kFontSize);
  BoxSize size;
  for (int eighths : {5, 6, 7}) {
    size = SizeForWidth(shown, std::max(kMinTextWidth, sw * eighths / 8 - 2 * kMargin));
    if (size.h <= sh) return size;
  }
  const int line_h = fl_height();
  size.text_h = std::max(line_h, (sh - BoxHeight(0)) / line_h * line_h);
  size.h = BoxHeight(size.text_h);
  return size;
}

// The message, its lines broken already, cut at its own bounds when the box
// is cut.
class MessageText : public PlainText {
 public:
  using PlainText::PlainText;
  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    PlainText::draw();
    fl_pop_clip();
  }
};

// Enter and Escape end the box like its OK button, as in a message box; Ctrl+C
// copies its text as it stands, so that a user can paste the report. The
// widgets are members: each takes itself out of the window when destroyed.
class BoxWindow : public Fl_Window {
 public:
  BoxWindow(const BoxSize& size, const std::string& text)
      : Fl_Window(size.w, size.h),
        text_(text),
        message_(kMargin, kMargin, size.text_w, size.text_h, size.lines,
                 FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE),
        ok_((size.w - kButtonWidth) / 2, size.h - kMargin - kButtonHeight, kButtonWidth,
            kButtonHeight, "OK") {
    end();
    ok_.labelfont(FL_HELVETICA);
    ok_.labelsize(kFontSize);
    ok_.callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    set_modal();
    size_range(size.w, size.h, size.w, size.h);
  }

  int handle(int event) override {
    if (event == FL_SHORTCUT) {
      const int key = Fl::event_key();
      if (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape) {
        hide();
        return 1;
      }
      if ((Fl::event_state() & FL_CTRL) && (key == 'c' || key == FL_Insert)) {
        Fl::copy(text_.data(), static_cast<int>(text_.size()), /*clipboard=*/1);
        return 1;
      }
    }
    return Fl_Window::handle(event);
  }

 private:
  std::string text_;
  MessageText message_;
  Fl_Button ok_;
};

}  // namespace

bool ShowFltkErrorBox(const std::string& caption, const std::string& text) {
  std::string why_not;
  if (!OpenDisplay(&why_not)) return false;

  BoxWindow box(Measure(WithLineBreaks(text)), text);
  box.copy_label(caption.c_str());
  CentreOnScreen(box);
  ShowAndWait(box);
  return true;
}
