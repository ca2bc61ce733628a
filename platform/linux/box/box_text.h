#pragma once
// The box's text: the prompt as one line for standard error, and as the
// box's lines. Plain text work, no display.

#include <string>
#include <string_view>
#include <vector>

namespace vintrel::linux_backend {

// The prompt as one line: each line break becomes a blank.
std::string OneLine(std::string_view prompt);

// The prompt broken into lines of at most `width` characters at blanks (a
// longer word keeps a line of its own), for a box that must fit a small
// screen. Breaks already in the prompt stay.
std::string WrapForBox(std::string_view prompt, std::size_t width);

// The box's lines: WrapForBox's text split at each break, a CR LF pair
// being one break.
std::vector<std::string> BoxLines(std::string_view prompt, std::size_t width);

}  // namespace vintrel::linux_backend
