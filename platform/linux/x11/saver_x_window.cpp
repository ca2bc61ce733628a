#include "platform/linux/x11/saver_x_window.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/error.h"
#include "platform/linux/x11/x11_monitors.h"

// Xlib's macros would clash with the names above: its headers come last.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/linux/x11/window_property.h"
#include "platform/linux/x11/window_to_draw_in.h"
#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {
namespace {

// A window manager maps a window when it is ready to: past this the window
// is taken to be shown, as it will be.
constexpr std::chrono::milliseconds kMostMapWait{1000};

SaverLayout LayoutOverTheScreen() {
  SaverLayout layout = LayoutOver(MonitorsOfTheScreen());
  if (layout.window.Width <= 0 || layout.window.Height <= 0) layout = LayoutOver({{0, 0, 640, 480}});
  return layout;
}

// The class a desktop knows the program by: its file's name, as it was
// started.
std::string ProgramName() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error || program.filename().empty() ? std::string("vintrel") : program.filename().string();
}

// The screen's default visual if it is true colour, else a true-colour one
// (an 8-bit screen of a colour map may have one of its depth).
XVisualInfo TrueColourVisual(Display* display, int screen) {
  XVisualInfo info{};
  info.visual = DefaultVisual(display, screen);
  info.depth = DefaultDepth(display, screen);
  if (info.visual->c_class == TrueColor) return info;
  for (const int depth : {info.depth, 24, 32, 30, 16, 15, 8}) {
    XVisualInfo found{};
    if (XMatchVisualInfo(display, screen, depth, TrueColor, &found) != 0) return found;
  }
  return info;
}

void SendToTheRoot(Display* display, XEvent& event) {
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

}  // namespace

std::shared_ptr<SaverXWindow> SaverXWindow::CreateOwn(std::shared_ptr<X11Connection> x) {
  Display* const display = x->Get();
  const int screen = DefaultScreen(display);
  SaverLayout layout = LayoutOverTheScreen();
  const ScreenRect area = layout.window;
  const XVisualInfo visual = TrueColourVisual(display, screen);
  const XErrorTrap errors(display);
  XSetWindowAttributes attributes{};
  // The server fills what it shows of the window before a frame black.
  attributes.background_pixel = visual.visual->c_class == TrueColor
                                    ? PixelMapOf(visual.visual, visual.depth)(0, 0, 0)
                                    : BlackPixel(display, screen);
  attributes.border_pixel = attributes.background_pixel;
  attributes.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask | ButtonPressMask;
  unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
  Colormap colormap = 0;
  if (visual.visual != DefaultVisual(display, screen)) {
    colormap = XCreateColormap(display, x->Root(), visual.visual, AllocNone);
    attributes.colormap = colormap;
    mask |= CWColormap;
  }
  const Window window = XCreateWindow(display, x->Root(), area.X, area.Y, static_cast<unsigned>(area.Width),
                                      static_cast<unsigned>(area.Height), 0, visual.depth, InputOutput,
                                      visual.visual, mask, &attributes);
  std::shared_ptr<SaverXWindow> created(new SaverXWindow(x, window, false, std::move(layout)));
  created->colormap_ = colormap;

  // No name, the program's class, and what a window manager reads.
  const WindowAtoms& atoms = x->Atoms();
  std::string empty;
  char* names[] = {empty.data()};
  XTextProperty name{};
  XStringListToTextProperty(names, 1, &name);
  XWMHints* hints = XAllocWMHints();
  XClassHint* classHint = XAllocClassHint();
  std::string program = ProgramName();
  if (hints != nullptr) {
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
  }
  if (classHint != nullptr) {
    classHint->res_name = program.data();
    classHint->res_class = program.data();
  }
  XSetWMProperties(display, window, &name, &name, nullptr, 0, nullptr, hints, classHint);
  if (name.value != nullptr) XFree(name.value);
  if (hints != nullptr) XFree(hints);
  if (classHint != nullptr) XFree(classHint);
  created->SetSizeHints();
  XChangeProperty(display, window, atoms.name, atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(""), 0);
  std::array<Atom, 3> protocols{atoms.deleteWindow, atoms.takeFocus, atoms.ping};
  XSetWMProtocols(display, window, protocols.data(), static_cast<int>(protocols.size()));
  XChangeProperty(display, window, atoms.windowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atoms.windowTypeNormal), 1);
  const long pid = getpid();
  XChangeProperty(display, window, atoms.pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  // No frame: decorations none.
  const std::array<long, 5> motif{2, 0, 0, 0, 0};
  XChangeProperty(display, window, atoms.motifHints, atoms.motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif.data()), static_cast<int>(motif.size()));
  XSync(display, False);
  if (errors.LastError() != 0) {
    throw RuntimeError(kErrDeviceUnavailable,
                       "cannot create the saver window: the X server refused it (error " +
                           std::to_string(errors.LastError()) + ")");
  }
  created->screen_ = std::make_unique<ScreenWatch>();
  return created;
}

std::shared_ptr<SaverXWindow> SaverXWindow::Adopt(std::shared_ptr<X11Connection> x, Window window) {
  Display* const display = x->Get();
  std::shared_ptr<SaverXWindow> adopted(new SaverXWindow(x, window, true));
  // Its structure events tell its end; they go to every client that asks,
  // and take nothing from the host.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) != 0) {
    adopted->shown_ = attributes.map_state != IsUnmapped;
    XSelectInput(display, window, StructureNotifyMask);
  }
  XFlush(display);
  return adopted;
}

SaverXWindow::~SaverXWindow() {
  Display* const display = x_->Get();
  if (!foreign_) {
    XDestroyWindow(display, window_);
    if (colormap_ != 0) XFreeColormap(display, colormap_);
  }
  if (blankCursor_ != 0) XFreeCursor(display, blankCursor_);
  XFlush(display);
}

void SaverXWindow::SetSizeHints() const {
  XSizeHints* size = XAllocSizeHints();
  if (size == nullptr) return;
  const ScreenRect& area = layout_.window;
  size->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
  size->x = area.X;
  size->y = area.Y;
  size->width = size->min_width = size->max_width = area.Width;
  size->height = size->min_height = size->max_height = area.Height;
  XSetWMNormalHints(x_->Get(), window_, size);
  XFree(size);
}

void SaverXWindow::Show() {
  if (foreign_ || shown_) return;
  Display* const display = x_->Get();
  XMapRaised(display, window_);
  XFlush(display);
  // Mapped (by the server, or by a window manager once it has framed it)
  // before the focus can be given.
  const auto deadline = std::chrono::steady_clock::now() + kMostMapWait;
  XEvent event;
  while (XCheckTypedWindowEvent(display, window_, MapNotify, &event) == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&connection, 1, static_cast<int>(left.count())) == 0) break;
  }
  shown_ = true;
  if (x_->WindowManagerRuns()) {
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = window_;
    activate.xclient.message_type = x_->Atoms().activeWindow;
    activate.xclient.format = 32;
    activate.xclient.data.l[0] = 1;  // from an application
    SendToTheRoot(display, activate);
  }
  TakeFocus(CurrentTime);
}

void SaverXWindow::TakeFocus(Time time) {
  // A window not yet viewable (its frame is still unmapped) can't have it:
  // it is given again when the window is exposed.
  Display* const display = x_->Get();
  const XErrorTrap errors(display);
  XSetInputFocus(display, window_, RevertToParent, time);
  XSync(display, False);
  focusTaken_ = errors.LastError() == 0;
}

void SaverXWindow::Notice(const XEvent& event) {
  if (foreign_) return;
  const WindowAtoms& atoms = x_->Atoms();
  if (event.type == ClientMessage && event.xclient.message_type == atoms.protocols) {
    const auto protocol = static_cast<Atom>(event.xclient.data.l[0]);
    if (protocol == atoms.takeFocus) {
      TakeFocus(static_cast<Time>(event.xclient.data.l[1]));
    } else if (protocol == atoms.ping) {
      XEvent pong = event;
      pong.xclient.window = x_->Root();
      SendToTheRoot(x_->Get(), pong);
      XFlush(x_->Get());
    }
  } else if ((event.type == Expose || event.type == MapNotify) && shown_ && !focusTaken_) {
    TakeFocus(CurrentTime);
  }
}

void SaverXWindow::GoFullScreen() const {
  if (foreign_) return;
  Display* const display = x_->Get();
  const WindowAtoms& atoms = x_->Atoms();
  // A compositor may then leave the window's pixels alone.
  const long bypassOn = 1;
  XChangeProperty(display, window_, atoms.bypassCompositor, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&bypassOn), 1);
  XWindowAttributes attributes{};
  const bool mapped =
      XGetWindowAttributes(display, window_, &attributes) != 0 && attributes.map_state != IsUnmapped;
  const bool overSeveralMonitors = !layout_.outputs.empty();
  if (overSeveralMonitors && !(mapped && x_->WindowManagerSupports(atoms.fullScreenMonitors))) {
    // A window manager puts a full-screen window on one monitor unless told
    // which monitors to span, which not every one understands: the window
    // stays as it is, already over them all.
    XRaiseWindow(display, window_);
  } else if (mapped && x_->WindowManagerRuns()) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window_;
    request.xclient.message_type = atoms.wmState;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;  // add
    request.xclient.data.l[1] = static_cast<long>(atoms.fullScreen);
    request.xclient.data.l[3] = 1;  // from an application
    SendToTheRoot(display, request);
    if (overSeveralMonitors) {
      XEvent monitors{};
      monitors.xclient.type = ClientMessage;
      monitors.xclient.window = window_;
      monitors.xclient.message_type = atoms.fullScreenMonitors;
      monitors.xclient.format = 32;
      for (std::size_t edge = 0; edge < layout_.edgeMonitors.size(); ++edge) {
        monitors.xclient.data.l[edge] = layout_.edgeMonitors[edge];
      }
      monitors.xclient.data.l[4] = 1;  // from an application
      SendToTheRoot(display, monitors);
    }
  } else {
    // Unmapped, the window manager reads the state when the window maps;
    // with none, the state is only this note.
    XChangeProperty(display, window_, atoms.wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms.fullScreen), 1);
    XRaiseWindow(display, window_);
  }
  XFlush(display);
}

bool SaverXWindow::IsFullScreen() const {
  return PropertyHoldsAtom(x_->Get(), window_, x_->Atoms().wmState, x_->Atoms().fullScreen, 64);
}

void SaverXWindow::FollowTheScreen() {
  if (screen_ && screen_->Changed()) LayOverTheScreen();
}

void SaverXWindow::LayOverTheScreen() {
  SaverLayout layout = LayoutOverTheScreen();
  if (layout == layout_) return;
  layout_ = std::move(layout);
  const ScreenRect& area = layout_.window;
  SetSizeHints();
  XMoveResizeWindow(x_->Get(), window_, area.X, area.Y, static_cast<unsigned>(area.Width),
                    static_cast<unsigned>(area.Height));
  if (shown_) GoFullScreen();  // a window manager is told the monitors anew
  XFlush(x_->Get());
}

void SaverXWindow::SetCursorVisible(bool visible) {
  if (foreign_) return;  // the pointer over a host's window is the host's to show or hide
  const int shown = visible ? 1 : 0;
  if (shown == cursorShown_) return;
  Display* const display = x_->Get();
  if (visible) {
    XUndefineCursor(display, window_);
  } else {
    if (blankCursor_ == 0) {
      const char empty = 0;
      const Pixmap bitmap = XCreateBitmapFromData(display, window_, &empty, 1, 1);
      XColor black{};
      blankCursor_ = XCreatePixmapCursor(display, bitmap, bitmap, &black, &black, 0, 0);
      XFreePixmap(display, bitmap);
    }
    XDefineCursor(display, window_, blankCursor_);
  }
  XFlush(display);
  cursorShown_ = shown;
}

}  // namespace vintrel::linux_backend
