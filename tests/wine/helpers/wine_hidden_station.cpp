// Starts a program on a window station of its own that is not visible, as a
// service or the system account would run it, and watches it. Prints, one
// line each:
//   "station <name> visible <0|1>"  the new station's WSF_VISIBLE flag
//   "window <caption>"              each top-level window that appeared on
//                                   the station's desktop
//   "exit <code>"                   the program's exit code, or "timeout"
//                                   when it was still running after the
//                                   limit and was ended
// Usage: wine_hidden_station.exe SECONDS PROGRAM [ARGUMENT...]
// The program runs with Wine's event log channel on (WINEDEBUG), so that
// what it writes to the log reaches this helper's standard error.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

constexpr char kStationName[] = "KovraHiddenStation";
constexpr char kDesktopName[] = "Default";
constexpr DWORD kPollMs = 50;

std::string Quoted(const char* argument) { return std::string("\"") + argument + "\""; }

struct Watch {
  DWORD process_id;
  std::set<HWND> seen;
};

BOOL CALLBACK NoteWindow(HWND hwnd, LPARAM context) {
  auto* watch = reinterpret_cast<Watch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != watch->process_id || !watch->seen.insert(hwnd).second) return TRUE;
  char caption[512] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  std::printf("window %s\n", caption);
  std::fflush(stdout);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: wine_hidden_station SECONDS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const DWORD limit_ms = static_cast<DWORD>(std::atoi(argv[1])) * 1000;
  HWINSTA station = CreateWindowStationA(kStationName, /*dwFlags=*/0, WINSTA_ALL_ACCESS,
                                         /*lpsa=*/nullptr);
  if (station == nullptr) {
    std::printf("no station: error %lu\n", GetLastError());
    return 1;
  }
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed);
  std::printf("station %s visible %d\n", kStationName, (flags.dwFlags & WSF_VISIBLE) != 0);

  // The desktop is made on the new station, which takes being on it for a
  // moment; the helper itself goes back to its own.
  HWINSTA own = GetProcessWindowStation();
  SetProcessWindowStation(station);
  HDESK desktop = CreateDesktopA(kDesktopName, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  SetProcessWindowStation(own);
  if (desktop == nullptr) {
    std::printf("no desktop: error %lu\n", GetLastError());
    return 1;
  }

  std::string command_line = Quoted(argv[2]);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about
  // " " + Quoted(...).
  for (int i = 3; i < argc; ++i) {
    command_line += ' ';
    command_line += Quoted(argv[i]);
  }
  std::string desktop_path = std::string(kStationName) + "\\" + kDesktopName;
  SetEnvironmentVariableA("WINEDEBUG", "-all,warn+eventlog,err+eventlog");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop_path.data();
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(/*lpApplicationName=*/nullptr, command_line.data(),
                      /*lpProcessAttributes=*/nullptr, /*lpThreadAttributes=*/nullptr,
                      /*bInheritHandles=*/FALSE, /*dwCreationFlags=*/0,
                      /*lpEnvironment=*/nullptr, /*lpCurrentDirectory=*/nullptr, &startup,
                      &process)) {
    std::printf("no start: error %lu\n", GetLastError());
    return 1;
  }
  std::fflush(stdout);

  Watch watch{process.dwProcessId, {}};
  DWORD waited = 0;
  for (;;) {
    EnumDesktopWindows(desktop, NoteWindow, reinterpret_cast<LPARAM>(&watch));
    if (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0) break;
    waited += kPollMs;
    if (waited >= limit_ms) {
      TerminateProcess(process.hProcess, 1);
      std::printf("timeout\n");
      return 0;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::printf("exit %lu\n", code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}
