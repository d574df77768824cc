// The system DLLs that only the dialog uses, loaded when it first needs them
// instead of at start-up: a launch that succeeds never maps them. Loading the
// common controls at start-up starts the window system's desktop and display
// connection, which a launch has no use for.
#ifndef KOVRA_PLATFORM_WIN32_SYSTEM_LIBRARY_WIN32_H_
#define KOVRA_PLATFORM_WIN32_SYSTEM_LIBRARY_WIN32_H_

#include "platform/win32/win32.h"

// The function `name` of the system DLL `dll` ("comctl32.dll"), or nullptr
// when the DLL or the function is missing. The DLL is loaded on the first
// call, from the system folder only (never the program's own folder or the
// current one), and stays loaded. The program's activation context (its
// manifest) applies, so the common controls come in the version it asks for.
FARPROC SystemFunction(const wchar_t* dll, const char* name);

template <typename Function>
Function SystemFunctionAs(const wchar_t* dll, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemFunction(dll, name)));
}

#endif  // KOVRA_PLATFORM_WIN32_SYSTEM_LIBRARY_WIN32_H_
