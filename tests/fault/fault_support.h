// What the fault tests share: helper processes started in the background, a
// look at the store and the folders, and mounts of our own in a private mount
// namespace.
#ifndef KOVRA_TESTS_FAULT_FAULT_SUPPORT_H_
#define KOVRA_TESTS_FAULT_FAULT_SUPPORT_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "../e2e/program.h"

// Starts fault_tool with `arguments` on the sandbox's store, without waiting.
pid_t StartFaultTool(const Sandbox& box, const std::vector<std::string>& arguments);

// The five values of fault_tool's transaction as the store holds them ("" for
// a missing one). Fails the test when the store does not parse.
std::vector<std::string> TransactionInStore(const Sandbox& box);

// The names in `folder` that begin with `prefix`.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix);

// `text` with every '@' replaced by the sandbox's folder.
std::string InBox(const Sandbox& box, std::string text);

// A tmpfs of our own at `path`, seen only by this process and the programs it
// starts (a private mount namespace; needs the right to mount, which root
// has in most places). Unmounted again when dropped.
class PrivateMount {
 public:
  // Empty `why_not` on success, else the reason to skip.
  PrivateMount(const std::string& path, const std::string& size, std::string* why_not);
  ~PrivateMount();
  PrivateMount(const PrivateMount&) = delete;
  PrivateMount& operator=(const PrivateMount&) = delete;

  bool MakeReadOnly();

 private:
  std::string path_;
  bool mounted_ = false;
};

// Fills the file system that holds `folder` with a file named `name` until
// no byte more fits.
void FillDisk(const std::string& folder, const std::string& name);

#endif  // KOVRA_TESTS_FAULT_FAULT_SUPPORT_H_
