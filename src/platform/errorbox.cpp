/*
 * Composes the caption and text of an error and hands them to ShowErrorBox.
 */
#include "platform/errorbox.h"

#include "platform/process.h"
#include "platform/text.h"

void ReportError(const std::string& operation, const std::string& message) {
  ShowErrorBox(ApplicationTitle(ModuleFileName()), "Fejl - " + operation + "\r\n" + message);
}
