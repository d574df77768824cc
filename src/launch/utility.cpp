#include "launch/utility.h"

#include "platform/process.h"
#include "platform/tempdir.h"

std::string GetTempDir() { return PlatformTempPath(); }

std::string GetTempDirFor(const std::string& file_name) { return PlatformTempPathFor(file_name); }

void RunProgram(const ProgramAndArguments& program, int show_state) {
  StartProgram(program, show_state);
}
