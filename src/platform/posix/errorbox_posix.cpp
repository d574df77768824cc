#include <unistd.h>

#include <string>

#include "platform/errorbox.h"
#include "platform/posix/fd.h"
#include "platform/posix/ui/module.h"

// The ui module is loaded only now, so a run that reports nothing never loads
// the toolkit.
void ShowErrorBox(const std::string& caption, const std::string& text) {
  if (DisplayIsThere()) {
    std::string why_not;
    const UiModule* module = LoadUiModule(&why_not);
    if (module != nullptr && module->show_error_box(caption, text)) return;
  }
  // The reports are written for the box, with CR LF between their lines; a
  // stream carries LF lines.
  std::string line = caption + ": ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') line += text[i];
  }
  line += '\n';
  WriteAll(STDERR_FILENO, line.data(), line.size());
}
