// The native store under load and under faults, through real processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "platform/posix/regfile.h"
#include "program.h"

using namespace std::string_literals;

namespace {

pid_t StartStoreTool(const Sandbox& box, const std::vector<std::string>& arguments,
                     uid_t as_user = static_cast<uid_t>(-1)) {
  return StartOnStore(box, STORE_TOOL_PATH, arguments, as_user);
}

RegStore ParseStore(const Sandbox& box) {
  return ParseRegFile(ReadBytes(box.StorePath()), box.StorePath());
}

}  // namespace

TEST(Store, ManyWritersAtOnceLoseNoKey) {
  Sandbox box;
  constexpr int kWriters = 48;
  std::vector<pid_t> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.push_back(StartStoreTool(
        box, {"set", "\\Test\\K" + std::to_string(i), "v", "value " + std::to_string(i)}));
  }
  for (pid_t pid : writers) EXPECT_EQ(WaitFor(pid), 0);

  RegStore store = ParseStore(box);
  for (int i = 0; i < kWriters; ++i) {
    RegKey* key = store.FindKey("\\Test\\K" + std::to_string(i));
    ASSERT_NE(key, nullptr) << i;
    EXPECT_EQ(RegStore::FindValue(*key, "v")->data, "value " + std::to_string(i) + '\0');
  }
}

TEST(Store, WriterKilledAtAnyMomentLeavesTheOldOrTheNewStore) {
  Sandbox box;
  ASSERT_EQ(WaitFor(StartStoreTool(box, {"set", "\\Keep", "", "kept"})), 0);
  std::mt19937 random(20261218);
  for (int round = 0; round < 30; ++round) {
    const pid_t writer = StartStoreTool(box, {"hammer", "\\Count", "n", "100000"});
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(writer, SIGKILL);
    WaitFor(writer);

    RegStore store = ParseStore(box);  // throws if a half-written file got in place
    RegKey* keep = store.FindKey("\\Keep");
    ASSERT_NE(keep, nullptr) << round;
    EXPECT_EQ(RegStore::FindValue(*keep, "")->data, "kept\0"s);
    if (RegKey* count = store.FindKey("\\Count")) {
      if (RegValue* n = RegStore::FindValue(*count, "n")) {
        EXPECT_GT(std::stoi(n->data), 0) << round;
      }
    }
  }
  // The next writer clears what killed writers left behind.
  ASSERT_EQ(WaitFor(StartStoreTool(box, {"set", "\\Keep", "", "kept"})), 0);
  for (const auto& entry : std::filesystem::directory_iterator(box.config_dir() + "/kovra")) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
}

TEST(Store, ReadOnlyFolderIsStillRead) {
  Sandbox box;
  // Root reads and writes past a folder's mode, so root's run hands the
  // sandbox to the unprivileged "nobody" and runs the store as that user.
  uid_t user = static_cast<uid_t>(-1);
  if (geteuid() == 0) {
    struct stat parent;
    if (stat(std::filesystem::path(box.root()).parent_path().c_str(), &parent) != 0 ||
        (parent.st_mode & S_IXOTH) == 0) {
      GTEST_SKIP() << "the temporary folder is closed to other users";
    }
    user = 65534;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(box.root())) {
      ASSERT_EQ(lchown(entry.path().c_str(), user, user), 0) << entry.path();
    }
    ASSERT_EQ(chown(box.root().c_str(), user, user), 0);
  }
  ASSERT_EQ(WaitFor(StartStoreTool(box, {"set", "\\K", "v", "x"}, user)), 0);
  const std::string folder = box.config_dir() + "/kovra";
  const std::string before = ReadBytes(box.StorePath());
  std::filesystem::remove(folder + "/HKEY_CLASSES_ROOT.reg.lock");
  chmod(folder.c_str(), 0555);
  EXPECT_EQ(WaitFor(StartStoreTool(box, {"get", "\\K", "v"}, user)),
            0);  // read without a lock file
  EXPECT_EQ(WaitFor(StartStoreTool(box, {"set", "\\K", "v", "y"}, user)), 1);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadBytes(box.StorePath()), before);
}
