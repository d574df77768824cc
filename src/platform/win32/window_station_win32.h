// Whether anybody can see this process's windows, and the place to write to
// where nobody can: the Windows event log.
//
// A service, a deferred action of an installer and anything else started by
// the system account runs on a window station that is not visible (session 0
// on today's Windows). A window there waits for a user who never comes, and
// whoever started the program waits with it. Support staff read the event
// log instead.
#ifndef KOVRA_PLATFORM_WIN32_WINDOW_STATION_WIN32_H_
#define KOVRA_PLATFORM_WIN32_WINDOW_STATION_WIN32_H_

#include <string>

#include "kovra_messages.h"

// True when the process's window station is visible (WSF_VISIBLE), and also
// when the system cannot tell: only a station known to be invisible keeps
// the program's windows shut. Otherwise false, with the station's name in
// `station`.
bool WindowStationIsVisible(std::string* station);

enum class EventKind { kWarning, kError };

// One entry in the Application log under the source "KOVRA Config", with
// `text` as its one string. Nothing is reported when the log refuses it.
void WriteToEventLog(EventKind kind, unsigned event_id, const std::string& text);

// The events' ids, as the message table (kovra_messages.mc) gives them.
inline constexpr unsigned kNoDialogEvent = KOVRA_EVENT_NO_DIALOG;
inline constexpr unsigned kErrorReportEvent = KOVRA_EVENT_ERROR_REPORT;
inline constexpr unsigned kTextEvent = KOVRA_EVENT_TEXT;

#endif  // KOVRA_PLATFORM_WIN32_WINDOW_STATION_WIN32_H_
