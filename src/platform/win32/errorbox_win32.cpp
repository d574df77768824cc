#include "platform/errorbox.h"
#include "platform/win32/win32.h"

// No owner window: the system centres the box on the screen. Task-modal, so
// that the program's own windows wait for it. No icon flag, so no icon.
void ShowErrorBox(const std::string& caption, const std::string& text) {
  MessageBoxA(/*hWnd=*/nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL);
}
