/*
 * Two routes to the same copy live here. The plain one is a set of templates over the code unit,
 * so that bytes and UTF-16 units go through the same split, join and replace steps; the functions
 * after the unnamed namespace pick the unit and take the byte-order mark off and put it back. The
 * other, OnePassRewrite, drives the launch's ConfigurationRewriter piece by piece and uses none of
 * those templates, so a mistake in them cannot hide one in the rewriter.
 */
#include "rewrite_reference.h"

#include <algorithm>
#include <memory>

namespace {

// The reference over any code unit: bytes, or the 16-bit units of UTF-16.
template <typename Unit>
using Text = std::basic_string<Unit>;

template <typename Unit>
std::vector<Text<Unit>> SplitUnits(std::basic_string_view<Unit> text) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find(Unit{'\0'}));
  // The closing zero unit ends the set for find_first_of, which takes a pointer here and measures
  // up to it; it is not itself searched for.
  const Unit line_ends[] = {Unit{'\r'}, Unit{'\n'}, Unit{}};
  std::vector<Text<Unit>> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of(line_ends, start);
    if (end == std::basic_string_view<Unit>::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one ending, but LF CR as two: "a\n\rb" gives "a", "" and "b".
    if (text[end] == Unit{'\r'} && start < text.size() && text[start] == Unit{'\n'}) ++start;
  }
  return lines;
}

template <typename Unit>
Text<Unit> JoinUnits(const std::vector<Text<Unit>>& lines) {
  Text<Unit> text;
  for (const Text<Unit>& line : lines) {
    text.append(line);
    text += Unit{'\r'};
    text += Unit{'\n'};
  }
  return text;
}

template <typename Unit>
Text<Unit> ReplaceUnits(std::basic_string_view<Unit> text, std::basic_string_view<Unit> from,
                        std::basic_string_view<Unit> to, const unsigned char* upper) {
  // The unsigned step matters where char is signed: byte 0xE5 would otherwise be a negative index
  // into `upper`.
  auto key = [upper](Unit c) {
    const auto index = static_cast<std::make_unsigned_t<Unit>>(c);
    return index < 256 ? unsigned{upper[index]} : unsigned{index};
  };
  auto same = [key](Unit a, Unit b) { return key(a) == key(b); };
  Text<Unit> result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // An empty `from` would match everywhere without moving `i`, and the loop would never end. The
    // size check keeps std::equal inside the text.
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

template <typename Unit>
Text<Unit> RewriteUnits(std::basic_string_view<Unit> content, std::basic_string_view<Unit> dir,
                        const unsigned char* upper) {
  Text<Unit> placeholder;
  for (const char c : kPlaceholder) placeholder += static_cast<Unit>(c);
  const Text<Unit> joined = JoinUnits(SplitUnits(content));
  // The second split is for line breaks and NULs that `dir` brings in: "a\rb" becomes two lines,
  // and a NUL in it ends the copy there. The unit is named because a string argument cannot deduce
  // a view's type.
  return JoinUnits(SplitUnits<Unit>(ReplaceUnits<Unit>(joined, placeholder, dir, upper)));
}

bool BigEndian(TextEncoding encoding) { return encoding == TextEncoding::kUtf16Be; }

std::u16string Units(TextEncoding encoding, std::string_view bytes) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(BigEndian(encoding) ? first << 8 | second : second << 8 | first);
  }
  return units;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) { return SplitUnits(text); }

std::string JoinLines(const std::vector<std::string>& lines) { return JoinUnits(lines); }

std::string ReplaceIgnoreCase(std::string_view text, std::string_view from, std::string_view to,
                              const unsigned char* upper) {
  return ReplaceUnits(text, from, to, upper);
}

std::string RewriteConfiguration(std::string_view content, std::string_view client_dir,
                                 const unsigned char* upper) {
  return RewriteUnits(content, client_dir, upper);
}

std::string RewriteConfiguration(TextEncoding encoding, std::string_view content,
                                 std::string_view client_dir, const unsigned char* upper) {
  const std::string_view mark = ByteOrderMark(encoding);
  // The bytes taken off are not compared with the mark, so the caller must pass the encoding the
  // file really has; min covers content shorter than the mark.
  content.remove_prefix(std::min(mark.size(), content.size()));
  // UTF-8 can go byte by byte: the bytes of its longer characters are all 0x80 or above, so none
  // is taken for CR, LF or NUL.
  if (encoding == TextEncoding::kSingleByte || encoding == TextEncoding::kUtf8) {
    return std::string(mark) + RewriteUnits(content, client_dir, upper);
  }
  const std::u16string units = Units(encoding, content);
  const std::u16string dir = Units(encoding, client_dir);
  return std::string(mark) + InEncoding(encoding, RewriteUnits<char16_t>(units, dir, upper));
}

std::string InEncoding(TextEncoding encoding, std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += BigEndian(encoding) ? high : low;
    bytes += BigEndian(encoding) ? low : high;
  }
  return bytes;
}

std::string InEncoding(TextEncoding encoding, std::string_view ascii) {
  if (encoding == TextEncoding::kSingleByte || encoding == TextEncoding::kUtf8) {
    return std::string(ascii);
  }
  std::u16string units;
  for (const char c : ascii) units += static_cast<char16_t>(static_cast<unsigned char>(c));
  return InEncoding(encoding, units);
}

std::string OnePassRewrite(TextEncoding encoding, std::string_view content,
                           std::string_view client_dir, const unsigned char* upper,
                           const std::vector<size_t>& piece_sizes, size_t output_size,
                           bool* bad_output) {
  std::string copy;
  bool bad = false;
  ConfigurationRewriter rewriter(
      encoding, client_dir, upper,
      [&](std::string_view piece) {
        bad = bad || piece.empty() || piece.size() > output_size;
        copy.append(piece);
      },
      output_size);
  size_t at = 0;
  // `piece_sizes` must not be empty, as its size is the divisor. A size of 0 counts as 1, or `at`
  // would stand still: sizes {3, 0} cut five bytes into 3, 1 and 1.
  for (size_t i = 0; at < content.size() && !rewriter.Done(); ++i) {
    const size_t size =
        std::min(std::max<size_t>(piece_sizes[i % piece_sizes.size()], 1), content.size() - at);
    // Freed at the end of each round, so a rewriter that kept a view into an earlier piece would
    // be reading freed memory.
    const std::unique_ptr<char[]> piece(new char[size]);
    std::copy_n(content.data() + at, size, piece.get());
    rewriter.Feed(std::string_view(piece.get(), size));
    at += size;
  }
  // Called even when the content is empty and nothing was fed. `bad` and `copy` are read only
  // afterwards, since output may still come here.
  rewriter.Finish();
  if (bad_output != nullptr) *bad_output = bad;
  return copy;
}
