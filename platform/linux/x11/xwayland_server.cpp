/*
 * Tells XWayland by two signs, the cheaper first: an extension of its own, then the name of a
 * RandR output. The caller's counter is raised just before each query, so it grows even when the
 * query finds nothing. A server with neither sign and two outputs costs 5: one for the extension,
 * two to reach the output list, one for each output.
 */
#include "platform/linux/x11/xwayland_server.h"

#include <memory>
#include <string_view>

#include <X11/extensions/Xrandr.h>

namespace vintrel::linux_backend {
namespace {

constexpr const char* kExtensionName = "XWAYLAND";
// Every output of XWayland is named so ("XWAYLAND0", ...); the extension
// above came only in later versions.
constexpr std::string_view kOutputPrefix = "XWAYLAND";

struct ResourcesFree {
  void operator()(XRRScreenResources* resources) const noexcept { XRRFreeScreenResources(resources); }
};
struct OutputFree {
  void operator()(XRROutputInfo* output) const noexcept { XRRFreeOutputInfo(output); }
};

bool HasAnXWaylandOutput(Display* display, long& roundTrips) {
  int event = 0;
  int error = 0;
  ++roundTrips;
  if (XRRQueryExtension(display, &event, &error) == 0) return false;
  ++roundTrips;
  // The Current variant returns what the server already knows, without making it probe the
  // hardware again, which can be slow.
  const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
      XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
  if (!resources) return false;
  for (int index = 0; index < resources->noutput; ++index) {
    ++roundTrips;
    const std::unique_ptr<XRROutputInfo, OutputFree> output(
        XRRGetOutputInfo(display, resources.get(), resources->outputs[index]));
    // The view is built from the name's given length, not from a terminator. An output that can't
    // be read is passed over.
    if (output && std::string_view(output->name, static_cast<std::size_t>(output->nameLen)).starts_with(kOutputPrefix)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsXWaylandServer(Display* display, long& roundTrips) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  ++roundTrips;
  // When the extension is there, the outputs are not asked for.
  return XQueryExtension(display, kExtensionName, &opcode, &event, &error) != 0 ||
         HasAnXWaylandOutput(display, roundTrips);
}

}  // namespace vintrel::linux_backend
