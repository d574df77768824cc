// Every GUI test program runs on an X server of its own: unless it already
// runs under one that it started, it starts itself again under xvfb-run. So
// CTest can run the tests in parallel, and no window ever shows up on a
// developer's own desktop. Listing the tests needs no server. The run has a
// HOME of its own, removed afterwards, so that the toolkit's preferences
// (~/.fltk) never land in the developer's home.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Set for the run under the server: the file that says it has started.
constexpr const char* kStartedFile = "KOVRA_GUI_STARTED_FILE";
constexpr int kAttempts = 5;

bool OnlyListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  }
  return false;
}

// One run under xvfb-run, looking for a free server number upwards from
// `first_server`; its exit status.
int RunUnderXvfb(int argc, char** argv, int first_server) {
  const std::string first = std::to_string(first_server);
  std::vector<const char*> args = {"xvfb-run",    "-a", "-n",
                                   first.c_str(), "-s", "-screen 0 1024x768x24 -nolisten tcp"};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(args[0], const_cast<char**>(args.data()));
    perror("xvfb-run");
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// xvfb-run -a picks a number that no lock file claims yet; two tests that
// start together can pick the same one, and then one server fails. So a run
// whose tests never started is tried again, from another number.
int RestartUnderXvfb(int argc, char** argv) {
  const std::string started =
      std::filesystem::temp_directory_path() / ("kovra-gui-started-" + std::to_string(getpid()));
  setenv(kStartedFile, started.c_str(), 1);
  std::string home = std::filesystem::temp_directory_path() / "kovra-gui-home-XXXXXX";
  if (mkdtemp(home.data()) == nullptr) {
    perror("mkdtemp");
    return 1;
  }
  setenv("HOME", home.c_str(), 1);
  int status = 1;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::filesystem::remove(started);
    status = RunUnderXvfb(argc, argv, 100 + (getpid() * 7 + attempt * 131) % 900);
    if (std::filesystem::exists(started)) break;
    std::fprintf(stderr, "the X server did not start (attempt %d)\n", attempt + 1);
  }
  std::filesystem::remove(started);
  std::filesystem::remove_all(home);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char* started = std::getenv(kStartedFile);
  if (started == nullptr && !OnlyListing(argc, argv)) return RestartUnderXvfb(argc, argv);
  if (started != nullptr) std::fclose(std::fopen(started, "w"));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
