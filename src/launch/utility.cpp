/*
 * Passes both launch services straight to the platform layer, keeping no state.
 */
#include "launch/utility.h"

#include "platform/process.h"
#include "platform/tempdir.h"

std::string GetTempDir() { return PlatformTempPath(); }

void RunProgram(const ProgramAndArguments& program, int show_state) {
  StartProgram(program, show_state);
}
