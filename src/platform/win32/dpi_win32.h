// The dialog's scaling: its layout is given at 96 DPI, and each window is
// drawn at its own monitor's DPI.
#ifndef KOVRA_PLATFORM_WIN32_DPI_WIN32_H_
#define KOVRA_PLATFORM_WIN32_DPI_WIN32_H_

#include "platform/win32/win32.h"

inline constexpr UINT kLayoutDpi = 96;

// The DPI that `window` is drawn at: GetDpiForWindow where the system has it
// (Windows 10 1607 on), else the screen's (LOGPIXELSY).
UINT WindowDpi(HWND window);

// `value`, given at 96 DPI, at `dpi`.
inline int Scaled(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), static_cast<int>(kLayoutDpi));
}

// The form's font, 8 points of "MS Sans Serif", at `dpi`.
HFONT MakeFormFont(UINT dpi);

// The outer size of a window of `style` whose client area is the given size
// (at 96 DPI), at `dpi`.
SIZE FrameSize(int client_width, int client_height, DWORD style, DWORD ex_style, UINT dpi);

#endif  // KOVRA_PLATFORM_WIN32_DPI_WIN32_H_
