#pragma once
// Where whole frames go on one of the saver's surfaces, in its own
// (logical) coordinates. A surface given its output's size shows one frame
// over all of it. A compositor that gives a full-screen window the size of
// its whole layout (cage's extended mode does) lays it over every output:
// each output's part of the surface then shows a frame of its own, so that
// no frame straddles two outputs. Any other size shows one frame over the
// whole surface, as a window of that size would.

#include <span>
#include <vector>

#include "platform/linux/scaling/screen_rect.h"

namespace vintrel::linux_backend::wayland {

// `surfaceWidth` x `surfaceHeight`: the surface's configured size;
// `outputs`: every output's place in the layout (empty ones are left out).
std::vector<ScreenRect> FramePlaces(int surfaceWidth, int surfaceHeight, std::span<const ScreenRect> outputs);

// The pixel rectangle of a logical one on a buffer `scale120` / 120 times
// the surface's size, its edges rounded to the nearest pixel as the
// compositor places them (fractional scaling), so that neighbouring
// rectangles share their edges.
ScreenRect ToBufferPixels(ScreenRect logical, int scale120);

}  // namespace vintrel::linux_backend::wayland
