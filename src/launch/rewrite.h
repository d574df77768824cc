// The rewrite of a configuration file into its launch copy. It is pure:
// bytes go in, and bytes come out.
#ifndef KOVRA_LAUNCH_REWRITE_H_
#define KOVRA_LAUNCH_REWRITE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "base/byte_order.h"

// The client's default install folder as configuration files spell it.
inline constexpr std::string_view kPlaceholder = "%programfiles%\\Navision\\Axapta Client";

// The launch copy of a configuration file, made in one pass:
//   - the file's lines, each followed by CR LF (line_rule.h);
//   - in that text, every placeholder replaced by `client_dir`: letters
//     compared through `upper` (one entry per byte value), occurrences found
//     left to right, replaced text never searched again;
//   - the result split into lines again by the same rule, each written with
//     CR LF.
// The file goes in as pieces of any size, and the copy comes out to `sink` in
// pieces of at most `output_size` bytes. Between pieces the rewriter keeps no
// more of the file than whether its last unit was a CR (whose LF may follow),
// the start of a possible placeholder and the odd byte of a UTF-16 unit, so
// its memory does not grow with the file. It never reads outside the piece it
// is given. `upper` must outlive the rewriter.
//
// A file in a Unicode encoding begins with its byte-order mark, and so does
// its copy. UTF-8 is read a byte at a time, like single-byte text. UTF-16 is
// read a 16-bit unit at a time by the same rules: a NUL, CR or LF is that
// unit, `upper` maps the units below 256, and every other unit is its own
// upper case. The copy is written in the file's byte order. An odd last byte
// is half a unit, and the rewrite drops it.
class ConfigurationRewriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  static constexpr size_t kDefaultOutputSize = 64 * 1024;

  // Single-byte text.
  ConfigurationRewriter(std::string_view client_dir, const unsigned char* upper, Sink sink,
                        size_t output_size = kDefaultOutputSize);
  // Text in `encoding`. The caller feeds the file from its first byte, its
  // mark included, and gives `client_dir` in the copy's encoding, without a
  // mark. The copy's mark goes into the output at once.
  ConfigurationRewriter(TextEncoding encoding, std::string_view client_dir,
                        const unsigned char* upper, Sink sink,
                        size_t output_size = kDefaultOutputSize);
  ~ConfigurationRewriter();
  ConfigurationRewriter(const ConfigurationRewriter&) = delete;
  ConfigurationRewriter& operator=(const ConfigurationRewriter&) = delete;

  // Takes the next piece of the file. What the sink throws comes out of
  // here.
  void Feed(std::string_view piece);
  // Ends the file: the last line's ending, the units held back and the rest
  // of the copy go to the sink. Call it once, after the last Feed.
  void Finish();
  // True once a NUL has ended the text (a NUL of the file, or one that the
  // client directory put into the copy). The rest of the file then changes
  // nothing.
  bool Done() const;

  // The rewrite of one encoding's text, in rewrite.cpp.
  class Pass;

 private:
  std::unique_ptr<Pass> pass_;
};

#endif  // KOVRA_LAUNCH_REWRITE_H_
