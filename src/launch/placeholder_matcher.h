// The search for the placeholder in the text of a configuration file. Letters
// compare through an upper-case mapping; occurrences are found from left to
// right, and the search resumes after each one, so replaced text is never
// searched again.
#ifndef KOVRA_LAUNCH_PLACEHOLDER_MATCHER_H_
#define KOVRA_LAUNCH_PLACEHOLDER_MATCHER_H_

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "launch/line_rule.h"
#include "launch/rewrite.h"

// Takes the text in order and writes it to a `Copy`, which has
// Write(const Unit*, size_t) for text and WriteClientDirectory() for an
// occurrence. Between calls it holds back only the units that may still be
// the start of an occurrence: at most one unit less than the placeholder.
template <typename Unit, typename Copy>
class PlaceholderMatcher {
 public:
  // `upper` has one entry per byte value and maps the units below 256; every
  // other unit is its own upper case. It must outlive the matcher.
  PlaceholderMatcher(const unsigned char* upper, Copy& copy) : upper_(upper), copy_(copy) {
    for (size_t i = 0; i < kSize; ++i) pattern_[i] = Key(static_cast<Unit>(kPlaceholder[i]));
    line_units_match_ =
        InPlaceholder(Unit{'\0'}) || InPlaceholder(Unit{'\r'}) || InPlaceholder(Unit{'\n'});
  }

  // Whether an occurrence can begin at `c`.
  bool Starts(Unit c) const { return Key(c) == pattern_[0]; }
  // Whether `c` can be a unit of an occurrence.
  bool InPlaceholder(Unit c) const {
    return std::find(pattern_, pattern_ + kSize, Key(c)) != pattern_ + kSize;
  }

  // The next units of the text, line units included.
  void Text(const Unit* p, const Unit* const end) {
    while (p < end) {
      if (held_ != 0) {
        p = Extend(p, end);
        continue;
      }
      const Unit* const start = std::find_if(p, end, [this](Unit c) { return Starts(c); });
      if (start != p) copy_.Write(p, static_cast<size_t>(start - p));
      if (start == end) return;
      hold_[held_++] = *start;
      p = start + 1;
    }
  }
  bool Holding() const { return held_ != 0; }
  // With something held, takes units of the file from `p` on until the hold
  // is decided, and returns the first unit it did not take. It stops before
  // a NUL, CR or LF, which the file's line rule must see first.
  const Unit* Decide(const Unit* p, const Unit* end) {
    // Where no line unit can be part of an occurrence, one ends it as any
    // other unit that does not follow the placeholder does.
    if (line_units_match_) {
      end = std::find_if(p, p + std::min(kSize - held_, static_cast<size_t>(end - p)),
                         LineRule<Unit>::IsLineUnit);
    }
    while (held_ != 0 && p < end) p = Extend(p, end);
    return p;
  }
  // The end of the text: what is held is too short for an occurrence.
  void Finish() {
    while (held_ != 0) Release();
  }

 private:
  static constexpr size_t kSize = kPlaceholder.size();
  using Lane = std::make_unsigned_t<Unit>;

  unsigned Key(Unit c) const {
    const auto value = static_cast<Lane>(c);
    return value < 256 ? unsigned{upper_[value]} : unsigned{value};
  }

  // With units held, goes on with the units from `p` as long as they follow
  // the placeholder, and returns the first unit it did not take.
  const Unit* Extend(const Unit* p, const Unit* const end) {
    const size_t wanted = std::min(kSize - held_, static_cast<size_t>(end - p));
    const unsigned* const pattern = pattern_ + held_;
    size_t n = 0;
    while (n < wanted && Key(p[n]) == pattern[n]) ++n;
    if (held_ + n == kSize) {
      held_ = 0;
      copy_.WriteClientDirectory();
      return p + n;
    }
    std::copy(p, p + n, hold_ + held_);
    held_ += n;
    if (p + n < end) Release();
    return p + n;
  }

  // No occurrence begins at the first unit held: it is text, and the search
  // resumes at the unit after it.
  void Release() {
    Unit rest[kSize];
    const size_t rest_size = held_ - 1;
    std::copy(hold_ + 1, hold_ + held_, rest);
    held_ = 0;
    copy_.Write(hold_, 1);
    Text(rest, rest + rest_size);
  }

  const unsigned char* const upper_;
  Copy& copy_;
  unsigned pattern_[kSize];
  bool line_units_match_;  // a NUL, CR or LF compares equal to a unit of it
  Unit hold_[kSize] = {};
  size_t held_ = 0;
};

#endif  // KOVRA_LAUNCH_PLACEHOLDER_MATCHER_H_
