#pragma once
// Where the composing device sends finished frames: the desktop backend shows
// them on screen; tests and benchmarks pass none.

#include "platform/software_device/frame.h"

namespace vintrel::software_device {

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // Shows the frame, then waits for the vertical sync or paces to 60 Hz.
  virtual void PresentFrame(const Frame& frame) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
};

}  // namespace vintrel::software_device
