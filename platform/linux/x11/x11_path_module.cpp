// The X11 display path's module, which the program loads beside itself when
// the path is taken (x11_path_module.h): the path, and nothing else exported.

#include "platform/linux/x11/x11_display_path.h"
#include "platform/linux/x11/x11_idle_source.h"

namespace vintrel::linux_backend {
namespace {

std::unique_ptr<DisplayPath> OpenPath(std::optional<HostWindow> hostWindow, MessageBoxFraming framing) {
  return std::make_unique<X11DisplayPath>(std::move(hostWindow), framing);
}

std::unique_ptr<idle::IdleSource> OpenIdleSource(std::chrono::seconds idleTime,
                                                 idle::IdleListener& listener) {
  return std::make_unique<X11IdleSource>(idleTime, listener);
}

constexpr X11PathEntry kEntry{kX11ModuleMark, &OpenPath, &OpenIdleSource};

}  // namespace
}  // namespace vintrel::linux_backend

extern "C" [[gnu::visibility("default")]] const vintrel::linux_backend::X11PathEntry* vintrel_x11_path() {
  return &vintrel::linux_backend::kEntry;
}
