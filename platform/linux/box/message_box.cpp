#include "platform/linux/box/message_box.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/linux/box/box_text.h"
#include "platform/linux/box/x11_message_box.h"
#include "platform/linux/signals/termination_signals.h"
#include "platform/linux/x11/sdl_x11_window.h"

namespace vintrel::linux_backend {

void ShowMessageBox(std::string_view title, std::string_view prompt, SDL_Window* parent) {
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
  request.Lines = BoxLines(prompt, kBoxLineWidth);
  if (const X11WindowOfSdl x = X11WindowOf(parent)) {
    request.Parent = static_cast<std::uintptr_t>(x.window);
  }
  request.Wake = TerminationWakeDescriptor();
  // Where there is no display, the line above is all there is.
  static_cast<void>(ShowX11MessageBox(request));
}

}  // namespace vintrel::linux_backend
