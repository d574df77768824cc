// What the code under test writes to standard error while one of these
// lives: file descriptor 2 is pointed at a temporary file, and put back by
// Text() or at the end. The error box writes there with write(2) when there
// is no display.
#ifndef KOVRA_TESTS_UNIT_STDERR_CAPTURE_H_
#define KOVRA_TESTS_UNIT_STDERR_CAPTURE_H_

#include <stdio.h>
#include <unistd.h>

#include <string>

class StderrCapture {
 public:
  StderrCapture() : file_(tmpfile()), saved_(dup(STDERR_FILENO)) {
    fflush(stderr);
    if (file_ != nullptr && saved_ != -1) dup2(fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    Restore();
    if (file_ != nullptr) fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts standard error back and returns everything written to it since the
  // capture began; "<not captured>" when the capture could not be set up.
  std::string Text() {
    Restore();
    if (file_ == nullptr || saved_ == -1) return "<not captured>";
    std::string text;
    rewind(file_);
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  void Restore() {
    if (restored_) return;
    restored_ = true;
    fflush(stderr);
    if (saved_ != -1) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }

  FILE* file_;
  int saved_;
  bool restored_ = false;
};

#endif  // KOVRA_TESTS_UNIT_STDERR_CAPTURE_H_
