#pragma once
// The frame's own 640 x 480 pixels, for the compositor to stretch: one pair
// of XRGB wl_shm buffers that every output's frame subsurface shows, drawn
// once a frame (not once an output), only what changed. (Buffers of the
// frame's own R5G6B5 would take half the memory, but sway's renderer
// without a GPU stretches them five times as slowly.)
// A buffer is drawn into only once the compositor released it from every
// surface it was given to; the one holding the newest frame may be given to
// a surface that missed it, busy or not. Two buffers serve while every
// surface takes each frame (they are shown together, saver_surfaces.cpp);
// a surface that stopped taking frames (its output turned off) keeps one,
// and the others then need one more.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/linux/wayland/owed_changes.h"
#include "platform/linux/wayland/shm_buffer.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/frame_presenter.h"

struct wl_shm;

namespace vintrel::linux_backend::wayland {

class SharedFrame {
 public:
  explicit SharedFrame(wl_shm* shm) : shm_(shm) {}
  SharedFrame(const SharedFrame&) = delete;
  SharedFrame& operator=(const SharedFrame&) = delete;

  // What the buffers owe from a frame that changed `changed` (null: all).
  void Owe(std::span<const software_device::FrameRect> const* changed);
  // A first buffer. Throws vintrel::Error (D3DERR_OUTOFVIDEOMEMORY, saying
  // why) when it can't be made.
  void Reserve();
  // A buffer holding `frame`, the newest, drawn now if none does; null when
  // none does and both are held. Throws as Reserve when none can be had.
  ShmBuffer* Newest(const software_device::Frame& frame);
  // How many buffers there may be: 2, and one for each surface that keeps
  // one it no longer shows anew.
  void AllowBuffers(std::size_t most) noexcept { mostBuffers_ = most; }

 private:
  struct Slot {
    std::unique_ptr<ShmBuffer> buffer;
    OwedChanges owed;
  };
  Slot* FreeSlot();
  void Draw(const software_device::Frame& frame, Slot& slot);

  wl_shm* shm_;
  std::size_t mostBuffers_ = 2;
  std::vector<Slot> slots_;
};

}  // namespace vintrel::linux_backend::wayland
