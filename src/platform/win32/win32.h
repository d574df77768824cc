// The Win32 headers as the Windows implementations include them: windows.h
// in its wide form, without min and max and the rarely used parts, then the
// headers that need it first (common controls, common dialogs, the shell).
#ifndef KOVRA_PLATFORM_WIN32_WIN32_H_
#define KOVRA_PLATFORM_WIN32_WIN32_H_

// The generic names and macros (IDC_ARROW, a call left without its A or W)
// are the wide ones: the program's text goes to the system as UTF-16 only.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The window system's functions (user32, gdi32) are declared as the
// program's own, not as imports: window_system_win32.cpp defines them, each
// loading its DLL on the first call, so that a launch maps neither.
#ifndef _USER32_
#define _USER32_
#endif
#ifndef _GDI32_
#define _GDI32_
#endif
#include <windows.h>
// Each of these needs windows.h before it.
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#endif  // KOVRA_PLATFORM_WIN32_WIN32_H_
