#include "platform/errorbox.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_station_win32.h"

// No owner window: the system centres the box on the screen. Task-modal, so
// that the program's own windows wait for it. No icon flag, so no icon.
// Where no user can see a box, the report goes to the event log instead.
void ShowErrorBox(const std::string& caption, const std::string& text) {
  std::string station;
  if (!WindowStationIsVisible(&station)) {
    std::string entry = caption;
    entry.append(": ").append(text);
    WriteToEventLog(EventKind::kError, kErrorReportEvent, entry);
    return;
  }
  MessageBoxA(/*hWnd=*/nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL);
}
