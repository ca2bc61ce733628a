// The X11 display path's module, which the program loads beside itself when
// the path is taken (x11_path_module.h): the path, and nothing else exported.

#include "platform/linux/x11/x11_display_path.h"

namespace vintrel::linux_backend {
namespace {

std::unique_ptr<DisplayPath> OpenPath(std::optional<HostWindow> hostWindow, MessageBoxFraming framing) {
  return std::make_unique<X11DisplayPath>(std::move(hostWindow), framing);
}

constexpr X11PathEntry kEntry{kX11ModuleMark, &OpenPath};

}  // namespace
}  // namespace vintrel::linux_backend

extern "C" [[gnu::visibility("default")]] const vintrel::linux_backend::X11PathEntry* vintrel_x11_path() {
  return &vintrel::linux_backend::kEntry;
}
