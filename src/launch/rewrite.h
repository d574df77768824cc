// The rewrite of a configuration file into its launch copy. It is pure:
// bytes go in, and bytes come out.
#ifndef KOVRA_LAUNCH_REWRITE_H_
#define KOVRA_LAUNCH_REWRITE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The client's default install folder as configuration files spell it.
inline constexpr std::string_view kPlaceholder = "%programfiles%\\Navision\\Axapta Client";

// The client directory of a client program path. It is the path's directory
// part, without the four characters before the final delimiter when the part
// is at least 5 long. So ...\Axapta Client\Bin\ax32.exe gives
// ...\Axapta Client\.
std::string ClientDirectory(std::string_view client_path);

// How a configuration file's text is encoded, as its first bytes tell.
enum class TextEncoding { kSingleByte, kUtf8, kUtf16Le, kUtf16Be };

// The encoding that the start of a file announces with a byte-order mark.
// FF FE is UTF-16 LE, FE FF is UTF-16 BE, EF BB BF is UTF-8, and any other
// start is single-byte text. Returns nothing while `start` is the beginning
// of a mark and the file may go on (`complete` is false).
std::optional<TextEncoding> EncodingOfStart(std::string_view start, bool complete);
// The byte-order mark that begins a file in `encoding`; single-byte text has
// none.
std::string_view ByteOrderMark(TextEncoding encoding);
// UTF-16 text as the bytes of `encoding`, which is one of the two UTF-16
// encodings.
std::string Utf16Bytes(std::u16string_view text, TextEncoding encoding);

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
// pieces of at most `output_size` bytes. Between pieces the rewriter keeps no
// more of the file than the start of a possible placeholder, so its memory
// does not grow with the file. `upper` must outlive the rewriter.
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
  // Ends the file: the last line's ending, the bytes held back and the rest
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
