#include "platform/linux/box/message_box.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/linux/signals/termination_signals.h"
#include "platform/linux/box/x11_message_box.h"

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
  std::uintptr_t parentWindow = 0;
  SDL_SysWMinfo native;
  SDL_VERSION(&native.version);
  if (parent != nullptr && SDL_GetWindowWMInfo(parent, &native) == SDL_TRUE && native.subsystem == SDL_SYSWM_X11) {
    parentWindow = static_cast<std::uintptr_t>(native.info.x11.window);
  }
  ShowMessageBoxThrough(title, prompt, parentWindow, &ShowX11MessageBox);
}

void ShowMessageBoxThrough(std::string_view title, std::string_view prompt, std::uintptr_t parent,
                           const std::function<MessageBoxAnswer(const MessageBoxRequest&)>& show) {
  const std::string asOneLine = OneLine(prompt);
  std::fprintf(stderr, "%s\n", asOneLine.c_str());
  std::fflush(stderr);
  if (TerminationRequested()) {
    return;  // the process is on its way out: nobody is there to answer
  }

  MessageBoxRequest request;
  request.Title = title;
  // 60 characters fit a 640-pixel screen.
  constexpr std::size_t kBoxLineWidth = 60;
  const std::string wrapped = WrapForBox(prompt, kBoxLineWidth);
  for (std::size_t start = 0; start <= wrapped.size();) {
    const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
    std::string line = wrapped.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();  // the CR of a CR LF break
    }
    request.Lines.push_back(std::move(line));
    start = end + 1;
  }
  request.Parent = parent;
  const TerminationWatch watch;
  request.Wake = watch.WakeDescriptor();
  // Where there is no display, the line above is all there is.
  static_cast<void>(show(request));
}

}  // namespace vintrel::linux_backend
