// The functions of user32 and gdi32 that the program calls, each a call
// through the system's own, looked up on its first call: only the dialog and
// the error box need them, and a launch that starts its client never maps
// either DLL (user32 alone brings gdi32 and the window system's start-up).
// Where a DLL or a function is missing, the call fails as the system reports
// a failure: 0, FALSE or a null handle.
#include "platform/win32/system_library_win32.h"
#include "platform/win32/win32.h"

namespace {

constexpr wchar_t kUser32[] = L"user32.dll";
constexpr wchar_t kGdi32[] = L"gdi32.dll";

}  // namespace

// The function `name` of `dll`, with the declared type, found once.
#define KOVRA_FORWARD(dll, result, name, parameters, arguments)               \
  extern "C" result WINAPI name parameters {                                  \
    static const auto system = SystemFunctionAs<decltype(&name)>(dll, #name); \
    if (system == nullptr) return result();                                   \
    return system arguments;                                                  \
  }

KOVRA_FORWARD(kUser32, BOOL, AdjustWindowRectEx, (LPRECT a, DWORD b, BOOL c, DWORD d), (a, b, c, d))
KOVRA_FORWARD(kUser32, HWND, CreateWindowExW,
              (DWORD a, LPCWSTR b, LPCWSTR c, DWORD d, int e, int f, int g, int h, HWND i, HMENU j,
               HINSTANCE k, LPVOID l),
              (a, b, c, d, e, f, g, h, i, j, k, l))
KOVRA_FORWARD(kUser32, LRESULT, DefWindowProcW, (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d))
KOVRA_FORWARD(kUser32, BOOL, DestroyWindow, (HWND a), (a))
KOVRA_FORWARD(kUser32, LRESULT, DispatchMessageW, (const MSG* a), (a))
KOVRA_FORWARD(kUser32, BOOL, GetClassInfoExW, (HINSTANCE a, LPCWSTR b, LPWNDCLASSEXW c), (a, b, c))
KOVRA_FORWARD(kUser32, HDC, GetDC, (HWND a), (a))
KOVRA_FORWARD(kUser32, HWND, GetFocus, (), ())
KOVRA_FORWARD(kUser32, BOOL, GetMessageW, (LPMSG a, HWND b, UINT c, UINT d), (a, b, c, d))
KOVRA_FORWARD(kUser32, HWND, GetNextDlgTabItem, (HWND a, HWND b, BOOL c), (a, b, c))
KOVRA_FORWARD(kUser32, HWINSTA, GetProcessWindowStation, (), ())
KOVRA_FORWARD(kUser32, DWORD, GetSysColor, (int a), (a))
KOVRA_FORWARD(kUser32, HBRUSH, GetSysColorBrush, (int a), (a))
KOVRA_FORWARD(kUser32, int, GetSystemMetrics, (int a), (a))
KOVRA_FORWARD(kUser32, BOOL, GetUserObjectInformationW,
              (HANDLE a, int b, PVOID c, DWORD d, LPDWORD e), (a, b, c, d, e))
KOVRA_FORWARD(kUser32, LONG, GetWindowLongW, (HWND a, int b), (a, b))
KOVRA_FORWARD(kUser32, BOOL, GetWindowRect, (HWND a, LPRECT b), (a, b))
KOVRA_FORWARD(kUser32, int, GetWindowTextLengthW, (HWND a), (a))
KOVRA_FORWARD(kUser32, int, GetWindowTextW, (HWND a, LPWSTR b, int c), (a, b, c))
KOVRA_FORWARD(kUser32, BOOL, IsChild, (HWND a, HWND b), (a, b))
KOVRA_FORWARD(kUser32, BOOL, IsDialogMessageW, (HWND a, LPMSG b), (a, b))
KOVRA_FORWARD(kUser32, BOOL, IsWindow, (HWND a), (a))
KOVRA_FORWARD(kUser32, HCURSOR, LoadCursorW, (HINSTANCE a, LPCWSTR b), (a, b))
KOVRA_FORWARD(kUser32, HICON, LoadIconW, (HINSTANCE a, LPCWSTR b), (a, b))
KOVRA_FORWARD(kUser32, HANDLE, LoadImageW, (HINSTANCE a, LPCWSTR b, UINT c, int d, int e, UINT f),
              (a, b, c, d, e, f))
KOVRA_FORWARD(kUser32, int, MessageBoxW, (HWND a, LPCWSTR b, LPCWSTR c, UINT d), (a, b, c, d))
KOVRA_FORWARD(kUser32, BOOL, PostMessageW, (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d))
KOVRA_FORWARD(kUser32, ATOM, RegisterClassExW, (const WNDCLASSEXW* a), (a))
KOVRA_FORWARD(kUser32, int, ReleaseDC, (HWND a, HDC b), (a, b))
KOVRA_FORWARD(kUser32, LRESULT, SendMessageW, (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d))
KOVRA_FORWARD(kUser32, HWND, SetFocus, (HWND a), (a))
KOVRA_FORWARD(kUser32, LONG, SetWindowLongW, (HWND a, int b, LONG c), (a, b, c))
KOVRA_FORWARD(kUser32, BOOL, SetWindowPos, (HWND a, HWND b, int c, int d, int e, int f, UINT g),
              (a, b, c, d, e, f, g))
KOVRA_FORWARD(kUser32, BOOL, SetWindowTextW, (HWND a, LPCWSTR b), (a, b))
KOVRA_FORWARD(kUser32, BOOL, ShowWindow, (HWND a, int b), (a, b))
KOVRA_FORWARD(kUser32, BOOL, SystemParametersInfoW, (UINT a, UINT b, PVOID c, UINT d), (a, b, c, d))
KOVRA_FORWARD(kUser32, BOOL, TranslateMessage, (const MSG* a), (a))
KOVRA_FORWARD(kUser32, BOOL, UpdateWindow, (HWND a), (a))

KOVRA_FORWARD(kGdi32, HFONT, CreateFontIndirectW, (const LOGFONTW* a), (a))
KOVRA_FORWARD(kGdi32, HFONT, CreateFontW,
              (int a, int b, int c, int d, int e, DWORD f, DWORD g, DWORD h, DWORD i, DWORD j,
               DWORD k, DWORD l, DWORD m, LPCWSTR n),
              (a, b, c, d, e, f, g, h, i, j, k, l, m, n))
KOVRA_FORWARD(kGdi32, BOOL, DeleteObject, (HGDIOBJ a), (a))
KOVRA_FORWARD(kGdi32, int, GetDeviceCaps, (HDC a, int b), (a, b))
KOVRA_FORWARD(kGdi32, BOOL, GetTextExtentExPointW,
              (HDC a, LPCWSTR b, int c, int d, LPINT e, LPINT f, LPSIZE g), (a, b, c, d, e, f, g))
KOVRA_FORWARD(kGdi32, BOOL, GetTextExtentPoint32W, (HDC a, LPCWSTR b, int c, LPSIZE d),
              (a, b, c, d))
KOVRA_FORWARD(kGdi32, HGDIOBJ, SelectObject, (HDC a, HGDIOBJ b), (a, b))
KOVRA_FORWARD(kGdi32, COLORREF, SetBkColor, (HDC a, COLORREF b), (a, b))
KOVRA_FORWARD(kGdi32, COLORREF, SetTextColor, (HDC a, COLORREF b), (a, b))
