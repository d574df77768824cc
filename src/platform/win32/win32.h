// The Win32 headers as the Windows implementations include them: windows.h
// without the min and max macros and without the rarely used parts that slow
// the build, then the headers that need it first (common controls, common
// dialogs, the shell).
#ifndef KOVRA_PLATFORM_WIN32_WIN32_H_
#define KOVRA_PLATFORM_WIN32_WIN32_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// Each of these needs windows.h before it.
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#endif  // KOVRA_PLATFORM_WIN32_WIN32_H_
