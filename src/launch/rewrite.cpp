#include "launch/rewrite.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

namespace {

using Word = std::uint64_t;

Word LoadWord(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The scan looks at sixteen bytes at a time for the bytes that are not plain
// text in the usual case: NUL, CR, LF and '%'.
constexpr size_t kBlockSize = 16;

// As one vector: a single SSE2 (or NEON) comparison for each of the four.
using Block = unsigned char __attribute__((vector_size(kBlockSize)));

size_t PlainPrefixByVector(const char* p) {
  Block bytes;
  std::memcpy(&bytes, p, kBlockSize);
  const Block none = {};
  const auto special =
      (bytes == none) | (bytes == none + '\r') | (bytes == none + '\n') | (bytes == none + '%');
  Word halves[2];
  std::memcpy(halves, &special, sizeof halves);
  if (halves[0] != 0) return static_cast<size_t>(std::countr_zero(halves[0])) / 8;
  if (halves[1] != 0) return 8 + static_cast<size_t>(std::countr_zero(halves[1])) / 8;
  return kBlockSize;
}

// As words of the processor's width, each tested for the four at once.
using Lane = std::uintptr_t;
constexpr Lane kOnes = ~Lane{0} / 0xFF;
constexpr Lane kHighs = kOnes * 0x80;

// The high bit of each zero byte of `x`. Bits above the lowest one may be
// false (a borrow runs on from a zero byte), so only the lowest is used.
constexpr Lane ZeroBytes(Lane x) { return (x - kOnes) & ~x & kHighs; }

size_t PlainPrefixByWords(const char* p) {
  for (size_t at = 0; at < kBlockSize; at += sizeof(Lane)) {
    Lane x;
    std::memcpy(&x, p + at, sizeof x);
    const Lane special = ZeroBytes(x) | ZeroBytes(x ^ (kOnes * '\r')) |
                         ZeroBytes(x ^ (kOnes * '\n')) | ZeroBytes(x ^ (kOnes * '%'));
    if (special != 0) return at + static_cast<size_t>(std::countr_zero(special)) / 8;
  }
  return kBlockSize;
}

// How many bytes at `p` come before the first NUL, CR, LF or '%'; kBlockSize
// when there is none. Every 64-bit processor compares vectors (SSE2, NEON);
// a 32-bit build may have to emulate them a byte at a time (the Windows build
// targets processors without SSE2), and there words are seven times faster.
size_t PlainPrefix(const char* p) {
  if constexpr (sizeof(void*) >= 8) return PlainPrefixByVector(p);
  return PlainPrefixByWords(p);
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Room the common-text loop needs in the output buffer for one step: a block,
// or the plain bytes before a line ending and its CR LF.
constexpr size_t kStepRoom = kBlockSize + 2;

}  // namespace

// The whole rewrite is three steps over a stream:
//   ReadByte    the file's lines: a NUL ends the text, each ending becomes CR LF
//   MatchByte   the placeholder, found left to right, replaced
//   WriteByte   the lines of that result: a NUL ends it, endings become CR LF
// They are done byte by byte only where that matters: a byte that is none of
// NUL, CR, LF or a possible start of the placeholder passes all three
// unchanged, and so does a line ending or a whole placeholder when nothing is
// held back and the upper-case mapping is an ordinary one.

ConfigurationRewriter::ConfigurationRewriter(std::string_view client_dir,
                                             const unsigned char* upper, Sink sink,
                                             size_t output_size)
    : client_dir_(client_dir),
      client_dir_blocks_(client_dir),
      upper_(upper),
      sink_(std::move(sink)),
      output_(new char[std::max<size_t>(output_size, 1)]),
      output_size_(std::max<size_t>(output_size, 1)) {
  client_dir_blocks_.resize((client_dir.size() + kBlockSize - 1) / kBlockSize * kBlockSize);
  for (size_t i = 0; i < kHoldSize; ++i) {
    pattern_[i] = upper[static_cast<unsigned char>(kPlaceholder[i])];
  }
  size_t same_upper[256] = {};  // how many bytes have each upper case
  for (int c = 0; c < 256; ++c) {
    ++same_upper[upper[c]];
    first_[c] = upper[c] == pattern_[0];
    special_[c] = first_[c] || c == '\0' || c == '\r' || c == '\n';
  }
  client_dir_plain_ = client_dir_.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos;
  const bool endings_plain =
      !first_[static_cast<unsigned char>('\r')] && !first_[static_cast<unsigned char>('\n')];
  bool window_plain = true;
  for (const unsigned char c : {'\0', '\r', '\n'}) {
    for (const unsigned char p : pattern_) window_plain = window_plain && upper[c] != p;
  }
  common_text_ = std::endian::native == std::endian::little && endings_plain && window_plain &&
                 output_size_ >= kStepRoom &&
                 same_upper[pattern_[0]] == 1;  // only '%' starts the placeholder
  ascii_fold_ = InitAsciiFold(same_upper);
}

// Whether the mapping treats the placeholder's letters as ASCII does, so that
// a window compares a word at a time: with its letters' case bit set, it must
// equal the placeholder in lower case. Not so where a byte of the code page
// has one of the placeholder's letters as its upper case too.
bool ConfigurationRewriter::InitAsciiFold(const size_t* same_upper) {
  char folded[kHoldSize];
  char case_bits[kHoldSize];
  for (size_t i = 0; i < kHoldSize; ++i) {
    const char c = kPlaceholder[i];
    const bool letter = IsAsciiLetter(c);
    case_bits[i] = letter ? 0x20 : 0;
    folded[i] = static_cast<char>(c | case_bits[i]);
    const auto lower = static_cast<unsigned char>(folded[i]);
    const auto capital = static_cast<unsigned char>(folded[i] & ~0x20);
    if (upper_[lower] != pattern_[i] || (letter && upper_[capital] != pattern_[i]) ||
        same_upper[pattern_[i]] != (letter ? 2u : 1u)) {
      return false;
    }
  }
  for (size_t w = 0; w < kFoldWords; ++w) {
    const size_t at = FoldWordOffset(w);
    folded_[w] = LoadWord(folded + at);
    case_bits_[w] = LoadWord(case_bits + at);
  }
  return true;
}

void ConfigurationRewriter::Feed(std::string_view piece) {
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (p < end && !Done()) {
    if (held_ > 0) {
      const char c = *p++;
      ReadByte(c);
      // A failed placeholder can end just where the next '%' begins, and
      // then the hold would never empty again. When all that is held is the
      // '%' just read, and its whole window is in this piece, the loop below
      // decides it. (After a NUL the one byte held is an older one, from an
      // earlier piece, which only the general steps may let go.)
      if (common_text_ && c == '%' && held_ == 1 && static_cast<size_t>(end - p) >= kHoldSize - 1) {
        held_ = 0;
        --p;
      }
      continue;
    }
    if (common_text_) {
      p = CopyCommonText(p, end);
      if (p == end) break;
    }
    const char* run = p;
    p = CopyPlainRun(p, end);
    if (p == run) ReadByte(*p++);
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
    PutCrLf();
  }
  Flush();
}

// The usual text in one tight loop, with nothing held: plain bytes a block at
// a time, line endings, and whole placeholders. It stops, for the general
// steps to go on, at a NUL, at the last bytes of the piece, and at a CR or a
// possible placeholder too near the end of the piece to be decided.
const char* ConfigurationRewriter::CopyCommonText(const char* p, const char* const end) {
  // The general steps swallow the LF of a CR that ended the last piece.
  if (in_cr_ && *p == '\n') return p;
  // What the file's own lines and the copy's lines last saw, kept here and
  // handed to the members only when the loop leaves or calls out.
  enum class Last { kNothing, kText, kLineEnd };
  Last last_in = Last::kNothing;
  Last last_out = Last::kNothing;
  char* const base = output_.get();
  char* const step_limit = base + (output_size_ - kStepRoom);
  char* out = base + used_;
  auto hand_over = [&] {
    used_ = static_cast<size_t>(out - base);
    if (last_in != Last::kNothing) {
      in_cr_ = false;
      in_open_ = last_in == Last::kText;
    }
    if (last_out != Last::kNothing) {
      out_cr_ = false;
      out_open_ = last_out == Last::kText;
    }
    last_in = last_out = Last::kNothing;
  };
  while (static_cast<size_t>(end - p) >= kBlockSize) {
    if (out > step_limit) {
      used_ = static_cast<size_t>(out - base);
      Flush();
      out = base;
    }
    // A block is copied before it is looked at: bytes past the first special
    // one are overwritten or never counted.
    std::memcpy(out, p, kBlockSize);
    const size_t plain = PlainPrefix(p);
    if (plain > 0) {
      p += plain;
      out += plain;
      last_in = last_out = Last::kText;
      if (plain == kBlockSize) continue;
    }
    const char c = *p;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && end - p < 2) break;  // its LF may come with the next piece
      // One CR LF in the joined text, whatever the copy's lines saw before.
      p += (c == '\r' && p[1] == '\n') ? 2 : 1;
      out[0] = '\r';
      out[1] = '\n';
      out += 2;
      last_in = last_out = Last::kLineEnd;
      continue;
    }
    if (c == '\0' || static_cast<size_t>(end - p) < kHoldSize) break;
    last_in = Last::kText;
    if (!WindowIsPlaceholder(p)) {
      *out++ = *p++;
      last_out = Last::kText;
      continue;
    }
    p += kHoldSize;
    if (client_dir_.empty()) continue;
    if (client_dir_plain_ &&
        static_cast<size_t>(base + output_size_ - out) >= client_dir_blocks_.size()) {
      // Whole blocks, as the scan does: the bytes past the end don't count.
      for (size_t at = 0; at < client_dir_blocks_.size(); at += kBlockSize) {
        std::memcpy(out + at, client_dir_blocks_.data() + at, kBlockSize);
      }
      out += client_dir_.size();
      last_out = Last::kText;
      continue;
    }
    hand_over();
    WriteClientDirectory();
    out = base + used_;
    if (out_ended_) break;  // a NUL in the client directory ends the copy
  }
  hand_over();
  return p;
}

// Copies the bytes from `p` on that are plain text for all three steps, with
// nothing held and the copy not ended; returns the first byte that is not.
const char* ConfigurationRewriter::CopyPlainRun(const char* p, const char* end) {
  const char* const start = p;
  while (p < end && !special_[static_cast<unsigned char>(*p)]) ++p;
  if (p == start) return p;
  in_cr_ = false;
  in_open_ = true;
  WritePlain(start, static_cast<size_t>(p - start));
  return p;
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

// The `kHoldSize` bytes at `p` are the placeholder in some case.
inline bool ConfigurationRewriter::WindowIsPlaceholder(const char* p) const {
  if (!ascii_fold_) return WindowMatchesPattern(p);
  // Most '%' that are not a placeholder fail in the first word.
  if (((LoadWord(p) | case_bits_[0]) ^ folded_[0]) != 0) return false;
  Word differ = 0;
  for (size_t w = 1; w < kFoldWords; ++w) {
    differ |= (LoadWord(p + FoldWordOffset(w)) | case_bits_[w]) ^ folded_[w];
  }
  return differ == 0;
}

bool ConfigurationRewriter::WindowMatchesPattern(const char* p) const {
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
      PutCrLf();
      out_cr_ = true;
      out_open_ = false;
      return;
    case '\n':
      if (out_cr_) {
        out_cr_ = false;
        return;
      }
      PutCrLf();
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
  if (size <= output_size_ - used_) {
    std::memcpy(output_.get() + used_, p, size);
    used_ += size;
    return;
  }
  PutSlow(p, size);
}

void ConfigurationRewriter::PutCrLf() { Put("\r\n", 2); }

// Fills the buffer and hands it on as often as needed.
void ConfigurationRewriter::PutSlow(const char* p, size_t size) {
  while (size > output_size_ - used_) {
    const size_t part = output_size_ - used_;
    std::memcpy(output_.get() + used_, p, part);
    used_ += part;
    p += part;
    size -= part;
    Flush();
  }
  std::memcpy(output_.get() + used_, p, size);
  used_ += size;
}

void ConfigurationRewriter::Flush() {
  if (used_ == 0) return;
  const size_t size = used_;
  used_ = 0;
  sink_(std::string_view(output_.get(), size));
}
