#pragma once
// One snowflake: the centre of its 4 x 4 square in screen pixels, and the
// distance it moves each frame.

#include <cstddef>

namespace vintrel {

struct SnowFlake {
  float X = 0.0F;       // from the left edge of the 640 x 480 display
  float Y = 0.0F;       // from the top edge, growing downwards
  float XSpeed = 0.0F;  // +0.1 or -0.1: only the sign ever changes
  float YSpeed = 0.0F;  // always 0.3
};

static_assert(sizeof(SnowFlake) == 16);
static_assert(offsetof(SnowFlake, X) == 0 && offsetof(SnowFlake, Y) == 4);
static_assert(offsetof(SnowFlake, XSpeed) == 8 && offsetof(SnowFlake, YSpeed) == 12);

}  // namespace vintrel
