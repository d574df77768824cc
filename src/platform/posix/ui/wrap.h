// The error box's line breaking, apart from the toolkit so that it can be
// tested with any measure of width.
#ifndef KOVRA_PLATFORM_POSIX_UI_WRAP_H_
#define KOVRA_PLATFORM_POSIX_UI_WRAP_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width of a piece of text, in pixels.
using TextWidth = std::function<double(std::string_view)>;

// Breaks `text` into lines no wider than `width`, as a message box does: '\n'
// ends a line; a line that is too wide breaks at its last space that fits (the
// space itself is dropped), and a word wider than a whole line, such as a long
// path, breaks inside, never within a UTF-8 sequence. Every line holds at
// least one character, however narrow `width` is. Joined again, with a space
// or nothing at each break, the lines give back `text`.
std::vector<std::string> WrapLines(std::string_view text, double width, const TextWidth& measure);

#endif  // KOVRA_PLATFORM_POSIX_UI_WRAP_H_
