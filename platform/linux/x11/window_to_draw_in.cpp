/*
 * Decides whether an X window can be drawn into, and builds the function that turns 8-bit red,
 * green and blue into its pixels. The checks go from existence to window class to visual, and the
 * first to fail throws with its reason. A window that passes yields the visual and depth that the
 * pixel mapping takes.
 */
#include <bit>

#include "platform/directx.h"
#include "platform/error.h"

// Xlib's macros (None, True, ...) would clash with the names above: its
// headers, this file's own among them, come last.
#include "platform/linux/x11/window_to_draw_in.h"

namespace vintrel::linux_backend {
namespace {

std::string VisualClassName(int visualClass) {
  switch (visualClass) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case DirectColor: return "DirectColor";
    default: return "unknown";
  }
}

}  // namespace

void NotAvailable(const std::string& what) { throw Error(D3DERR_NOTAVAILABLE, what); }

WindowToDrawIn InspectWindowToDrawIn(Display* display, const XErrorTrap& errors, Window window) {
  XWindowAttributes attributes{};
  // An error the trap still holds from an earlier request refuses the window too, so the trap has
  // to be clear before the call.
  if (XGetWindowAttributes(display, window, &attributes) == 0 || errors.LastError() != 0) {
    NotAvailable("There is no window " + std::to_string(window) + " to draw in");
  }
  if (attributes.c_class == InputOnly) {
    NotAvailable("Window " + std::to_string(window) + " is an InputOnly window: it has no pixels to draw in");
  }
  // A DirectColor window with a straight ramp in its colour map (as some
  // toolkits make) takes pixels made the same way as TrueColor's.
  if (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) {
    NotAvailable("The saver window's pixels are " + std::to_string(attributes.depth) + "-bit " +
                 VisualClassName(attributes.visual->c_class) +
                 ", indexes into a colour map: they hold no red, green and blue to draw the frame with");
  }
  return {attributes.root, attributes.visual, attributes.depth, attributes.width, attributes.height};
}

SurfaceScaler::MapRgb PixelMapOf(const Visual* visual, int depth) {
  const auto place = [](unsigned long mask, std::uint8_t value) {
    // With no bits set, the shift below would be the word's full width, which is undefined.
    if (mask == 0) return 0UL;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // A green mask of 0x07E0 gives shift 5 and bits 6, so 200 becomes 200 >> 2 = 50, then 50 << 5
    // = 0x0640.
    const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                           : static_cast<unsigned long>(value) >> (8 - bits);
    return (scaled << shift) & mask;
  };
  const unsigned long red = visual->red_mask, green = visual->green_mask, blue = visual->blue_mask;
  // Shifting 1 by 32 is undefined where unsigned long has 32 bits, so that mask is written out.
  const unsigned long all = depth >= 32 ? 0xFFFFFFFFUL : (1UL << depth) - 1;
  const unsigned long others = all & ~(red | green | blue);
  // The masks are captured by value, so the function doesn't need the visual afterwards.
  return [=](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint32_t>(place(red, r) | place(green, g) | place(blue, b) | others);
  };
}

}  // namespace vintrel::linux_backend
