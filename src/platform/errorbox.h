// The error box: a modal message box with no icon and one OK button. It is
// centred on the screen and has the application's title as its caption.
#ifndef KOVRA_PLATFORM_ERRORBOX_H_
#define KOVRA_PLATFORM_ERRORBOX_H_

#include <string>

// Shows `text` unchanged under `caption` and waits until the user presses
// OK. Where nobody can see a window, the report goes elsewhere and nothing
// waits:
// - On Windows the box is MessageBoxW, with a line that is too wide for
//   the screen broken after a separator. When the program's window station is
//   not visible (a service, an installer's deferred action), the report goes
//   to the Application event log instead, as one error entry
//   "caption: text".
// - On Linux the ui module shows the box. Without a display, or when the
//   module or the display fails, the report goes to standard error as
//   "caption: text" and a line end, each CR LF of the text made LF.
void ShowErrorBox(const std::string& caption, const std::string& text);

// Reports an error: shows "Fejl - <operation>", CR LF and `message` in the
// error box, under the application title of the running executable.
void ReportError(const std::string& operation, const std::string& message);

#endif  // KOVRA_PLATFORM_ERRORBOX_H_
