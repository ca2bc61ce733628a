/*
 * Opens a display connection for each call, asks RandR first, and turns to Xinerama only when
 * RandR gives nothing. Both queries pass their rectangles through one filter, so a list of nothing
 * but empty rectangles counts as no answer too. With a display open, the result therefore holds at
 * least one rectangle.
 */
#include "platform/linux/x11/x11_monitors.h"

#include <algorithm>
#include <memory>

// Xlib's macros (True, False, None, ...) would clash with the names above:
// its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "platform/linux/x11/owned_display.h"

namespace vintrel::linux_backend {
namespace {

// Only an exact match is a duplicate: 1920 x 1080 listed twice at 0, 0 is kept once, but the same
// size at 1920, 0 is added.
void AddOnce(std::vector<ScreenRect>& monitors, const ScreenRect& monitor) {
  if (monitor.Width > 0 && monitor.Height > 0 &&
      std::find(monitors.begin(), monitors.end(), monitor) == monitors.end()) {
    monitors.push_back(monitor);
  }
}

std::vector<ScreenRect> RandrMonitors(Display* display) {
  std::vector<ScreenRect> monitors;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // XRRGetMonitors needs RandR 1.5: version 1.4 gives 104 and stops here, 1.5 gives 105 and goes
  // on.
  if (XRRQueryExtension(display, &event, &error) == 0 || XRRQueryVersion(display, &major, &minor) == 0 ||
      major * 100 + minor < 105) {
    return monitors;
  }
  int count = 0;
  // True asks for active monitors only.
  XRRMonitorInfo* listed = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int index = 0; index < count; ++index) {
    AddOnce(monitors, {listed[index].x, listed[index].y, listed[index].width, listed[index].height});
  }
  if (listed != nullptr) {
    XRRFreeMonitors(listed);
  }
  return monitors;
}

std::vector<ScreenRect> XineramaHeads(Display* display) {
  std::vector<ScreenRect> monitors;
  int event = 0;
  int error = 0;
  if (XineramaQueryExtension(display, &event, &error) == 0 || XineramaIsActive(display) == 0) {
    return monitors;
  }
  int count = 0;
  XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
  for (int index = 0; index < count; ++index) {
    AddOnce(monitors, {heads[index].x_org, heads[index].y_org, heads[index].width, heads[index].height});
  }
  if (heads != nullptr) {
    XFree(heads);
  }
  return monitors;
}

}  // namespace

std::vector<ScreenRect> MonitorsOfTheScreen() {
  const OwnedDisplay display = OpenOwnDisplay();
  if (!display) {
    return {};
  }
  std::vector<ScreenRect> monitors = RandrMonitors(display.get());
  if (monitors.empty()) {
    monitors = XineramaHeads(display.get());
  }
  if (monitors.empty()) {
    // Xlib holds these sizes from the connection's setup, so this last resort needs no extension.
    const int screen = DefaultScreen(display.get());
    monitors.push_back({0, 0, DisplayWidth(display.get(), screen), DisplayHeight(display.get(), screen)});
  }
  return monitors;
}

}  // namespace vintrel::linux_backend
