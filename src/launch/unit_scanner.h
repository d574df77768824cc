// The search for the next unit of a text that the rewrite must look at. The
// runs between such units go to the copy unchanged, so this search is where
// the rewrite spends its time on a large file.
#ifndef KOVRA_LAUNCH_UNIT_SCANNER_H_
#define KOVRA_LAUNCH_UNIT_SCANNER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename Unit>
class UnitScanner {
 public:
  // `matters` says for each unit value below 256 whether the rewrite looks at
  // it; a unit of 256 or more never matters.
  explicit UnitScanner(const bool (&matters)[256]) {
    size_t count = 0;
    for (int c = 0; c < 256; ++c) {
      matters_[c] = matters[c];
      if (!matters[c]) continue;
      if (count < kNeedles) needles_[count] = kOnes * static_cast<Word>(c);
      ++count;
    }
    use_words_ = kLittleEndian && count >= 1 && count <= kNeedles;
    // Unused needles repeat the first one.
    for (size_t i = count; use_words_ && i < kNeedles; ++i) needles_[i] = needles_[0];
  }

  // The first unit in [p, end) that matters, or `end`. It reads nothing
  // outside [p, end).
  const Unit* Next(const Unit* p, const Unit* const end) const {
    if (use_words_) {
      while (static_cast<size_t>(end - p) >= kLanes) {
        Word x;
        std::memcpy(&x, p, sizeof x);
        if (const Word found = Found(x); found != 0) return p + std::countr_zero(found) / kLaneBits;
        p += kLanes;
      }
    }
    while (p < end && !Matters(*p)) ++p;
    return p;
  }

  // Next, copying the units before the one found to `out`, which has room
  // for `end - p` units. Units after it may be written to `out` too: they
  // stand where the copy goes on, and are overwritten.
  const Unit* CopyToNext(const Unit* p, const Unit* const end, Unit* out) const {
    if (use_words_) {
      while (static_cast<size_t>(end - p) >= kLanes) {
        Word x;
        std::memcpy(&x, p, sizeof x);
        std::memcpy(out, &x, sizeof x);
        if (const Word found = Found(x); found != 0) return p + std::countr_zero(found) / kLaneBits;
        p += kLanes;
        out += kLanes;
      }
    }
    while (p < end && !Matters(*p)) *out++ = *p++;
    return p;
  }

 private:
  // A word holds kLanes units. On a little-endian processor the lowest lane
  // is the first unit in memory; elsewhere the search goes a unit at a time.
  using Word = std::uint64_t;
  using Lane = std::make_unsigned_t<Unit>;
  static constexpr size_t kNeedles = 4;
  static constexpr size_t kLanes = sizeof(Word) / sizeof(Unit);
  static constexpr int kLaneBits = 8 * sizeof(Unit);
  static constexpr Word kOnes = ~Word{0} / static_cast<Lane>(~Lane{0});
  static constexpr Word kHighs = kOnes << (kLaneBits - 1);
  static constexpr bool kLittleEndian = std::endian::native == std::endian::little;

  // The high bit of each lane of `x` that is zero. A borrow out of a zero
  // lane can mark lanes above it too, but the lowest mark is always exact,
  // and only the lowest is used.
  static constexpr Word Zeros(Word x) { return (x - kOnes) & ~x & kHighs; }
  Word Found(Word x) const {
    return Zeros(x ^ needles_[0]) | Zeros(x ^ needles_[1]) | Zeros(x ^ needles_[2]) |
           Zeros(x ^ needles_[3]);
  }

  bool Matters(Unit c) const {
    const auto value = static_cast<Lane>(c);
    return value < 256 && matters_[value];
  }

  bool matters_[256];
  Word needles_[kNeedles] = {};  // each unit that matters, in every lane
  bool use_words_ = false;       // at most kNeedles units matter
};

#endif  // KOVRA_LAUNCH_UNIT_SCANNER_H_
