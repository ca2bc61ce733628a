#pragma once
// The idle watcher's source in a Wayland session that has an idle protocol
// (wlroots' compositors, KWin): ext_idle_notifier_v1's notification, which
// honours the surfaces' idle inhibitors (zwp_idle_inhibitor_v1, which video
// players hold), else org_kde_kwin_idle's timeout (sway 1.7 has only that),
// which the compositors that offer it hold off under an inhibitor too. On
// the first seat, on a connection of its own.

#include <chrono>
#include <memory>

#include "platform/linux/idle/idle_source.h"

namespace vintrel::linux_backend::wayland {

// Throws idle::IdleWatchFailure (3) when no compositor answers on
// $WAYLAND_DISPLAY or it offers neither protocol.
std::unique_ptr<idle::IdleSource> OpenIdleSource(std::chrono::seconds idleTime, idle::IdleListener& listener);

}  // namespace vintrel::linux_backend::wayland
