// Every GUI test program runs on an X server of its own: unless it already
// runs under one that it started, it starts itself again under xvfb-run. So
// CTest can run the tests in parallel, and no window ever shows up on a
// developer's own desktop. Listing the tests needs no server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kMarker = "KOVRA_GUI_XVFB";

bool OnlyListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  }
  return false;
}

[[noreturn]] void RestartUnderXvfb(int argc, char** argv) {
  setenv(kMarker, "1", 1);
  // xvfb-run -a looks for a free server number upwards from -n; starting at a
  // number of our own makes parallel tests rarely try the same one.
  const std::string first_server = std::to_string(100 + getpid() % 800);
  std::vector<const char*> args = {
      "xvfb-run", "-a", "-n", first_server.c_str(), "-s", "-screen 0 1024x768x24 -nolisten tcp"};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp(args[0], const_cast<char**>(args.data()));
  perror("xvfb-run");
  std::exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(kMarker) == nullptr && !OnlyListing(argc, argv)) RestartUnderXvfb(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
