#include "launch/rewrite.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/text.h"

std::string ClientDirectory(std::string_view client_path) {
  std::string directory = DirectoryPart(client_path);
  if (directory.size() >= 5) directory.erase(directory.size() - 5, 4);
  return directory;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

}  // namespace

std::optional<TextEncoding> EncodingOfStart(std::string_view start, bool complete) {
  for (const TextEncoding encoding :
       {TextEncoding::kUtf8, TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
    const std::string_view mark = ByteOrderMark(encoding);
    if (start.substr(0, mark.size()) == mark) return encoding;
    if (!complete && mark.substr(0, start.size()) == start) return std::nullopt;
  }
  return TextEncoding::kSingleByte;
}

std::string_view ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return kUtf8Mark;
    case TextEncoding::kUtf16Le:
      return kUtf16LeMark;
    case TextEncoding::kUtf16Be:
      return kUtf16BeMark;
    case TextEncoding::kSingleByte:
      break;
  }
  return {};
}

std::string Utf16Bytes(std::u16string_view text, TextEncoding encoding) {
  const bool big_endian = encoding == TextEncoding::kUtf16Be;
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

namespace {

constexpr size_t kPlaceholderSize = kPlaceholder.size();

// The rewrite reads a text a code unit at a time: a byte of single-byte text
// and of UTF-8 (char), a 16-bit unit of UTF-16 (char16_t), in the processor's
// byte order. Lane is the unit as an unsigned number.
template <typename Unit>
using Lane = std::make_unsigned_t<Unit>;

template <typename Unit>
constexpr Lane<Unit> Index(Unit c) {
  return static_cast<Lane<Unit>>(c);
}

template <typename Unit>
constexpr bool IsLineUnit(Unit c) {
  return c == Unit{'\0'} || c == Unit{'\r'} || c == Unit{'\n'};
}

template <typename Unit>
constexpr Unit kCrLf[] = {Unit{'\r'}, Unit{'\n'}};
constexpr size_t kCrLfSize = 2;

// The lines of a text, read a unit at a time. The rewrite reads two texts
// this way: the file, and the file's lines with the placeholders replaced.
// This is the one place that says where a line ends.
class Lines {
 public:
  enum class Step { kNothing, kText, kLineEnd };

  // What `c` adds to the lines as they are written: a unit of a line, the
  // end of one (written CR LF), or nothing: the LF of a CR LF, and whatever
  // comes after the NUL that ends the text.
  template <typename Unit>
  Step Read(Unit c) {
    if (ended_) return Step::kNothing;
    const bool after_cr = std::exchange(after_cr_, c == Unit{'\r'});
    switch (Index(c)) {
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
  // The NUL, CR or LF at `p`, with the LF of a CR LF when the piece holds it:
  // what Read of them gives; `p` goes past them.
  template <typename Unit>
  Step ReadEnding(const Unit*& p, const Unit* end) {
    const Unit c = *p++;
    const Step step = Read(c);
    if (c == Unit{'\r'} && p < end && *p == Unit{'\n'}) Read(*p++);
    return step;
  }
  // A run of units that are none of NUL, CR and LF.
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

// What the placeholder matcher compares: a unit's upper case, or kStop for a
// unit that reaches the joined text only through the file's lines (NUL, CR
// and LF, read straight from the file). The mapping covers the units below
// 256; every other unit is its own upper case, which no letter of the
// placeholder has.
template <typename Unit>
using Key = std::conditional_t<sizeof(Unit) == 1, std::uint16_t, std::uint32_t>;
template <typename Unit>
constexpr Key<Unit> kStop = Key<Unit>{1} << (8 * sizeof(Unit));

template <typename Unit>
Key<Unit> KeyOf(const Key<Unit>* keys, Unit c) {
  if constexpr (sizeof(Unit) == 1) {
    return keys[Index(c)];
  } else {
    return Index(c) < 256 ? keys[Index(c)] : Key<Unit>{Index(c)};
  }
}

// The scan for the units that matter compares blocks of sixteen bytes with
// up to four unit values at once: as a vector on a 64-bit processor (every
// one has them: SSE2, NEON), as two words on a 32-bit one (the Windows build
// assumes no SSE2, without which the compiler would take a vector apart into
// bytes).
using Word = std::uint64_t;
using ByteVector = unsigned char __attribute__((vector_size(16)));
using UnitVector = std::uint16_t __attribute__((vector_size(16)));
template <typename Unit>
using Vector = std::conditional_t<sizeof(Unit) == 1, ByteVector, UnitVector>;
constexpr size_t kBlockBytes = 16;
template <typename Unit>
constexpr size_t kBlockSize = kBlockBytes / sizeof(Unit);
// The most that one step of the scan writes: a block, or the text of one
// before a line ending and the ending.
template <typename Unit>
constexpr size_t kStepSize = kBlockSize<Unit> + kCrLfSize;
constexpr bool kCompareVectors = sizeof(void*) >= 8;
template <typename Unit>
constexpr size_t kLaneBits = 8 * sizeof(Unit);
template <typename Unit>
constexpr size_t kLanesInWord = sizeof(Word) / sizeof(Unit);
template <typename Unit>
constexpr Word kOnes = ~Word{0} / Lane<Unit>(~Lane<Unit>{0});
template <typename Unit>
constexpr Word kHighs = kOnes<Unit> << (kLaneBits<Unit> - 1);

// The high bit of each zero lane of `x`. A borrow can run on from a zero lane
// and mark the lanes above it, so only the lowest mark is exact.
template <typename Unit>
[[maybe_unused]] constexpr Word ZeroLanes(Word x) {
  return (x - kOnes<Unit>)&~x & kHighs<Unit>;
}

// The lowest mark is the first unit in memory on a little-endian processor;
// elsewhere the scan goes a unit at a time.
constexpr bool kCompareBlocks = std::endian::native == std::endian::little;

// The high bit of each zero lane of `x`, and of no other lane.
template <typename Unit>
constexpr Word ExactZeroLanes(Word x) {
  constexpr Word highs = kHighs<Unit>;
  return ~(((x & ~highs) + ~highs) | x | ~highs);
}

// The placeholder as words, the last one overlapping the one before.
template <typename Unit>
constexpr size_t kPlaceholderWords =
    (kPlaceholderSize + kLanesInWord<Unit> - 1) / kLanesInWord<Unit>;
template <typename Unit>
constexpr size_t PlaceholderWordAt(size_t i) {
  return i + 1 < kPlaceholderWords<Unit> ? i * kLanesInWord<Unit>
                                         : kPlaceholderSize - kLanesInWord<Unit>;
}

// Four unit values, each in every lane of a block.
template <typename Unit>
struct Needles {
  Vector<Unit> vector[4] = {};
  Word word[4] = {};
};

// How many units of the block at `p` come before the first that matters:
// kBlockSize when none does.
template <typename Unit>
size_t TextInBlock(const Unit* p, const Needles<Unit>& needles) {
  Word found[2];
  if constexpr (kCompareVectors) {
    Vector<Unit> x;
    std::memcpy(&x, p, sizeof x);
    const auto equal = (x == needles.vector[0]) | (x == needles.vector[1]) |
                       (x == needles.vector[2]) | (x == needles.vector[3]);
    std::memcpy(found, &equal, sizeof found);
  } else {
    for (size_t i = 0; i < 2; ++i) {
      Word x;
      std::memcpy(&x, p + i * kLanesInWord<Unit>, sizeof x);
      found[i] = ZeroLanes<Unit>(x ^ needles.word[0]) | ZeroLanes<Unit>(x ^ needles.word[1]) |
                 ZeroLanes<Unit>(x ^ needles.word[2]) | ZeroLanes<Unit>(x ^ needles.word[3]);
    }
  }
  // Without a branch on which half: a word with no mark counts 64 zeros.
  const size_t in_first = static_cast<size_t>(std::countr_zero(found[0])) / kLaneBits<Unit>;
  const size_t in_second =
      kLanesInWord<Unit> + static_cast<size_t>(std::countr_zero(found[1])) / kLaneBits<Unit>;
  return found[0] != 0 ? in_first : in_second;
}

}  // namespace

class ConfigurationRewriter::Pass {
 public:
  virtual ~Pass() = default;
  virtual void Feed(std::string_view piece) = 0;
  virtual void Finish() = 0;
  virtual bool Done() const = 0;
};

namespace {

// The rewrite of a text of units, made of three steps over one stream, each a
// unit at a time where it matters:
//   the file's lines     a NUL ends the text, each line ending becomes CR LF
//   the matcher          the placeholder, found left to right and replaced
//   the copy's lines     the same rule again, on what the matcher writes
// Most units are none of NUL, CR, LF and a possible start of the placeholder:
// they pass all three unchanged, and go to the copy in runs.
template <typename Unit>
class UnitRewrite {
 public:
  using Text = std::basic_string_view<Unit>;
  using UnitSink = std::function<void(Text)>;

  UnitRewrite(Text client_dir, const unsigned char* upper, UnitSink sink, size_t output_size);

  void Feed(const Unit* p, const Unit* end);
  void Finish();
  bool Done() const { return file_.Ended() || copy_.Ended(); }
  // Text of the copy that is no line of it: the byte-order mark.
  void PutMark(Text mark) {
    if (!mark.empty()) Put(mark.data(), mark.size());
  }

 private:
  using KeyType = Key<Unit>;

  bool Matters(Unit c) const { return Index(c) < 256 && matters_[Index(c)]; }
  const Unit* CopyText(const Unit* p, const Unit* end);
  const Unit* ReadLineEnd(const Unit* p, const Unit* end);
  void Join(Text joined);
  const Unit* Match(const Unit* p, const Unit* end, const KeyType* keys);
  const Unit* MatchFrom(const Unit* p, const Unit* end, const KeyType* keys);
  const Unit* ReplaceSpelled(const Unit* p, const Unit* end);
  bool SpelledAsPlaceholder(const Unit* p) const;
  void WriteClientDirectory();
  void Write(Text text);
  void WriteUnit(Unit c);
  void Put(const Unit* p, size_t size);
  void PutAndFlush(const Unit* p, size_t size);
  void Flush();

  const std::basic_string<Unit> client_dir_;
  bool client_dir_is_line_text_;  // not empty, and no NUL, CR or LF
  UnitSink sink_;
  KeyType pattern_[kPlaceholderSize];  // the placeholder in upper case
  KeyType file_keys_[256];             // for units read straight from the file
  KeyType joined_keys_[256];           // for units the file's lines wrote
  bool matters_[256];                  // the units that are not plain text
  bool few_that_matter_ = false;       // at most four: the needles
  bool line_end_may_match_;            // CR or LF may start the placeholder
  Needles<Unit> needles_;
  // The placeholder in small and in capital letters where the mapping agrees.
  Unit small_[kPlaceholderSize];
  Unit capital_[kPlaceholderSize];

  Lines file_;
  // The joined text that may be the start of a placeholder, not yet written.
  Unit hold_[kPlaceholderSize] = {};
  size_t held_ = 0;
  Lines copy_;

  const std::unique_ptr<Unit[]> output_;
  const size_t output_size_;
  size_t used_ = 0;
};

template <typename Unit>
UnitRewrite<Unit>::UnitRewrite(Text client_dir, const unsigned char* upper, UnitSink sink,
                               size_t output_size)
    : client_dir_(client_dir),
      sink_(std::move(sink)),
      output_(new Unit[std::max<size_t>(output_size, 1)]),
      output_size_(std::max<size_t>(output_size, 1)) {
  for (size_t i = 0; i < kPlaceholderSize; ++i) {
    const char c = kPlaceholder[i];
    pattern_[i] = upper[static_cast<unsigned char>(c)];
    small_[i] = static_cast<Unit>(
        upper[static_cast<unsigned char>(AsciiLower(c))] == pattern_[i] ? AsciiLower(c) : c);
    capital_[i] = static_cast<Unit>(
        upper[static_cast<unsigned char>(AsciiUpper(c))] == pattern_[i] ? AsciiUpper(c) : c);
  }
  std::basic_string<Unit> that_matter;
  for (int c = 0; c < 256; ++c) {
    joined_keys_[c] = upper[c];
    file_keys_[c] = IsLineUnit(static_cast<Unit>(c)) ? kStop<Unit> : upper[c];
    matters_[c] = file_keys_[c] == kStop<Unit> || file_keys_[c] == pattern_[0];
    if (matters_[c]) that_matter += static_cast<Unit>(c);
  }
  client_dir_is_line_text_ = !client_dir_.empty() &&
                             std::none_of(client_dir_.begin(), client_dir_.end(), IsLineUnit<Unit>);
  line_end_may_match_ = upper[static_cast<unsigned char>('\r')] == pattern_[0] ||
                        upper[static_cast<unsigned char>('\n')] == pattern_[0];
  // Usually NUL, CR, LF and '%'.
  few_that_matter_ = kCompareBlocks && that_matter.size() <= std::size(needles_.word);
  if (!few_that_matter_) return;
  that_matter.resize(std::size(needles_.word), that_matter[0]);
  for (size_t i = 0; i < std::size(needles_.word); ++i) {
    // cppcheck does not know vector types: the sum is the unit in every lane.
    // cppcheck-suppress constStatement
    needles_.vector[i] = Vector<Unit>{} + Index(that_matter[i]);
    needles_.word[i] = kOnes<Unit> * Index(that_matter[i]);
  }
}

template <typename Unit>
void UnitRewrite<Unit>::Feed(const Unit* p, const Unit* const end) {
  while (p < end && !Done()) {
    if (held_ == 0 && !IsLineUnit(*p)) {
      p = CopyText(p, end);
      if (p == end) return;
    }
    if (IsLineUnit(*p)) {
      p = ReadLineEnd(p, end);
    } else {
      file_.ReadText();
      p = Match(p, end, file_keys_);
    }
  }
}

template <typename Unit>
void UnitRewrite<Unit>::Finish() {
  if (file_.Close()) Join(Text(kCrLf<Unit>, kCrLfSize));
  // Too few units are left for a placeholder: what was held is plain text.
  Write(Text(hold_, std::exchange(held_, 0)));
  if (copy_.Close()) Put(kCrLf<Unit>, kCrLfSize);
  Flush();
}

// Copies the file from `p` on (a unit that is not NUL, CR or LF) into the copy
// up to the first unit it cannot take where it stands, and returns that unit
// (`end` when there is none). On the way it takes the line endings and the
// spelled placeholders it meets, as long as nothing is held and they reach the
// copy unchanged, through the same steps as the rest of the rewrite. So both
// lines stay in the same state: within a line of text, or just past its
// ending.
template <typename Unit>
inline const Unit* UnitRewrite<Unit>::CopyText(const Unit* p, const Unit* end) {
  constexpr size_t block_size = kBlockSize<Unit>;
  const Unit* const start = p;
  bool in_line = true;  // what was taken last: text, or a line ending
  if (few_that_matter_ && output_size_ >= kStepSize<Unit>) {
    // In locals: the compiler must assume that a store into the output
    // changes any member.
    const Needles<Unit>& needles = needles_;
    Unit* const output = output_.get();
    const size_t last_step_at = output_size_ - kStepSize<Unit>;
    size_t used = used_;
    while (static_cast<size_t>(end - p) >= block_size) {
      if (used > last_step_at) {
        used_ = used;
        Flush();
        used = 0;
      }
      // The block is copied before it is looked at: the units after the first
      // that matters are not counted, and the next ones overwrite them.
      std::memcpy(output + used, p, kBlockBytes);
      const size_t text = TextInBlock(p, needles);
      used += text;
      p += text;
      in_line = in_line || text != 0;
      if (text == block_size) continue;
      const Unit c = *p;
      if (c == Unit{'\n'} || c == Unit{'\r'}) {
        if (line_end_may_match_) break;
        // The text before the ending is read first, as Feed would; after
        // it, the ending is a whole one (an LF after a CR read before ends
        // at once with its CR).
        if (in_line) file_.ReadText();
        file_.ReadEnding(p, end);
        std::memcpy(output + used, kCrLf<Unit>, sizeof kCrLf<Unit>);
        used += kCrLfSize;
        in_line = false;
        continue;
      }
      if (c == Unit{'\0'}) break;
      // A possible start of the placeholder, already in the output: text when
      // the next unit neither goes on with it nor leaves it open.
      const KeyType next = KeyOf(file_keys_, p[1]);
      if (next != pattern_[1] && next != kStop<Unit>) {
        ++p;
        ++used;
        in_line = true;
        continue;
      }
      if (!client_dir_is_line_text_) break;
      used_ = used;
      const Unit* const after = ReplaceSpelled(p, end);
      used = used_;
      if (after == p) break;
      p = after;
      in_line = true;
    }
    used_ = used;
  }
  // The last units of the piece, too few for a block.
  const Unit* const text = p;
  while (p < end && !Matters(*p)) ++p;
  Put(text, static_cast<size_t>(p - text));
  if (p == start) return p;
  // The file's lines have read every ending; the copy's take the last.
  if (in_line || p != text) {
    file_.ReadText();
    copy_.ReadText();
  } else {
    copy_.ReadLineEnd();
  }
  return p;
}

// A NUL, CR or LF of the file at `p`, with the LF of a CR LF; returns the
// unit after them.
template <typename Unit>
inline const Unit* UnitRewrite<Unit>::ReadLineEnd(const Unit* p, const Unit* end) {
  if (file_.ReadEnding(p, end) == Lines::Step::kLineEnd) {
    // Where neither CR nor LF can start the placeholder, the joined CR LF
    // goes to the copy as it is, and ends a line there too.
    if (held_ == 0 && !line_end_may_match_) {
      if (copy_.ReadLineEnd()) Put(kCrLf<Unit>, kCrLfSize);
    } else {
      Join(Text(kCrLf<Unit>, kCrLfSize));
    }
  }
  return p;
}

// Units that the file's lines wrote into the joined text.
template <typename Unit>
inline void UnitRewrite<Unit>::Join(Text joined) {
  const Unit* const end = joined.data() + joined.size();
  for (const Unit* p = joined.data(); p < end;) p = Match(p, end, joined_keys_);
}

// The placeholder matcher. The joined text goes on from the units held with
// the units from `p` on; it decides what it can about them and returns the
// first unit it did not take. A unit whose key is kStop, like the end, is
// where what is known ends: the units before it that begin a placeholder are
// held. Never called at such a unit with nothing held.
template <typename Unit>
inline const Unit* UnitRewrite<Unit>::Match(const Unit* p, const Unit* end, const KeyType* keys) {
  // Most units start no placeholder.
  if (held_ == 0 && KeyOf(keys, *p) != pattern_[0]) {
    WriteUnit(*p);
    return p + 1;
  }
  return MatchFrom(p, end, keys);
}

template <typename Unit>
const Unit* UnitRewrite<Unit>::MatchFrom(const Unit* p, const Unit* end, const KeyType* keys) {
  if (const Unit* const after = ReplaceSpelled(p, end); after != p) return after;
  const KeyType* const pattern = pattern_ + held_;
  const size_t wanted = std::min(kPlaceholderSize - held_, static_cast<size_t>(end - p));
  size_t n = 0;
  while (n < wanted && KeyOf(keys, p[n]) == pattern[n]) ++n;
  const Unit* const q = p + n;
  const size_t matched = held_ + n;
  if (matched == kPlaceholderSize) {
    held_ = 0;
    WriteClientDirectory();
    return q;
  }
  if (q == end || KeyOf(keys, *q) == kStop<Unit>) {
    std::copy(p, q, hold_ + held_);
    held_ = matched;
    return q;
  }
  // No placeholder starts at the first unit: it is text, and the search
  // resumes at the unit after it.
  if (held_ == 0) {
    WriteUnit(*p);
    return p + 1;
  }
  Unit rest[kPlaceholderSize];
  const size_t rest_size = held_ - 1;
  std::copy(hold_ + 1, hold_ + held_, rest);
  held_ = 0;
  WriteUnit(hold_[0]);
  Join(Text(rest, rest_size));
  return p;
}

// A placeholder spelled out whole from `p`, with nothing held, is replaced at
// once: returns the unit after it, or `p` when it is not there.
template <typename Unit>
inline const Unit* UnitRewrite<Unit>::ReplaceSpelled(const Unit* p, const Unit* end) {
  if (held_ != 0 || static_cast<size_t>(end - p) < kPlaceholderSize || !SpelledAsPlaceholder(p)) {
    return p;
  }
  WriteClientDirectory();
  return p + kPlaceholderSize;
}

// Whether the units at `p` are the placeholder in some mix of small and
// capital letters, compared a block at a time: so it is spelled wherever it
// is found in practice. A spelling with other units that the mapping gives
// the same upper case is left to the comparison through the mapping.
template <typename Unit>
inline bool UnitRewrite<Unit>::SpelledAsPlaceholder(const Unit* p) const {
  if constexpr (kCompareVectors) {
    constexpr size_t block_size = kBlockSize<Unit>;
    // The last block overlaps the one before.
    for (size_t next = 0;; next += block_size) {
      const size_t at = std::min(next, kPlaceholderSize - block_size);
      Vector<Unit> x, small, capital;
      std::memcpy(&x, p + at, sizeof x);
      std::memcpy(&small, small_ + at, sizeof small);
      std::memcpy(&capital, capital_ + at, sizeof capital);
      const auto same = (x == small) | (x == capital);
      Word halves[2];
      std::memcpy(halves, &same, sizeof halves);
      if ((halves[0] & halves[1]) != ~Word{0}) return false;
      if (at + block_size == kPlaceholderSize) return true;
    }
  }
  for (size_t i = 0; i < kPlaceholderWords<Unit>; ++i) {
    Word x, small, capital;
    std::memcpy(&x, p + PlaceholderWordAt<Unit>(i), sizeof x);
    std::memcpy(&small, small_ + PlaceholderWordAt<Unit>(i), sizeof small);
    std::memcpy(&capital, capital_ + PlaceholderWordAt<Unit>(i), sizeof capital);
    if ((ExactZeroLanes<Unit>(x ^ small) | ExactZeroLanes<Unit>(x ^ capital)) != kHighs<Unit>) {
      return false;
    }
  }
  return true;
}

template <typename Unit>
void UnitRewrite<Unit>::WriteClientDirectory() {
  if (!client_dir_is_line_text_) return Write(client_dir_);
  Put(client_dir_.data(), client_dir_.size());
  copy_.ReadText();
}

// Text of the copy that may hold NUL, CR and LF.
template <typename Unit>
void UnitRewrite<Unit>::Write(Text text) {
  const Unit* p = text.data();
  const Unit* const end = p + text.size();
  while (p < end && !copy_.Ended()) {
    const Unit* const run_end = std::find_if(p, end, IsLineUnit<Unit>);
    if (run_end != p) {
      Put(p, static_cast<size_t>(run_end - p));
      copy_.ReadText();
    }
    p = run_end;
    if (p < end) WriteUnit(*p++);
  }
}

template <typename Unit>
inline void UnitRewrite<Unit>::WriteUnit(Unit c) {
  switch (copy_.Read(c)) {
    case Lines::Step::kText:
      Put(&c, 1);
      return;
    case Lines::Step::kLineEnd:
      Put(kCrLf<Unit>, kCrLfSize);
      return;
    case Lines::Step::kNothing:
      return;
  }
}

// Into the output buffer, handed to the sink each time it is full.
template <typename Unit>
inline void UnitRewrite<Unit>::Put(const Unit* p, size_t size) {
  if (size < output_size_ - used_) {
    std::memcpy(output_.get() + used_, p, size * sizeof(Unit));
    used_ += size;
    return;
  }
  PutAndFlush(p, size);
}

template <typename Unit>
void UnitRewrite<Unit>::PutAndFlush(const Unit* p, size_t size) {
  while (size > 0) {
    const size_t part = std::min(size, output_size_ - used_);
    std::memcpy(output_.get() + used_, p, part * sizeof(Unit));
    used_ += part;
    p += part;
    size -= part;
    if (used_ == output_size_) Flush();
  }
}

template <typename Unit>
void UnitRewrite<Unit>::Flush() {
  if (used_ == 0) return;
  sink_(Text(output_.get(), std::exchange(used_, 0)));
}

// Single-byte text and UTF-8: the file's bytes are the units.
class ByteText final : public ConfigurationRewriter::Pass {
 public:
  ByteText(std::string_view mark, std::string_view client_dir, const unsigned char* upper,
           ConfigurationRewriter::Sink sink, size_t output_size)
      : mark_left_(mark.size()), rewrite_(client_dir, upper, std::move(sink), output_size) {
    rewrite_.PutMark(mark);
  }

  void Feed(std::string_view piece) override {
    const size_t mark = std::min(mark_left_, piece.size());
    mark_left_ -= mark;
    piece.remove_prefix(mark);
    rewrite_.Feed(piece.data(), piece.data() + piece.size());
  }
  void Finish() override { rewrite_.Finish(); }
  bool Done() const override { return rewrite_.Done(); }

 private:
  size_t mark_left_;  // the bytes of the file's mark not yet fed
  UnitRewrite<char> rewrite_;
};

// UTF-16: the file's bytes are read into units, and the copy's units written
// as bytes, in the file's byte order.
class Utf16Text final : public ConfigurationRewriter::Pass {
 public:
  Utf16Text(bool big_endian, std::string_view client_dir, const unsigned char* upper,
            ConfigurationRewriter::Sink sink, size_t output_size)
      : swap_(big_endian != (std::endian::native == std::endian::big)),
        sink_(std::move(sink)),
        output_size_(std::max<size_t>(output_size, 1)),
        bytes_(new char[2 * std::max<size_t>(output_size / 2, 1)]),
        rewrite_(
            ReadUnits(client_dir), upper, [this](std::u16string_view units) { WriteUnits(units); },
            std::max<size_t>(output_size / 2, 1)) {
    const char16_t mark = 0xFEFF;
    rewrite_.PutMark(std::u16string_view(&mark, 1));
  }

  void Feed(std::string_view piece) override {
    const size_t mark = std::min(mark_left_, piece.size());
    mark_left_ -= mark;
    piece.remove_prefix(mark);
    const char* p = piece.data();
    const char* const end = p + piece.size();
    // A unit cut between two pieces.
    if (has_odd_byte_ && p < end) {
      const char pair[2] = {odd_byte_, *p++};
      has_odd_byte_ = false;
      char16_t unit;
      Read(pair, 1, &unit);
      rewrite_.Feed(&unit, &unit + 1);
    }
    while (end - p >= 2 && !rewrite_.Done()) {
      const size_t n = std::min(static_cast<size_t>(end - p) / 2, std::size(units_));
      Read(p, n, units_);
      rewrite_.Feed(units_, units_ + n);
      p += 2 * n;
    }
    if (p < end && !rewrite_.Done()) {
      odd_byte_ = *p;
      has_odd_byte_ = true;
    }
  }
  // An odd last byte is half a unit: no text.
  void Finish() override { rewrite_.Finish(); }
  bool Done() const override { return rewrite_.Done(); }

 private:
  // `n` units from the bytes at `p`.
  void Read(const char* p, size_t n, char16_t* units) const {
    if (swap_) {
      SwapPairs(p, 2 * n, reinterpret_cast<char*>(units));
    } else {
      std::memcpy(units, p, 2 * n);
    }
  }

  // The bytes of each unit the other way round, four units a word.
  static void SwapPairs(const char* from, size_t size, char* to) {
    constexpr Word kLow = ~Word{0} / 0xFFFF * 0xFF;  // the low byte of each unit
    size_t at = 0;
    for (; size - at >= sizeof(Word); at += sizeof(Word)) {
      Word x;
      std::memcpy(&x, from + at, sizeof x);
      x = (x >> 8 & kLow) | (x & kLow) << 8;
      std::memcpy(to + at, &x, sizeof x);
    }
    for (; at + 1 < size; at += 2) {
      const char first = from[at];
      to[at] = from[at + 1];
      to[at + 1] = first;
    }
  }

  std::u16string ReadUnits(std::string_view bytes) const {
    std::u16string units(bytes.size() / 2, u'\0');
    Read(bytes.data(), units.size(), units.data());
    return units;
  }

  // The sink's pieces stay within the output size in bytes, even where it is
  // smaller than a unit.
  void WriteUnits(std::u16string_view units) {
    const char* bytes = reinterpret_cast<const char*>(units.data());
    if (swap_) {
      SwapPairs(bytes, 2 * units.size(), bytes_.get());
      bytes = bytes_.get();
    }
    const size_t size = 2 * units.size();
    for (size_t at = 0; at < size; at += output_size_) {
      sink_(std::string_view(bytes + at, std::min(output_size_, size - at)));
    }
  }

  const bool swap_;  // the file's byte order is not the processor's
  ConfigurationRewriter::Sink sink_;
  const size_t output_size_;
  const std::unique_ptr<char[]> bytes_;  // a piece of the copy in swapped order
  size_t mark_left_ = 2;
  bool has_odd_byte_ = false;
  char odd_byte_ = 0;
  char16_t units_[16 * 1024] = {};  // a piece of the file as units
  UnitRewrite<char16_t> rewrite_;
};

}  // namespace

ConfigurationRewriter::ConfigurationRewriter(std::string_view client_dir,
                                             const unsigned char* upper, Sink sink,
                                             size_t output_size)
    : ConfigurationRewriter(TextEncoding::kSingleByte, client_dir, upper, std::move(sink),
                            output_size) {}

ConfigurationRewriter::ConfigurationRewriter(TextEncoding encoding, std::string_view client_dir,
                                             const unsigned char* upper, Sink sink,
                                             size_t output_size) {
  switch (encoding) {
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      pass_ = std::make_unique<Utf16Text>(encoding == TextEncoding::kUtf16Be, client_dir, upper,
                                          std::move(sink), output_size);
      return;
    case TextEncoding::kSingleByte:
    case TextEncoding::kUtf8:
      break;
  }
  pass_ = std::make_unique<ByteText>(ByteOrderMark(encoding), client_dir, upper, std::move(sink),
                                     output_size);
}

ConfigurationRewriter::~ConfigurationRewriter() = default;

void ConfigurationRewriter::Feed(std::string_view piece) { pass_->Feed(piece); }

void ConfigurationRewriter::Finish() { pass_->Finish(); }

bool ConfigurationRewriter::Done() const { return pass_->Done(); }
