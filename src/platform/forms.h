// The window services behind the configuration dialog: a toolkit that makes
// forms holding labels, single-line edits and push buttons, runs the message
// loop, and shows the file-open dialog. Each platform implements this header
// once (raw Win32 windows in platform/win32; FLTK inside the ui module on
// Linux, see platform/posix/ui). The dialog itself never sees a toolkit: it
// goes through TApplication, TForm and TOpenDialog (ui/application.h),
// which every build shares.
//
// What every implementation must do:
//
// Forms (Toolkit::NewForm, FormWindow)
// - A form is a top-level window with the given caption and a client area of
//   exactly the given size in pixels. Its border is single and fixed: the
//   user cannot resize it. It has the platform's usual title-bar buttons for
//   such a window (system menu, minimise, close).
// - It is centred on the screen (the work area) when it is first shown; any
//   position the form was designed at is not used.
// - Background in the colour of button faces; every control in the
//   platform's 8-point sans-serif ("MS Sans Serif", height -11, on Windows;
//   FL_HELVETICA at 11 pixels in FLTK, or smaller where the system's
//   sans-serif is wider, so that every button's caption leaves room for the
//   focus rectangle on either side), window-text colour. A label is at least
//   as wide as its caption.
// - The window shows the application's icon (the icon resource "MAINICON" on
//   Windows; the program's own icon image on Linux).
// - Controls are placed at their bounds, relative to the client area. They
//   are created in tab order: Tab and Shift+Tab move the focus between the
//   edits and buttons in creation order (labels take no focus), and when the
//   form is first shown the first edit or button has the focus.
// - No button is a default or a cancel button. Enter in an edit and Escape
//   anywhere press no button, and Escape does not close the form. A button
//   is pressed by a mouse click, or by Space or Enter while it has the focus.
// - Closing the form by its close button, the system menu or Alt+F4 only
//   closes it: no handler runs, nothing is saved.
// - Close() closes the form; called from a click handler, the form goes once
//   the handler has returned. When the form that Run() was given closes, Run()
//   returns.
// - Texts (captions, the edit's text) are the program's UTF-8, converted for
//   the window functions (the ...W functions on Windows). An edit's text has
//   no length limit of its own.
//
// The file-open dialog (Toolkit::ExecuteOpenDialog)
// - Modal over the form it is given, which owns it (not whichever window
//   happens to be active), with the given title.
// - `filter` is in the VCL's notation: description and pattern joined by a
//   vertical bar, pairs joined by further bars ("Axapta (ax.exe)|ax32.exe" is
//   one entry: description "Axapta (ax.exe)", pattern "ax32.exe"; several
//   patterns in one entry are separated by ';'). Each implementation turns it
//   into its dialog's own notation; the first entry is selected.
// - Opens in `initial_dir` when that is not empty; when it is empty the
//   platform chooses. `file_name` is the name the dialog starts with.
// - No existence check: a typed name that names no file is accepted as it
//   stands. No read-only check box; the dialog may be resizable.
// - On OK it returns true with the chosen file's full path in `file_name`;
//   on cancel (button, Escape, close button) it returns false and leaves
//   `file_name` as it was.
#ifndef KOVRA_PLATFORM_FORMS_H_
#define KOVRA_PLATFORM_FORMS_H_

#include <functional>
#include <memory>
#include <string>

// A handler of a control's event, such as a button's click.
using TNotifyEvent = std::function<void()>;

// A control's place in its form's client area, in pixels at 96 pixels per inch.
struct TBounds {
  int left;
  int top;
  int width;
  int height;
};

// A static text on a form.
class TLabel {
 public:
  virtual ~TLabel() = default;
};

// A single-line edit field.
class TEdit {
 public:
  virtual ~TEdit() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

// A push button; its click handler is given when it is made.
class TButton {
 public:
  virtual ~TButton() = default;
};

// The platform's window of one form. It owns its controls: the pointers it
// hands out are valid as long as the form lives.
class FormWindow {
 public:
  virtual ~FormWindow() = default;
  virtual TLabel* AddLabel(const TBounds& bounds, const std::string& caption) = 0;
  virtual TEdit* AddEdit(const TBounds& bounds, const std::string& text) = 0;
  // `on_click` runs on the user-interface thread each time the button is pressed.
  virtual TButton* AddButton(const TBounds& bounds, const std::string& caption,
                             TNotifyEvent on_click) = 0;
  virtual void Close() = 0;
};

struct OpenDialogOptions {
  std::string title;
  std::string filter;       // "description|pattern[|description|pattern...]"
  std::string initial_dir;  // "" leaves the choice to the platform
  std::string file_name;    // in: the name to start with; out: the chosen file
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  // A form, not yet shown.
  virtual std::unique_ptr<FormWindow> NewForm(const std::string& caption, int client_width,
                                              int client_height) = 0;
  // Shows `main_form` and runs the message loop until it closes.
  virtual void Run(FormWindow& main_form) = 0;
  // Shows the file-open dialog modally over `owner`; true when the user chose
  // a file.
  virtual bool ExecuteOpenDialog(FormWindow& owner, OpenDialogOptions& options) = 0;
};

// The platform's toolkit, made on first use and kept until the process ends.
// nullptr when no window can be shown, with the reason in `why_not` (on
// Linux: no display, or the ui module cannot be loaded).
Toolkit* OpenToolkit(std::string* why_not);

#endif  // KOVRA_PLATFORM_FORMS_H_
