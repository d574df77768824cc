/*
 * Reads back what a fault run left in the store and in folders, and provides small file systems to
 * fill or make read-only. The store is parsed straight from its file, without a registry object.
 * The process enters its own mount namespace once, before the first tmpfs is mounted.
 */
#include "fault_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/exception.h"
#include "platform/posix/regfile/regfile.h"
#include "transaction.h"

pid_t StartFaultTool(const Sandbox& box, const std::vector<std::string>& arguments) {
  return StartOnStore(box, FAULT_TOOL_PATH, arguments);
}

std::vector<std::string> TransactionInStore(const Sandbox& box) {
  std::vector<std::string> values;
  try {
    RegStore store = ParseRegFile(ReadBytes(box.StorePath()), box.StorePath());
    for (const TransactionValue& tv : kTransactionValues) {
      RegKey* key = store.FindKey(tv.key);
      RegValue* value = key ? RegStore::FindValue(*key, tv.name) : nullptr;
      // Data is cut at its first NUL: "7" and a NUL give "7". Without a NUL, find returns npos and
      // substr keeps everything.
      values.push_back(value ? value->data.substr(0, value->data.find('\0')) : "");
    }
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  return values;
}

std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(dir);
  return names;
}

std::string InBox(const Sandbox& box, std::string text) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, box.root());
  return text;
}

namespace {

// Once per process: the mounts that follow are this process's own.
std::string EnterPrivateMountNamespace() {
  static const std::string why_not = [] {
    if (unshare(CLONE_NEWNS) != 0)
      return std::string("no private mount namespace: ") + strerror(errno);
    // The new namespace copies mounts that may still be shared, so without this step a later tmpfs
    // could spread back to the system's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("mounts cannot be made private: ") + strerror(errno);
    }
    return std::string();
  }();
  return why_not;
}

}  // namespace

PrivateMount::PrivateMount(const std::string& path, const std::string& size, std::string* why_not)
    : path_(path) {
  *why_not = EnterPrivateMountNamespace();
  if (!why_not->empty()) return;
  const std::string options = "size=" + size + ",mode=0755";
  if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    *why_not = std::string("cannot mount a tmpfs: ") + strerror(errno);
    return;
  }
  // Set only after the mount worked, so the destructor never unmounts what this object did not
  // mount.
  mounted_ = true;
}

PrivateMount::~PrivateMount() {
  // MNT_DETACH succeeds even while files in the mount are still open.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

bool PrivateMount::MakeReadOnly() {
  return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void FillDisk(const std::string& folder, const std::string& name) {
  const int fd = open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  static const char block[4096] = {};
  // A short or refused write halves the chunk, from 4096 down to 1, so the loop ends only once a
  // single byte no longer fits.
  for (size_t chunk = sizeof block; chunk > 0; chunk /= 2) {
    while (write(fd, block, chunk) == static_cast<ssize_t>(chunk)) {
    }
  }
  close(fd);
}
