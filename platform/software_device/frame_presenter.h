#pragma once
// Where the composing device sends finished frames: the desktop backend shows
// them on screen; tests and benchmarks pass none.

#include <span>

#include "platform/software_device/frame.h"

namespace vintrel::software_device {

// Half-open pixel rectangle [X0, X1) x [Y0, Y1) of a frame.
struct FrameRect {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // Shows the frame, then waits for the vertical sync or paces to 60 Hz.
  virtual void PresentFrame(const Frame& frame) = 0;
  // The same, where the frame differs from the one handed over last (by
  // either call) only inside `changed`: a presenter may redraw just those.
  virtual void PresentChanges(const Frame& frame, std::span<const FrameRect> changed) {
    static_cast<void>(changed);
    PresentFrame(frame);
  }
  virtual void SetCursorVisible(bool visible) = 0;
};

}  // namespace vintrel::software_device
