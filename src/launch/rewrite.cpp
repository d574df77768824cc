#include "launch/rewrite.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "launch/line_rule.h"
#include "launch/placeholder_matcher.h"
#include "launch/unit_scanner.h"

class ConfigurationRewriter::Pass {
 public:
  virtual ~Pass() = default;
  virtual void Feed(std::string_view piece) = 0;
  virtual void Finish() = 0;
  virtual bool Done() const = 0;
};

namespace {

template <typename Unit>
using UnitSink = std::function<void(const Unit*, size_t)>;

// The copy as the matcher writes it: split into lines again where that can
// change it, and gathered into pieces for the sink.
template <typename Unit>
class CopyWriter {
 public:
  // `split_again` is false when the copy's line rule cannot change the text,
  // which then goes to the output as it is.
  CopyWriter(std::basic_string_view<Unit> client_dir, bool split_again, UnitSink<Unit> sink,
             size_t output_units)
      : client_dir_(client_dir),
        split_again_(split_again),
        sink_(std::move(sink)),
        output_(new Unit[output_units]),
        output_size_(output_units) {}

  void Write(const Unit* p, size_t size) {
    if (!split_again_) return Put(p, size);
    const Unit* const end = p + size;
    while (p < end && !lines_.Ended()) {
      const Unit* const line_unit = std::find_if(p, end, LineRule<Unit>::IsLineUnit);
      if (line_unit != p) {
        lines_.Text();
        Put(p, static_cast<size_t>(line_unit - p));
      }
      if (line_unit == end) return;
      if (lines_.EndsLine(*line_unit)) Put(LineRule<Unit>::kCrLf, 2);
      p = line_unit + 1;
    }
  }
  void WriteClientDirectory() { Write(client_dir_.data(), client_dir_.size()); }
  // A CR LF of the joined text; straight into the output when the copy is
  // not split again and the output has room.
  void WriteLineEnd() {
    const size_t used = used_;
    if (split_again_ || output_size_ - used < 2) return Write(LineRule<Unit>::kCrLf, 2);
    output_[used] = Unit{'\r'};
    output_[used + 1] = Unit{'\n'};
    used_ = used + 2;
  }
  // Writes the run of text from `p` up to the next unit that `scanner` finds
  // and returns that unit: as Write(p, scanner.Next(p, end) - p), in one pass.
  const Unit* WriteToNext(const UnitScanner<Unit>& scanner, const Unit* p, const Unit* end) {
    if (split_again_) {
      const Unit* const next = scanner.Next(p, end);
      Write(p, static_cast<size_t>(next - p));
      return next;
    }
    for (;;) {
      const size_t room = output_size_ - used_;
      const Unit* const stop = p + std::min(room, static_cast<size_t>(end - p));
      const Unit* const next = scanner.CopyToNext(p, stop, output_.get() + used_);
      used_ += static_cast<size_t>(next - p);
      if (used_ == output_size_) sink_(output_.get(), std::exchange(used_, 0));
      if (next != stop || stop == end) return next;
      p = next;
    }
  }
  // Units of the copy that are no text of it: the byte-order mark.
  void PutMark(std::basic_string_view<Unit> mark) {
    if (!mark.empty()) Put(mark.data(), mark.size());
  }
  void Finish() {
    if (split_again_ && lines_.Close()) Put(LineRule<Unit>::kCrLf, 2);
    if (used_ != 0) sink_(output_.get(), std::exchange(used_, 0));
  }
  // True once a NUL in the client directory has ended the copy's text.
  bool Ended() const { return lines_.Ended(); }

 private:
  void Put(const Unit* p, size_t size) {
    if (size < output_size_ - used_) {
      std::memcpy(output_.get() + used_, p, size * sizeof(Unit));
      used_ += size;
      return;
    }
    while (size > 0) {
      const size_t part = std::min(size, output_size_ - used_);
      std::memcpy(output_.get() + used_, p, part * sizeof(Unit));
      used_ += part;
      p += part;
      size -= part;
      if (used_ == output_size_) sink_(output_.get(), std::exchange(used_, 0));
    }
  }

  const std::basic_string<Unit> client_dir_;
  const bool split_again_;
  LineRule<Unit> lines_;
  UnitSink<Unit> sink_;
  const std::unique_ptr<Unit[]> output_;
  const size_t output_size_;
  size_t used_ = 0;
};

// The copy's line rule changes the matcher's text only when the client
// directory holds a NUL, CR or LF, or when a CR or LF can be part of an
// occurrence (an upper-case mapping may make them compare equal to its
// letters). Otherwise every line of that text already ends in CR LF, and no
// occurrence sits between a CR and its LF.
template <typename Unit>
bool CopyNeedsSplitting(std::basic_string_view<Unit> client_dir, const unsigned char* upper) {
  if (std::any_of(client_dir.begin(), client_dir.end(), LineRule<Unit>::IsLineUnit)) return true;
  return std::any_of(kPlaceholder.begin(), kPlaceholder.end(), [upper](char c) {
    const unsigned char key = upper[static_cast<unsigned char>(c)];
    return key == upper[static_cast<unsigned char>('\r')] ||
           key == upper[static_cast<unsigned char>('\n')];
  });
}

// The rewrite of a text of units: the file's lines, joined with CR LF, go to
// the placeholder matcher, which writes the copy.
template <typename Unit>
class UnitRewrite {
 public:
  UnitRewrite(std::basic_string_view<Unit> client_dir, const unsigned char* upper,
              UnitSink<Unit> sink, size_t output_units)
      : copy_(client_dir, CopyNeedsSplitting(client_dir, upper), std::move(sink), output_units),
        matcher_(upper, copy_),
        scanner_(UnitsThatMatter(matcher_)),
        line_end_is_plain_(!matcher_.Starts(Unit{'\r'}) && !matcher_.Starts(Unit{'\n'})) {}

  // The text between the units that matter reaches the matcher in runs. While
  // the matcher holds the start of a possible placeholder, it takes the next
  // units itself, up to the next line unit, which goes to the line rule first.
  void Feed(const Unit* p, const Unit* const end) {
    while (p < end && !Done()) {
      if (matcher_.Holding()) {
        const Unit* const taken = matcher_.Decide(p, end);
        if (taken != p) {
          file_lines_.Text();
          p = taken;
          continue;
        }
      } else if (const Unit* const text_end = copy_.WriteToNext(scanner_, p, end); text_end != p) {
        // With nothing held, the text that passes the line rule and the
        // matcher unchanged goes to the copy as it is.
        file_lines_.Text();
        p = text_end;
      }
      if (p == end) return;
      // A line unit, a possible start, or the unit that ended a hold.
      if (!LineRule<Unit>::IsLineUnit(*p)) {
        file_lines_.Text();
        matcher_.Text(p, p + 1);
      } else if (file_lines_.EndsLine(*p)) {
        JoinLineEnd();
        // The LF of a CR LF, which the line rule takes as nothing, without a
        // search for it.
        if (end - p >= 2 && p[0] == Unit{'\r'} && p[1] == Unit{'\n'}) file_lines_.EndsLine(*++p);
      }
      ++p;
    }
  }
  void Finish() {
    if (file_lines_.Close()) JoinLineEnd();
    matcher_.Finish();
    copy_.Finish();
  }
  bool Done() const { return file_lines_.Ended() || copy_.Ended(); }
  void PutMark(std::basic_string_view<Unit> mark) { copy_.PutMark(mark); }

 private:
  using Matcher = PlaceholderMatcher<Unit, CopyWriter<Unit>>;

  // The CR LF that ends a line of the file, into the joined text.
  void JoinLineEnd() {
    const Unit* const crlf = LineRule<Unit>::kCrLf;
    if (!matcher_.Holding() && line_end_is_plain_) return copy_.WriteLineEnd();
    matcher_.Text(crlf, crlf + 2);
  }

  // The units looked at one by one: the line units, and the units that can
  // begin the placeholder. Every other unit is text that both the line rule
  // and the matcher pass on unchanged.
  static UnitScanner<Unit> UnitsThatMatter(const Matcher& matcher) {
    bool matters[256];
    for (int c = 0; c < 256; ++c) {
      const auto unit = static_cast<Unit>(c);
      matters[c] = LineRule<Unit>::IsLineUnit(unit) || matcher.Starts(unit);
    }
    return UnitScanner<Unit>(matters);
  }

  CopyWriter<Unit> copy_;
  Matcher matcher_;
  const UnitScanner<Unit> scanner_;
  const bool line_end_is_plain_;  // neither CR nor LF can begin the placeholder
  LineRule<Unit> file_lines_;
};

// Single-byte text and UTF-8: the file's bytes are the units.
class ByteText final : public ConfigurationRewriter::Pass {
 public:
  ByteText(std::string_view mark, std::string_view client_dir, const unsigned char* upper,
           ConfigurationRewriter::Sink sink, size_t output_size)
      : mark_left_(mark.size()),
        rewrite_(
            client_dir, upper,
            [sink = std::move(sink)](const char* p, size_t size) {
              sink({p, size});
            },
            std::max<size_t>(output_size, 1)) {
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
        output_units_(std::max<size_t>(output_size / 2, 1)),
        bytes_(new char[2 * output_units_]),
        rewrite_(
            Units(client_dir), upper,
            [this](const char16_t* units, size_t size) { WriteUnits(units, size); },
            output_units_) {
    const char16_t mark = 0xFEFF;
    rewrite_.PutMark(std::u16string_view(&mark, 1));
  }

  void Feed(std::string_view piece) override {
    const size_t mark = std::min(mark_left_, piece.size());
    mark_left_ -= mark;
    piece.remove_prefix(mark);
    if (piece.empty() || rewrite_.Done()) return;
    // A unit cut between two pieces.
    if (has_odd_byte_) {
      const char pair[2] = {odd_byte_, piece[0]};
      has_odd_byte_ = false;
      piece.remove_prefix(1);
      char16_t unit;
      ReadUnits(pair, 1, &unit);
      rewrite_.Feed(&unit, &unit + 1);
      if (rewrite_.Done()) return;
    }
    if (const size_t count = piece.size() / 2; count != 0) {
      // In an allocation of exactly their size, as the piece is, so that
      // AddressSanitizer sees a read past them.
      const std::unique_ptr<char16_t[]> units(new char16_t[count]);
      ReadUnits(piece.data(), count, units.get());
      rewrite_.Feed(units.get(), units.get() + count);
    }
    if (piece.size() % 2 != 0) {
      odd_byte_ = piece.back();
      has_odd_byte_ = true;
    }
  }
  // An odd last byte is half a unit: no text.
  void Finish() override { rewrite_.Finish(); }
  bool Done() const override { return rewrite_.Done(); }

 private:
  // `count` units from the bytes at `p`.
  void ReadUnits(const char* p, size_t count, char16_t* units) const {
    if (swap_) {
      SwapPairs(p, 2 * count, reinterpret_cast<char*>(units));
    } else {
      std::memcpy(units, p, 2 * count);
    }
  }

  std::u16string Units(std::string_view bytes) const {
    std::u16string units(bytes.size() / 2, u'\0');
    ReadUnits(bytes.data(), units.size(), units.data());
    return units;
  }

  // The two bytes of each unit swapped, four units a word.
  static void SwapPairs(const char* from, size_t size, char* to) {
    using Word = std::uint64_t;
    constexpr Word kLow = ~Word{0} / 0xFFFF * 0xFF;  // the low byte of each unit
    size_t at = 0;
    for (; size - at >= sizeof(Word); at += sizeof(Word)) {
      Word x;
      std::memcpy(&x, from + at, sizeof x);
      x = (x >> 8 & kLow) | (x & kLow) << 8;
      std::memcpy(to + at, &x, sizeof x);
    }
    for (; at + 1 < size; at += 2) {
      to[at] = from[at + 1];
      to[at + 1] = from[at];
    }
  }

  // The sink's pieces stay within the output size in bytes, even where it is
  // smaller than a unit.
  void WriteUnits(const char16_t* units, size_t count) {
    const char* bytes = reinterpret_cast<const char*>(units);
    if (swap_) {
      SwapPairs(bytes, 2 * count, bytes_.get());
      bytes = bytes_.get();
    }
    const size_t size = 2 * count;
    for (size_t at = 0; at < size; at += output_size_) {
      sink_(std::string_view(bytes + at, std::min(output_size_, size - at)));
    }
  }

  const bool swap_;  // the file's byte order is not the processor's
  ConfigurationRewriter::Sink sink_;
  const size_t output_size_;
  const size_t output_units_;
  const std::unique_ptr<char[]> bytes_;  // a piece of the copy in swapped order
  size_t mark_left_ = 2;
  bool has_odd_byte_ = false;
  char odd_byte_ = 0;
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
  if (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be) {
    pass_ = std::make_unique<Utf16Text>(encoding == TextEncoding::kUtf16Be, client_dir, upper,
                                        std::move(sink), output_size);
  } else {
    pass_ = std::make_unique<ByteText>(ByteOrderMark(encoding), client_dir, upper, std::move(sink),
                                       output_size);
  }
}

ConfigurationRewriter::~ConfigurationRewriter() = default;

void ConfigurationRewriter::Feed(std::string_view piece) { pass_->Feed(piece); }

void ConfigurationRewriter::Finish() { pass_->Finish(); }

bool ConfigurationRewriter::Done() const { return pass_->Done(); }
