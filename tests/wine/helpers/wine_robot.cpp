// The tests' hands on a Win32 window of another process. Finds the visible
// top-level window with the given caption, then runs its commands in order
// and prints what it finds on standard output, one line each:
//   dump          "window <caption>", "client <w>x<h>", "resizable <0|1>",
//                 "centred <0|1>", then "control <class> <id> <x>,<y>,<w>,<h>
//                 <tabstop 0|1> <text>" for each child in creation order
//   texts         "text <class> <visible 0|1> <text>" for every window inside
//                 it, nested ones too
//   focus         "focus <class> <text>" of the control with the focus
//   owner         "owner <caption>" of the window that owns it, or "owner"
//                 alone when none does
//   set N TEXT    sets the text of the N-th edit inside it (from 1)
//   press TEXT    presses the button with that caption, & marks left out
//                 (posted, like a click)
//   key NAME      posts the key (tab, enter, escape) to the focused control,
//                 as the keyboard would, and syncs
//   type NAME     brings the window to the front and types the key (tab,
//                 enter, numpad-enter, escape, space) on the keyboard, as a
//                 user does (SendInput: the system gives it to the focused
//                 control). Typed keys are handled after posted messages, so
//                 sync does not wait for them: await-focus or gone waits for
//                 what they do
//   await-focus TEXT  waits until the control with that text (& marks left
//                 out) has the focus, then prints "focus <class> <text>"
//   sync          returns once the window has handled everything posted so far
//   close         the title bar's close command
//   gone          waits until the window is gone, then prints "gone"
// Texts are read and printed in UTF-8 through the wide functions, with \ as
// \\, CR as \r and LF as \n; the arguments are taken in UTF-8 too. Every wait has a
// generous limit; the robot exits 1 when one runs out, 0 otherwise.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// It needs windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitLimitMs = 60000;
constexpr DWORD kPollMs = 50;

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return L"";
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string TextOf(HWND hwnd) {
  // WM_GETTEXT rather than GetWindowText, which does not ask a control of
  // another process for its text.
  DWORD_PTR length = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kWaitLimitMs, &length);
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, kWaitLimitMs, &copied);
  text.resize(copied);
  return Utf8(text);
}

std::string ClassOf(HWND hwnd) {
  char name[256] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

BOOL CALLBACK AddToList(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

// Every window inside `window`, each before its own children.
std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> all;
  EnumChildWindows(window, AddToList, reinterpret_cast<LPARAM>(&all));
  return all;
}

// A caption without its mnemonic marks: "&Open" is "Open".
std::string WithoutMnemonics(const std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c != '&') plain += c;
  }
  return plain;
}

HWND FindVisibleWindow(const std::string& caption) {
  for (DWORD waited = 0; waited < kWaitLimitMs; waited += kPollMs) {
    HWND window = FindWindowW(/*lpClassName=*/nullptr, Wide(caption).c_str());
    if (window != nullptr && IsWindowVisible(window)) return window;
    Sleep(kPollMs);
  }
  return nullptr;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(window, /*lpdwProcessId=*/nullptr);
  if (!GetGUIThreadInfo(thread, &info)) return nullptr;
  return info.hwndFocus;
}

void Dump(HWND window) {
  std::printf("window %s\n", Escaped(TextOf(window)).c_str());
  RECT client{};
  GetClientRect(window, &client);
  std::printf("client %ldx%ld\n", client.right, client.bottom);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  // A sizing border is what lets the user drag the size.
  std::printf("resizable %d\n", (style & WS_THICKFRAME) != 0 ? 1 : 0);
  RECT frame{};
  GetWindowRect(window, &frame);
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const long dx = (frame.left - work.left) - (work.right - frame.right);
  const long dy = (frame.top - work.top) - (work.bottom - frame.bottom);
  std::printf("centred %d\n", (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) ? 1 : 0);
  for (HWND child : Children(window)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(/*hWndFrom=*/nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    const LONG child_style = GetWindowLongA(child, GWL_STYLE);
    std::printf("control %s %d %ld,%ld,%ld,%ld %d %s\n", ClassOf(child).c_str(),
                GetDlgCtrlID(child), r.left, r.top, r.right - r.left, r.bottom - r.top,
                (child_style & WS_TABSTOP) != 0 ? 1 : 0, Escaped(TextOf(child)).c_str());
  }
}

// Controls nested in others (a common dialog's file name field) count too.
HWND NthChild(HWND window, const char* window_class, int n) {
  for (HWND child : Descendants(window)) {
    if (lstrcmpiA(ClassOf(child).c_str(), window_class) == 0 && --n == 0) return child;
  }
  return nullptr;
}

HWND ButtonWithText(HWND window, const std::string& text) {
  for (HWND child : Descendants(window)) {
    if (lstrcmpiA(ClassOf(child).c_str(), "Button") == 0 &&
        WithoutMnemonics(TextOf(child)) == text) {
      return child;
    }
  }
  return nullptr;
}

bool PostKey(HWND window, const std::string& name) {
  const WORD key = name == "tab" ? VK_TAB : name == "enter" ? VK_RETURN : VK_ESCAPE;
  HWND target = FocusOf(window);
  if (target == nullptr) target = window;
  const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
  PostMessageA(target, WM_KEYDOWN, key, 1 | (scan << 16));
  if (key != VK_TAB)
    PostMessageA(target, WM_CHAR, key == VK_RETURN ? '\r' : 0x1b, 1 | (scan << 16));
  PostMessageA(target, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
  return true;
}

// The window in front, as a user's click on it would leave it; typed keys go
// to the front window's focused control.
bool BringToFront(HWND window) {
  for (DWORD waited = 0; waited < kWaitLimitMs; waited += kPollMs) {
    SetForegroundWindow(window);
    if (GetForegroundWindow() == window) return true;
    Sleep(kPollMs);
  }
  return false;
}

bool TypeKey(HWND window, const std::string& name) {
  struct Key {
    const char* name;
    WORD key;
    DWORD flags;  // the numpad's Enter is Enter on an extended key
  };
  static const Key keys[] = {{"tab", VK_TAB, 0},
                             {"enter", VK_RETURN, 0},
                             {"numpad-enter", VK_RETURN, KEYEVENTF_EXTENDEDKEY},
                             {"escape", VK_ESCAPE, 0},
                             {"space", VK_SPACE, 0}};
  for (const Key& k : keys) {
    if (name != k.name) continue;
    if (!BringToFront(window)) return false;
    INPUT input[2] = {};
    for (INPUT& i : input) {
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = k.key;
      i.ki.wScan = static_cast<WORD>(MapVirtualKeyA(k.key, MAPVK_VK_TO_VSC));
      i.ki.dwFlags = k.flags;
    }
    input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    return SendInput(2, input, sizeof(INPUT)) == 2;
  }
  return false;
}

HWND AwaitFocus(HWND window, const std::string& text) {
  for (DWORD waited = 0; waited < kWaitLimitMs; waited += kPollMs) {
    HWND focus = FocusOf(window);
    if (focus != nullptr && WithoutMnemonics(TextOf(focus)) == text) return focus;
    Sleep(kPollMs);
  }
  return nullptr;
}

// Posted messages are handled in order: once a marker posted after them has
// arrived, so have they. The marker is an edit's text limit, which can be
// read back; two rounds, so that a close posted by a handler has run too.
bool Sync(HWND window) {
  HWND edit = NthChild(window, "Edit", 1);
  if (edit == nullptr) return false;
  DWORD_PTR limit = 0;
  SendMessageTimeoutA(edit, EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, kWaitLimitMs, &limit);
  for (WPARAM marker : {WPARAM{0x12345}, WPARAM{0x12346}}) {
    if (!IsWindow(edit)) return true;
    PostMessageA(edit, EM_SETLIMITTEXT, marker, 0);
    DWORD waited = 0;
    for (;; waited += kPollMs) {
      DWORD_PTR now = 0;
      if (!IsWindow(edit)) return true;
      SendMessageTimeoutA(edit, EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, kWaitLimitMs, &now);
      if (now == marker) break;
      if (waited >= kWaitLimitMs) return false;
      Sleep(kPollMs);
    }
  }
  PostMessageA(edit, EM_SETLIMITTEXT, limit, 0);
  return true;
}

bool WaitGone(HWND window) {
  for (DWORD waited = 0; waited < kWaitLimitMs; waited += kPollMs) {
    if (!IsWindow(window)) return true;
    Sleep(kPollMs);
  }
  return false;
}

int Fail(const std::string& what) {
  std::printf("failed %s\n", what.c_str());
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main() {
  // The C runtime's argv is in the ANSI code page; the texts come in UTF-16.
  int argc = 0;
  wchar_t** wide_argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(wide_argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  const char* const* argv = pointers.data();
  if (argc < 2) return Fail("usage: robot CAPTION COMMAND...");
  HWND window = FindVisibleWindow(argv[1]);
  if (window == nullptr) return Fail(std::string("no window ") + argv[1]);
  for (int i = 2; i < argc; ++i) {
    const std::string command = argv[i];
    const bool has_argument = i + 1 < argc;
    if (command == "dump") {
      Dump(window);
    } else if (command == "texts") {
      for (HWND child : Descendants(window)) {
        std::printf("text %s %d %s\n", ClassOf(child).c_str(), IsWindowVisible(child) ? 1 : 0,
                    Escaped(TextOf(child)).c_str());
      }
    } else if (command == "owner") {
      HWND owner = GetWindow(window, GW_OWNER);
      std::printf("owner%s%s\n", owner != nullptr ? " " : "",
                  owner != nullptr ? Escaped(TextOf(owner)).c_str() : "");
    } else if (command == "focus") {
      HWND focus = FocusOf(window);
      if (focus == nullptr) return Fail("no focus");
      std::printf("focus %s %s\n", ClassOf(focus).c_str(), Escaped(TextOf(focus)).c_str());
    } else if (command == "set" && i + 2 < argc) {
      HWND edit = NthChild(window, "Edit", std::atoi(argv[i + 1]));
      if (edit == nullptr) return Fail("no edit");
      DWORD_PTR result = 0;
      const std::wstring text = Wide(argv[i + 2]);
      SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                          SMTO_ABORTIFHUNG, kWaitLimitMs, &result);
      i += 2;
    } else if (command == "press" && has_argument) {
      HWND button = ButtonWithText(window, argv[++i]);
      if (button == nullptr) return Fail(std::string("no button ") + argv[i]);
      PostMessageA(button, BM_CLICK, 0, 0);
    } else if (command == "key" && has_argument) {
      PostKey(window, argv[++i]);
      if (!Sync(window)) return Fail("sync");
    } else if (command == "type" && has_argument) {
      if (!TypeKey(window, argv[++i])) return Fail(std::string("type ") + argv[i]);
    } else if (command == "await-focus" && has_argument) {
      HWND focus = AwaitFocus(window, argv[++i]);
      if (focus == nullptr) return Fail(std::string("no focus on ") + argv[i]);
      std::printf("focus %s %s\n", ClassOf(focus).c_str(), Escaped(TextOf(focus)).c_str());
    } else if (command == "sync") {
      if (!Sync(window)) return Fail("sync");
    } else if (command == "close") {
      PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (command == "gone") {
      if (!WaitGone(window)) return Fail("still there");
      std::printf("gone\n");
    } else {
      return Fail("unknown command " + command);
    }
    std::fflush(stdout);
  }
  return 0;
}
