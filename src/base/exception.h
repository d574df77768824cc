// The program's error class. The platform services throw it with their own
// English messages ("Cannot open file %s", "Invalid data type for '%s'"); an
// operation that reports failures catches it at its boundary and reports the
// message.
#ifndef KOVRA_BASE_EXCEPTION_H_
#define KOVRA_BASE_EXCEPTION_H_

#include <string>
#include <utility>

class Exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// Formats one of the services' messages: replaces the first "%s" in `format`
// with `argument`.
std::string FormatMessage1(const char* format, const std::string& argument);

// A service's failure with its reason after a colon:
// FormatMessage1(format, subject) + ": " + reason, as in "Cannot create file
// /tmp/x: a symbolic link is in its place".
Exception FailureWithReason(const char* format, const std::string& subject,
                            const std::string& reason);

#endif  // KOVRA_BASE_EXCEPTION_H_
