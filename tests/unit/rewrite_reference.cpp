#include "rewrite_reference.h"

#include <algorithm>

#include "launch/rewrite.h"

std::vector<std::string> SplitLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

std::string ReplaceIgnoreCase(std::string_view text, std::string_view from, std::string_view to,
                              const unsigned char* upper) {
  auto same = [upper](char a, char b) {
    return upper[static_cast<unsigned char>(a)] == upper[static_cast<unsigned char>(b)];
  };
  std::string result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (!from.empty() && text.size() - i >= from.size() &&
        std::equal(from.begin(), from.end(), text.begin() + i, same)) {
      result.append(to);
      i += from.size();
    } else {
      result += text[i++];
    }
  }
  return result;
}

std::string RewriteConfiguration(std::string_view content, std::string_view client_dir,
                                 const unsigned char* upper) {
  const std::string joined = JoinLines(SplitLines(content));
  return JoinLines(SplitLines(ReplaceIgnoreCase(joined, kPlaceholder, client_dir, upper)));
}
