// The rewrite of a configuration file into its launch copy in its plainest
// form, on the whole text at once: the reference that the tests and the
// fuzzer hold the launch's one-pass rewrite to.
#ifndef KOVRA_TESTS_REWRITE_REFERENCE_H_
#define KOVRA_TESTS_REWRITE_REFERENCE_H_

#include <string>
#include <string_view>
#include <vector>

#include "launch/rewrite.h"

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
std::string RewriteConfiguration(std::string_view content, std::string_view client_dir,
                                 const unsigned char* upper);

// The same rewrite of a file in `encoding`, given from its first byte: the
// mark is kept and the rest is its text. UTF-16 text is taken as 16-bit units
// (an odd last byte is none), `upper` maps the units below 256 and every
// other unit is its own upper case. `client_dir` is in the copy's encoding.
std::string RewriteConfiguration(TextEncoding encoding, std::string_view content,
                                 std::string_view client_dir, const unsigned char* upper);

// The launch's one-pass rewrite of `content` in `encoding`, fed in pieces of
// the sizes in `piece_sizes` (taken in turn, over and over) until the content
// or the text ends. Each piece is copied into a heap allocation of exactly its
// size, so that AddressSanitizer reports any read past a piece. The rewriter
// writes pieces of at most `output_size` bytes; `bad_output` is set when one
// is empty or larger.
std::string OnePassRewrite(TextEncoding encoding, std::string_view content,
                           std::string_view client_dir, const unsigned char* upper,
                           const std::vector<size_t>& piece_sizes, size_t output_size,
                           bool* bad_output = nullptr);

// Text written in `encoding`: single-byte text and UTF-8 as they are, UTF-16
// as the bytes of its units (an ASCII text gives a unit per letter).
std::string InEncoding(TextEncoding encoding, std::u16string_view text);
std::string InEncoding(TextEncoding encoding, std::string_view ascii);

#endif  // KOVRA_TESTS_REWRITE_REFERENCE_H_
