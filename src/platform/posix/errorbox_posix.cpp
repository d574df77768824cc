#include <unistd.h>

#include <string>

#include "platform/errorbox.h"

void ShowErrorBox(const std::string& caption, const std::string& text) {
  const std::string line = caption + ": " + text + "\n";
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
}
