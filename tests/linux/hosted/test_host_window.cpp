/*
 * Opens its own X connection, puts a bare window on it and ends each change with XSync, so the
 * server has processed it before the caller goes on.
 */
#include "test_host_window.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace vintrel::hosted_test {

TestHostWindow::TestHostWindow(int width, int height, Kind kind) : display_(test_support::OpenTestDisplay()) {
  if (!display_) {
    throw std::runtime_error("no X display");
  }
  Display* const display = display_.get();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x808080;
  // An InputOnly window must have depth 0 and no background, or the server answers BadMatch; so
  // both the depth and the CWBackPixel bit depend on this.
  const bool inputOnly = kind == Kind::ForInputOnly;
  id_ = static_cast<std::uint32_t>(XCreateWindow(
      display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
      inputOnly ? 0 : CopyFromParent, inputOnly ? InputOnly : InputOutput, CopyFromParent,
      CWOverrideRedirect | (inputOnly ? 0 : CWBackPixel), &attributes));
  XMapWindow(display, id_);
  XSync(display, False);
}

TestHostWindow::~TestHostWindow() { Destroy(); }

void TestHostWindow::Resize(int width, int height) {
  XResizeWindow(display_.get(), id_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_.get(), False);
}

void TestHostWindow::Destroy() {
  if (id_ != 0) {
    XDestroyWindow(display_.get(), id_);
    XSync(display_.get(), False);
    // Zero marks the window as gone: the destructor's later call does nothing, and IsMappedStill
    // answers false without asking the server.
    id_ = 0;
  }
}

bool TestHostWindow::IsMappedStill() const {
  XWindowAttributes attributes{};
  return id_ != 0 && XGetWindowAttributes(display_.get(), id_, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

}  // namespace vintrel::hosted_test
