/*
 * Turns the monitors' rectangles into their bounding box, each monitor's place inside that box,
 * and the index of the monitor that sets each side.
 */
#include "platform/linux/x11/saver_layout.h"

#include <algorithm>

namespace vintrel::linux_backend {

SaverLayout LayoutOver(const std::vector<ScreenRect>& monitors) {
  SaverLayout layout;
  // front() below needs at least one monitor.
  if (monitors.empty()) {
    return layout;
  }
  int left = monitors.front().X, top = monitors.front().Y;
  int right = left + monitors.front().Width, bottom = top + monitors.front().Height;
  // Two 1920 x 1080 monitors at X 0 and 1920: the second moves right from 1920 to 3840, so
  // edgeMonitors ends as {0, 0, 0, 1}.
  for (std::size_t index = 0; index < monitors.size(); ++index) {
    const ScreenRect& monitor = monitors[index];
    // The first monitor reaching furthest out on each side.
    if (monitor.Y < top) layout.edgeMonitors[0] = static_cast<long>(index);
    if (monitor.Y + monitor.Height > bottom) layout.edgeMonitors[1] = static_cast<long>(index);
    if (monitor.X < left) layout.edgeMonitors[2] = static_cast<long>(index);
    if (monitor.X + monitor.Width > right) layout.edgeMonitors[3] = static_cast<long>(index);
    // Widened only after the tests above: done first, no strict comparison could hold.
    left = std::min(left, monitor.X);
    top = std::min(top, monitor.Y);
    right = std::max(right, monitor.X + monitor.Width);
    bottom = std::max(bottom, monitor.Y + monitor.Height);
  }
  layout.window = {left, top, right - left, bottom - top};
  if (monitors.size() > 1) {
    for (const ScreenRect& monitor : monitors) {
      layout.outputs.push_back({monitor.X - left, monitor.Y - top, monitor.Width, monitor.Height});
    }
  }
  return layout;
}

}  // namespace vintrel::linux_backend
