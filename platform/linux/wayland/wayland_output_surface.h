#pragma once
// The saver's surface on one Wayland output, showing the whole frame at
// that output's own fit. With the wlr layer shell it is an overlay-layer
// surface anchored to all four edges, over panels and bars, taking the
// keyboard; without, an xdg_toplevel full screen on the output.
//
// Presenting draws into a buffer the compositor has released (of two),
// redraws only what shows the frame's changed rectangles, damages just
// those, and asks for a frame callback: until it comes the surface is
// passed over and owes its buffers the changes it missed.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/linux/scaling/surface_scaler.h"
#include "platform/linux/wayland/shm_buffer.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/frame_presenter.h"

struct wl_array;
struct wl_callback;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

namespace vintrel::linux_backend::wayland {

class Display;
struct Output;

enum class Shell { LayerOverlay, FullScreenToplevel };

class OutputSurface {
 public:
  OutputSurface(Display& display, const Output& output, Shell shell);
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;
  ~OutputSurface();

  [[nodiscard]] std::uint32_t OutputName() const noexcept { return outputName_; }
  [[nodiscard]] int OutputScale() const noexcept { return outputScale_; }
  // The compositor closed the surface (its output went) or asked the
  // toplevel to close (the user, through the desktop).
  [[nodiscard]] bool Closed() const noexcept { return closed_; }
  [[nodiscard]] bool CloseAsked() const noexcept { return closeAsked_; }
  // The compositor has told the surface its size.
  [[nodiscard]] bool Configured() const noexcept { return configured_; }

  // A first buffer for the configured size, so that a run that can't have
  // one says so before its first frame. Throws vintrel::Error
  // (D3DERR_OUTOFVIDEOMEMORY, saying why) when it can't be made.
  void ReserveBuffer();
  // `changed` null: the whole frame differs from the one before. Throws as
  // ReserveBuffer when the surface has no buffer and none can be made.
  void Present(const software_device::Frame& frame, std::span<const software_device::FrameRect> const* changed);

 private:
  struct Slot {
    std::unique_ptr<ShmBuffer> buffer;
    bool whole = true;  // owes a whole redraw
    std::vector<software_device::FrameRect> owed;  // changes since it was last drawn
  };

  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height);
  static void LayerClosed(void* data, zwlr_layer_surface_v1* layer);
  static void XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width, std::int32_t height,
                                wl_array* states);
  static void ToplevelClose(void* data, xdg_toplevel* toplevel);
  static void FrameDone(void* data, wl_callback* callback, std::uint32_t time);

  void Owe(std::span<const software_device::FrameRect> const* changed);
  // A buffer of that size the compositor is not holding; null when both are
  // held. Throws as ReserveBuffer when one can't be made where none is free.
  Slot* FreeSlot(int width, int height);

  Display& display_;
  std::uint32_t outputName_;
  int outputScale_;
  int fallbackWidth_;   // the output's mode, for a toplevel told no size
  int fallbackHeight_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wl_callback* frameCallback_ = nullptr;  // the compositor is not yet ready for another frame
  int width_ = 0;  // surface size as configured; 0 until then
  int height_ = 0;
  int pendingWidth_ = 0;  // a toplevel's size, until its configure ends
  int pendingHeight_ = 0;
  bool configured_ = false;
  bool closed_ = false;
  bool closeAsked_ = false;
  std::vector<Slot> slots_;
  SurfaceScaler scaler_;
  std::vector<ScreenRect> drawn_;
};

}  // namespace vintrel::linux_backend::wayland
