#include "platform/shell.h"
#include "platform/win32/system_library_win32.h"
#include "platform/win32/win32.h"

// Explorer caches file associations; this is how a program that changed
// them tells it to read them again. The shell's DLL is loaded here only:
// a launch never needs it.
void NotifyAssociationsChanged() {
  using NotifyFunction = void(WINAPI*)(LONG, UINT, LPCVOID, LPCVOID);
  const auto notify = SystemFunctionAs<NotifyFunction>(L"shell32.dll", "SHChangeNotify");
  if (notify != nullptr) {
    notify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, /*dwItem1=*/nullptr, /*dwItem2=*/nullptr);
  }
}
