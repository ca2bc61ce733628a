/*
 * Turns the monitor's D-Bus signals into calls on the listener. The constructor subscribes,
 * records the monitor's unique name and adds the idle watch; after that, messages passed to Handle
 * drive the rest. When the idle watch fires, a one-shot active watch is added, and when that one
 * fires the user is back. Calls that add a watch wait for the reply, since its number is what
 * later signals are matched against.
 */
#include "platform/linux/idle/gnome_idle_monitor.h"

#include <string>

namespace vintrel::linux_backend::idle {
namespace {

constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";

BusMessage MonitorCall(const char* method) {
  return BusMessage::MethodCall(GnomeIdleMonitor::kName, kPath, GnomeIdleMonitor::kName, method);
}

std::string WatchesFired() {
  return std::string("type='signal',sender='") + GnomeIdleMonitor::kName + "',interface='" +
         GnomeIdleMonitor::kName + "',member='WatchFired',path='" + kPath + "'";
}

}  // namespace

bool GnomeIdleMonitor::OnBus(SessionBus& bus) { return bus.OwnerOf(kName).has_value(); }

GnomeIdleMonitor::GnomeIdleMonitor(SessionBus& bus, std::chrono::seconds idleTime, IdleListener& listener)
    : bus_(bus), listener_(listener), idleTime_(idleTime) {
  // Subscribed before the owner is asked for, so that a change between the two steps still arrives
  // as a signal. The match for fired watches likewise precedes the first watch.
  bus_.AddMatch(SessionBus::OwnerChangesOf(kName));
  owner_ = bus_.OwnerOf(kName).value_or("");
  bus_.AddMatch(WatchesFired());
  idleWatch_ = AddWatch(IdleWatchCall());
}

GnomeIdleMonitor::~GnomeIdleMonitor() {
  // The watches go with the connection anyway; said, so that a monitor
  // that outlives it forgets them at once.
  for (const std::uint32_t watch : {idleWatch_, activeWatch_}) {
    if (watch != 0) {
      BusMessage remove = MonitorCall("RemoveWatch");
      remove.AppendUint32(watch);
      bus_.Send(remove);
    }
  }
}

BusMessage GnomeIdleMonitor::IdleWatchCall() const {
  BusMessage call = MonitorCall("AddIdleWatch");
  call.AppendUint64(static_cast<std::uint64_t>(std::chrono::milliseconds(idleTime_).count()));
  return call;
}

std::uint32_t GnomeIdleMonitor::AddWatch(BusMessage call) {
  try {
    if (const std::optional<std::uint32_t> watch = bus_.Call(call).FirstUint32()) {
      return *watch;
    }
    // Thrown inside the try, so that a reply without a number ends the same way as a failed call.
    throw BusCallFailed("no watch in the reply");
  } catch (const BusCallFailed& failure) {
    throw IdleWatchFailure(kStatusSessionLost, std::string("GNOME's idle monitor (") + kName +
                                                   ") refused a watch: " + failure.what());
  }
}

bool GnomeIdleMonitor::Handle(const BusMessage& message) {
  if (const std::optional<std::string> owner = NewOwnerOf(message, kName)) {
    if (owner->empty()) {
      throw IdleWatchFailure(kStatusSessionLost, std::string("GNOME's idle monitor (") + kName +
                                                     ") left the session bus: the session ended");
    }
    if (*owner != owner_) {
      // A new monitor (the shell restarted) knows none of the old watches.
      owner_ = *owner;
      idleWatch_ = AddWatch(IdleWatchCall());
      activeWatch_ = 0;
    }
    return true;
  }
  if (!message.IsSignal(kName, "WatchFired") || message.Path() != kPath || message.Sender() != owner_) {
    return false;
  }
  const std::optional<std::uint32_t> watch = message.FirstUint32();
  if (watch && *watch == idleWatch_) {
    // An active watch still waiting is kept, as a second would leave the first one's number
    // forgotten. It is added before the listener hears of the idle time, so a refusal throws
    // before UserIdle is told.
    if (activeWatch_ == 0) {
      activeWatch_ = AddWatch(MonitorCall("AddUserActiveWatch"));
    }
    listener_.UserIdle();
  } else if (watch && *watch == activeWatch_) {
    activeWatch_ = 0;  // fires once
    listener_.UserActive();
  }
  return true;
}

}  // namespace vintrel::linux_backend::idle
