#pragma once
// What a screenshot of the saver shows, pixel by pixel, as the one frame
// checker of every test counts it (tests/support/frame_on_screen.py): the
// black bands along the top and left edges, the backdrop stretched over the
// rest, and white flakes over both. Plus the cuts of a screenshot the tests
// take before they ask.

#include "platform/picture.h"
#include "tests/support/x_screen.h"

namespace vintrel::e2e {

struct FrameContents {
  int BandBlack = 0;  // pixels of the 10-pixel bands that are black
  int BandWhite = 0;
  int BandOther = 0;
  int Backdrop = 0;  // pixels of the backdrop area that show the backdrop
  int White = 0;     // ... that show a flake instead
  int Other = 0;     // ... that show neither

  [[nodiscard]] int BandPixels() const { return BandBlack + BandWhite + BandOther; }
  [[nodiscard]] int BackdropPixels() const { return Backdrop + White + Other; }
};

// The screenshot must be of a 640 x 480 screen. Throws std::runtime_error
// when the checker can't be run or says why it can't count.
FrameContents Classify(const Screenshot& shot, const Picture& backdrop);

// The part of a screenshot at x, y of the given size.
Screenshot Crop(const Screenshot& shot, int x, int y, int width, int height);

// Every `factor`-th pixel of each row and column: a frame scaled up by a
// whole factor, back at its own size.
Screenshot EveryNth(const Screenshot& shot, int factor, int width, int height);

// Whether the rectangle at x, y of that size is black, near enough.
bool IsBlack(const Screenshot& shot, int x, int y, int width, int height);

}  // namespace vintrel::e2e
