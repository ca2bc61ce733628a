#pragma once
// vintrel --idle SECONDS: the session's idle watcher, in the foreground.
// After SECONDS without input, where nothing holds idleness off, it shows
// the saver as `vintrel /s` shows it on that display, waits for that run to
// end, and watches again. Its source is the session's own, the first of:
// GNOME's idle monitor where the session bus has one, the compositor's idle
// protocol in a Wayland session, the X server's screen-saver timer. The
// session's inhibitors on the bus are honoured beside it (GNOME's session
// manager, org.freedesktop.ScreenSaver: session_inhibitors.h). One
// thread; it waits on its descriptors alone, so it wakes only when
// something happens.
//
// Its end: SIGTERM, SIGINT or SIGHUP, with status 0, the showing saver
// taken down first and what it changed put back; the display or the
// session bus going (3); a second watcher for the same display refuses at
// once (4). Each says why in one line on standard error.

#include <chrono>
#include <filesystem>

namespace vintrel::linux_backend::idle {

// `program` is this program's file, which each run starts as `program /s`;
// the X11 source's module is beside it.
int WatchForIdle(const std::filesystem::path& program, std::chrono::seconds idleTime);

}  // namespace vintrel::linux_backend::idle
