#pragma once
// The idle watcher's source on X11: the server's own screen-saver timer, the
// one count of idle time there that honours a client's suspension
// (XScreenSaverSuspend, which video players hold) as well as
// XResetScreenSaver; the server's idle time itself keeps growing under a
// suspension. While the watcher runs, the timer is set to the idle time,
// with no cycle, no blanking and no exposures, so that the server itself
// shows nothing when it runs out; MIT-SCREEN-SAVER tells when it comes on
// and goes off. The user's four settings (xset s) are put back when the
// watcher ends. The protocol's timer counts at most 32767 seconds.

#include <X11/Xlib.h>

#include <chrono>
#include <string>

#include "platform/linux/idle/idle_source.h"
#include "platform/linux/x11/owned_display.h"

namespace vintrel::linux_backend {

class X11IdleSource final : public idle::IdleSource {
 public:
  static constexpr std::chrono::seconds kLongestTimer{32767};

  // Throws idle::IdleWatchFailure: 3 without a display or the extension, 2
  // for an idle time the timer can't count.
  X11IdleSource(std::chrono::seconds idleTime, idle::IdleListener& listener);
  ~X11IdleSource() override;

  [[nodiscard]] int Descriptor() const override;
  void BeforeWait() override;
  void Dispatch() override;
  [[nodiscard]] std::string Name() const override { return "the X server's screen-saver timer"; }

 private:
  struct TimerSettings {
    int timeout = 0;
    int interval = 0;
    int preferBlanking = 0;
    int allowExposures = 0;
  };

  static void OnConnectionLost(Display* display, void* self);
  [[noreturn]] void ThrowLost() const;

  OwnedDisplay display_;
  idle::IdleListener& listener_;
  int notifyEvent_ = 0;
  TimerSettings users_;
  bool lost_ = false;
};

}  // namespace vintrel::linux_backend
