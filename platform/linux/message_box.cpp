/*
 * Writes a message to standard error as a single line, then shows it in an SDL box with its text
 * wrapped beforehand. Both forms are made from the same prompt, so the breaks added for the box
 * don't appear in the written line. If the box fails, the message is already out and the reason
 * follows it.
 */
#include "platform/linux/message_box.h"

#include <array>
#include <cstdio>

#include <SDL.h>

namespace vintrel::linux_backend {

std::string OneLine(std::string_view prompt) {
  std::string line;
  line.reserve(prompt.size());
  for (std::size_t index = 0; index < prompt.size(); ++index) {
    const char character = prompt[index];
    // Only the CR is skipped; the LF after it then gives the one space. Two LFs in a row give two
    // spaces.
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
      // The space counts with the word: for "hello world" at width 10, 5 + 6 is over 10, so the
      // space becomes a break; at width 11 it stays. A word longer than the width is never split.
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

void ShowMessageBox(std::string_view title, std::string_view prompt, SDL_Window* parent) {
  const std::string line = OneLine(prompt);
  std::fprintf(stderr, "%s\n", line.c_str());
  // The box blocks until it is answered, so the text is pushed out first.
  std::fflush(stderr);

  // SDL takes C strings, and a string_view need not end in a null character.
  const std::string titleText(title);
  // SDL's box does not wrap; 60 characters fit a 640-pixel screen.
  constexpr std::size_t kBoxLineWidth = 60;
  const std::string promptText = WrapForBox(prompt, kBoxLineWidth);
  // The one button answers both Return and Escape, so `pressed` needs no look afterwards.
  const std::array<SDL_MessageBoxButtonData, 1> buttons{
      {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}}};
  const SDL_MessageBoxData box{0,  // no icon
                               parent,
                               titleText.c_str(),
                               promptText.c_str(),
                               static_cast<int>(buttons.size()),
                               buttons.data(),
                               nullptr};
  int pressed = 0;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "(the message box could not be shown: %s)\n", SDL_GetError());
  }
}

}  // namespace vintrel::linux_backend
