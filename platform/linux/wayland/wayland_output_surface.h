#pragma once
// The saver's surface on one Wayland output, showing the whole frame at
// that output's own fit (or, where the compositor lays it over its whole
// layout, each output's part its own frame: frame_places.h). With the wlr
// layer shell it is an overlay-layer surface anchored to all four edges,
// over panels and bars, taking the keyboard; without, an xdg_toplevel full
// screen on the output, which tells whether it is the desktop's active
// window and still full screen.
//
// Its pixels come one of two ways:
//   - scaled by the compositor, where it offers subsurfaces and
//     wp_viewporter: the surface itself is one black pixel stretched over
//     it (the bands), and each frame is a subsurface showing the frame's
//     own 640 x 480 pixels stretched to its fit, the same buffers on every
//     output (shared_frame.h), so the buffers don't grow with the outputs;
//   - scaled here, nearest pixel, into buffers of the output's pixels:
//     the surface's size times the fractional scale the compositor prefers
//     (wp_fractional_scale_v1, shown through wp_viewporter), else times the
//     output's whole-number scale.
// Either way a buffer is drawn into only once the compositor released it,
// only what shows the frame's changed rectangles is redrawn and damaged,
// and a surface waiting for its frame callback is passed over
// (surface_buffers.h).

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/linux/scaling/surface_scaler.h"
#include "platform/linux/wayland/shm_buffer.h"
#include "platform/linux/wayland/surface_buffers.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/frame_presenter.h"

struct wl_array;
struct wl_output;
struct wl_subsurface;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct xdg_activation_token_v1;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

namespace vintrel::linux_backend::wayland {

class Display;
class SharedFrame;
struct Output;

enum class Shell { LayerOverlay, FullScreenToplevel };
// Who scales the frame to the output: the compositor (frame-sized buffers)
// or this process (buffers of the output's pixels).
enum class Scaling { Compositor, Client };
// The compositor where its offers allow it and its filtering keeps the
// frame's pixels crisp; this process elsewhere.
Scaling ScalingFor(const Display& display, Shell shell);

class OutputSurface {
 public:
  // `shared`: the frame's own pixels, where the compositor scales them
  // (Scaling::Compositor); it outlives the surface.
  OutputSurface(Display& display, const Output& output, Shell shell, Scaling scaling, SharedFrame* shared);
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;
  ~OutputSurface();

  [[nodiscard]] std::uint32_t OutputName() const noexcept { return outputName_; }
  [[nodiscard]] int OutputScale() const noexcept { return outputScale_; }
  [[nodiscard]] wl_surface* Surface() const noexcept { return surface_; }
  // The compositor closed the surface (its output went) or asked the
  // toplevel to close (the user, through the desktop).
  [[nodiscard]] bool Closed() const noexcept { return closed_; }
  [[nodiscard]] bool CloseAsked() const noexcept { return closeAsked_; }
  // The compositor has told the surface its size.
  [[nodiscard]] bool Configured() const noexcept { return configured_; }

  // A toplevel's standing on the desktop, as its last configure told it.
  [[nodiscard]] bool IsToplevel() const noexcept { return toplevel_ != nullptr; }
  [[nodiscard]] bool Activated() const noexcept { return activated_; }
  // Was full screen and no longer is (the desktop put it back as a window).
  [[nodiscard]] bool LostFullScreen() const noexcept { return wasFullScreen_ && !fullScreen_; }
  // The outputs the compositor says the surface shows on.
  [[nodiscard]] bool ShowsOn(const wl_output* output) const;
  [[nodiscard]] bool ShowsAnywhere() const noexcept { return !enteredOutputs_.empty(); }
  // Asks the desktop, through xdg_activation_v1, to make the toplevel its
  // active window (where it offers that, once).
  void RequestActivation();

  // A first buffer for the configured size, so that a run that can't have
  // one says so before its first frame. Throws vintrel::Error
  // (D3DERR_OUTOFVIDEOMEMORY, saying why) when it can't be made.
  void ReserveBuffer();
  // Scaled by the compositor: whether any frame subsurface waits for the
  // compositor to take its next frame, and how many have waited longer
  // than `stale` (their output shows nothing new: turned off, say).
  void CountWaitingPanes(std::chrono::steady_clock::time_point now, std::chrono::milliseconds stale,
                         bool& anyFresh, std::size_t& stalePanes) const;
  // What a frame not shown changed, owed by the frame subsurfaces.
  void OwePanes(std::span<const software_device::FrameRect> const* changed);
  // `changed` null: the whole frame differs from the one before. Throws as
  // ReserveBuffer when the surface has no buffer and none can be made.
  void Present(const software_device::Frame& frame, std::span<const software_device::FrameRect> const* changed);

 private:
  // One frame's subsurface, where the compositor scales.
  struct Pane;

  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height);
  static void LayerClosed(void* data, zwlr_layer_surface_v1* layer);
  static void XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width, std::int32_t height,
                                wl_array* states);
  static void ToplevelClose(void* data, xdg_toplevel* toplevel);
  static void Enter(void* data, wl_surface* surface, wl_output* output);
  static void Leave(void* data, wl_surface* surface, wl_output* output);
  static void PreferredScale(void* data, wp_fractional_scale_v1* scale, std::uint32_t scale120);
  static void ActivationDone(void* data, xdg_activation_token_v1* token, const char* name);

  // Where frames go on the surface as now configured.
  [[nodiscard]] std::vector<ScreenRect> Places() const;
  // The compositor's way: the bands' pixel and the frames' subsurfaces,
  // laid anew for a new size or layout.
  void LayPanes();
  void PresentScaledByCompositor(const software_device::Frame& frame,
                                 std::span<const software_device::FrameRect> const* changed);
  // This process's way: the buffer's size in pixels and its scale.
  struct BufferGeometry {
    int width = 0, height = 0, scale120 = 120;
    bool viewport = false;  // shown at the surface's size through the viewport
  };
  [[nodiscard]] BufferGeometry ClientBuffer() const;
  void PresentScaledHere(const software_device::Frame& frame,
                         std::span<const software_device::FrameRect> const* changed);

  Display& display_;
  Scaling scaling_;
  std::uint32_t outputName_;
  int outputScale_;
  int fallbackWidth_;  // the output's logical size, for a toplevel told no size
  int fallbackHeight_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractionalScale_ = nullptr;
  xdg_activation_token_v1* activationToken_ = nullptr;
  bool activationAsked_ = false;
  int preferredScale120_ = 0;  // 0: not told
  int width_ = 0;  // surface size as configured; 0 until then
  int height_ = 0;
  int pendingWidth_ = 0;  // a toplevel's size, until its configure ends
  int pendingHeight_ = 0;
  bool pendingActivated_ = false;
  bool pendingFullScreen_ = false;
  bool configured_ = false;
  bool closed_ = false;
  bool closeAsked_ = false;
  bool activated_ = false;
  bool fullScreen_ = false;
  bool wasFullScreen_ = false;
  std::vector<const wl_output*> enteredOutputs_;

  // Scaled here: the surface's own buffers, a scaler per frame place.
  std::unique_ptr<SurfaceBuffers> buffers_;
  std::vector<SurfaceScaler> scalers_;
  std::vector<ScreenRect> clientPlaces_;  // in buffer pixels, as last drawn
  int viewportWidth_ = 0;  // the destination last set, in surface units
  int viewportHeight_ = 0;

  // Scaled by the compositor.
  SharedFrame* shared_;
  std::unique_ptr<ShmBuffer> bandPixel_;
  std::vector<std::unique_ptr<Pane>> panes_;
  int laidWidth_ = 0;  // the size and layout the panes were laid for
  int laidHeight_ = 0;
  std::vector<ScreenRect> laidPlaces_;
};

}  // namespace vintrel::linux_backend::wayland
