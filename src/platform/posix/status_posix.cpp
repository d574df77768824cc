#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/posix_error.h"
#include "platform/status_probe.h"

namespace {

struct Looked {
  bool missing = false;
  bool exists = false;  // as a folder
  std::string why_not;  // why it is no folder of this user's own, or ""
};

// `path` as the launch checks it: a folder of this user's own that nobody
// else can write into. The name itself is looked at, never what a link at it
// leads to.
Looked LookAt(const std::string& path) {
  Looked looked;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    looked.missing = errno == ENOENT;
    looked.why_not = ErrnoText(errno);
  } else if (S_ISLNK(st.st_mode)) {
    looked.why_not = "a symbolic link is in its place";
  } else if (!S_ISDIR(st.st_mode)) {
    looked.why_not = "it is not a folder";
  } else {
    looked.exists = true;
    if (st.st_uid != geteuid()) {
      looked.why_not = "it belongs to another user";
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      looked.why_not = "other users can write into it";
    }
  }
  return looked;
}

}  // namespace

TempFolderPlan PlanTempFolder() {
  TempFolderPlan plan;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') {
    plan.path = tmpdir;
    struct stat st;
    plan.exists = stat(tmpdir, &st) == 0 && S_ISDIR(st.st_mode);
    if (!plan.exists) plan.problem = "$TMPDIR names no folder";
    return plan;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    const Looked looked = LookAt(runtime);
    if (looked.why_not.empty()) {
      plan.path = runtime;
      plan.exists = true;
      return plan;
    }
  }
  plan.path = "/tmp/kovra-" + std::to_string(geteuid());
  const Looked looked = LookAt(plan.path);
  plan.exists = looked.exists;
  // A folder that is not there yet is made by the launch.
  if (!looked.missing) plan.problem = looked.why_not;
  return plan;
}
