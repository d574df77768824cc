// The temporary directory of a launch without TMPDIR: a folder of the user's
// own, so that one user's launch copy never stands in another user's way and
// nobody can plant a folder, a link or a file for another user's copies.
// Only root can be two users, so these tests run as root and drop to two
// unprivileged user ids that no account uses (skipped otherwise).
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "program.h"

using Args = std::vector<std::string>;

namespace {

const std::string kHeading = "kovra_config: Fejl - StartAxapta\n";

// Two user ids of the run, unlikely to be anybody's (and different in two
// runs at once, so that their folders under /tmp are different too).
uid_t UserA() {
  static const uid_t user = 3000000 + static_cast<uid_t>(getpid() % 100000) * 2;
  return user;
}
uid_t UserB() { return UserA() + 1; }

std::string UserFolder(uid_t user) { return "/tmp/kovra-" + std::to_string(user); }

// The user's fallback folders, /tmp/kovra-<uid>-XXXXXX, by name.
std::vector<std::string> FallbackFolders(uid_t user) {
  const std::string prefix = "kovra-" + std::to_string(user) + "-";
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) folders.push_back(entry.path().string());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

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
    EXPECT_EQ(chown(folder.c_str(), user, user), 0);
    EXPECT_EQ(chown(config.c_str(), user, user), 0);
    return config;
  }

  const Sandbox& box() const { return box_; }

 private:
  // The two users' folders under /tmp, fallbacks included, go with the test.
  static void Forget() {
    std::error_code ignored;
    for (const uid_t user : {UserA(), UserB()}) {
      std::filesystem::remove_all(UserFolder(user), ignored);
      for (const std::string& folder : FallbackFolders(user)) {
        std::filesystem::remove_all(folder, ignored);
      }
    }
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
// user's own (not a link) that the user can write into and nobody else can. Otherwise the
// folder under /tmp is made. A set TMPDIR goes before both.
TEST(UserTemp, RuntimeFolderWhenItIsTheUsersOwn) {
  SharedBox shared;
  SKIP_UNLESS_TWO_USERS(shared);
  const Sandbox& box = shared.box();
  const uid_t a = UserA();
  const std::string own = box.path("run-own"), open_one = box.path("run-open"),
                    roots = box.path("run-root"), link = box.path("run-link"),
                    read_only = box.path("run-read-only");
  for (const auto& [folder, owner, mode] :
       {std::tuple{own, a, 0700}, std::tuple{open_one, a, 0777}, std::tuple{roots, uid_t{0}, 0755},
        std::tuple{read_only, a, 0500}}) {
    std::filesystem::create_directory(folder);
    EXPECT_EQ(chown(folder.c_str(), owner, owner), 0);
    chmod(folder.c_str(), mode);
  }
  EXPECT_EQ(symlink(own.c_str(), link.c_str()), 0);
  const struct {
    const char* label;
    Args environment;
    std::string folder;  // where the copy is written
  } cases[] = {
      {"the user's own", {"XDG_RUNTIME_DIR=" + own}, own},
      {"the user's own, with a trailing slash", {"XDG_RUNTIME_DIR=" + own + "/"}, own + "/"},
      {"open to others", {"XDG_RUNTIME_DIR=" + open_one}, UserFolder(a)},
      {"another user's", {"XDG_RUNTIME_DIR=" + roots}, UserFolder(a)},
      {"the user's own, but not writable", {"XDG_RUNTIME_DIR=" + read_only}, UserFolder(a)},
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
// launch, planted by another user (which the user cannot remove from the
// sticky /tmp) or left there by the user: it is never used, followed or
// changed. The launch goes on in a new folder of the user's own beside it,
// /tmp/kovra-<uid>-XXXXXX (0700), and the next launch takes the same one.
TEST(UserTemp, WhatStandsAtTheUsersFolderName) {
  SKIP_UNLESS_TWO_USERS(SharedBox());
  const uid_t a = UserA(), b = UserB();
  const struct {
    const char* label;
    uid_t owner;
    int kind;  // 0 a folder, 1 a file, 2 a link to a folder of a's own
    mode_t mode;
  } cases[] = {
      {"another user's folder", b, 0, 0700},
      {"another user's folder open to all", b, 0, 0777},
      {"another user's sticky folder open to all", b, 0, 01777},
      {"the user's own folder open to others", a, 0, 0777},
      {"the user's own folder open to the group", a, 0, 0770},
      {"the user's own folder that the user cannot write into", a, 0, 0500},
      {"another user's file", b, 1, 0644},
      {"the user's own file", a, 1, 0600},
      {"another user's link to a folder of the user's own", b, 2, 0},
      {"the user's own link to a folder of the user's own", a, 2, 0},
  };
  for (const auto& c : cases) {
    SharedBox shared;
    const Sandbox& box = shared.box();
    const std::string planted = UserFolder(a);
    const std::string target = box.path("a-own");
    std::filesystem::create_directory(target);
    EXPECT_EQ(chown(target.c_str(), a, a), 0);
    chmod(target.c_str(), 0700);
    if (c.kind == 0) std::filesystem::create_directory(planted);
    if (c.kind == 1) WriteBytes(planted, "theirs");
    if (c.kind == 2) {
      EXPECT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    }
    EXPECT_EQ(lchown(planted.c_str(), c.owner, c.owner), 0);
    if (c.kind != 2) chmod(planted.c_str(), c.mode);
    const struct stat before = Status(planted);

    for (int launch = 0; launch < 2; ++launch) {
      const RunResult run = shared.Launch(a, shared.Config(a, "x\n"));
      EXPECT_EQ(run.exit_code, 0) << c.label;
      EXPECT_EQ(run.error_output, "") << c.label;
      const std::vector<std::string> fallbacks = FallbackFolders(a);
      ASSERT_EQ(fallbacks.size(), 1u) << c.label << ", launch " << launch;
      const std::string folder = fallbacks[0];
      EXPECT_EQ(folder.size(), planted.size() + 7) << c.label << ": " << folder;
      EXPECT_EQ(box.ClientArguments(), Args{folder + "/AxaptaStart.Shared.kovra"}) << c.label;
      EXPECT_EQ(box.ClientCopy(), "x\r\n") << c.label;
      const struct stat made = Status(folder);
      EXPECT_TRUE(S_ISDIR(made.st_mode)) << c.label;
      EXPECT_EQ(made.st_uid, a) << c.label;
      EXPECT_EQ(made.st_mode & 07777, 0700u) << c.label;
    }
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

// With the user's folder name held, look-alikes of the fallback folder that
// another user planted, or that fail the checks, are passed over: the launch
// takes the first folder by name that is the user's own and passes them.
TEST(UserTemp, LookAlikeFallbackFoldersArePassedOver) {
  SharedBox shared;
  SKIP_UNLESS_TWO_USERS(shared);
  const Sandbox& box = shared.box();
  const uid_t a = UserA(), b = UserB();
  const std::string base = UserFolder(a);
  std::filesystem::create_directory(base);
  EXPECT_EQ(chown(base.c_str(), b, b), 0);
  const std::string target = box.path("a-own");
  std::filesystem::create_directory(target);
  EXPECT_EQ(chown(target.c_str(), a, a), 0);
  chmod(target.c_str(), 0700);
  // Each look-alike sorts before the user's good folder, base-zzzzzz.
  const struct {
    std::string name;
    uid_t owner;
    int kind;  // 0 a folder, 1 a file, 2 a link to a folder of a's own
    mode_t mode;
  } planted[] = {
      {base + "-AAAAAA", b, 0, 0700}, {base + "-BBBBBB", a, 0, 0777},
      {base + "-CCCCCC", b, 2, 0},    {base + "-DDDDDD", a, 2, 0},
      {base + "-EEEEEE", a, 1, 0600}, {base + "-FFFFFF", a, 0, 0500},
      {base + "-short", a, 0, 0700},  {base + "-zzzzzz", a, 0, 0700},
  };
  for (const auto& p : planted) {
    if (p.kind == 0) std::filesystem::create_directory(p.name);
    if (p.kind == 1) WriteBytes(p.name, "theirs");
    if (p.kind == 2) {
      EXPECT_EQ(symlink(target.c_str(), p.name.c_str()), 0);
    }
    EXPECT_EQ(lchown(p.name.c_str(), p.owner, p.owner), 0);
    if (p.kind != 2) chmod(p.name.c_str(), p.mode);
  }

  const RunResult run = shared.Launch(a, shared.Config(a, "x\n"));
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(box.ClientArguments(), Args{base + "-zzzzzz/AxaptaStart.Shared.kovra"});
  EXPECT_EQ(FallbackFolders(a).size(), std::size(planted)) << "a new folder was made";
  for (const auto& p : planted) {
    if (p.kind == 0 && p.name != base + "-zzzzzz") {
      EXPECT_TRUE(std::filesystem::is_empty(p.name)) << p.name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(target));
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
  EXPECT_EQ(chown(folder.c_str(), a, a), 0);
  chmod(folder.c_str(), 0500);

  const RunResult run = shared.Launch(a, shared.Config(a, "x\n"), {"TMPDIR=" + folder});
  EXPECT_EQ(run.error_output, kHeading + "Cannot create file " + folder +
                                  "/AxaptaStart.Shared.kovra: Permission denied\n");
  EXPECT_FALSE(box.ClientStarted());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// /status names the folder that the launch takes, by the same rule: past a
// runtime folder that the user cannot write into, and past a held folder
// name to the fallback folder, which it names by its pattern until a launch
// has made it. Neither stops a launch.
TEST(UserTemp, StatusNamesTheFolderTheLaunchTakes) {
  SharedBox shared;
  SKIP_UNLESS_TWO_USERS(shared);
  const Sandbox& box = shared.box();
  const uid_t a = UserA(), b = UserB();
  const std::string read_only = box.path("run-read-only");
  std::filesystem::create_directory(read_only);
  EXPECT_EQ(chown(read_only.c_str(), a, a), 0);
  chmod(read_only.c_str(), 0500);
  const Args environment = {"XDG_RUNTIME_DIR=" + read_only};
  const std::string kLine = "\nTemporary folder for the launch copy: ";

  RunResult run = shared.Launch(a, "/status", environment);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find(kLine + UserFolder(a) + " (does not exist)\n"), std::string::npos)
      << run.output;

  const std::string planted = UserFolder(a);
  std::filesystem::create_directory(planted);
  EXPECT_EQ(chown(planted.c_str(), b, b), 0);
  run = shared.Launch(a, "/status", environment);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find(kLine + planted + "-XXXXXX (does not exist)\n"), std::string::npos)
      << run.output;

  shared.Launch(a, shared.Config(a, "x\n"), environment);
  const std::vector<std::string> fallbacks = FallbackFolders(a);
  ASSERT_EQ(fallbacks.size(), 1u);
  EXPECT_EQ(box.ClientArguments(), Args{fallbacks[0] + "/AxaptaStart.Shared.kovra"});
  run = shared.Launch(a, "/status", environment);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find(kLine + fallbacks[0] + " (exists)\n"), std::string::npos) << run.output;
}
