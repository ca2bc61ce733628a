/*
 * Runs the watcher as one poll loop on a single thread. Sources and inhibitors report events,
 * IdleDecision turns each into a step, and Apply carries it out on the timer and the saver
 * process. Run takes the session's lock first, then connects the bus, opens a source and only then
 * waits. The loop ends on a stop signal or through an IdleWatchFailure, which WatchForIdle turns
 * into a message and an exit status.
 */
#include "platform/linux/idle/idle_watcher.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/idle/gnome_idle_monitor.h"
#include "platform/linux/idle/idle_decision.h"
#include "platform/linux/idle/idle_source.h"
#include "platform/linux/idle/idle_timer.h"
#include "platform/linux/idle/saver_run.h"
#include "platform/linux/idle/session_bus.h"
#include "platform/linux/idle/session_inhibitors.h"
#include "platform/linux/idle/watcher_lock.h"
#include "platform/linux/idle/watcher_signals.h"
#include "platform/linux/idle/x11_idle_module.h"
#include "platform/linux/wayland/wayland_idle_source.h"

namespace vintrel::linux_backend::idle {
namespace {

// How long a showing saver has to end after SIGTERM before it is killed:
// its own handler ends it within a second whatever it waits for.
constexpr std::chrono::milliseconds kSaverGrace{1500};

void Say(const std::string& line) { std::fprintf(stderr, "vintrel: %s\n", line.c_str()); }

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

class Watcher final : public IdleListener {
 public:
  Watcher(std::filesystem::path program, std::chrono::seconds idleTime)
      : program_(std::move(program)), idleTime_(idleTime) {}

  int Run() {
    const std::string session = SessionKey(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
    if (session.empty()) {
      throw IdleWatchFailure(kStatusSessionLost,
                             "no display to watch: neither WAYLAND_DISPLAY nor DISPLAY is set");
    }
    // Held by this local until Run returns or throws, so it covers the whole watch.
    const WatcherLock lock(session);
    if (lock.Result() == WatcherLock::Outcome::HeldByAnother) {
      throw IdleWatchFailure(kStatusAnotherWatcher, "an idle watcher already runs in this session (" +
                                                        lock.File() + "): this one ends");
    }
    // Only a lock known to be held by another stops the start; one that can't be had costs a
    // warning, and the watch goes on.
    if (lock.Result() == WatcherLock::Outcome::Unavailable) {
      Say("a second watcher in this session can't be told from this one: " + lock.Why());
    }
    bus_ = SessionBus::Connect();
    OpenSource();
    std::string held;
    if (bus_) {
      inhibitors_ = std::make_unique<SessionInhibitors>(
          *bus_, [this](bool on) { Apply(decision_.InhibitorsHeld(on)); });
      // The starting state, taken over directly. The returned step can be dropped: the loop hasn't
      // run, so the user isn't idle yet and no timer or saver can be due.
      decision_.InhibitorsHeld(inhibitors_->Held());
      held = std::string(", and the inhibitors of ") + SessionInhibitors::kSessionManager + " and " +
             SessionInhibitors::kScreenSaver + (inhibitors_->ServesScreenSaver() ? " (served here)" : "");
    }
    Say("watching for " + std::to_string(idleTime_.count()) + " idle seconds through " + source_->Name() +
        held);
    Loop();
    return 0;
  }

  void UserIdle() override { Apply(decision_.UserIdle()); }
  // Leaves a showing saver alone, as the step can only stop the timer; the saver's end is learnt
  // from its descriptor in Loop.
  void UserActive() override { Apply(decision_.UserActive()); }

  // The saver first, then the source (which puts back what it changed).
  void TakeDown() {
    saver_.reset();
    source_.reset();
  }

 private:
  void OpenSource() {
    // Asked first, so that a Wayland session with this monitor on its bus uses the monitor and not
    // the compositor's protocol. X11 is left for when WAYLAND_DISPLAY is unset or empty.
    if (bus_ && GnomeIdleMonitor::OnBus(*bus_)) {
      auto gnome = std::make_unique<GnomeIdleMonitor>(*bus_, idleTime_, *this);
      gnome_ = gnome.get();
      source_ = std::move(gnome);
    } else if (Set("WAYLAND_DISPLAY")) {
      source_ = wayland::OpenIdleSource(idleTime_, *this);
    } else {
      source_ = OpenX11IdleSource(program_.parent_path(), idleTime_, *this);
    }
  }

  void Apply(const IdleStep& step) {
    if (step.timer == IdleStep::Timer::Start) {
      timer_.Start(idleTime_);
    } else if (step.timer == IdleStep::Timer::Stop) {
      timer_.Stop();
    }
    if (step.showSaver) {
      try {
        saver_ = std::make_unique<SaverRun>(program_);
      } catch (const IdleWatchFailure& failure) {
        Say(failure.what());
        // The decision already counts the saver as showing, and without this it would wait for an
        // end that never comes. The current idle time stays marked as used, so there is no retry
        // in a loop.
        decision_.SaverEnded();  // the next idle time tries again
      }
    }
  }

  void Loop() {
    while (true) {
      source_->BeforeWait();
      if (bus_) {
        bus_->Flush();
      }
      enum Slot : std::size_t { kSignals, kTimer, kSource, kBus, kSaver, kSlots };
      // poll skips entries with a negative descriptor, so a missing bus or saver, or a source
      // without a descriptor, keeps its slot and the indices stay fixed.
      std::vector<pollfd> watched(kSlots, pollfd{-1, POLLIN, 0});
      watched[kSignals].fd = signals_.Descriptor();
      watched[kTimer].fd = timer_.Descriptor();
      watched[kSource].fd = source_->Descriptor();
      watched[kBus].fd = bus_ ? bus_->Descriptor() : -1;
      watched[kSaver].fd = saver_ ? saver_->Descriptor() : -1;
      // Messages already queued need not make the descriptor readable again. With some waiting,
      // poll only looks and returns at once, and the bus is read below whatever it reports.
      const bool busQueued = bus_ && bus_->Queued();
      if (::poll(watched.data(), watched.size(), busQueued ? 0 : -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        throw IdleWatchFailure(1, "can't wait for the session: " + std::string(std::strerror(errno)));
      }
      // Any event counts, not just POLLIN: a hang-up or error must also reach the reader, or poll
      // would keep returning at once with nobody handling it.
      const auto ready = [&](Slot slot) { return watched[slot].fd >= 0 && watched[slot].revents != 0; };
      if (ready(kSignals) && signals_.StopAsked()) {
        return;
      }
      // Ahead of the source and the bus, so that a new idle time reported in the same round finds
      // the old saver gone and may show the next.
      if (ready(kSaver)) {
        // Nothing means the saver has not ended yet; an empty text means it ended with nothing to
        // report.
        if (const std::optional<std::string> ended = saver_->Reap()) {
          if (!ended->empty()) {
            Say(*ended + "; the next idle time shows it again");
          }
          saver_.reset();
          decision_.SaverEnded();
        }
      }
      if (ready(kSource)) {
        source_->Dispatch();
      }
      if (ready(kBus) || busQueued) {
        for (const BusMessage& message : bus_->Read()) {
          // The inhibitors exist whenever the bus does, since Run makes them right after the
          // source. A method call neither side takes gets an error reply, so its caller isn't left
          // waiting for a timeout.
          const bool handled = (gnome_ != nullptr && gnome_->Handle(message)) || inhibitors_->Handle(message);
          if (!handled && message.IsMethodCall()) {
            bus_->ReplyError(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method here");
          }
        }
      }
      // Comes last, and RanOut reads again: if an event above stopped the timer in this round,
      // Stop has consumed the expiry and nothing is shown.
      if (ready(kTimer) && timer_.RanOut()) {
        Apply(decision_.TimerRanOut());
      }
    }
  }

  std::filesystem::path program_;
  std::chrono::seconds idleTime_;
  WatcherSignals signals_;
  IdleTimer timer_;
  IdleDecision decision_;
  // Declared before the source and the inhibitors, which use the bus: members are destroyed in
  // reverse order, so both are gone before the connection closes.
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<IdleSource> source_;
  GnomeIdleMonitor* gnome_ = nullptr;  // the source, when it is GNOME's
  std::unique_ptr<SessionInhibitors> inhibitors_;
  std::unique_ptr<SaverRun> saver_;
};

}  // namespace

int WatchForIdle(const std::filesystem::path& program, std::chrono::seconds idleTime) {
  try {
    Watcher watcher(program, idleTime);
    // The inner try catches failures while the watcher still exists, so that the saver and the
    // source are taken down before the reason is printed. The outer one also covers the
    // constructor, where making the timer can throw.
    try {
      return watcher.Run();
    } catch (const IdleWatchFailure& failure) {
      watcher.TakeDown();
      Say(failure.what());
      return failure.ExitStatus();
    }
  } catch (const IdleWatchFailure& failure) {
    Say(failure.what());
    return failure.ExitStatus();
  } catch (const std::exception& failure) {
    Say(std::string("the idle watcher failed: ") + failure.what());
    return 1;
  }
}

}  // namespace vintrel::linux_backend::idle
