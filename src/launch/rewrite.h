// The rewrite of a configuration file into its launch copy: pure, bytes in,
// bytes out.
#ifndef KOVRA_LAUNCH_REWRITE_H_
#define KOVRA_LAUNCH_REWRITE_H_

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
std::string RewriteConfiguration(std::string_view content, std::string_view client_dir,
                                 const unsigned char* upper);

#endif  // KOVRA_LAUNCH_REWRITE_H_
