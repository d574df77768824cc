// The ui module, kovra_ui.so: all of the program's FLTK code, in a shared
// module that the executable loads only when it shows a window. A launch
// never shows one, and merely loading FLTK, X11, Xft and fontconfig can cost
// more than the whole launch; so the executable links none of them.
//
// The module exports one C function, KovraUiModule, that hands out this
// table. Nothing goes the other way: the program's code reaches the module
// only as callbacks (a button's click handler), plain function objects made
// by the executable. So the executable exports nothing, and the two cannot
// disagree about whose copy of a function runs.
#ifndef KOVRA_PLATFORM_POSIX_UI_MODULE_H_
#define KOVRA_PLATFORM_POSIX_UI_MODULE_H_

#include <string>

#include "platform/forms.h"

// Bumped whenever the table or the interfaces it hands out change, so that a
// module from another build is refused instead of misused.
constexpr int kUiModuleVersion = 2;

// The entries are called across two C++ runtimes (the executable links its
// own, the module the system's), so no exception may cross them: each one
// catches everything at its boundary and says so by its result.
struct UiModule {
  int version;
  // Opens the display and makes the toolkit; nullptr, with the reason in
  // `why_not`, when the display cannot be opened or the toolkit made.
  Toolkit* (*open_toolkit)(std::string* why_not) noexcept;
  // The error box: modal, centred on the screen, `caption` as its title, the
  // text with CR LF as one line break, one OK button, no icon. False when the
  // display cannot be opened or the box shown.
  bool (*show_error_box)(const std::string& caption, const std::string& text) noexcept;
};

extern "C" const UiModule* KovraUiModule();

// The module's file name and its places relative to the executable's own
// folder: beside it (the build tree), or in ../lib/kovra (installed).
constexpr const char* kUiModuleFileName = "kovra_ui.so";
constexpr const char* kUiModuleInstallDir = "../lib/kovra";

// The loaded module, or nullptr with the reason in `why_not`. Loaded once; a
// module is never unloaded. Executable side only.
const UiModule* LoadUiModule(std::string* why_not);

// True when DISPLAY is set and not empty.
bool DisplayIsThere();

#endif  // KOVRA_PLATFORM_POSIX_UI_MODULE_H_
