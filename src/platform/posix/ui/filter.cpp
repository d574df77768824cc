#include "platform/posix/ui/filter.h"

#include <vector>

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string Description(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '(') c = '[';
    if (c == ')') c = ']';
    if (c == '\t') c = ' ';
  }
  return out;
}

std::string Pattern(std::string_view text) {
  const std::vector<std::string_view> patterns = Split(text, ';');
  if (patterns.size() == 1) return std::string(text);
  std::string out = "{";
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i > 0) out += ',';
    out += patterns[i];
  }
  return out + "}";
}

}  // namespace

std::string FltkFilter(std::string_view vcl_filter) {
  const std::vector<std::string_view> parts = Split(vcl_filter, '|');
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (!out.empty()) out += '\t';
    out += Description(parts[i]) + " (" + Pattern(parts[i + 1]) + ")";
  }
  return out;
}
