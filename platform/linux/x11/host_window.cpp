#include "platform/linux/x11/host_window.h"

#include <string>

#include "platform/error.h"

// Xlib's macros (True, False, None, ...) would clash with the names above:
// its headers (SDL_syswm.h brings them too) come last.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/linux/x11/owned_display.h"
#include "platform/linux/x11/sdl_x11_window.h"
#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {
namespace {

[[noreturn]] void NoWindow(const std::string& why) {
  throw RuntimeError(kErrDeviceUnavailable, "no window of the host to draw into: " + why);
}

// The window's id, checked to be there, on a connection of our own.
unsigned long Resolve(const HostWindow& window) {
  if (window.kind == HostWindow::Kind::Unusable) {
    NoWindow(window.given + " names no window");
  }
  const OwnedDisplay display = OpenOwnDisplay();
  if (!display) {
    NoWindow("cannot open " + NamedXDisplay());
  }
  if (window.kind == HostWindow::Kind::Root) {
    return DefaultRootWindow(display.get());
  }
  // A window that isn't there is an answer, not the end of the process.
  const XErrorTrap errors(display.get());
  XWindowAttributes attributes{};
  const bool there = XGetWindowAttributes(display.get(), window.id, &attributes) != 0 && errors.LastError() == 0;
  if (!there) {
    NoWindow(window.given + " is not there");
  }
  return window.id;
}

}  // namespace

HostWindowGuard::HostWindowGuard(HostWindow window) : window_(std::move(window)) {}

HostWindowGuard::~HostWindowGuard() = default;

void HostWindowGuard::Find() {
  found_ = static_cast<std::uint32_t>(Resolve(window_));
}

std::shared_ptr<SdlWindow> HostWindowGuard::Adopt(std::shared_ptr<SdlVideo> video) {
  if (found_ == 0) {
    Find();
  }
  const unsigned long id = found_;
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id)));
  if (window == nullptr) {
    NoWindow(window_.given + ": " + SDL_GetError());
  }
  std::shared_ptr<SdlWindow> adopted = SdlWindow::Adopt(std::move(video), window);
  // In front of the handler SDL set when it started, which would try to
  // restore display modes from inside Xlib and hang.
  watch_ = std::make_unique<XWindowWatch>(id);
  // SDL follows the window's size, and we its end, from its structure events
  // on SDL's own connection. Adding to what SDL selects there takes nothing
  // from the host: those events go to every client that asks.
  if (const X11WindowOfSdl x = X11WindowOf(window)) {
    sdlDisplay_ = x.display;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x.display, id, &attributes) != 0) {
      XSelectInput(x.display, id, attributes.your_event_mask | StructureNotifyMask);
    }
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  adopted_ = static_cast<std::uint32_t>(id);
  return adopted;
}

void HostWindowGuard::Notice(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || adopted_ == 0 || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == adopted_ && watch_) {
    watch_->NoteGone();
  }
}

bool HostWindowGuard::WindowGone() const noexcept { return watch_ && watch_->Gone(); }

void HostWindowGuard::Settle() {
  if (sdlDisplay_ != nullptr) {
    XSync(static_cast<Display*>(sdlDisplay_), False);
    sdlDisplay_ = nullptr;
  }
}

}  // namespace vintrel::linux_backend
