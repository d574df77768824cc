/*
 * Cuts a filter string at '|' into descriptions and patterns, and each pattern at ';' into its
 * alternatives. The chooser's text is joined from the same entries that callers can get as a list,
 * so both hold the same filters in the same order. The pieces are views into the caller's text
 * until an entry copies them.
 */
#include "platform/posix/ui/filter.h"

#include <strings.h>

#include <vector>

namespace {

// Empty parts are kept, so that descriptions and patterns stay paired: "a||b" gives three parts,
// and an empty text gives one.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string Description(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '(') c = '[';
    if (c == ')') c = ']';
    // Tabs join the entries, so one left in here would split its entry in two.
    if (c == '\t') c = ' ';
  }
  return out;
}

// A Windows program's name without its ".exe": the name of the same program
// built for Linux. Empty when `pattern` is no plain program name; "*.exe"
// would become "*", every file.
std::string_view LinuxProgramName(std::string_view pattern) {
  constexpr std::string_view kExe = ".exe";
  // A bare ".exe" is refused too, as no name would remain.
  if (pattern.size() <= kExe.size()) return {};
  if (pattern.find_first_of("*?[]{},") != std::string_view::npos) return {};
  const std::string_view ending = pattern.substr(pattern.size() - kExe.size());
  if (strncasecmp(ending.data(), kExe.data(), kExe.size()) != 0) return {};
  return pattern.substr(0, pattern.size() - kExe.size());
}

std::string Pattern(std::string_view text) {
  std::vector<std::string_view> patterns;
  for (std::string_view pattern : Split(text, ';')) {
    patterns.push_back(pattern);
    const std::string_view linux_name = LinuxProgramName(pattern);
    if (!linux_name.empty()) patterns.push_back(linux_name);
  }
  // A lone "*.txt" needs no braces; "ax32.exe" counts as two by now.
  if (patterns.size() == 1) return std::string(text);
  std::string out = "{";
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i > 0) out += ',';
    out += patterns[i];
  }
  return out + "}";
}

}  // namespace

std::vector<FilterEntry> FilterEntries(std::string_view vcl_filter) {
  const std::vector<std::string_view> parts = Split(vcl_filter, '|');
  std::vector<FilterEntry> entries;
  // An unpaired last part ends the loop: "A|*.a|B" gives one entry.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    entries.push_back({std::string(parts[i]), Pattern(parts[i + 1])});
  }
  return entries;
}

std::string FltkFilter(std::string_view vcl_filter) {
  std::string out;
  for (const FilterEntry& entry : FilterEntries(vcl_filter)) {
    if (!out.empty()) out += '\t';
    out += Description(entry.description) + " (" + entry.pattern + ")";
  }
  return out;
}
