// The error box: a modal message box with no icon and one OK button, centred
// on the screen, captioned with the application's title.
#ifndef KOVRA_PLATFORM_ERRORBOX_H_
#define KOVRA_PLATFORM_ERRORBOX_H_

#include <string>

// Shows `text` as it stands under `caption`. Per platform: MessageBoxA on
// Windows; on Linux a box when a display is there, otherwise "caption: text"
// on standard error.
void ShowErrorBox(const std::string& caption, const std::string& text);

// The program's error report: "Fejl - <operation>", CR LF, the message, under
// the application title of the running executable.
void ReportError(const std::string& operation, const std::string& message);

#endif  // KOVRA_PLATFORM_ERRORBOX_H_
