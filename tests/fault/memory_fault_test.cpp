// Memory that runs out, in the real program: each allocation in turn made to
// fail by the fault library, and an address space too small to work in.
// Either way a run ends with its report and 1, or does its work and ends
// with 0; it never aborts, never leaves an unfinished file, and never takes
// a failed read for "nothing is registered".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine.h"

using Args = std::vector<std::string>;

namespace {

const char kCommandKey[] = "\\Axapta.Dravelo.AXCFile\\shell\\open\\command";

// What every run must leave: no abort, no unfinished file, and a report for
// a failure. "" when all is well.
std::string WhatIsWrong(const Machine& m, const RunResult& run) {
  const std::string said = run.error_output + run.output;
  if (run.exit_code != 0 && run.exit_code != 1) return "exit " + std::to_string(run.exit_code);
  if (said.find("terminate called") != std::string::npos) return "an abort: " + said;
  if (!NamesStartingWith(m.box.temp_dir(), ".kovra-").empty()) return "an unfinished copy";
  if (!NamesStartingWith(m.StoreFolder(), "HKEY_CLASSES_ROOT.reg.new-").empty()) {
    return "an unfinished store";
  }
  if (run.exit_code == 1 && said.empty()) return "a failure without a report";
  return "";
}

}  // namespace

// The Nth allocation fails, for every N that a run makes: a launch, /register
// and /autoregister each end as above, and what they report as done is done.
TEST(MemoryFaults, EachAllocationInTurnFails) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
  const struct {
    const char* label;
    Args arguments;
    bool registered;  // the client is registered before the run
    bool served;      // the served product names the client
  } modes[] = {
      {"a launch", {"@/P.kovra"}, true, false},
      {"/register", {"/register", "@/c/Bin/ax32"}, false, false},
      {"/autoregister", {"/autoregister"}, false, true},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.label);
    Machine m;
    const std::string client = m.box.InstallClient("c/Bin/ax32");
    if (mode.registered) m.box.Register(client);
    if (mode.served) m.box.SeedServedProduct("\"" + client + "\" \"%1\"");
    WriteBytes(m.box.path("P.kovra"), "%programfiles%\\Navision\\Axapta Client\n");
    const std::string store = ReadBytes(m.box.StorePath());

    Spawn spawn = Running(mode.arguments);
    spawn.fault = "malloc:1000000000";
    spawn.environment = {"KOVRA_FAIL_COUNT=" + m.box.path("count")};
    ASSERT_EQ(m.Finish(m.Start(spawn, "count"), "count", true).exit_code, 0);
    const long count = std::atol(ReadBytes(m.box.path("count")).c_str());
    ASSERT_GT(count, 10) << "the fault library counts no allocation";

    int failed = 0;
    for (long n = 1; n <= count; ++n) {
      WriteBytes(m.box.StorePath(), store);
      std::filesystem::remove(m.box.temp_dir() + "/AxaptaStart.P.kovra");
      std::filesystem::remove_all(m.box.record_dir());
      std::filesystem::create_directories(m.box.record_dir());
      spawn.fault = "malloc:" + std::to_string(n);
      spawn.environment.clear();
      const RunResult run = m.Finish(m.Start(spawn, "run"), "run", true);
      const std::string label = "allocation " + std::to_string(n) + " of " + std::to_string(count);
      EXPECT_EQ(WhatIsWrong(m, run), "") << label;
      const std::string said = run.error_output + run.output;
      if (run.exit_code == 1) ++failed;
      if (mode.registered) {
        EXPECT_EQ(said.find("No client program is registered"), std::string::npos) << label;
        EXPECT_EQ(run.exit_code == 0, m.box.ClientStarted()) << label << ": " << said;
      } else if (run.exit_code == 0) {
        EXPECT_EQ(StoreData(m.box.StorePath(), kCommandKey, "ax32.exe"), client + '\0')
            << label << ": " << said;
      }
    }
    EXPECT_GT(failed, 0) << "no allocation that fails is of the program's";
  }
}

// An address space just big enough to load the program in, and a little
// more: the launch reports that memory ran out, or does its work.
TEST(MemoryFaults, AnAddressSpaceTooSmallEndsInTheReport) {
  if (kAddressSanitizer) GTEST_SKIP() << "needs an address-space limit";
  Machine m;
  m.box.Register(m.box.InstallClient("c/Bin/ax32"));
  WriteBytes(m.box.path("P.kovra"), "x\n");
  bool reported = false;
  bool loader_answered = false;
  bool loaded = false;
  for (rlim_t kib = 1024; kib <= 64 * 1024; kib += 128) {
    Spawn spawn = Running({"@/P.kovra"});
    spawn.address_space = kib << 10;
    const RunResult run = m.Finish(m.Start(spawn, "run"), "run", true);
    const std::string label = std::to_string(kib) + " KiB";
    // Too little for the system's loader (the libraries' segments, or the
    // thread's TLS, which binding everything at load needs early): the
    // program never ran. Below that the loader itself may crash, before it
    // can say so.
    if (run.exit_code == 127 &&
        (run.error_output.find("error while loading shared libraries") != std::string::npos ||
         run.error_output.find("cannot allocate TLS data structures") != std::string::npos)) {
      loader_answered = true;
      continue;
    }
    if (!loader_answered) continue;
    loaded = true;
    EXPECT_EQ(WhatIsWrong(m, run), "") << label;
    if (run.exit_code == 1) {
      reported = true;
      // The report, or the fixed line when not even its reserve was there.
      EXPECT_TRUE(run.error_output.find("kovra_config: Fejl - ") != std::string::npos ||
                  run.error_output == "Out of memory\n")
          << label << ": " << run.error_output;
    }
    if (run.exit_code == 0) break;  // enough memory
  }
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(reported) << "no address space was small enough to fail the program itself";
}
