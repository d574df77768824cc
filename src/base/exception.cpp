/*
 * Builds messages by plain substitution, not printf, so a `%` in the argument is copied as it
 * stands.
 */
#include "base/exception.h"

std::string FormatMessage1(const char* format, const std::string& argument) {
  std::string message(format);
  const size_t at = message.find("%s");
  // Without a "%s" the argument is dropped.
  if (at != std::string::npos) message.replace(at, 2, argument);
  return message;
}

Exception FailureWithReason(const char* format, const std::string& subject,
                            const std::string& reason) {
  return Exception(FormatMessage1(format, subject) + ": " + reason);
}
