#include "platform/posix/ui/wrap.h"

namespace {

// The end of the character that begins at `at`: continuation bytes
// (10xxxxxx) belong to the character before them.
size_t NextCharacter(std::string_view text, size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// The end of the longest piece of `text` from `start` that fits in `width`;
// at least one character.
size_t FittingEnd(std::string_view text, size_t start, double width, const TextWidth& measure) {
  size_t end = NextCharacter(text, start);
  while (end < text.size()) {
    const size_t next = NextCharacter(text, end);
    if (measure(text.substr(start, next - start)) > width) break;
    end = next;
  }
  return end;
}

void WrapParagraph(std::string_view paragraph, double width, const TextWidth& measure,
                   std::vector<std::string>* lines) {
  if (paragraph.empty()) {
    lines->emplace_back();
    return;
  }
  size_t start = 0;
  while (start < paragraph.size()) {
    const size_t end = FittingEnd(paragraph, start, width, measure);
    if (end == paragraph.size()) {
      lines->emplace_back(paragraph.substr(start));
      return;
    }
    // A space at `end` is the first that did not fit: the break may fall there.
    const size_t space = paragraph.rfind(' ', end);
    if (space != std::string_view::npos && space > start) {
      lines->emplace_back(paragraph.substr(start, space - start));
      start = space + 1;
    } else {
      lines->emplace_back(paragraph.substr(start, end - start));
      start = end;
    }
  }
}

}  // namespace

std::vector<std::string> WrapLines(std::string_view text, double width, const TextWidth& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
    WrapParagraph(text.substr(start, at - start), width, measure, &lines);
    start = at + 1;
  }
  WrapParagraph(text.substr(start), width, measure, &lines);
  return lines;
}
