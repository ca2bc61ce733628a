/*
 * Keeps the newest frame in a few shared buffers, each with its own record of the changes it has
 * yet to receive. Owe adds a frame's changes to every record; Newest returns a buffer that owes
 * nothing, or has Draw bring a free one up to date. Owe must come before Newest for each new
 * frame, or a buffer with old pixels would pass for current.
 */
#include "platform/linux/wayland/shared_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/scaling/surface_scaler.h"

namespace vintrel::linux_backend::wayland {
namespace {

using software_device::Frame;
using software_device::FrameRect;

}  // namespace

void SharedFrame::Owe(std::span<const FrameRect> const* changed) {
  for (Slot& slot : slots_) slot.owed.Add(changed);
}

SharedFrame::Slot* SharedFrame::FreeSlot() {
  for (Slot& slot : slots_) {
    if (!slot.buffer->Busy()) return &slot;
  }
  // The limit only stops growth: buffers already made stay when AllowBuffers lowers it.
  if (slots_.size() >= mostBuffers_) return nullptr;
  std::string failure;
  std::unique_ptr<ShmBuffer> buffer = ShmBuffer::Create(shm_, Frame::kWidth, Frame::kHeight, failure);
  if (!buffer) {
    if (!slots_.empty()) return nullptr;  // one buffer still shows frames, if fewer
    throw Error(D3DERR_OUTOFVIDEOMEMORY, failure);
  }
  slots_.push_back(Slot{std::move(buffer), {}});
  // This pointer holds only until the next buffer is added, which may move the slots.
  return &slots_.back();
}

void SharedFrame::Reserve() {
  if (slots_.empty()) static_cast<void>(FreeSlot());
}

void SharedFrame::Draw(const Frame& frame, Slot& slot) {
  // The frame's pixels widened to 8 bits a channel, as the scaler widens
  // them; no table: each is converted once a change.
  const auto copy = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::uint16_t* in = frame.Pixels.data() + static_cast<std::size_t>(y) * Frame::kWidth;
      std::uint32_t* out = slot.buffer->Pixels() + static_cast<std::size_t>(y) * Frame::kWidth;
      for (int x = x0; x < x1; ++x) {
        const unsigned pixel = in[x];
        out[x] = ShmBuffer::Pixel(SurfaceScaler::Widen5(pixel >> 11U),
                                  SurfaceScaler::Widen6((pixel >> 5U) & 0x3FU),
                                  SurfaceScaler::Widen5(pixel & 0x1FU));
      }
    }
  };
  if (slot.owed.Whole()) {
    copy(0, 0, Frame::kWidth, Frame::kHeight);
    return;
  }
  for (const FrameRect& rect : slot.owed.Rects()) {
    // The right edge is clamped to no less than the left, so a rectangle outside the frame or
    // turned around copies nothing: 700 to 720 becomes 640 to 640.
    const int x0 = std::clamp(rect.X0, 0, Frame::kWidth), x1 = std::clamp(rect.X1, x0, Frame::kWidth);
    const int y0 = std::clamp(rect.Y0, 0, Frame::kHeight), y1 = std::clamp(rect.Y1, y0, Frame::kHeight);
    copy(x0, y0, x1, y1);
  }
}

ShmBuffer* SharedFrame::Newest(const Frame& frame) {
  for (Slot& slot : slots_) {
    if (slot.owed.Nothing()) return slot.buffer.get();
  }
  Slot* slot = FreeSlot();
  if (slot == nullptr) return nullptr;
  Draw(frame, *slot);
  // Cleared only after the drawing, which reads this record to know what to copy.
  slot->owed.Paid();
  return slot->buffer.get();
}

}  // namespace vintrel::linux_backend::wayland
