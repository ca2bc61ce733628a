#pragma once
// What holds idleness off on the session bus, besides what the idle source
// honours itself:
//   - GNOME's session manager (org.gnome.SessionManager): its
//     InhibitedActions has the idle flag (8) while an application holds an
//     idle inhibitor (Inhibit with that flag), followed as it changes and
//     as the manager comes and goes;
//   - org.freedesktop.ScreenSaver, which browsers and players call: served
//     here (Inhibit, UnInhibit) where the session has no owner of that name
//     when the watcher starts, at /org/freedesktop/ScreenSaver and
//     /ScreenSaver. An inhibition lasts until UnInhibit or until its caller
//     leaves the bus. The name is given up to a service that asks to
//     replace it (its inhibitions are that service's then).

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/linux/idle/session_bus.h"

namespace vintrel::linux_backend::idle {

class SessionInhibitors {
 public:
  static constexpr const char* kSessionManager = "org.gnome.SessionManager";
  static constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
  static constexpr std::uint32_t kIdleFlag = 8;
  // At most this many inhibitions a caller; beyond, Inhibit is refused.
  static constexpr std::size_t kMostByOneCaller = 64;

  // `changed` is told whenever whether anything holds idleness off changes.
  SessionInhibitors(SessionBus& bus, std::function<void(bool held)> changed);

  [[nodiscard]] bool Held() const { return sessionManagerHolds_ || !inhibitions_.empty(); }
  [[nodiscard]] bool ServesScreenSaver() const { return servesScreenSaver_; }
  // A message from the bus; true when it was for these.
  bool Handle(const BusMessage& message);

 private:
  struct Inhibition {
    std::string caller;  // its unique name
    std::string application;
  };

  void ReadSessionManager();
  void HandleCall(const BusMessage& call);
  void CallerLeft(const std::string& caller);
  [[nodiscard]] std::size_t HeldBy(const std::string& caller) const;
  void Tell(bool wasHeld);

  SessionBus& bus_;
  std::function<void(bool)> changed_;
  bool sessionManagerHolds_ = false;
  bool servesScreenSaver_ = false;
  std::map<std::uint32_t, Inhibition> inhibitions_;  // by cookie
  std::uint32_t lastCookie_ = 0;
};

}  // namespace vintrel::linux_backend::idle
