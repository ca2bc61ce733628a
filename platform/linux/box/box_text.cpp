/*
 * Reshapes a prompt for two uses: flattened to a single line, or broken at blanks into the lines
 * of a box. BoxLines runs WrapForBox first and then cuts its result at the breaks, old and new
 * alike. Widths count bytes, so multi-byte UTF-8 text wraps sooner than its characters would.
 */
#include "platform/linux/box/box_text.h"

#include <algorithm>
#include <utility>

namespace vintrel::linux_backend {

std::string OneLine(std::string_view prompt) {
  std::string line;
  line.reserve(prompt.size());
  for (std::size_t index = 0; index < prompt.size(); ++index) {
    const char character = prompt[index];
    if (character == '\r' && index + 1 < prompt.size() && prompt[index + 1] == '\n') {
      continue;  // a CR LF pair is one break
    }
    line += (character == '\n' || character == '\r') ? ' ' : character;
  }
  return line;
}

std::string WrapForBox(std::string_view prompt, std::size_t width) {
  std::string wrapped;
  std::size_t lineStart = 0;  // in `wrapped`
  std::size_t index = 0;
  while (index < prompt.size()) {
    const char character = prompt[index];
    if (character == '\n') {
      wrapped += character;
      lineStart = wrapped.size();
      ++index;
      continue;
    }
    if (character == ' ') {
      // Break here if the next word would not fit on this line.
      std::size_t wordEnd = prompt.find_first_of(" \n", index + 1);
      if (wordEnd == std::string_view::npos) {
        wordEnd = prompt.size();
      }
      const std::size_t lineLength = wrapped.size() - lineStart;
      // The blank counts with its word and gives way to the break: at width 7, "aaa bbb ccc" keeps
      // bbb (3 + 4 = 7) and breaks before ccc (7 + 4 = 11).
      if (lineLength > 0 && lineLength + (wordEnd - index) > width) {
        wrapped += '\n';
        lineStart = wrapped.size();
        ++index;
        continue;
      }
    }
    wrapped += character;
    ++index;
  }
  return wrapped;
}

std::vector<std::string> BoxLines(std::string_view prompt, std::size_t width) {
  std::vector<std::string> lines;
  const std::string wrapped = WrapForBox(prompt, width);
  // With `<=` an empty prompt still gives one empty line, and a trailing break an empty last one.
  for (std::size_t start = 0; start <= wrapped.size();) {
    const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
    std::string line = wrapped.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();  // the CR of a CR LF break
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace vintrel::linux_backend
