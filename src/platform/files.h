// The launch reads the configuration file and writes the launch copy through
// these file services.
#ifndef KOVRA_PLATFORM_FILES_H_
#define KOVRA_PLATFORM_FILES_H_

#include <cstddef>
#include <memory>
#include <string>

// An InputFile is a file open for reading; others may read it while it is
// open. On Windows nobody may write it while it is open. On Linux a regular
// file is read only as far as it reached at the open, so the read of one that
// grows meanwhile still ends; pipes, devices and a file that reports itself
// empty are read to their end.
class InputFile {
 public:
  // Throws Exception "Cannot open file %s: <why>" with `name` unchanged and
  // the system's reason, also when `name` is a folder ("Is a directory" on
  // Linux) or, on Windows, held open for writing by another program (a
  // sharing violation).
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to `size` bytes and returns 0 at the end of the file. Throws
  // Exception "Cannot read file %s" on a read error.
  size_t Read(char* buffer, size_t size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An OutputFile is a file that is written whole. On Linux it is written under a
// new private name (mode 0600) in the target's folder and renamed into place by
// Commit, so a reader never sees half of it; a symbolic link or another user's
// file at the target is refused. On Windows the target is created or truncated
// and opened without sharing. When it is dropped without Commit on Linux,
// nothing is left at the target, and a signal that ends the process (SIGINT,
// SIGTERM, SIGHUP) removes the private name before the process ends as the
// signal says. Its failures name the file and give the reason after a colon:
// the system's own text ("Cannot create file %s: Permission denied") or what
// stands in the way ("...: a symbolic link is in its place").
class OutputFile {
 public:
  // Throws Exception "Cannot create file %s: <why>" with `name`.
  explicit OutputFile(const std::string& name);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws Exception "Cannot write file %s: <why>".
  void Write(const char* data, size_t size);
  // Puts the whole file in place. Throws Exception "Cannot write file %s:
  // <why>" or "Cannot create file %s: <why>".
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

#endif  // KOVRA_PLATFORM_FILES_H_
