#include "platform/win32/window_station_win32.h"

#include <string>

#include "platform/win32/wide.h"
#include "platform/win32/win32.h"

namespace {

constexpr wchar_t kEventSource[] = L"KOVRA Config";

std::string StationName(HWINSTA station) {
  DWORD needed = 0;  // in bytes
  GetUserObjectInformationW(station, UOI_NAME, /*pvInfo=*/nullptr, 0, &needed);
  if (needed == 0) return "";
  std::wstring name(needed / sizeof(wchar_t) + 1, L'\0');
  if (!GetUserObjectInformationW(station, UOI_NAME, name.data(),
                                 static_cast<DWORD>(name.size() * sizeof(wchar_t)), &needed)) {
    return "";
  }
  return Utf8(name.substr(0, name.find(L'\0')));  // the name ends at its NUL
}

}  // namespace

bool WindowStationIsVisible(std::string* station) {
  // The process's own station: not to be closed.
  HWINSTA current = GetProcessWindowStation();
  if (current == nullptr) return true;
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(current, UOI_FLAGS, &flags, sizeof flags, &needed)) return true;
  if ((flags.dwFlags & WSF_VISIBLE) != 0) return true;
  *station = StationName(current);
  return false;
}

void WriteToEventLog(EventKind kind, unsigned event_id, const std::string& text) {
  // The installers register the source with the program's message table,
  // whose entry for each id is its one string as it stands.
  HANDLE log = RegisterEventSourceW(/*lpUNCServerName=*/nullptr, kEventSource);
  if (log == nullptr) return;
  const std::wstring wide = Wide(text);
  const wchar_t* strings[] = {wide.c_str()};
  ReportEventW(log, kind == EventKind::kError ? EVENTLOG_ERROR_TYPE : EVENTLOG_WARNING_TYPE,
               /*wCategory=*/0, event_id, /*lpUserSid=*/nullptr, /*wNumStrings=*/1,
               /*dwDataSize=*/0, strings, /*lpRawData=*/nullptr);
  DeregisterEventSource(log);
}
