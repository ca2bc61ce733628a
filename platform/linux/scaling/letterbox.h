#pragma once
// Where a frame goes on a screen of another size: scaled to fit with its
// aspect kept, centred, black bars on the remaining sides.

#include "platform/linux/scaling/screen_rect.h"

namespace vintrel::linux_backend {

// The largest rectangle of the frame's aspect inside the output, centred.
// An empty output gives an empty rectangle.
ScreenRect FitKeepingAspect(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

}  // namespace vintrel::linux_backend
