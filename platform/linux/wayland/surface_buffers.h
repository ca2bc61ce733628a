#pragma once
// The buffers of one wl_surface that shows frames: two wl_shm buffers that
// take turns, each drawn into only once the compositor released it, each
// redrawn only where the frames changed since it was last drawn, the
// compositor told only of those parts; and the surface's frame callback:
// until it comes the surface is passed over and its buffers owe what they
// missed.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/linux/scaling/screen_rect.h"
#include "platform/linux/wayland/owed_changes.h"
#include "platform/linux/wayland/shm_buffer.h"
#include "platform/software_device/frame_presenter.h"

struct wl_callback;
struct wl_shm;
struct wl_surface;

namespace vintrel::linux_backend::wayland {

class SurfaceBuffers {
 public:
  // Draws into `buffer`: all of it when `owed` is null, else what shows
  // those changed frame rectangles; appends the buffer rectangles written.
  using Draw = std::function<void(ShmBuffer& buffer, std::span<const software_device::FrameRect> const* owed,
                                  std::vector<ScreenRect>& drawn)>;

  SurfaceBuffers(wl_shm* shm, wl_surface* surface) : shm_(shm), surface_(surface) {}
  SurfaceBuffers(const SurfaceBuffers&) = delete;
  SurfaceBuffers& operator=(const SurfaceBuffers&) = delete;
  ~SurfaceBuffers();

  // What every buffer owes from a frame that changed `changed` (null: all).
  void Owe(std::span<const software_device::FrameRect> const* changed);
  // Whether the compositor is yet to ask for the next frame.
  [[nodiscard]] bool Waiting() const noexcept { return frameCallback_ != nullptr; }
  // A first buffer of that size. Throws vintrel::Error
  // (D3DERR_OUTOFVIDEOMEMORY, saying why) when it can't be made.
  void Reserve(int width, int height);
  // Draws into a free buffer of that size, attaches it, damages what was
  // drawn, asks for a frame callback and commits. Nothing when both
  // buffers are held. Throws as Reserve when no buffer can be had at all.
  void Present(int width, int height, const Draw& draw);

 private:
  struct Slot {
    std::unique_ptr<ShmBuffer> buffer;
    OwedChanges owed;
  };
  static void FrameDone(void* data, wl_callback* callback, std::uint32_t time);
  Slot* FreeSlot(int width, int height);

  wl_shm* shm_;
  wl_surface* surface_;
  wl_callback* frameCallback_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<ScreenRect> drawn_;
};

}  // namespace vintrel::linux_backend::wayland
