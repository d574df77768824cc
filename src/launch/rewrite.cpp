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

namespace {

constexpr size_t kPlaceholderSize = kPlaceholder.size();
constexpr std::string_view kCrLf = "\r\n";

bool IsLineByte(char c) { return c == '\0' || c == '\r' || c == '\n'; }

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// The lines of a text, read a byte at a time. The rewrite reads two texts
// this way: the file, and the file's lines with the placeholders replaced.
class Lines {
 public:
  enum class Step { kNothing, kText, kLineEnd };

  // What `c` adds to the lines as they are written: a byte of a line, the
  // end of one (written CR LF), or nothing: the LF of a CR LF, and whatever
  // comes after the NUL that ends the text.
  Step Read(char c) {
    if (ended_) return Step::kNothing;
    const bool after_cr = std::exchange(after_cr_, c == '\r');
    switch (c) {
      case '\0':
        ended_ = true;
        return Step::kNothing;
      case '\n':
        if (after_cr) return Step::kNothing;
        [[fallthrough]];
      case '\r':
        open_ = false;
        return Step::kLineEnd;
      default:
        open_ = true;
        return Step::kText;
    }
  }
  // A run of bytes that are none of NUL, CR and LF.
  void ReadText() {
    after_cr_ = false;
    open_ = true;
  }
  // A CR LF: whether it ends a line, as Read of the two would.
  bool ReadLineEnd() {
    if (ended_) return false;
    after_cr_ = false;
    open_ = false;
    return true;
  }
  // The end of the text: whether its last line still wants its ending.
  bool Close() { return std::exchange(open_, false); }
  bool Ended() const { return ended_; }

 private:
  bool ended_ = false;
  bool after_cr_ = false;
  bool open_ = false;  // a line has begun and not ended
};

// What the placeholder matcher compares: a byte's upper case, or kStop for a
// byte that reaches the joined text only through the file's lines (NUL, CR
// and LF, read straight from the file).
using Key = std::uint16_t;
constexpr Key kStop = 256;

// The scan for the bytes that matter compares blocks of sixteen with up to
// four byte values at once: as a vector on a 64-bit processor (every one has
// them: SSE2, NEON), as two words on a 32-bit one (the Windows build assumes
// no SSE2, without which the compiler would take a vector apart into bytes).
using Word = std::uint64_t;
using Vector = unsigned char __attribute__((vector_size(16)));
constexpr size_t kBlockSize = sizeof(Vector);
// The most that one step of the scan writes: a block, or the text of one
// before a line ending and the ending.
constexpr size_t kStepSize = kBlockSize + kCrLf.size();
constexpr bool kCompareVectors = sizeof(void*) >= 8;
constexpr Word kOnes = ~Word{0} / 0xFF;
constexpr Word kHighs = kOnes * 0x80;

// The high bit of each zero byte of `x`. A borrow can run on from a zero
// byte and mark the bytes above it, so only the lowest mark is exact.
[[maybe_unused]] constexpr Word ZeroBytes(Word x) { return (x - kOnes) & ~x & kHighs; }

// The lowest mark is the first byte in memory on a little-endian processor;
// elsewhere the scan goes a byte at a time.
constexpr bool kCompareBlocks = std::endian::native == std::endian::little;

// The high bit of each zero byte of `x`, and of no other byte.
constexpr Word ExactZeroBytes(Word x) { return ~(((x & ~kHighs) + ~kHighs) | x | ~kHighs); }

// The placeholder as words, the last one overlapping the one before.
constexpr size_t kPlaceholderWords = (kPlaceholderSize + sizeof(Word) - 1) / sizeof(Word);
constexpr size_t PlaceholderWordAt(size_t i) {
  return i + 1 < kPlaceholderWords ? i * sizeof(Word) : kPlaceholderSize - sizeof(Word);
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Four byte values, each in every byte of a block.
struct Needles {
  Vector vector[4] = {};
  Word word[4] = {};
};

// How many bytes of the block at `p` come before the first that matters:
// kBlockSize when none does.
size_t TextInBlock(const char* p, const Needles& needles) {
  Word found[2];
  if constexpr (kCompareVectors) {
    Vector x;
    std::memcpy(&x, p, sizeof x);
    const auto equal = (x == needles.vector[0]) | (x == needles.vector[1]) |
                       (x == needles.vector[2]) | (x == needles.vector[3]);
    std::memcpy(found, &equal, sizeof found);
  } else {
    for (size_t i = 0; i < 2; ++i) {
      Word x;
      std::memcpy(&x, p + i * sizeof(Word), sizeof x);
      found[i] = ZeroBytes(x ^ needles.word[0]) | ZeroBytes(x ^ needles.word[1]) |
                 ZeroBytes(x ^ needles.word[2]) | ZeroBytes(x ^ needles.word[3]);
    }
  }
  // Without a branch on which half: a word with no mark counts 64 zeros.
  const size_t in_first = static_cast<size_t>(std::countr_zero(found[0])) / 8;
  const size_t in_second = sizeof(Word) + static_cast<size_t>(std::countr_zero(found[1])) / 8;
  return found[0] != 0 ? in_first : in_second;
}

}  // namespace

// The rewrite is three steps over one stream, each a byte at a time where it
// matters:
//   the file's lines     a NUL ends the text, each line ending becomes CR LF
//   the matcher          the placeholder, found left to right and replaced
//   the copy's lines     the same rule again, on what the matcher writes
// Most bytes are none of NUL, CR, LF and a possible start of the placeholder:
// they pass all three unchanged, and go to the copy in runs.
class ConfigurationRewriter::Pass {
 public:
  Pass(std::string_view client_dir, const unsigned char* upper, Sink sink, size_t output_size);

  void Feed(const char* p, const char* end);
  void Finish();
  bool Done() const { return file_.Ended() || copy_.Ended(); }

 private:
  const char* CopyText(const char* p, const char* end);
  const char* ReadLineEnd(const char* p, const char* end);
  void Join(std::string_view joined);
  const char* Match(const char* p, const char* end, const Key* keys);
  const char* MatchFrom(const char* p, const char* end, const Key* keys);
  bool SpelledAsPlaceholder(const char* p) const;
  void WriteClientDirectory();
  void Write(std::string_view text);
  void WriteByte(char c);
  void Put(const char* p, size_t size);
  void PutAndFlush(const char* p, size_t size);
  void Flush();

  const std::string client_dir_;
  bool client_dir_is_line_text_;  // not empty, and no NUL, CR or LF
  Sink sink_;
  Key pattern_[kPlaceholderSize];  // the placeholder in upper case
  Key file_keys_[256];             // for bytes read straight from the file
  Key joined_keys_[256];           // for bytes the file's lines wrote
  bool matters_[256];              // the bytes that are not plain text
  bool few_that_matter_ = false;   // at most four: the needles
  bool line_end_may_match_;        // CR or LF may start the placeholder
  Needles needles_;
  // The placeholder in small and in capital letters where the mapping agrees.
  char small_[kPlaceholderSize];
  char capital_[kPlaceholderSize];

  Lines file_;
  // The joined text that may be the start of a placeholder, not yet written.
  char hold_[kPlaceholderSize] = {};
  size_t held_ = 0;
  Lines copy_;

  const std::unique_ptr<char[]> output_;
  const size_t output_size_;
  size_t used_ = 0;
};

ConfigurationRewriter::Pass::Pass(std::string_view client_dir, const unsigned char* upper,
                                  Sink sink, size_t output_size)
    : client_dir_(client_dir),
      sink_(std::move(sink)),
      output_(new char[std::max<size_t>(output_size, 1)]),
      output_size_(std::max<size_t>(output_size, 1)) {
  for (size_t i = 0; i < kPlaceholderSize; ++i) {
    const char c = kPlaceholder[i];
    pattern_[i] = upper[Byte(c)];
    small_[i] = upper[Byte(AsciiLower(c))] == pattern_[i] ? AsciiLower(c) : c;
    capital_[i] = upper[Byte(AsciiUpper(c))] == pattern_[i] ? AsciiUpper(c) : c;
  }
  std::string that_matter;
  for (int c = 0; c < 256; ++c) {
    joined_keys_[c] = upper[c];
    file_keys_[c] = IsLineByte(static_cast<char>(c)) ? kStop : upper[c];
    matters_[c] = file_keys_[c] == kStop || file_keys_[c] == pattern_[0];
    if (matters_[c]) that_matter += static_cast<char>(c);
  }
  client_dir_is_line_text_ =
      !client_dir_.empty() && std::none_of(client_dir_.begin(), client_dir_.end(), IsLineByte);
  line_end_may_match_ = upper[Byte('\r')] == pattern_[0] || upper[Byte('\n')] == pattern_[0];
  // Usually NUL, CR, LF and '%'.
  few_that_matter_ = kCompareBlocks && that_matter.size() <= std::size(needles_.word);
  if (!few_that_matter_) return;
  that_matter.resize(std::size(needles_.word), that_matter[0]);
  for (size_t i = 0; i < std::size(needles_.word); ++i) {
    // cppcheck does not know vector types: the sum is the byte in every lane.
    // cppcheck-suppress constStatement
    needles_.vector[i] = Vector{} + Byte(that_matter[i]);
    needles_.word[i] = kOnes * Byte(that_matter[i]);
  }
}

void ConfigurationRewriter::Pass::Feed(const char* p, const char* const end) {
  while (p < end && !Done()) {
    if (held_ == 0 && !IsLineByte(*p)) {
      p = CopyText(p, end);
      if (p == end) return;
    }
    if (IsLineByte(*p)) {
      p = ReadLineEnd(p, end);
    } else {
      file_.ReadText();
      p = Match(p, end, file_keys_);
    }
  }
}

void ConfigurationRewriter::Pass::Finish() {
  if (file_.Close()) Join(kCrLf);
  // Too few bytes are left for a placeholder: what was held is plain text.
  Write(std::string_view(hold_, std::exchange(held_, 0)));
  if (copy_.Close()) Put(kCrLf.data(), kCrLf.size());
  Flush();
}

// Copies the file from `p` on (a byte that is not NUL, CR or LF) into the copy
// up to the first byte it cannot take where it stands, and returns that byte
// (`end` when there is none). On the way it takes the line endings and the
// spelled placeholders it meets, as long as nothing is held and they reach the
// copy unchanged: a line ending as CR LF, a placeholder as a client directory
// that is a run of text. So both lines stay in the same state: within a line
// of text, or just past its ending.
inline const char* ConfigurationRewriter::Pass::CopyText(const char* p, const char* end) {
  const char* const start = p;
  bool in_line = true;  // what was taken last: text, or a line ending
  if (few_that_matter_ && output_size_ >= kStepSize) {
    // In locals: the compiler must assume that a store into the output
    // changes any member.
    const Needles& needles = needles_;
    char* const output = output_.get();
    const size_t last_step_at = output_size_ - kStepSize;
    size_t used = used_;
    while (static_cast<size_t>(end - p) >= kBlockSize) {
      if (used > last_step_at) {
        used_ = used;
        Flush();
        used = 0;
      }
      // The block is copied before it is looked at: the bytes after the first
      // that matters are not counted, and the next ones overwrite them.
      std::memcpy(output + used, p, kBlockSize);
      const size_t text = TextInBlock(p, needles);
      used += text;
      p += text;
      in_line = in_line || text != 0;
      if (text == kBlockSize) continue;
      const char c = *p;
      if (c == '\n' || c == '\r') {
        if (line_end_may_match_ || end - p < 2) break;  // an LF may follow
        p += c == '\r' && p[1] == '\n' ? 2 : 1;
        std::memcpy(output + used, kCrLf.data(), kCrLf.size());
        used += kCrLf.size();
        in_line = false;
        continue;
      }
      if (c == '\0') break;
      // A possible start of the placeholder, already in the output: text when
      // the next byte neither goes on with it nor leaves it open.
      const Key next = file_keys_[Byte(p[1])];
      if (next != pattern_[1] && next != kStop) {
        ++p;
        ++used;
        in_line = true;
        continue;
      }
      if (!client_dir_is_line_text_ || static_cast<size_t>(end - p) < kPlaceholderSize ||
          !SpelledAsPlaceholder(p)) {
        break;
      }
      p += kPlaceholderSize;
      used_ = used;
      Put(client_dir_.data(), client_dir_.size());
      used = used_;
      in_line = true;
    }
    used_ = used;
  }
  // The last bytes of the piece, too few for a block.
  const char* const text = p;
  while (p < end && !matters_[Byte(*p)]) ++p;
  Put(text, static_cast<size_t>(p - text));
  if (p == start) return p;
  if (in_line || p != text) {
    file_.ReadText();
    copy_.ReadText();
  } else {
    file_.ReadLineEnd();
    copy_.ReadLineEnd();
  }
  return p;
}

// A NUL, CR or LF of the file at `p`, with the LF of a CR LF; returns the
// byte after them.
inline const char* ConfigurationRewriter::Pass::ReadLineEnd(const char* p, const char* end) {
  const char c = *p++;
  if (file_.Read(c) == Lines::Step::kLineEnd) {
    // Where neither CR nor LF can start the placeholder, the joined CR LF
    // goes to the copy as it is, and ends a line there too.
    if (held_ == 0 && !line_end_may_match_) {
      if (copy_.ReadLineEnd()) Put(kCrLf.data(), kCrLf.size());
    } else {
      Join(kCrLf);
    }
  }
  if (c == '\r' && p < end && *p == '\n') file_.Read(*p++);
  return p;
}

// Bytes that the file's lines wrote into the joined text.
inline void ConfigurationRewriter::Pass::Join(std::string_view joined) {
  const char* const end = joined.data() + joined.size();
  for (const char* p = joined.data(); p < end;) p = Match(p, end, joined_keys_);
}

// The placeholder matcher. The joined text goes on from the bytes held with
// the bytes from `p` on; it decides what it can about them and returns the
// first byte it did not take. A byte whose key is kStop, like the end, is
// where what is known ends: the bytes before it that begin a placeholder are
// held. Never called at such a byte with nothing held.
inline const char* ConfigurationRewriter::Pass::Match(const char* p, const char* end,
                                                      const Key* keys) {
  // Most bytes start no placeholder.
  if (held_ == 0 && keys[Byte(*p)] != pattern_[0]) {
    WriteByte(*p);
    return p + 1;
  }
  return MatchFrom(p, end, keys);
}

const char* ConfigurationRewriter::Pass::MatchFrom(const char* p, const char* end,
                                                   const Key* keys) {
  if (held_ == 0 && static_cast<size_t>(end - p) >= kPlaceholderSize && SpelledAsPlaceholder(p)) {
    WriteClientDirectory();
    return p + kPlaceholderSize;
  }
  const Key* const pattern = pattern_ + held_;
  const size_t wanted = std::min(kPlaceholderSize - held_, static_cast<size_t>(end - p));
  size_t n = 0;
  while (n < wanted && keys[Byte(p[n])] == pattern[n]) ++n;
  const char* const q = p + n;
  const size_t matched = held_ + n;
  if (matched == kPlaceholderSize) {
    held_ = 0;
    WriteClientDirectory();
    return q;
  }
  if (q == end || keys[Byte(*q)] == kStop) {
    std::copy(p, q, hold_ + held_);
    held_ = matched;
    return q;
  }
  // No placeholder starts at the first byte: it is text, and the search
  // resumes at the byte after it.
  if (held_ == 0) {
    WriteByte(*p);
    return p + 1;
  }
  char rest[kPlaceholderSize];
  const size_t rest_size = held_ - 1;
  std::copy(hold_ + 1, hold_ + held_, rest);
  held_ = 0;
  WriteByte(hold_[0]);
  Join(std::string_view(rest, rest_size));
  return p;
}

// Whether the bytes at `p` are the placeholder in some mix of small and
// capital letters, compared a block at a time: so it is spelled wherever it
// is found in practice. A spelling with other bytes that the mapping gives
// the same upper case is left to the comparison through the mapping.
inline bool ConfigurationRewriter::Pass::SpelledAsPlaceholder(const char* p) const {
  if constexpr (kCompareVectors) {
    for (const size_t at : {size_t{0}, kBlockSize, kPlaceholderSize - kBlockSize}) {
      Vector x, small, capital;
      std::memcpy(&x, p + at, sizeof x);
      std::memcpy(&small, small_ + at, sizeof small);
      std::memcpy(&capital, capital_ + at, sizeof capital);
      const auto same = (x == small) | (x == capital);
      Word halves[2];
      std::memcpy(halves, &same, sizeof halves);
      if ((halves[0] & halves[1]) != ~Word{0}) return false;
    }
    return true;
  }
  for (size_t i = 0; i < kPlaceholderWords; ++i) {
    Word x, small, capital;
    std::memcpy(&x, p + PlaceholderWordAt(i), sizeof x);
    std::memcpy(&small, small_ + PlaceholderWordAt(i), sizeof small);
    std::memcpy(&capital, capital_ + PlaceholderWordAt(i), sizeof capital);
    if ((ExactZeroBytes(x ^ small) | ExactZeroBytes(x ^ capital)) != kHighs) return false;
  }
  return true;
}

void ConfigurationRewriter::Pass::WriteClientDirectory() {
  if (!client_dir_is_line_text_) return Write(client_dir_);
  Put(client_dir_.data(), client_dir_.size());
  copy_.ReadText();
}

// Text of the copy that may hold NUL, CR and LF.
void ConfigurationRewriter::Pass::Write(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && !copy_.Ended()) {
    const char* const run_end = std::find_if(p, end, IsLineByte);
    if (run_end != p) {
      Put(p, static_cast<size_t>(run_end - p));
      copy_.ReadText();
    }
    p = run_end;
    if (p < end) WriteByte(*p++);
  }
}

inline void ConfigurationRewriter::Pass::WriteByte(char c) {
  switch (copy_.Read(c)) {
    case Lines::Step::kText:
      Put(&c, 1);
      return;
    case Lines::Step::kLineEnd:
      Put(kCrLf.data(), kCrLf.size());
      return;
    case Lines::Step::kNothing:
      return;
  }
}

// Into the output buffer, handed to the sink each time it is full.
inline void ConfigurationRewriter::Pass::Put(const char* p, size_t size) {
  if (size < output_size_ - used_) {
    std::memcpy(output_.get() + used_, p, size);
    used_ += size;
    return;
  }
  PutAndFlush(p, size);
}

void ConfigurationRewriter::Pass::PutAndFlush(const char* p, size_t size) {
  while (size > 0) {
    const size_t part = std::min(size, output_size_ - used_);
    std::memcpy(output_.get() + used_, p, part);
    used_ += part;
    p += part;
    size -= part;
    if (used_ == output_size_) Flush();
  }
}

void ConfigurationRewriter::Pass::Flush() {
  if (used_ == 0) return;
  sink_(std::string_view(output_.get(), std::exchange(used_, 0)));
}

ConfigurationRewriter::ConfigurationRewriter(std::string_view client_dir,
                                             const unsigned char* upper, Sink sink,
                                             size_t output_size)
    : pass_(std::make_unique<Pass>(client_dir, upper, std::move(sink), output_size)) {}

ConfigurationRewriter::~ConfigurationRewriter() = default;

void ConfigurationRewriter::Feed(std::string_view piece) {
  pass_->Feed(piece.data(), piece.data() + piece.size());
}

void ConfigurationRewriter::Finish() { pass_->Finish(); }

bool ConfigurationRewriter::Done() const { return pass_->Done(); }
