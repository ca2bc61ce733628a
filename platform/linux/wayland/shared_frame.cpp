#include "platform/linux/wayland/shared_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/directx.h"
#include "platform/error.h"

namespace vintrel::linux_backend::wayland {
namespace {

using software_device::Frame;
using software_device::FrameRect;

// Past this many owed rectangles a buffer is redrawn whole.
constexpr std::size_t kMostOwedRects = 8192;

}  // namespace

SharedFrame::SharedFrame(wl_shm* shm, bool rgb565) : shm_(shm), rgb565_(rgb565), scaler_(&ShmBuffer::Pixel) {}

void SharedFrame::Owe(std::span<const FrameRect> const* changed) {
  for (Slot& slot : slots_) {
    if (slot.whole) continue;
    if (changed == nullptr || slot.owed.size() + changed->size() > kMostOwedRects) {
      slot.whole = true;
      slot.owed.clear();
    } else {
      slot.owed.insert(slot.owed.end(), changed->begin(), changed->end());
    }
  }
}

SharedFrame::Slot* SharedFrame::FreeSlot() {
  for (Slot& slot : slots_) {
    if (!slot.buffer->Busy()) return &slot;
  }
  if (slots_.size() >= mostBuffers_) return nullptr;
  std::string failure;
  std::unique_ptr<ShmBuffer> buffer =
      rgb565_ ? ShmBuffer::Create(shm_, Frame::kWidth, Frame::kHeight, ShmBuffer::Format::Rgb565, failure)
              : ShmBuffer::Create(shm_, Frame::kWidth, Frame::kHeight, ShmBuffer::Format::Xrgb8888, failure);
  if (!buffer) {
    if (!slots_.empty()) return nullptr;  // one buffer still shows frames, if fewer
    throw Error(D3DERR_OUTOFVIDEOMEMORY, failure);
  }
  slots_.push_back(Slot{std::move(buffer), true, {}});
  return &slots_.back();
}

void SharedFrame::Reserve() {
  if (slots_.empty()) static_cast<void>(FreeSlot());
}

void SharedFrame::Draw(const Frame& frame, Slot& slot) {
  ShmBuffer& buffer = *slot.buffer;
  if (!rgb565_) {
    if (slot.whole) {
      scaler_.Draw(frame, buffer.Pixels(), buffer.Width(), buffer.Height(), buffer.Pitch());
    } else {
      drawn_.clear();
      scaler_.DrawChanged(frame, buffer.Pixels(), buffer.Width(), buffer.Height(), buffer.Pitch(), slot.owed, drawn_);
    }
    return;
  }
  // The frame's own pixels: rows copied as they are.
  auto* rows = reinterpret_cast<std::uint8_t*>(buffer.Pixels());
  const auto copy = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      std::memcpy(rows + static_cast<std::ptrdiff_t>(y) * buffer.Pitch() + std::ptrdiff_t{x0} * 2,
                  frame.Pixels.data() + static_cast<std::size_t>(y) * Frame::kWidth + x0,
                  static_cast<std::size_t>(x1 - x0) * 2);
    }
  };
  if (slot.whole) {
    copy(0, 0, Frame::kWidth, Frame::kHeight);
    return;
  }
  for (const FrameRect& rect : slot.owed) {
    const int x0 = std::clamp(rect.X0, 0, Frame::kWidth), x1 = std::clamp(rect.X1, x0, Frame::kWidth);
    const int y0 = std::clamp(rect.Y0, 0, Frame::kHeight), y1 = std::clamp(rect.Y1, y0, Frame::kHeight);
    copy(x0, y0, x1, y1);
  }
}

ShmBuffer* SharedFrame::Newest(const Frame& frame) {
  for (Slot& slot : slots_) {
    if (!slot.whole && slot.owed.empty()) return slot.buffer.get();
  }
  Slot* slot = FreeSlot();
  if (slot == nullptr) return nullptr;
  Draw(frame, *slot);
  slot->whole = false;
  slot->owed.clear();
  return slot->buffer.get();
}

}  // namespace vintrel::linux_backend::wayland
