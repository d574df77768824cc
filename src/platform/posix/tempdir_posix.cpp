#include <cstdlib>

#include "platform/tempdir.h"

std::string PlatformTempPath() {
  const char* tmpdir = std::getenv("TMPDIR");
  return (tmpdir != nullptr && *tmpdir != '\0') ? std::string(tmpdir) : std::string("/tmp");
}
