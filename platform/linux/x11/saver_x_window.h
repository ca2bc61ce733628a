#pragma once
// The X window the saver draws into, on the display path's connection: one
// of its own, made hidden and without frame or name over every monitor of
// the screen, or a host's (XScreenSaver's window, its preview pane, the root
// window), adopted: drawn into and followed when its size changes, never
// mapped, moved, resized, grabbed or destroyed from here. Shared by the form
// that owns it and the presenter that draws into it.

#include <memory>
#include <vector>

#include "platform/linux/x11/saver_layout.h"
#include "platform/linux/x11/screen_watch.h"
#include "platform/linux/x11/x11_connection.h"

namespace vintrel::linux_backend {

class SaverXWindow {
 public:
  // Raises 68 "Device unavailable" when it can't be created.
  static std::shared_ptr<SaverXWindow> CreateOwn(std::shared_ptr<X11Connection> x);
  // The host's window, found to be there (host_window.h).
  static std::shared_ptr<SaverXWindow> Adopt(std::shared_ptr<X11Connection> x, Window window);

  SaverXWindow(const SaverXWindow&) = delete;
  SaverXWindow& operator=(const SaverXWindow&) = delete;
  ~SaverXWindow();

  [[nodiscard]] Window Id() const noexcept { return window_; }
  [[nodiscard]] bool IsForeign() const noexcept { return foreign_; }
  [[nodiscard]] bool IsShown() const noexcept { return shown_; }
  // Where in the window each monitor shows the frame; empty: the whole
  // window (one monitor, or a host's window).
  [[nodiscard]] const std::vector<ScreenRect>& Outputs() const noexcept { return layout_.outputs; }

  // Maps and raises the window, once mapped takes the keyboard's focus
  // (and asks a window manager for it). A host's window is the host's to show.
  void Show();
  // Full screen on the desktop it covers, at once: the window manager, if
  // there is one, is asked for it (EWMH) and not waited for; without one the
  // window already covers the desktop and is raised.
  void GoFullScreen() const;
  // Whether the window's state says full screen (as the window manager, or
  // GoFullScreen without one, set it).
  [[nodiscard]] bool IsFullScreen() const;
  // When the screen or its monitors changed (RandR), lays the saver's own
  // window over them anew, and Outputs() follow. Asks the server nothing
  // unless they did.
  void FollowTheScreen();
  // The pointer over the saver's own window; a host's is the host's.
  void SetCursorVisible(bool visible);

  // Takes in an event about this window from the path's pump.
  void Notice(const XEvent& event);

  // Presenting into the window failed for want of memory: the run can't go
  // on, and ends through its normal tear-down.
  void NoteCannotPresent() noexcept { cannotPresent_ = true; }
  [[nodiscard]] bool CannotPresent() const noexcept { return cannotPresent_; }

 private:
  SaverXWindow(std::shared_ptr<X11Connection> x, Window window, bool foreign, SaverLayout layout = {})
      : x_(std::move(x)), window_(window), foreign_(foreign), layout_(std::move(layout)) {}
  void LayOverTheScreen();
  void SetSizeHints() const;
  void TakeFocus(Time time);

  std::shared_ptr<X11Connection> x_;
  Window window_;
  bool foreign_;
  SaverLayout layout_;                   // the monitors a saver window covers
  std::unique_ptr<ScreenWatch> screen_;  // the saver's own window only
  Colormap colormap_ = 0;                // made for a visual other than the screen's default
  Cursor blankCursor_ = 0;
  int cursorShown_ = -1;  // 1 shown, 0 hidden as last set; -1 unknown
  bool shown_ = false;
  bool focusTaken_ = false;
  bool cannotPresent_ = false;
};

}  // namespace vintrel::linux_backend
