#include "platform/text.h"

#include <algorithm>

#include "platform/exception.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string FormatMessage1(const char* format, const std::string& argument) {
  std::string message(format);
  const size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, argument);
  return message;
}

std::string AsciiLowerCase(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
  return lowered;
}

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  // For text of blanks alone, begin has reached end, which gives "".
  return std::string(text.substr(begin, end - begin));
}

std::string DirectoryPart(std::string_view path, std::string_view delimiters) {
  const size_t last = path.find_last_of(delimiters);
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FileNamePart(std::string_view path, std::string_view delimiters) {
  const size_t last = path.find_last_of(delimiters);
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string ApplicationTitle(std::string_view executable_path, std::string_view delimiters) {
  std::string title = FileNamePart(executable_path, delimiters);
  // A name such as ".kovra" has its dot at 0, so the title is empty and the loop below does not
  // run.
  const size_t dot = title.find('.');
  if (dot != std::string::npos) title.resize(dot);
  for (size_t i = 1; i < title.size(); ++i) title[i] = AsciiLower(title[i]);
  return title;
}
