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

// The vector types, which the compiler takes only outside a template.
using ByteVector = unsigned char __attribute__((vector_size(16)));
using UnitVector = std::uint16_t __attribute__((vector_size(16)));
using WordVector = std::uint64_t __attribute__((vector_size(16)));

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
      if (count < kNeedles) needles_.unit[count] = static_cast<Lane>(c);
      ++count;
    }
    use_blocks_ = kLittleEndian && count >= 1 && count <= kNeedles;
    // Unused needles repeat the first, so they match nothing more.
    for (size_t i = count; use_blocks_ && i < kNeedles; ++i) needles_.unit[i] = needles_.unit[0];
    for (size_t i = 0; i < kNeedles; ++i) {
      needles_.word[i] = kOnes * needles_.unit[i];
      // cppcheck does not know vector types: the sum is the unit in every lane.
      // cppcheck-suppress constStatement
      needles_.vector[i] = Vector{} + needles_.unit[i];
    }
  }

  // The first unit in [p, end) that matters, or `end`. It reads nothing
  // outside [p, end).
  const Unit* Next(const Unit* p, const Unit* const end) const {
    if (use_blocks_) {
      const Needles needles = needles_;
      for (; static_cast<size_t>(end - p) >= kBlock; p += kBlock) {
        if (const size_t at = needles.FirstIn(p); at != kBlock) return p + at;
      }
    }
    while (p < end && !Matters(*p)) ++p;
    return p;
  }

  // Next, copying the units before the one found to `out`, which has room
  // for `end - p` units. Units after it may be written to `out` too: they
  // stand where the copy goes on, and are overwritten.
  const Unit* CopyToNext(const Unit* p, const Unit* const end, Unit* out) const {
    if (use_blocks_) {
      // In a local: the compiler must assume that a store into `out` changes
      // the members.
      const Needles needles = needles_;
      for (; static_cast<size_t>(end - p) >= kBlock; p += kBlock, out += kBlock) {
        std::memcpy(out, p, kBlock * sizeof(Unit));
        if (const size_t at = needles.FirstIn(p); at != kBlock) return p + at;
      }
    }
    while (p < end && !Matters(*p)) *out++ = *p++;
    return p;
  }

 private:
  // The search looks at a block of 16 bytes at a time, comparing every unit
  // with up to four values at once: as a vector on a 64-bit processor (every
  // one has vector registers), as two words on a 32-bit one (the Windows
  // build may run without SSE2, where the compiler would take a vector apart
  // unit by unit). The first unit in memory is the lowest lane, which holds
  // on a little-endian processor; elsewhere the search goes a unit at a time.
  using Word = std::uint64_t;
  using Lane = std::make_unsigned_t<Unit>;
  using Vector = std::conditional_t<sizeof(Unit) == 1, ByteVector, UnitVector>;
  static constexpr size_t kNeedles = 4;
  static constexpr size_t kLanes = sizeof(Word) / sizeof(Unit);  // in a word
  static constexpr size_t kBlock = 2 * kLanes;
  static constexpr int kLaneBits = 8 * sizeof(Unit);
  static constexpr Word kOnes = ~Word{0} / static_cast<Lane>(~Lane{0});
  static constexpr Word kHighs = kOnes << (kLaneBits - 1);
  static constexpr bool kLittleEndian = std::endian::native == std::endian::little;
  static constexpr bool kUseVectors = sizeof(void*) >= 8;

  // The high bit of each lane of `x` that is zero. A borrow out of a zero
  // lane can mark lanes above it too, but the lowest mark is always exact,
  // and only the lowest is used.
  static constexpr Word Zeros(Word x) { return (x - kOnes) & ~x & kHighs; }

  // The units that matter, each in every lane of a word and of a vector.
  struct Needles {
    Lane unit[kNeedles] = {};
    Word word[kNeedles] = {};
    Vector vector[kNeedles] = {};

    // Where the first of them is in the block at `p`, or kBlock.
    size_t FirstIn(const Unit* p) const {
      Word low, high;
      if constexpr (kUseVectors) {
        Vector x;
        std::memcpy(&x, p, sizeof x);
        // The words of the result taken from the register itself: a round
        // trip through memory would stall every block.
        const auto equal = reinterpret_cast<WordVector>((x == vector[0]) | (x == vector[1]) |
                                                        (x == vector[2]) | (x == vector[3]));
        low = equal[0];
        high = equal[1];
      } else {
        std::memcpy(&low, p, sizeof low);
        std::memcpy(&high, p + kLanes, sizeof high);
        low = Found(low);
        high = Found(high);
      }
      if (low != 0) return std::countr_zero(low) / kLaneBits;
      if (high != 0) return kLanes + std::countr_zero(high) / kLaneBits;
      return kBlock;
    }
    Word Found(Word x) const {
      return Zeros(x ^ word[0]) | Zeros(x ^ word[1]) | Zeros(x ^ word[2]) | Zeros(x ^ word[3]);
    }
  };

  bool Matters(Unit c) const {
    const auto value = static_cast<Lane>(c);
    return value < 256 && matters_[value];
  }

  bool matters_[256];
  Needles needles_;
  bool use_blocks_ = false;  // at most kNeedles units matter
};

#endif  // KOVRA_LAUNCH_UNIT_SCANNER_H_
