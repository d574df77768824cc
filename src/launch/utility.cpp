#include "launch/utility.h"

#include "platform/process.h"
#include "platform/tempdir.h"

std::string GetTempDir() { return PlatformTempPath(); }

void RunProgram(const std::string& command_line, int show_state) {
  StartProgram(command_line, show_state);
}
