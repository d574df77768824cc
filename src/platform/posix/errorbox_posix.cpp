#include <unistd.h>

#include <string>

#include "platform/errorbox.h"
#include "platform/posix/ui/module.h"

namespace {

void WriteToStandardError(const std::string& caption, const std::string& text) {
  const std::string line = caption + ": " + text + "\n";
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
}

}  // namespace

// The box is shown by the ui module, loaded only now: a run that reports
// nothing never loads the toolkit. Without a display, or when the module or
// the display fails, the report still reaches the user on standard error.
void ShowErrorBox(const std::string& caption, const std::string& text) {
  if (DisplayIsThere()) {
    std::string why_not;
    const UiModule* module = LoadUiModule(&why_not);
    if (module != nullptr && module->show_error_box(caption, text)) return;
  }
  WriteToStandardError(caption, text);
}
