/*
 * Watches for user idleness through the compositor, on a connection of its own, and passes it on
 * to a listener. The constructor binds a seat and an idle protocol and asks for one timeout. From
 * then on the owner's loop calls BeforeWait, waits on Descriptor and calls Dispatch when it is
 * readable. Either of two protocols may serve, and both end in the same UserIdle and UserActive
 * calls. A connection that fails, or a compositor without a seat or idle protocol, is reported by
 * throwing IdleWatchFailure.
 */
#include "platform/linux/wayland/wayland_idle_source.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace vintrel::linux_backend::wayland {
namespace {

using idle::IdleWatchFailure;
using idle::kStatusSessionLost;

std::string NamedDisplay() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return std::string("the Wayland display \"") + (name != nullptr && *name != '\0' ? name : "wayland-0") +
         "\"";
}

class WaylandIdleSource final : public idle::IdleSource {
 public:
  WaylandIdleSource(std::chrono::seconds idleTime, idle::IdleListener& listener) : listener_(listener) {
    connection_.reset(wl_display_connect(nullptr));
    display_ = connection_.get();
    if (display_ == nullptr) {
      throw IdleWatchFailure(kStatusSessionLost, "no compositor answers on " + NamedDisplay());
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // One roundtrip is enough: the globals are bound as they are announced, and no event of the
    // seat's own is needed.
    if (wl_display_roundtrip(display_) < 0) {
      ThrowLost();
    }
    if (seat_ == nullptr) {
      throw IdleWatchFailure(kStatusSessionLost, NamedDisplay() + " has no seat to watch");
    }
    // The protocols take milliseconds in 32 unsigned bits: 300 s becomes 300000, and the longest
    // time that fits is 4294967 s.
    const auto milliseconds = static_cast<std::uint32_t>(std::chrono::milliseconds(idleTime).count());
    // The ext protocol wins where both are offered. One of notification_ and kdeTimeout_ is set
    // once the constructor succeeds, and Name() tells them apart by the first.
    if (notifier_ != nullptr) {
      notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, milliseconds, seat_);
      ext_idle_notification_v1_add_listener(notification_, &kNotificationListener, this);
    } else if (kdeIdle_ != nullptr) {
      kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, milliseconds);
      org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kKdeTimeoutListener, this);
    } else {
      throw IdleWatchFailure(kStatusSessionLost, "the compositor on " + NamedDisplay() +
                                                     " offers no idle protocol (ext_idle_notifier_v1 or "
                                                     "org_kde_kwin_idle) to tell idle time");
    }
    // Sends the timeout request now; it would otherwise lie in the client's buffer, and the
    // compositor wouldn't start counting.
    BeforeWait();
  }

  // Goes from the timeout objects to the managers they came from, then seat and registry.
  // connection_ is a member and so disconnects only after this body.
  ~WaylandIdleSource() override {
    if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
    if (kdeTimeout_ != nullptr) org_kde_kwin_idle_timeout_release(kdeTimeout_);
    if (notifier_ != nullptr) ext_idle_notifier_v1_destroy(notifier_);
    if (kdeIdle_ != nullptr) org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    // Disconnecting doesn't send what is queued, so the requests above are flushed here.
    wl_display_flush(display_);
  }
  WaylandIdleSource(const WaylandIdleSource&) = delete;
  WaylandIdleSource& operator=(const WaylandIdleSource&) = delete;

  [[nodiscard]] int Descriptor() const override { return wl_display_get_fd(display_); }

  // To be called before each wait on the descriptor. Events already read into the queue don't make
  // it readable, so a loop that skipped this could sleep on news it already has.
  void BeforeWait() override {
    if (wl_display_dispatch_pending(display_) < 0) {
      ThrowLost();
    }
    // EAGAIN means the socket is full, not broken; the rest stays queued for the next flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      ThrowLost();
    }
  }

  [[nodiscard]] std::string Name() const override {
    return std::string("the compositor's ") + (notification_ != nullptr ? ext_idle_notifier_v1_interface.name
                                                                        : org_kde_kwin_idle_interface.name);
  }

  // Called with the descriptor readable, so the read doesn't wait.
  void Dispatch() override {
    if (wl_display_dispatch(display_) < 0) {
      ThrowLost();
    }
  }

 private:
  // The reason is added only when libwayland recorded an error, so the message doesn't end in
  // strerror's text for 0.
  [[noreturn]] void ThrowLost() const {
    const int error = wl_display_get_error(display_);
    throw IdleWatchFailure(
        kStatusSessionLost,
        NamedDisplay() + " went away" + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
  }

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t) {
    auto* self = static_cast<WaylandIdleSource*>(data);
    const std::string_view named(interface);
    // Idle time is asked for on the first seat announced; later seats are ignored.
    if (named == wl_seat_interface.name && self->seat_ == nullptr) {
      // Version 1 is what any offered global supports, so the offered version needn't be compared.
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (named == ext_idle_notifier_v1_interface.name) {
      self->notifier_ = static_cast<ext_idle_notifier_v1*>(
          wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (named == org_kde_kwin_idle_interface.name) {
      self->kdeIdle_ =
          static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
  }
  // Does nothing, but must be there: libwayland calls through the table, and an empty entry would
  // end the program when a global goes.
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

  static void Idled(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdleSource*>(data)->listener_.UserIdle();
  }
  static void Resumed(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdleSource*>(data)->listener_.UserActive();
  }
  static void KdeIdle(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<WaylandIdleSource*>(data)->listener_.UserIdle();
  }
  static void KdeResumed(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<WaylandIdleSource*>(data)->listener_.UserActive();
  }

  static constexpr wl_registry_listener kRegistryListener{&Global, &GlobalRemove};
  // Idle first, then resumed, here and in the KDE table. Both entries have the same type, so a
  // swapped pair would compile and report activity as idleness.
  static constexpr ext_idle_notification_v1_listener kNotificationListener{&Idled, &Resumed};
  static constexpr org_kde_kwin_idle_timeout_listener kKdeTimeoutListener{&KdeIdle, &KdeResumed};

  struct Disconnect {
    void operator()(wl_display* display) const noexcept { wl_display_disconnect(display); }
  };

  // Kept by reference, so the listener must outlive this object.
  idle::IdleListener& listener_;
  std::unique_ptr<wl_display, Disconnect> connection_;  // also when the constructor throws
  // The same pointer as connection_, which owns it; not to be disconnected through this one.
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
};

}  // namespace

// Doesn't return null: a failure to set up comes out as the constructor's IdleWatchFailure.
std::unique_ptr<idle::IdleSource> OpenIdleSource(std::chrono::seconds idleTime,
                                                 idle::IdleListener& listener) {
  return std::make_unique<WaylandIdleSource>(idleTime, listener);
}

}  // namespace vintrel::linux_backend::wayland
