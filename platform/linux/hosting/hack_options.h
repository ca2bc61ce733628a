#pragma once
// What a screen-saver host asks of the program, as XScreenSaver starts its
// display modes ("hacks"): the window to draw into, from $XSCREENSAVER_WINDOW
// or the usual options (-root, -window-id ID, with one dash or two), and a
// flake count for this run (--flakes N). -window, --fps and any other hack
// option are taken and ignored. The switch table never sees a difference:
// these command lines start with no switch and so run the saver.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vintrel::linux_backend {

struct HostWindow {
  enum class Kind {
    Root,      // the screen's root window
    Id,        // the window with this id
    Unusable,  // a window the host named in a way that names no window
  };
  Kind kind = Kind::Root;
  std::uint32_t id = 0;  // for Kind::Id
  std::string given;     // what named it, for messages

  friend bool operator==(const HostWindow&, const HostWindow&) = default;
};

// A run the host starts and ends.
struct HostedOptions {
  HostWindow window;
  // The text given with --flakes, read in place of the stored setting.
  std::optional<std::string> flakeCount;

  friend bool operator==(const HostedOptions&, const HostedOptions&) = default;
};

// Nothing: a standalone run in a full-screen window of its own. A window id
// from -window-id comes first, then $XSCREENSAVER_WINDOW (what -root means
// under XScreenSaver), then the root window for -root alone. An empty
// $XSCREENSAVER_WINDOW is no window; one that names none is Unusable, so that
// a saver meant for a host never covers the screen instead.
std::optional<HostedOptions> ParseHostedOptions(std::span<const std::string> arguments,
                                                const char* xscreensaverWindow);

// A window id as hosts write it: decimal or 0x-hex, whole text, not 0, at
// most 32 bits.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

}  // namespace vintrel::linux_backend
