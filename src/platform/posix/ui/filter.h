// The file-open dialog's filter in FLTK's notation.
#ifndef KOVRA_PLATFORM_POSIX_UI_FILTER_H_
#define KOVRA_PLATFORM_POSIX_UI_FILTER_H_

#include <string>
#include <string_view>
#include <vector>

// Turns the VCL's notation, "description|pattern" pairs joined by '|', into
// Fl_File_Chooser's: one "description (pattern)" per entry, entries joined by
// a tab, several patterns of an entry ("a;b") as "{a,b}". The chooser takes
// an entry's pattern from its first '(' to its last ')', so parentheses in a
// description become square brackets: "Axapta (ax.exe)|ax32.exe" gives
// "Axapta [ax.exe] ({ax32.exe,ax32})". A program's name ("ax32.exe", in any
// case) also matches the name without ".exe", which the same program has on
// Linux; a pattern with wildcards stays as it is. A description without a
// pattern is dropped.
std::string FltkFilter(std::string_view vcl_filter);

// One entry of the filter: its description as Windows shows it, verbatim,
// and its pattern in Fl_File_Chooser's notation, as FltkFilter makes it
// ("{ax32.exe,ax32}").
struct FilterEntry {
  std::string description;
  std::string pattern;
};

// The entries of the VCL's notation, in order, for showing each description
// as it stands; a description without a pattern is dropped.
std::vector<FilterEntry> FilterEntries(std::string_view vcl_filter);

#endif  // KOVRA_PLATFORM_POSIX_UI_FILTER_H_
