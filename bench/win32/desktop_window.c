/* Keeps Wine's desktop up for the Windows launch benchmark: a program with a
 * window open, as a user's session has one. It creates FILE once the window
 * is shown, so that the benchmark knows the desktop is there, and runs until
 * the window is closed or wineserver -k ends it.
 *   wine_desktop_window FILE */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HWND window = CreateWindowExW(/*dwExStyle=*/0, L"STATIC", L"KOVRA launch benchmark",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                                120, /*hWndParent=*/NULL, /*hMenu=*/NULL, GetModuleHandleW(NULL),
                                /*lpParam=*/NULL);
  if (window == NULL) return 1;
  UpdateWindow(window);
  HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, /*dwShareMode=*/0,
                             /*lpSecurityAttributes=*/NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             /*hTemplateFile=*/NULL);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  MSG message;
  while (IsWindow(window) && GetMessageW(&message, /*hWnd=*/NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
