// The error box: a modal message box with no icon and one OK button. It is
// centred on the screen and has the application's title as its caption.
#ifndef KOVRA_PLATFORM_ERRORBOX_H_
#define KOVRA_PLATFORM_ERRORBOX_H_

#include <string>

// Shows `text` under `caption` and waits until the user presses OK. Where
// nobody can see a window, the report goes elsewhere and nothing waits:
// - On Windows a line too wide for the screen is broken after a separator.
//   When the window station is not visible (a service, an installer's
//   deferred action), the report goes to the Application event log as one
//   error entry "caption: text".
// - On Linux the ui module shows the box. Without a display, or when the
//   module or the display fails, the report goes to standard error as
//   "caption: text" and a line end, each CR LF of the text made LF.
void ShowErrorBox(const std::string& caption, const std::string& text);

// Reports an error: shows "Fejl - <operation>", CR LF and `message` in the
// error box, under the application title of the running executable.
void ReportError(const std::string& operation, const std::string& message);

// Reports the exception being handled, of any class, as ReportError does:
// the message of an Exception or a standard exception, "Out of memory" for a
// failed allocation. It throws nothing: when the report itself cannot be
// made (memory has run out for it too), a fixed line goes to standard error.
// Only for a catch block at a boundary that no exception may cross (the
// entry point, a toolkit's callback).
void ReportCurrentException(const char* operation) noexcept;

// Sets memory aside so that running out of it can still be reported: the
// first allocation that fails gives the reserve back and throws
// std::bad_alloc, whose exception object and report then find room. False
// when not even the reserve can be had; the program can then report nothing
// but a fixed line.
bool KeepMemoryForTheReport() noexcept;

#endif  // KOVRA_PLATFORM_ERRORBOX_H_
