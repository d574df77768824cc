#include "launch/rewrite.h"

#include <algorithm>
#include <utility>

#include "platform/text.h"

std::string ClientDirectory(std::string_view client_path) {
  std::string directory = DirectoryPart(client_path);
  if (directory.size() >= 5) directory.erase(directory.size() - 5, 4);
  return directory;
}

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

// The whole rewrite is three steps over a stream, done together byte by byte
// where it matters and in bulk where it does not:
//   ReadByte    the file's lines: a NUL ends the text, each ending becomes CR LF
//   MatchByte   the placeholder, found left to right, replaced
//   WriteByte   the lines of that result: a NUL ends it, endings become CR LF
// A byte that is none of NUL, CR, LF or a possible start of the placeholder
// passes all three unchanged, so runs of such bytes are copied at once; so are
// whole placeholders and line endings when nothing is held back.

ConfigurationRewriter::ConfigurationRewriter(std::string_view client_dir,
                                             const unsigned char* upper, Sink sink,
                                             size_t output_size)
    : client_dir_(client_dir),
      upper_(upper),
      sink_(std::move(sink)),
      output_(std::max<size_t>(output_size, 1)) {
  for (size_t i = 0; i < kHoldSize; ++i)
    pattern_[i] = upper[static_cast<unsigned char>(kPlaceholder[i])];
  for (int c = 0; c < 256; ++c) {
    first_[c] = upper[c] == pattern_[0];
    special_[c] = first_[c] || c == '\0' || c == '\r' || c == '\n';
  }
  client_dir_plain_ = client_dir_.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos;
  endings_plain_ =
      !first_[static_cast<unsigned char>('\r')] && !first_[static_cast<unsigned char>('\n')];
  window_fast_ = true;
  for (const unsigned char c : {'\0', '\r', '\n'}) {
    for (const unsigned char p : pattern_) window_fast_ = window_fast_ && upper[c] != p;
  }
}

void ConfigurationRewriter::Feed(std::string_view piece) {
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (p < end && !Done()) {
    if (held_ > 0) {
      ReadByte(*p++);
      continue;
    }
    const char* run = p;
    while (p < end && !special_[static_cast<unsigned char>(*p)]) ++p;
    if (p != run) {
      // Plain text for all three steps.
      in_cr_ = false;
      in_open_ = true;
      WritePlain(run, static_cast<size_t>(p - run));
      continue;
    }
    p = ReadSpecial(p, end);
  }
}

void ConfigurationRewriter::Finish() {
  if (in_open_) {
    in_open_ = false;
    MatchByte('\r');
    MatchByte('\n');
  }
  // Too few bytes are left for a placeholder: what was held is plain text.
  for (size_t i = 0; i < held_; ++i) WriteByte(hold_[i]);
  held_ = 0;
  if (out_open_) {
    out_open_ = false;
    Put("\r\n", 2);
  }
  Flush();
}

// A NUL, CR, LF or possible placeholder start at `p`, with nothing held.
const char* ConfigurationRewriter::ReadSpecial(const char* p, const char* end) {
  const char c = *p;
  if ((c == '\r' || c == '\n') && endings_plain_) {
    if (c == '\n' && in_cr_) {
      in_cr_ = false;
      return p + 1;
    }
    // Both steps turn the ending into one CR LF, and it ends both lines.
    Put("\r\n", 2);
    in_cr_ = c == '\r';
    in_open_ = false;
    out_cr_ = false;
    out_open_ = false;
    return p + 1;
  }
  if (first_[static_cast<unsigned char>(c)] && window_fast_ &&
      static_cast<size_t>(end - p) >= kHoldSize) {
    // A NUL, CR or LF in the window would fail the comparison, so the
    // window's bytes are the joined text's own.
    in_cr_ = false;
    in_open_ = true;
    if (WindowIsPlaceholder(p)) {
      WriteClientDirectory();
      return p + kHoldSize;
    }
    WritePlain(p, 1);
    return p + 1;
  }
  ReadByte(c);
  return p + 1;
}

void ConfigurationRewriter::ReadByte(char c) {
  if (in_ended_) return;
  switch (c) {
    case '\0':
      in_ended_ = true;
      return;
    case '\r':
      in_cr_ = true;
      in_open_ = false;
      MatchByte('\r');
      MatchByte('\n');
      return;
    case '\n':
      if (in_cr_) {
        in_cr_ = false;
        return;
      }
      in_open_ = false;
      MatchByte('\r');
      MatchByte('\n');
      return;
    default:
      in_cr_ = false;
      in_open_ = true;
      MatchByte(c);
  }
}

void ConfigurationRewriter::MatchByte(char c) {
  if (held_ == 0 && !first_[static_cast<unsigned char>(c)]) {
    WriteByte(c);
    return;
  }
  hold_[held_++] = c;
  // No placeholder starts at the first held byte: it is plain text, and the
  // search goes on from the next one.
  while (held_ > 0 && !HoldIsPlaceholderStart()) {
    WriteByte(hold_[0]);
    --held_;
    std::copy(hold_ + 1, hold_ + 1 + held_, hold_);
  }
  if (held_ == kHoldSize) {
    held_ = 0;
    WriteClientDirectory();
  }
}

bool ConfigurationRewriter::HoldIsPlaceholderStart() const {
  for (size_t i = 0; i < held_; ++i) {
    if (upper_[static_cast<unsigned char>(hold_[i])] != pattern_[i]) return false;
  }
  return true;
}

bool ConfigurationRewriter::WindowIsPlaceholder(const char* p) const {
  for (size_t i = 0; i < kHoldSize; ++i) {
    if (upper_[static_cast<unsigned char>(p[i])] != pattern_[i]) return false;
  }
  return true;
}

void ConfigurationRewriter::WriteByte(char c) {
  if (out_ended_) return;
  switch (c) {
    case '\0':
      out_ended_ = true;
      return;
    case '\r':
      Put("\r\n", 2);
      out_cr_ = true;
      out_open_ = false;
      return;
    case '\n':
      if (out_cr_) {
        out_cr_ = false;
        return;
      }
      Put("\r\n", 2);
      out_open_ = false;
      return;
    default:
      WritePlain(&c, 1);
  }
}

void ConfigurationRewriter::WriteClientDirectory() {
  if (!client_dir_plain_) {
    for (const char c : client_dir_) WriteByte(c);
    return;
  }
  if (!client_dir_.empty()) WritePlain(client_dir_.data(), client_dir_.size());
}

// Bytes of the replaced text that are neither NUL, CR nor LF.
void ConfigurationRewriter::WritePlain(const char* p, size_t size) {
  if (out_ended_) return;
  Put(p, size);
  out_cr_ = false;
  out_open_ = true;
}

void ConfigurationRewriter::Put(const char* p, size_t size) {
  while (size > output_.size() - used_) {
    const size_t part = output_.size() - used_;
    std::copy(p, p + part, output_.data() + used_);
    used_ += part;
    p += part;
    size -= part;
    Flush();
  }
  std::copy(p, p + size, output_.data() + used_);
  used_ += size;
}

void ConfigurationRewriter::Flush() {
  if (used_ == 0) return;
  const size_t size = used_;
  used_ = 0;
  sink_(std::string_view(output_.data(), size));
}
