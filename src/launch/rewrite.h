// The rewrite of a configuration file into its launch copy: pure, bytes in,
// bytes out.
#ifndef KOVRA_LAUNCH_REWRITE_H_
#define KOVRA_LAUNCH_REWRITE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The client's default install folder as configuration files spell it.
inline constexpr std::string_view kPlaceholder = "%programfiles%\\Navision\\Axapta Client";

// The client directory of a client program path: its directory part with the
// four characters before the final delimiter removed when it is at least 5
// long, so ...\Axapta Client\Bin\ gives ...\Axapta Client\.
std::string ClientDirectory(std::string_view client_path);

// The launch copy of a configuration file, made in one pass:
//   - the file's lines, each followed by CR LF: a line ends at CR LF, a lone
//     CR or a lone LF, a final line ending starts no extra line, and a NUL
//     ends the text;
//   - in that text, every placeholder replaced by `client_dir`: letters
//     compared through `upper` (one entry per byte value), occurrences found
//     left to right, replaced text never searched again;
//   - the result split into lines again by the same rule, each written with
//     CR LF.
// The file goes in as pieces of any size, and the copy comes out to `sink` in
// pieces of at most `output_size` bytes. Between pieces it keeps no more of
// the file than the start of a possible placeholder, so its memory does not
// grow with the file. `upper` must outlive it.
class ConfigurationRewriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  static constexpr size_t kDefaultOutputSize = 64 * 1024;

  ConfigurationRewriter(std::string_view client_dir, const unsigned char* upper, Sink sink,
                        size_t output_size = kDefaultOutputSize);
  ~ConfigurationRewriter();
  ConfigurationRewriter(const ConfigurationRewriter&) = delete;
  ConfigurationRewriter& operator=(const ConfigurationRewriter&) = delete;

  // The next piece of the file. What the sink throws comes out of here.
  void Feed(std::string_view piece);
  // The end of the file: the last line's ending, the bytes held back and the
  // rest of the copy go to the sink. Called once, after the last Feed.
  void Finish();
  // True once a NUL has ended the text (the file's, or the client directory's
  // in the copy): the rest of the file changes nothing.
  bool Done() const;

 private:
  class Pass;
  std::unique_ptr<Pass> pass_;
};

#endif  // KOVRA_LAUNCH_REWRITE_H_
