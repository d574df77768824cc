#include <string>

#include "base/exception.h"
#include "platform/tempdir.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32.h"

namespace {

// TMP can change between two calls, so the size is asked again a few times
// before the folder is given up on.
constexpr int kTries = 4;

}  // namespace

// TMP and TEMP may name a folder longer than the usual 260 characters: the
// buffer grows to the size the call asks for. Without a folder there is
// nowhere to write the copy: the name alone would put it in the root of the
// current drive.
std::string PlatformTempPath() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (int i = 0; i < kTries; ++i) {
    const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) break;
    // Within the buffer it is the length of the folder; beyond it, the size
    // the buffer needs, the terminating NUL included.
    if (length < buffer.size()) {
      buffer.resize(length);
      return Utf8(buffer);
    }
    buffer.assign(length + 1, L'\0');
  }
  throw Exception("Cannot find the temporary folder");
}

// Each user has a temporary folder of the user's own.
std::string PlatformTempPathFor(const std::string& /*file_name*/) { return PlatformTempPath(); }

// GetTempPathW only names the folder; the launch writes into it as it is.
TempFolderPlan PlanTempFolder() {
  TempFolderPlan plan;
  try {
    plan.path = PlatformTempPath();
  } catch (const Exception&) {
    plan.problem = "the system names no temporary folder";
    return plan;
  }
  const DWORD attributes = FileAttributesOf(plan.path);
  plan.exists =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!plan.exists) plan.problem = "it does not exist";
  return plan;
}
