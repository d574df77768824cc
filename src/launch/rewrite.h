// The rewrite of a configuration file into its launch copy: pure, bytes in,
// bytes out.
#ifndef KOVRA_LAUNCH_REWRITE_H_
#define KOVRA_LAUNCH_REWRITE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The client's default install folder as configuration files spell it.
inline constexpr std::string_view kPlaceholder = "%programfiles%\\Navision\\Axapta Client";

// The client directory of a client program path: its directory part with the
// four characters before the final delimiter removed when it is at least 5
// long, so ...\Axapta Client\Bin\ gives ...\Axapta Client\.
std::string ClientDirectory(std::string_view client_path);

// Lines of a text: a line ends at CR LF, a lone CR or a lone LF; a final line
// ending starts no extra line; a NUL ends the text.
std::vector<std::string> SplitLines(std::string_view text);
// Each line followed by CR LF, the last one included.
std::string JoinLines(const std::vector<std::string>& lines);
// Every occurrence of `from` replaced by `to`, found left to right with
// letters compared through `upper` (one entry per byte value); the search
// resumes after each replaced occurrence.
std::string ReplaceIgnoreCase(std::string_view text, std::string_view from, std::string_view to,
                              const unsigned char* upper);

// The whole rewrite: the file's lines joined with CR LF, every placeholder
// replaced by `client_dir`, split into lines again and written with CR LF.
// The rule in its plainest form, and the reference that the tests hold the
// one-pass rewrite below to; the launch itself uses that one.
std::string RewriteConfiguration(std::string_view content, std::string_view client_dir,
                                 const unsigned char* upper);

// The same rewrite in one pass, for a file of any size: the file goes in as
// pieces of any size, and the copy comes out to `sink` in pieces of at most
// `output_size` bytes. Between pieces it keeps only a few bytes of the file
// (the start of a possible placeholder) and where the last line ended, so its
// memory does not grow with the file. The result is byte for byte that of
// RewriteConfiguration on the whole file. `upper` must outlive it.
class ConfigurationRewriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  static constexpr size_t kDefaultOutputSize = 64 * 1024;

  ConfigurationRewriter(std::string_view client_dir, const unsigned char* upper, Sink sink,
                        size_t output_size = kDefaultOutputSize);
  ConfigurationRewriter(const ConfigurationRewriter&) = delete;
  ConfigurationRewriter& operator=(const ConfigurationRewriter&) = delete;

  // The next piece of the file. What the sink throws comes out of here.
  void Feed(std::string_view piece);
  // The end of the file: the last line's ending, the bytes held back and the
  // rest of the copy go to the sink. Called once, after the last Feed.
  void Finish();
  // True once a NUL has ended the text: the rest of the file changes nothing.
  bool Done() const { return in_ended_ || out_ended_; }

 private:
  static constexpr size_t kHoldSize = kPlaceholder.size();
  // The placeholder as words of eight bytes, the last one overlapping.
  static constexpr size_t kFoldWords = (kHoldSize + 7) / 8;
  static constexpr size_t FoldWordOffset(size_t w) {
    return w + 1 < kFoldWords ? w * 8 : kHoldSize - 8;
  }

  bool InitAsciiFold(const size_t* same_upper);
  const char* CopyCommonText(const char* p, const char* end);
  const char* CopyPlainRun(const char* p, const char* end);
  void ReadByte(char c);
  void MatchByte(char c);
  bool HoldIsPlaceholderStart() const;
  bool WindowIsPlaceholder(const char* p) const;
  bool WindowMatchesPattern(const char* p) const;
  void WriteByte(char c);
  void WriteClientDirectory();
  void WritePlain(const char* p, size_t size);
  void Put(const char* p, size_t size);
  void PutCrLf();
  void PutSlow(const char* p, size_t size);
  void Flush();

  std::string client_dir_;
  std::string client_dir_blocks_;  // padded to whole blocks of the scan
  const unsigned char* upper_;
  Sink sink_;
  unsigned char pattern_[kHoldSize];  // the placeholder in upper case
  bool first_[256];                   // bytes that can start the placeholder
  bool special_[256];                 // bytes that are not plain text to copy
  bool client_dir_plain_;             // no NUL, CR or LF in the client directory
  // The mapping is an ordinary one: only '%' starts the placeholder, and NUL,
  // CR and LF are none of its letters.
  bool common_text_;
  // The placeholder's letters compare as ASCII letters do.
  bool ascii_fold_;
  std::uint64_t folded_[kFoldWords] = {};     // the placeholder in lower case
  std::uint64_t case_bits_[kFoldWords] = {};  // the case bit of each of its letters

  // The file's own lines: a NUL seen, a CR just seen, a line not yet ended.
  bool in_ended_ = false;
  bool in_cr_ = false;
  bool in_open_ = false;
  // Bytes that may be the start of a placeholder, not yet written.
  char hold_[kHoldSize] = {};
  size_t held_ = 0;
  // The lines of the replaced text, as for the file's own.
  bool out_ended_ = false;
  bool out_cr_ = false;
  bool out_open_ = false;

  std::unique_ptr<char[]> output_;
  size_t output_size_;
  size_t used_ = 0;
};

#endif  // KOVRA_LAUNCH_REWRITE_H_
