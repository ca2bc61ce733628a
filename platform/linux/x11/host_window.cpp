#include "platform/linux/x11/host_window.h"

#include <string>

#include "platform/error.h"

// Xlib's macros (True, False, None, ...) would clash with the names above:
// its headers come last.
#include <X11/Xlib.h>

#include "platform/linux/x11/owned_display.h"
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

std::shared_ptr<SaverXWindow> HostWindowGuard::Adopt(std::shared_ptr<X11Connection> connection) {
  if (found_ == 0) {
    Find();
  }
  const unsigned long id = found_;
  watch_ = std::make_unique<XWindowWatch>(id);
  connection_ = connection;
  std::shared_ptr<SaverXWindow> adopted = SaverXWindow::Adopt(std::move(connection), id);
  adopted_ = static_cast<std::uint32_t>(id);
  return adopted;
}

void HostWindowGuard::Notice(const XEvent& event) {
  if (adopted_ != 0 && event.type == DestroyNotify && event.xdestroywindow.window == adopted_ && watch_) {
    watch_->NoteGone();
  }
}

bool HostWindowGuard::WindowGone() const noexcept { return watch_ && watch_->Gone(); }

void HostWindowGuard::Settle() {
  if (connection_) {
    XSync(connection_->Get(), False);
    connection_.reset();
  }
}

}  // namespace vintrel::linux_backend
