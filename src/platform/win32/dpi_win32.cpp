#include "platform/win32/dpi_win32.h"

#include "platform/win32/system_library_win32.h"

namespace {

// The newer calls are looked up at run time, so that the program still
// starts on a Windows that lacks them (7, 8).
template <typename Function>
Function User32Function(const char* name) {
  return SystemFunctionAs<Function>(L"user32.dll", name);
}

}  // namespace

UINT WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi != nullptr && window != nullptr) {
    const UINT dpi = get_dpi(window);
    if (dpi != 0) return dpi;
  }
  HDC screen = GetDC(/*hWnd=*/nullptr);
  if (screen == nullptr) return kLayoutDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kLayoutDpi;
}

HFONT MakeFormFont(UINT dpi) {
  constexpr int kPoints = 8;
  return CreateFontW(-MulDiv(kPoints, static_cast<int>(dpi), 72), /*cWidth=*/0,
                     /*cEscapement=*/0, /*cOrientation=*/0, FW_NORMAL, /*bItalic=*/FALSE,
                     /*bUnderline=*/FALSE, /*bStrikeOut=*/FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
}

SIZE FrameSize(int client_width, int client_height, DWORD style, DWORD ex_style, UINT dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi =
      User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, Scaled(client_width, dpi), Scaled(client_height, dpi)};
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&frame, style, /*bMenu=*/FALSE, ex_style, dpi)) {
    AdjustWindowRectEx(&frame, style, /*bMenu=*/FALSE, ex_style);
  }
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}
