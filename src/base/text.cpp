/*
 * Changes case, trims and cuts paths one byte at a time without consulting a locale, so the bytes
 * of multi-byte UTF-8 characters pass through case changes untouched.
 */
#include "base/text.h"

#include <algorithm>
#include <array>

const unsigned char* AsciiUpperCaseTable() {
  // Built on the first call and kept for the rest of the run, so callers may hold the returned
  // pointer.
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> upper{};
    for (int c = 0; c < 256; ++c) {
      upper[c] = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    }
    return upper;
  }();
  return table.data();
}

std::string AsciiLowerCase(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
  return lowered;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Equal sizes let the loop index `b` by `a`'s length.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string Trim(std::string_view text) {
  // The ends stop where they meet, so an all-blank text gives "".
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string DirectoryPart(std::string_view path, std::string_view delimiters) {
  const size_t last = path.find_last_of(delimiters);
  // Keeping the delimiter means this part followed by FileNamePart gives the path back: "/tmp/"
  // and "a.txt" for "/tmp/a.txt".
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FileNamePart(std::string_view path, std::string_view delimiters) {
  const size_t last = path.find_last_of(delimiters);
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string ApplicationTitle(std::string_view executable_path, std::string_view delimiters) {
  std::string title = FileNamePart(executable_path, delimiters);
  const size_t dot = title.find('.');
  // A name that begins with a dot leaves an empty title, which the loop below skips.
  if (dot != std::string::npos) title.resize(dot);
  for (size_t i = 1; i < title.size(); ++i) title[i] = AsciiLower(title[i]);
  return title;
}
