#pragma once
// GNOME's idle source: Mutter's idle monitor on the session bus
// (org.gnome.Mutter.IdleMonitor, /org/gnome/Mutter/IdleMonitor/Core). An
// idle watch of the idle time fires each time the user has been idle that
// long, again after each burst of activity; a user-active watch, added once
// the idle one fired, tells when the user is back. The monitor counts input
// alone: the session's inhibitors are read beside it (bus_inhibitors.h).
// The monitor leaving the bus is the display's end (GNOME Shell went).

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/linux/idle/idle_source.h"
#include "platform/linux/idle/session_bus.h"

namespace vintrel::linux_backend::idle {

class GnomeIdleMonitor final : public IdleSource {
 public:
  static constexpr const char* kName = "org.gnome.Mutter.IdleMonitor";

  // Whether the session bus has the monitor.
  static bool OnBus(SessionBus& bus);

  // Throws IdleWatchFailure (3) when the monitor refuses the watch.
  GnomeIdleMonitor(SessionBus& bus, std::chrono::seconds idleTime, IdleListener& listener);
  ~GnomeIdleMonitor() override;

  [[nodiscard]] int Descriptor() const override { return -1; }
  void BeforeWait() override {}
  void Dispatch() override {}
  [[nodiscard]] std::string Name() const override {
    return std::string("GNOME's idle monitor (") + kName + ")";
  }
  // A message from the bus; true when it was the monitor's.
  bool Handle(const BusMessage& message);

 private:
  [[nodiscard]] BusMessage IdleWatchCall() const;
  std::uint32_t AddWatch(BusMessage call);

  SessionBus& bus_;
  IdleListener& listener_;
  std::chrono::seconds idleTime_;
  std::string owner_;  // the monitor's unique name: signals of anyone else are no idle time
  std::uint32_t idleWatch_ = 0;
  std::uint32_t activeWatch_ = 0;  // 0: none waiting
};

}  // namespace vintrel::linux_backend::idle
