// Where the lines of a configuration file and of its launch copy end. A line
// ends at CR LF, at a lone CR or at a lone LF; a final line ending starts no
// extra line; a NUL ends the text, and whatever follows it is dropped. Each
// line is written followed by CR LF.
#ifndef KOVRA_LAUNCH_LINE_RULE_H_
#define KOVRA_LAUNCH_LINE_RULE_H_

#include <utility>

// The line rule over a text read in order, a unit at a time (a byte, or a
// 16-bit unit of UTF-16). It remembers only what the next unit needs: whether
// the unit before it was a CR, and whether a line is open.
template <typename Unit>
class LineRule {
 public:
  static constexpr Unit kCrLf[] = {Unit{'\r'}, Unit{'\n'}};

  static constexpr bool IsLineUnit(Unit c) {
    return c == Unit{'\0'} || c == Unit{'\r'} || c == Unit{'\n'};
  }

  // A run of units that are none of NUL, CR and LF.
  void Text() {
    after_cr_ = false;
    open_ = true;
  }
  // The NUL, CR or LF `c`: true when it ends a line (which is written as
  // CR LF). False for the LF of a CR LF, and for the NUL that ends the text.
  bool EndsLine(Unit c) {
    if (c == Unit{'\0'}) {
      ended_ = true;
      return false;
    }
    const bool after_cr = std::exchange(after_cr_, c == Unit{'\r'});
    if (c == Unit{'\n'} && after_cr) return false;
    open_ = false;
    return true;
  }
  // The end of the text: true when its last line still wants its ending.
  bool Close() { return std::exchange(open_, false); }
  // True once a NUL has ended the text: nothing after it counts.
  bool Ended() const { return ended_; }

 private:
  bool after_cr_ = false;
  bool open_ = false;  // a line has begun and not ended
  bool ended_ = false;
};

#endif  // KOVRA_LAUNCH_LINE_RULE_H_
