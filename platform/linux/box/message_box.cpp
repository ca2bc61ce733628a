#include "platform/linux/box/message_box.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/linux/box/box_text.h"
#include "platform/linux/signals/termination_signals.h"

namespace vintrel::linux_backend {

void ShowMessageBoxThrough(std::string_view title, std::string_view prompt, std::uintptr_t parent,
                           const ShowBox& show) {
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
  request.Parent = parent;
  request.Wake = TerminationWakeDescriptor();
  // Where there is no display, the line above is all there is.
  static_cast<void>(show(request));
}

}  // namespace vintrel::linux_backend
