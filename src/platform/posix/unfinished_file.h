// A file written under a private name and renamed into place when whole (the
// launch copy, the store's new file). While the private name exists, any
// signal whose default action ends the process removes it first, and then
// the process ends as the signal says; std::terminate ends in SIGABRT, so it
// is covered too. SIGXFSZ is ignored meanwhile, so a write past the file
// size limit fails with "File too large" and takes the normal way out.
// One file at a time is looked after, which is all the program writes.
#ifndef KOVRA_PLATFORM_POSIX_UNFINISHED_FILE_H_
#define KOVRA_PLATFORM_POSIX_UNFINISHED_FILE_H_

#include <string>

class UnfinishedFile {
 public:
  UnfinishedFile() = default;
  // Removes the private name if it is still there, and gives the signals
  // back.
  ~UnfinishedFile();
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;

  // Makes the file from the mkostemp pattern `pattern` (its XXXXXX filled
  // in), mode 0600, and takes the signals over before any signal can come
  // between the two. Returns the descriptor (close-on-exec), or -1 with errno
  // set.
  int Create(const std::string& pattern);

  // The private name, "" before Create succeeded and after Done.
  const std::string& name() const { return name_; }

  // The private name is gone (renamed into place): nothing is removed any
  // more, and the signals go back to what they were.
  void Done();

 private:
  std::string name_;
  bool guarded_ = false;
};

#endif  // KOVRA_PLATFORM_POSIX_UNFINISHED_FILE_H_
