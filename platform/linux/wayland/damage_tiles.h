#pragma once
// The damage a compositor is told of, coarsened: the rectangles redrawn in a
// frame (hundreds, for many small flakes) become the runs of fixed tiles they
// touch, row by row, so a frame is told in a few requests that still cover
// only the parts that changed.

#include <span>
#include <vector>

#include "platform/linux/scaling/screen_rect.h"

namespace vintrel::linux_backend {

// The tiles (`tile` pixels a side, the last ones in a row or column cut at
// the target's edge) of a width x height target that any of `drawn`
// touches, as one rectangle per run of touched tiles in a tile row, top to
// bottom, left to right. Parts of `drawn` outside the target are left out.
std::vector<ScreenRect> DamageTiles(std::span<const ScreenRect> drawn, int width, int height, int tile);

}  // namespace vintrel::linux_backend
