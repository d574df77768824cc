#include <string>

#include "platform/status_probe.h"
#include "platform/win32/win32.h"

// GetTempPathA only names the folder; the launch writes into it as it is.
TempFolderPlan PlanTempFolder() {
  TempFolderPlan plan;
  char buffer[260];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // 0 is a failure; a length beyond the buffer is the size it would need.
  if (length == 0 || length >= sizeof buffer) {
    plan.problem = "the system names no temporary folder";
    return plan;
  }
  plan.path.assign(buffer, length);
  const DWORD attributes = GetFileAttributesA(plan.path.c_str());
  plan.exists =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!plan.exists) plan.problem = "it does not exist";
  return plan;
}
