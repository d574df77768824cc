#include "platform/shell.h"
#include "platform/win32/win32.h"

// Explorer caches file associations; this is how a program that changed
// them tells it to read them again.
void NotifyAssociationsChanged() {
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, /*dwItem1=*/nullptr, /*dwItem2=*/nullptr);
}
