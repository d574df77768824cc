// The launch's file services: reading the configuration file and writing the
// launch copy.
#ifndef KOVRA_PLATFORM_FILES_H_
#define KOVRA_PLATFORM_FILES_H_

#include <cstddef>
#include <memory>
#include <string>

// How much the launch reads and writes at a time: each read of the
// configuration asks for this much, and the copy goes out in writes of this
// size (the last one smaller). Large enough that a big file takes few calls
// where each call is dear (1 MiB on Windows), small enough to stay in the
// cache where it is not (64 KiB on Linux).
extern const size_t kFilePieceSize;

// A file open for reading. Others may read it while it is open. On Windows
// nobody may write it while it is open, and a file that ends before the size
// it had when it was opened fails to read. On Linux a regular file is read only
// as far as it reached when it was opened, so a read of a growing file still
// ends. Pipes, devices and a file that reports itself empty are read to
// their end.
class InputFile {
 public:
  // Throws Exception "Cannot open file %s: <why>" with `name` unchanged and
  // the system's reason. It also throws when `name` is a folder ("Is a
  // directory" on Linux), and on Windows when another program holds the
  // file open for writing (a sharing violation).
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to `size` bytes and returns how many; 0 at the end of the file.
  // Throws Exception "Cannot read file %s: <why>" on a read error, and when
  // a regular file ends before the size it had when it was opened ("...: it
  // changed while it was read").
  size_t Read(char* buffer, size_t size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A file that is written whole.
// - On Linux the file is written under a new private name (mode 0600) in the
//   target's folder, and Commit renames it into place, so a reader never
//   sees half of it. A symbolic link or another user's file at the target is
//   refused. An OutputFile dropped without Commit leaves nothing new at the
//   target. A signal that ends the process (SIGINT, SIGTERM, SIGHUP) removes
//   the private name first; then the process ends as the signal says.
// - On Windows the file is written under a private name beside the target,
//   shared with nobody, and Commit moves it into place. An OutputFile
//   dropped without Commit removes the private name and leaves the target
//   as it was. When another program holds the target open (a client that
//   still reads its copy), Commit puts the file at a fresh name beside it,
//   "name (2).ext" and on, instead.
// Each failure names the file and gives the reason after a colon: the
// system's own text ("Cannot create file %s: Permission denied"), or what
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
  // Puts the whole file in place and returns the name it is at: the target,
  // or on Windows the fresh name beside it. Throws Exception "Cannot write
  // file %s: <why>" or "Cannot create file %s: <why>".
  std::string Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

#endif  // KOVRA_PLATFORM_FILES_H_
