/*
 * Tracks whether applications hold idleness off, from two sources on the session bus. One is the
 * InhibitedActions property of GNOME's session manager, kept in sessionManagerHolds_; the other is
 * org.freedesktop.ScreenSaver, served here if its name was free, with its cookies in inhibitions_.
 * The constructor subscribes and takes the first reading, after which the messages from
 * SessionBus::Read are to be passed to Handle. Handle notes the state, applies the message and
 * lets Tell report a change through the callback.
 */
#include "platform/linux/idle/session_inhibitors.h"

#include <dbus/dbus-protocol.h>

#include <array>

namespace vintrel::linux_backend::idle {
namespace {

constexpr const char* kManagerPath = "/org/gnome/SessionManager";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// Both paths lead to the same inhibitions, so a cookie got through one can be given back through
// the other.
constexpr std::array<const char*, 2> kScreenSaverPaths{"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

std::string ManagerPropertyChanges() {
  return std::string("type='signal',interface='") + kProperties + "',member='PropertiesChanged',path='" +
         kManagerPath + "',arg0='" + SessionInhibitors::kSessionManager + "'";
}

}  // namespace

SessionInhibitors::SessionInhibitors(SessionBus& bus, std::function<void(bool held)> changed)
    : bus_(bus), changed_(std::move(changed)) {
  // The matches come before the first reading: a change that falls between the two then still
  // arrives as a signal.
  bus_.AddMatch(SessionBus::OwnerChangesOf(kSessionManager));
  bus_.AddMatch(ManagerPropertyChanges());
  ReadSessionManager();
  // Where another service owns the name, its inhibitions are not tracked here and Handle ignores
  // the messages of that interface.
  if (bus_.TakeNameIfFree(kScreenSaver)) {
    servesScreenSaver_ = true;
    for (const char* path : kScreenSaverPaths) {
      bus_.Serve(path);
    }
    // Told when it is taken over.
    bus_.AddMatch(
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameLost'");
  }
}

void SessionInhibitors::ReadSessionManager() {
  BusMessage get = BusMessage::MethodCall(kSessionManager, kManagerPath, kProperties, "Get");
  get.AppendString(kSessionManager).AppendString("InhibitedActions");
  try {
    const std::optional<std::uint32_t> actions = bus_.Call(get).VariantUint32();
    // The property is a set of flags, of which only the idle one counts; a reply without an
    // unsigned number counts as not held.
    sessionManagerHolds_ = actions && (*actions & kIdleFlag) != 0;
  } catch (const BusCallFailed&) {
    sessionManagerHolds_ = false;  // no session manager, or one without the property
  }
}

// Takes the state from before the message, so a change that leaves Held() as it was makes no
// callback.
void SessionInhibitors::Tell(bool wasHeld) {
  if (Held() != wasHeld) {
    changed_(Held());
  }
}

// Returns true for a message it has dealt with. The session manager's owner change is tested
// first, since the general NameOwnerChanged branch further down would take the same signal for a
// caller's.
bool SessionInhibitors::Handle(const BusMessage& message) {
  const bool wasHeld = Held();
  if (const std::optional<std::string> owner = NewOwnerOf(message, kSessionManager)) {
    if (owner->empty()) {
      sessionManagerHolds_ = false;
    } else {
      ReadSessionManager();
    }
    Tell(wasHeld);
    return true;
  }
  if (message.IsSignal(kProperties, "PropertiesChanged") && message.Path() == kManagerPath &&
      message.FirstString() == std::string(kSessionManager)) {
    // Either the signal carries the new value, or it only says that the old one is void and the
    // value is fetched. If neither holds, another property changed and the state stays.
    if (const std::optional<std::uint32_t> actions = message.ChangedUint32("InhibitedActions")) {
      sessionManagerHolds_ = (*actions & kIdleFlag) != 0;
    } else if (message.Invalidated("InhibitedActions")) {
      ReadSessionManager();
    }
    Tell(wasHeld);
    return true;
  }
  if (!servesScreenSaver_) {
    return false;
  }
  if (message.IsSignal("org.freedesktop.DBus", "NameLost") &&
      message.FirstString() == std::string(kScreenSaver)) {
    // Another service took the name: the inhibitions are its to keep now.
    servesScreenSaver_ = false;
    inhibitions_.clear();
    Tell(wasHeld);
    return true;
  }
  if (message.IsSignal("org.freedesktop.DBus", "NameOwnerChanged") &&
      message.Sender() == "org.freedesktop.DBus") {
    const std::vector<std::string> names = message.Strings(3);
    // An empty new owner means that the name has left the bus. Callers are recorded by unique
    // name, so :1.42 leaving releases what :1.42 held.
    if (names.size() == 3 && names[2].empty() && HeldBy(names[0]) > 0) {
      CallerLeft(names[0]);
      Tell(wasHeld);
      return true;
    }
    return false;
  }
  if (message.IsMethodCall()) {  // only those to the served paths come
    HandleCall(message);
    Tell(wasHeld);
    return true;
  }
  return false;
}

std::size_t SessionInhibitors::HeldBy(const std::string& caller) const {
  std::size_t held = 0;
  for (const auto& [cookie, inhibition] : inhibitions_) {
    held += inhibition.caller == caller ? 1 : 0;
  }
  return held;
}

void SessionInhibitors::CallerLeft(const std::string& caller) {
  std::erase_if(inhibitions_, [&](const auto& entry) { return entry.second.caller == caller; });
  bus_.RemoveMatch(SessionBus::OwnerChangesOf(caller));
}

void SessionInhibitors::HandleCall(const BusMessage& call) {
  const std::string caller = call.Sender();
  if (call.IsMethodCall(kScreenSaver, "Inhibit")) {
    const std::vector<std::string> texts = call.Strings(2);
    if (texts.size() != 2) {
      bus_.ReplyError(call, DBUS_ERROR_INVALID_ARGS, "Inhibit takes an application's name and a reason");
      return;
    }
    const std::size_t held = HeldBy(caller);
    // Counted before the new one is added, so a caller can reach kMostByOneCaller but not pass it.
    if (held >= kMostByOneCaller) {
      bus_.ReplyError(call, DBUS_ERROR_LIMITS_EXCEEDED, "this caller holds too many inhibitions");
      return;
    }
    // One match serves all of a caller's inhibitions: added with the first, removed with the last
    // or when the caller leaves.
    if (held == 0) {
      // Its inhibitions end when it leaves the bus.
      bus_.AddMatch(SessionBus::OwnerChangesOf(caller));
    }
    // Cookie 0 is not handed out, and after the counter wraps, cookies still in use are passed
    // over: from 0 with 1 and 2 held, the next is 3.
    do {
      ++lastCookie_;
    } while (lastCookie_ == 0 || inhibitions_.contains(lastCookie_));
    inhibitions_[lastCookie_] = Inhibition{caller, texts[0]};
    bus_.Reply(call, lastCookie_);
    return;
  }
  if (call.IsMethodCall(kScreenSaver, "UnInhibit")) {
    const std::optional<std::uint32_t> cookie = call.FirstUint32();
    const auto found = cookie ? inhibitions_.find(*cookie) : inhibitions_.end();
    // Another caller's cookie gets the same answer as an unknown one, so an inhibition can be
    // lifted only by the connection that made it.
    if (found == inhibitions_.end() || found->second.caller != caller) {
      bus_.ReplyError(call, DBUS_ERROR_INVALID_ARGS, "this caller holds no inhibition of that cookie");
      return;
    }
    inhibitions_.erase(found);
    if (HeldBy(caller) == 0) {
      bus_.RemoveMatch(SessionBus::OwnerChangesOf(caller));
    }
    bus_.Reply(call);
    return;
  }
  bus_.ReplyError(call, DBUS_ERROR_UNKNOWN_METHOD, "this service has Inhibit and UnInhibit only");
}

}  // namespace vintrel::linux_backend::idle
