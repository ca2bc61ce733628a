#pragma once
// What a buffer owes since it was last drawn: the whole frame, or the parts
// of it that changed since then.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend::wayland {

class OwedChanges {
 public:
  // Past this many owed rectangles a buffer is redrawn whole: cheaper than
  // walking them all, and the list stays bounded. A frame of many flakes
  // changes a few hundred; a buffer owes those of two frames.
  static constexpr std::size_t kMostRects = 8192;

  // A frame's changes, or (null) a change of all of it.
  void Add(std::span<const software_device::FrameRect> const* changed) {
    if (whole_) return;
    if (changed == nullptr || rects_.size() + changed->size() > kMostRects) {
      whole_ = true;
      rects_.clear();
    } else {
      rects_.insert(rects_.end(), changed->begin(), changed->end());
    }
  }
  // The buffer was drawn: it owes nothing.
  void Paid() {
    whole_ = false;
    rects_.clear();
  }

  [[nodiscard]] bool Whole() const noexcept { return whole_; }
  [[nodiscard]] bool Nothing() const noexcept { return !whole_ && rects_.empty(); }
  // The changed parts, where it owes no whole redraw.
  [[nodiscard]] std::span<const software_device::FrameRect> Rects() const noexcept { return rects_; }

 private:
  bool whole_ = true;  // a new buffer owes all of it
  std::vector<software_device::FrameRect> rects_;
};

}  // namespace vintrel::linux_backend::wayland
