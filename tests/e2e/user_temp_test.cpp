// The temporary directory of a launch without TMPDIR: a folder of the user's
// own, so that one user's launch copy never stands in another user's way and
// nobody can plant a folder, a link or a file for another user's copies.
// Only root can be two users, so these tests run as root and drop to two
// unprivileged user ids that no account uses (skipped otherwise).
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "program.h"

using Args = std::vector<std::string>;

namespace {

const std::string kHeading = "kovra_config: Fejl - StartAxapta\r\n";

// Two user ids of the run, unlikely to be anybody's (and different in two
// runs at once, so that their folders under /tmp are different too).
uid_t UserA() {
  static const uid_t user = 3000000 + static_cast<uid_t>(getpid() % 100000) * 2;
  return user;
}
uid_t UserB() { return UserA() + 1; }

std::string UserFolder(uid_t user) { return "/tmp/kovra-" + std::to_string(user); }

// A sandbox that two other users can use: they read its store, its
// configuration files and its client, and the client records into it.
class SharedBox {
 public:
  SharedBox() {
    box_.set_temp_dir("");  // TMPDIR unset, the usual case
    box_.Register(box_.InstallClient("c/Bin/ax32"));
    chmod(box_.root().c_str(), 0755);
    chmod(box_.record_dir().c_str(), 0777);
    Forget();
  }
  ~SharedBox() { Forget(); }

  // Launches `config` as `user` with `environment` ("NAME=value" each) added.
  RunResult Launch(uid_t user, const std::string& config, const Args& environment = {}) const {
    std::filesystem::remove_all(box_.record_dir());
    std::filesystem::create_directories(box_.record_dir());
    chmod(box_.record_dir().c_str(), 0777);
    const std::string id = std::to_string(user);
    Args args = {"--reuid=" + id, "--regid=" + id, "--clear-groups", "/usr/bin/env"};
    args.insert(args.end(), environment.begin(), environment.end());
    args.push_back(KOVRA_CONFIG_PATH);
    args.push_back(config);
    return box_.Run(args, "/usr/bin/setpriv");
  }

  // A configuration file Shared.kovra in a folder of `user`'s own.
  std::string Config(uid_t user, const std::string& text) const {
    const std::string folder = box_.path("u" + std::to_string(user));
    const std::string config = folder + "/Shared.kovra";
    WriteBytes(config, text);
    chown(folder.c_str(), user, user);
    chown(config.c_str(), user, user);
    return config;
  }

  const Sandbox& box() const { return box_; }

 private:
  // The two users' folders under /tmp go with the test.
  static void Forget() {
    std::error_code ignored;
    std::filesystem::remove_all(UserFolder(UserA()), ignored);
    std::filesystem::remove_all(UserFolder(UserB()), ignored);
  }

  Sandbox box_;
};

// Why the two users cannot run the program on `shared` ("" when they can):
// only root can be two users, and the folders on the way must let them in.
std::string WhyNotTwoUsers(const SharedBox& shared) {
  if (geteuid() != 0) return "only root can be two users";
  const pid_t probe = fork();
  if (probe == 0) {
    const bool in = setgroups(0, nullptr) == 0 && setgid(UserA()) == 0 && setuid(UserA()) == 0 &&
                    access(shared.box().root().c_str(), X_OK) == 0 &&
                    access(KOVRA_CONFIG_PATH, X_OK) == 0;
    _exit(in ? 0 : 1);
  }
  return WaitFor(probe) == 0 ? "" : "the sandbox or the program is closed to other users";
}

#define SKIP_UNLESS_TWO_USERS(shared) \
  if (const std::string why = WhyNotTwoUsers(shared); !why.empty()) GTEST_SKIP() << why

struct stat Status(const std::string& path) {
  struct stat st = {};
  lstat(path.c_str(), &st);
  return st;
}

}  // namespace

TEST(UserTemp, TwoUsersLaunchFilesOfOneName) {
  SharedBox shared;
  SKIP_UNLESS_TWO_USERS(shared);
  const Sandbox& box = shared.box();
  for (int round = 0; round < 2; ++round) {  // the second round overwrites each copy
    for (const uid_t user : {UserA(), UserB()}) {
      const std::string text = "user " + std::to_string(user) + " round " + std::to_string(round);
      const RunResult run = shared.Launch(user, shared.Config(user, text + "\n"));
      const std::string copy = UserFolder(user) + "/AxaptaStart.Shared.kovra";
      EXPECT_EQ(run.error_output, "") << user << " " << round;
      ASSERT_TRUE(box.ClientStarted()) << user << " " << round;
      EXPECT_EQ(box.ClientArguments(), Args{copy}) << user;
      EXPECT_EQ(box.ClientCopy(), text + "\r\n") << user;

      const struct stat folder = Status(UserFolder(user));
      EXPECT_TRUE(S_ISDIR(folder.st_mode)) << user;
      EXPECT_EQ(folder.st_uid, user);
      EXPECT_EQ(folder.st_mode & 07777, 0700u) << user;
      EXPECT_EQ(Status(copy).st_uid, user);
      EXPECT_EQ(Status(copy).st_mode & 07777, 0600u) << user;
    }
  }
  EXPECT_EQ(ReadBytes(UserFolder(UserA()) + "/AxaptaStart.Shared.kovra"),
            "user " + std::to_string(UserA()) + " round 1\r\n");
}

// $XDG_RUNTIME_DIR is the user's folder when it is one: a folder of the
// user's own (not a link) that nobody else can write into. Otherwise the
// folder under /tmp is made. A set TMPDIR goes before both.
TEST(UserTemp, RuntimeFolderWhenItIsTheUsersOwn) {
  SharedBox shared;
  SKIP_UNLESS_TWO_USERS(shared);
  const Sandbox& box = shared.box();
  const uid_t a = UserA();
  const std::string own = box.path("run-own"), open_one = box.path("run-open"),
                    roots = box.path("run-root"), link = box.path("run-link");
  for (const auto& [folder, owner, mode] : {std::tuple{own, a, 0700}, std::tuple{open_one, a, 0777},
                                            std::tuple{roots, uid_t{0}, 0755}}) {
    std::filesystem::create_directory(folder);
    chown(folder.c_str(), owner, owner);
    chmod(folder.c_str(), mode);
  }
  symlink(own.c_str(), link.c_str());
  const struct {
    const char* label;
    Args environment;
    std::string folder;  // where the copy is written
  } cases[] = {
      {"the user's own", {"XDG_RUNTIME_DIR=" + own}, own},
      {"the user's own, with a trailing slash", {"XDG_RUNTIME_DIR=" + own + "/"}, own + "/"},
      {"open to others", {"XDG_RUNTIME_DIR=" + open_one}, UserFolder(a)},
      {"another user's", {"XDG_RUNTIME_DIR=" + roots}, UserFolder(a)},
      {"a link to the user's own", {"XDG_RUNTIME_DIR=" + link}, UserFolder(a)},
      {"a link to it, with a trailing slash", {"XDG_RUNTIME_DIR=" + link + "/"}, UserFolder(a)},
      {"missing", {"XDG_RUNTIME_DIR=" + box.path("run-none")}, UserFolder(a)},
      {"empty", {"XDG_RUNTIME_DIR="}, UserFolder(a)},
      {"a relative name", {"XDG_RUNTIME_DIR=run-own"}, UserFolder(a)},
      {"TMPDIR first", {"TMPDIR=" + open_one, "XDG_RUNTIME_DIR=" + own}, open_one},
  };
  for (const auto& c : cases) {
    const RunResult run = shared.Launch(a, shared.Config(a, "x\n"), c.environment);
    EXPECT_EQ(run.error_output, "") << c.label;
    std::string copy = c.folder;
    if (copy.back() != '/') copy += '/';
    copy += "AxaptaStart.Shared.kovra";
    EXPECT_EQ(box.ClientArguments(), Args{copy}) << c.label;
    EXPECT_EQ(ReadBytes(copy), "x\r\n") << c.label;
    std::filesystem::remove(copy);
  }
}

// Whatever stands at a user's folder name under /tmp before the user's first
// launch, planted by another user or left open by the user: the launch is
// refused with the reason, nothing is written, and no client starts.
TEST(UserTemp, WhatStandsAtTheUsersFolderName) {
  SKIP_UNLESS_TWO_USERS(SharedBox());
  const uid_t a = UserA(), b = UserB();
  const struct {
    const char* label;
    uid_t owner;
    int kind;  // 0 a folder, 1 a file, 2 a link to a folder of a's own
    mode_t mode;
    std::string why;
  } cases[] = {
      {"another user's folder", b, 0, 0700, "it belongs to another user"},
      {"another user's folder open to all", b, 0, 0777, "it belongs to another user"},
      {"another user's sticky folder open to all", b, 0, 01777, "it belongs to another user"},
      {"the user's own folder open to others", a, 0, 0777, "other users can write into it"},
      {"the user's own folder open to the group", a, 0, 0770, "other users can write into it"},
      {"another user's file", b, 1, 0644, "it belongs to another user"},
      {"the user's own file", a, 1, 0600, "it is not a folder"},
      {"another user's link to a folder of the user's own", b, 2, 0,
       "a symbolic link is in its place"},
      {"the user's own link to a folder of the user's own", a, 2, 0,
       "a symbolic link is in its place"},
  };
  for (const auto& c : cases) {
    SharedBox shared;
    const Sandbox& box = shared.box();
    const std::string planted = UserFolder(a);
    const std::string target = box.path("a-own");
    std::filesystem::create_directory(target);
    chown(target.c_str(), a, a);
    chmod(target.c_str(), 0700);
    if (c.kind == 0) std::filesystem::create_directory(planted);
    if (c.kind == 1) WriteBytes(planted, "theirs");
    if (c.kind == 2) symlink(target.c_str(), planted.c_str());
    lchown(planted.c_str(), c.owner, c.owner);
    if (c.kind != 2) chmod(planted.c_str(), c.mode);
    const struct stat before = Status(planted);

    const RunResult run = shared.Launch(a, shared.Config(a, "x\n"));
    EXPECT_EQ(run.exit_code, 0) << c.label;
    EXPECT_EQ(run.error_output, kHeading + "Cannot create folder " + planted + ": " + c.why + "\n")
        << c.label;
    EXPECT_FALSE(box.ClientStarted()) << c.label;
    const struct stat after = Status(planted);
    EXPECT_EQ(after.st_mode, before.st_mode) << c.label;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.label;
    if (c.kind == 0) {
      EXPECT_TRUE(std::filesystem::is_empty(planted)) << c.label;
    } else if (c.kind == 1) {
      EXPECT_EQ(ReadBytes(planted), "theirs") << c.label;
    }
    EXPECT_TRUE(std::filesystem::is_empty(target)) << c.label;
  }
}

// A temporary directory that the user may not write into: the system's
// reason follows the copy's path.
TEST(UserTemp, ReadOnlyTempDirectorySaysWhy) {
  SharedBox shared;
  SKIP_UNLESS_TWO_USERS(shared);
  const Sandbox& box = shared.box();
  const uid_t a = UserA();
  const std::string folder = box.path("read-only");
  std::filesystem::create_directory(folder);
  chown(folder.c_str(), a, a);
  chmod(folder.c_str(), 0500);

  const RunResult run = shared.Launch(a, shared.Config(a, "x\n"), {"TMPDIR=" + folder});
  EXPECT_EQ(run.error_output, kHeading + "Cannot create file " + folder +
                                  "/AxaptaStart.Shared.kovra: Permission denied\n");
  EXPECT_FALSE(box.ClientStarted());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}
