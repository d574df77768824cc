#include "platform/tempdir.h"
#include "platform/win32/win32.h"

std::string PlatformTempPath() {
  char buffer[260];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // 0 is a failure; a length beyond the buffer is the size it would need.
  if (length == 0 || length >= sizeof buffer) return "";
  return std::string(buffer, length);
}
