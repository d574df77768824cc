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

// The scan for the bytes that matter compares blocks of them with up to four
// byte values at once: vectors of sixteen bytes on a 64-bit processor (every
// one has them: SSE2, NEON), and words of eight, which a 32-bit build uses
// throughout (the Windows build assumes no SSE2, without which the compiler
// would take a vector apart into bytes) and a 64-bit one for the last bytes.
using Word = std::uint64_t;
using Vector = unsigned char __attribute__((vector_size(16)));
constexpr bool kCompareVectors = sizeof(void*) >= 8;
constexpr Word kOnes = ~Word{0} / 0xFF;
constexpr Word kHighs = kOnes * 0x80;

// The high bit of each zero byte of `x`. A borrow can run on from a zero
// byte and mark the bytes above it, so only the lowest mark is exact.
constexpr Word ZeroBytes(Word x) { return (x - kOnes) & ~x & kHighs; }

// The lowest mark is the first byte in memory on a little-endian processor;
// elsewhere the scan goes a byte at a time.
constexpr bool kCompareBlocks = std::endian::native == std::endian::little;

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
  const char* NextThatMatters(const char* p, const char* end) const;
  void ReadLineEnd(char c);
  void Join(std::string_view joined);
  const char* Match(const char* p, const char* end, const Key* keys);
  const char* MatchFrom(const char* p, const char* end, const Key* keys);
  void Write(std::string_view text);
  void WriteByte(char c);
  void WriteText(const char* p, size_t size);
  void Put(const char* p, size_t size);
  void PutAndFlush(const char* p, size_t size);
  void Flush();

  const std::string client_dir_;
  Sink sink_;
  Key pattern_[kPlaceholderSize];  // the placeholder in upper case
  Key file_keys_[256];             // for bytes read straight from the file
  Key joined_keys_[256];           // for bytes the file's lines wrote
  bool matters_[256];              // the bytes that are not plain text
  bool few_that_matter_ = false;   // at most four: the needles
  Vector vector_needles_[4] = {};  // each of them in every byte of a block
  Word word_needles_[4] = {};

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
  for (size_t i = 0; i < kPlaceholderSize; ++i) pattern_[i] = upper[Byte(kPlaceholder[i])];
  std::string that_matter;
  for (int c = 0; c < 256; ++c) {
    joined_keys_[c] = upper[c];
    file_keys_[c] = IsLineByte(static_cast<char>(c)) ? kStop : upper[c];
    matters_[c] = file_keys_[c] == kStop || file_keys_[c] == pattern_[0];
    if (matters_[c]) that_matter += static_cast<char>(c);
  }
  // Usually NUL, CR, LF and '%'.
  few_that_matter_ = kCompareBlocks && that_matter.size() <= std::size(word_needles_);
  if (!few_that_matter_) return;
  that_matter.resize(std::size(word_needles_), that_matter[0]);
  for (size_t i = 0; i < std::size(word_needles_); ++i) {
    vector_needles_[i] = Vector{} + Byte(that_matter[i]);
    word_needles_[i] = kOnes * Byte(that_matter[i]);
  }
}

void ConfigurationRewriter::Pass::Feed(const char* p, const char* const end) {
  while (p < end && !Done()) {
    if (held_ == 0) {
      const char* const text_end = NextThatMatters(p, end);
      if (text_end != p) {
        file_.ReadText();
        WriteText(p, static_cast<size_t>(text_end - p));
        p = text_end;
        if (p == end) return;
      }
    }
    if (IsLineByte(*p)) {
      ReadLineEnd(*p++);
      continue;
    }
    file_.ReadText();
    p = Match(p, end, file_keys_);
  }
}

void ConfigurationRewriter::Pass::Finish() {
  if (file_.Close()) Join(kCrLf);
  // Too few bytes are left for a placeholder: what was held is plain text.
  Write(std::string_view(hold_, std::exchange(held_, 0)));
  if (copy_.Close()) Put(kCrLf.data(), kCrLf.size());
  Flush();
}

// The first byte from `p` on that is NUL, CR, LF or may start a placeholder;
// `end` when there is none. A block at a time where those are at most four
// byte values (the usual NUL, CR, LF and '%'), else a byte at a time.
inline const char* ConfigurationRewriter::Pass::NextThatMatters(const char* p,
                                                                const char* end) const {
  if (few_that_matter_) {
    if constexpr (kCompareVectors) {
      for (; static_cast<size_t>(end - p) >= sizeof(Vector); p += sizeof(Vector)) {
        Vector x;
        std::memcpy(&x, p, sizeof x);
        const auto found = (x == vector_needles_[0]) | (x == vector_needles_[1]) |
                           (x == vector_needles_[2]) | (x == vector_needles_[3]);
        Word halves[2];
        std::memcpy(halves, &found, sizeof halves);
        if (halves[0] != 0) return p + std::countr_zero(halves[0]) / 8;
        if (halves[1] != 0) return p + 8 + std::countr_zero(halves[1]) / 8;
      }
    }
    for (; static_cast<size_t>(end - p) >= sizeof(Word); p += sizeof(Word)) {
      Word x;
      std::memcpy(&x, p, sizeof x);
      const Word found = ZeroBytes(x ^ word_needles_[0]) | ZeroBytes(x ^ word_needles_[1]) |
                         ZeroBytes(x ^ word_needles_[2]) | ZeroBytes(x ^ word_needles_[3]);
      if (found != 0) return p + std::countr_zero(found) / 8;
    }
  }
  while (p < end && !matters_[Byte(*p)]) ++p;
  return p;
}

// A NUL, CR or LF of the file.
void ConfigurationRewriter::Pass::ReadLineEnd(char c) {
  if (file_.Read(c) == Lines::Step::kLineEnd) Join(kCrLf);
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
  const Key* const pattern = pattern_ + held_;
  const size_t wanted = std::min(kPlaceholderSize - held_, static_cast<size_t>(end - p));
  size_t n = 0;
  while (n < wanted && keys[Byte(p[n])] == pattern[n]) ++n;
  const char* const q = p + n;
  const size_t matched = held_ + n;
  if (matched == kPlaceholderSize) {
    held_ = 0;
    Write(client_dir_);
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

// Text of the copy that may hold NUL, CR and LF.
void ConfigurationRewriter::Pass::Write(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* const text_end = NextThatMatters(p, end);
    WriteText(p, static_cast<size_t>(text_end - p));
    if (text_end == end) return;
    WriteByte(*text_end);
    p = text_end + 1;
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

// Bytes of the copy that are none of NUL, CR and LF.
inline void ConfigurationRewriter::Pass::WriteText(const char* p, size_t size) {
  if (size == 0 || copy_.Ended()) return;
  copy_.ReadText();
  Put(p, size);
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
