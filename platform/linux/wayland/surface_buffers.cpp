#include "platform/linux/wayland/surface_buffers.h"

#include <wayland-client.h>

#include <string>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/wayland/damage_tiles.h"

namespace vintrel::linux_backend::wayland {
namespace {

using software_device::FrameRect;

// Two buffers alternate: the compositor may show straight from the one it
// was given last until the next one comes. A frame that finds both still
// held waits for the next callback; more buffers would only take memory.
constexpr std::size_t kMostBuffers = 2;
// The compositor is told of the redrawn parts in tiles this size.
constexpr int kDamageTile = 32;

}  // namespace

SurfaceBuffers::~SurfaceBuffers() {
  if (frameCallback_ != nullptr) wl_callback_destroy(frameCallback_);
}

void SurfaceBuffers::FrameDone(void* data, wl_callback* callback, std::uint32_t) {
  wl_callback_destroy(callback);
  static_cast<SurfaceBuffers*>(data)->frameCallback_ = nullptr;
}

void SurfaceBuffers::Owe(std::span<const FrameRect> const* changed) {
  for (Slot& slot : slots_) slot.owed.Add(changed);
}

SurfaceBuffers::Slot* SurfaceBuffers::FreeSlot(int width, int height) {
  // Buffers of an earlier size go once the compositor is done with them.
  std::erase_if(slots_, [&](const Slot& slot) {
    return !slot.buffer->Busy() && (slot.buffer->Width() != width || slot.buffer->Height() != height);
  });
  for (Slot& slot : slots_) {
    if (!slot.buffer->Busy()) return &slot;
  }
  if (slots_.size() >= kMostBuffers) {
    return nullptr;
  }
  std::string failure;
  std::unique_ptr<ShmBuffer> buffer = ShmBuffer::Create(shm_, width, height, failure);
  if (!buffer) {
    // With one buffer already the surface goes on showing frames, if fewer.
    if (!slots_.empty()) return nullptr;
    throw Error(D3DERR_OUTOFVIDEOMEMORY, failure);
  }
  slots_.push_back(Slot{std::move(buffer), {}});
  return &slots_.back();
}

void SurfaceBuffers::Reserve(int width, int height) {
  if (slots_.empty()) static_cast<void>(FreeSlot(width, height));
}

void SurfaceBuffers::Present(int width, int height, const Draw& draw) {
  if (frameCallback_ != nullptr) return;
  Slot* slot = FreeSlot(width, height);
  if (slot == nullptr) return;
  ShmBuffer& buffer = *slot->buffer;
  drawn_.clear();
  const std::span<const FrameRect> owed = slot->owed.Rects();
  draw(buffer, slot->owed.Whole() ? nullptr : &owed, drawn_);
  slot->owed.Paid();
  wl_surface_attach(surface_, buffer.Get(), 0, 0);
  for (const ScreenRect& rect : DamageTiles(drawn_, width, height, kDamageTile)) {
    wl_surface_damage_buffer(surface_, rect.X, rect.Y, rect.Width, rect.Height);
  }
  static constexpr wl_callback_listener kFrame{FrameDone};
  frameCallback_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frameCallback_, &kFrame, this);
  wl_surface_commit(surface_);
  buffer.HandOver();
}

}  // namespace vintrel::linux_backend::wayland
