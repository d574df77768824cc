#include <string>

#include "base/text.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/system_text.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_station_win32.h"

namespace {

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A console shows UTF-16 (WriteConsoleW); a file or a pipe gets the
// program's own text, UTF-8.
bool WriteAll(HANDLE handle, const std::string& text) {
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Wide(text);
    size_t done = 0;
    while (done < wide.size()) {
      DWORD n = 0;
      if (!WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &n,
                         /*lpReserved=*/nullptr) ||
          n == 0) {
        return false;
      }
      done += n;
    }
    return true;
  }
  size_t written = 0;
  while (written < text.size()) {
    DWORD n = 0;
    if (!WriteFile(handle, text.data() + written, static_cast<DWORD>(text.size() - written), &n,
                   /*lpOverlapped=*/nullptr) ||
        n == 0) {
      return false;
    }
    written += n;
  }
  return true;
}

// A program of the Windows subsystem has a standard output only when its
// starter handed one over (a file, a pipe); started from a console it can
// still attach to that console and write there.
bool WriteToConsole(const std::string& text) {
  const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
  if (given != nullptr && given != INVALID_HANDLE_VALUE && WriteAll(given, text)) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING, /*dwFlagsAndAttributes=*/0,
                  /*hTemplateFile=*/nullptr);
  bool written = false;
  if (console != INVALID_HANDLE_VALUE) {
    written = WriteAll(console, text);
    CloseHandle(console);
  }
  FreeConsole();
  return written;
}

}  // namespace

// A message box: its text is copied with Ctrl+C, which is what a support desk
// asks a user for. No icon, as in the error box.
void ShowText(const std::string& text, TextKind kind) {
  const std::string lines = WithCrLf(text);
  if (kind == TextKind::kNote) {
    WriteToConsole(lines);
    return;
  }
  if (kind == TextKind::kReport && WriteToConsole(lines)) return;
  const std::string caption = ApplicationTitle(ModuleFileName(), kPathDelimiters);
  std::string station;
  if (!WindowStationIsVisible(&station)) {
    WriteToEventLog(kind == TextKind::kUsageError ? EventKind::kError : EventKind::kWarning,
                    kTextEvent, caption + ": " + lines);
    return;
  }
  MessageBoxW(/*hWnd=*/nullptr, Wide(lines).c_str(), Wide(caption).c_str(), MB_OK | MB_TASKMODAL);
}

const UsagePlatform& PlatformUsage() {
  static const UsagePlatform usage{
      true,
      "KOVRA_Config.exe",
      "/?",
      "",
      "C:\\Configs\\Prod.kovra",
      "",
      "the registry, HKEY_CLASSES_ROOT\\.kovra and\n"
      "  HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile (the client in its value\n"
      "  \"ax32.exe\").",
      "the user's temporary folder (%TMP%, else %TEMP%, else %USERPROFILE%).",
      "TMP, TEMP.",
      "the README of the release.",
  };
  return usage;
}
