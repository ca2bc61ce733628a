/*
 * Shows the saver's frames on a surface asked for one output, as a layer-shell overlay or a
 * full-screen toplevel. The constructor commits without a buffer, and nothing is presented until a
 * configure event has given a size above zero. From then on Present either has the compositor
 * stretch the shared frame through subsurface panes or draws it scaled into the surface's own
 * buffers, as scaling_ says. Both ways keep account of damage: a frame that cannot be shown yet
 * leaves its changed rectangles owed, and a later one covers them too.
 */
#include "platform/linux/wayland/wayland_output_surface.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/scaling/letterbox.h"
#include "platform/linux/wayland/damage_tiles.h"
#include "platform/linux/wayland/frame_places.h"
#include "platform/linux/wayland/shared_frame.h"
#include "platform/linux/wayland/layer_shell_protocol.h"
#include "platform/linux/wayland/wayland_display.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace vintrel::linux_backend::wayland {
namespace {

using software_device::Frame;
using software_device::FrameRect;

// Being anchored to opposite edges is what lets the constructor ask for size 0 x 0: the layer
// shell refuses a zero width or height without both anchors on that axis.
constexpr std::uint32_t kAllEdges = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
constexpr int kScaleOne = 120;  // wp_fractional_scale_v1's unit
// Past this many owed rectangles a pane is damaged whole.
constexpr std::size_t kMostOwedRects = 8192;
// The compositor is told of the changed parts in tiles this size.
constexpr int kDamageTile = 32;

OutputSurface& Of(void* data) { return *static_cast<OutputSurface*>(data); }

// Not sent at the version bound (1).
void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

// The whole surface, opaque: the compositor need draw nothing beneath it.
void SetOpaque(wl_compositor* compositor, wl_surface* surface) {
  // The region is as large as the coordinates allow because the surface has no size yet; the
  // compositor ignores what lies outside the surface. Setting a region copies it, so it can be
  // destroyed at once.
  wl_region* region = wl_compositor_create_region(compositor);
  wl_region_add(region, 0, 0, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max());
  wl_surface_set_opaque_region(surface, region);
  wl_region_destroy(region);
}

}  // namespace

Scaling ScalingFor(const Display& display, Shell shell) {
  // Measured: sway (wlroots' pixman renderer) and KWin scale a viewport's
  // buffer by the nearest pixel, the frame as crisp as the processor draws
  // it; GNOME's mutter and weston filter it linearly, which blurs the
  // flakes. The layer shell tells the first kind from the second; its
  // overlays are theirs, and full-screen toplevels are scaled here.
  const bool overlays = shell == Shell::LayerOverlay && display.LayerShell() != nullptr;
  // A pane needs the subcompositor to lie over the surface and the viewporter to be stretched, so
  // lacking either one means scaling here.
  return overlays && display.Viewporter() != nullptr && display.Subcompositor() != nullptr ? Scaling::Compositor
                                                                                           : Scaling::Client;
}

// A frame's subsurface, showing the frame's own 640 x 480 pixels (the
// buffers every output's pane shows) stretched by the compositor to the
// frame's fit. It takes no input: the pointer and the keyboard stay with
// the surface under it, which has the whole output.
struct OutputSurface::Pane {
  Pane(Display& display, wl_surface* parent)
      : surface(wl_compositor_create_surface(display.Compositor())),
        subsurface(wl_subcompositor_get_subsurface(display.Subcompositor(), surface, parent)),
        viewport(wp_viewporter_get_viewport(display.Viewporter(), surface)) {
    // Its frames show as they come, without a commit of the surface under it.
    wl_subsurface_set_desync(subsurface);
    // An empty region, not a null one: null would stand for the whole surface and let the pane
    // take the input.
    wl_region* none = wl_compositor_create_region(display.Compositor());
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
    SetOpaque(display.Compositor(), surface);
  }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;
  // The callback carries this pane as its data, so a pending one must go too, or FrameDone would
  // write into a destroyed pane. The viewport and the subsurface go before the wl_surface they
  // belong to.
  ~Pane() {
    if (frameCallback != nullptr) wl_callback_destroy(frameCallback);
    wp_viewport_destroy(viewport);
    wl_subsurface_destroy(subsurface);
    wl_surface_destroy(surface);
  }

  // What changed since the pane last showed a frame (whole: all of it).
  void Owe(std::span<const FrameRect> const* changed) {
    // A null `changed` means the whole frame. Once the pane owes everything, further rectangles
    // add nothing until Show clears the debt.
    if (whole) return;
    // The sum is tested before inserting, so the list stays within the limit: 8000 owed and 300
    // new would make 8300, and the pane is damaged whole instead.
    if (changed == nullptr || owed.size() + changed->size() > kMostOwedRects) {
      whole = true;
      owed.clear();
    } else {
      owed.insert(owed.end(), changed->begin(), changed->end());
    }
  }
  // Shows `buffer`, the newest frame, damaged where it differs from the last.
  void Show(ShmBuffer& buffer) {
    wl_surface_attach(surface, buffer.Get(), 0, 0);
    if (whole) {
      wl_surface_damage_buffer(surface, 0, 0, Frame::kWidth, Frame::kHeight);
    } else {
      std::vector<ScreenRect> drawn;
      drawn.reserve(owed.size());
      // X1 and Y1 lie just past the rectangle, so X0 = 10 and X1 = 14 give a width of 4.
      for (const FrameRect& rect : owed) drawn.push_back({rect.X0, rect.Y0, rect.X1 - rect.X0, rect.Y1 - rect.Y0});
      for (const ScreenRect& rect : DamageTiles(drawn, Frame::kWidth, Frame::kHeight, kDamageTile)) {
        wl_surface_damage_buffer(surface, rect.X, rect.Y, rect.Width, rect.Height);
      }
    }
    whole = false;
    owed.clear();
    static constexpr wl_callback_listener kFrame{FrameDone};
    // The callback has to be asked for before the commit, since it belongs to the state that
    // commit applies. While it is pending, PresentScaledByCompositor passes this pane over.
    frameCallback = wl_surface_frame(surface);
    wl_callback_add_listener(frameCallback, &kFrame, this);
    shownAt = std::chrono::steady_clock::now();
    wl_surface_commit(surface);
    buffer.HandOver();
    shown = &buffer;
  }
  // A frame callback fires once. Clearing the pointer marks the pane ready again and keeps the
  // destructor from destroying the callback a second time.
  static void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    static_cast<Pane*>(data)->frameCallback = nullptr;
  }

  wl_surface* surface;
  wl_subsurface* subsurface;
  wp_viewport* viewport;
  wl_callback* frameCallback = nullptr;  // the compositor is not yet ready for another frame
  std::chrono::steady_clock::time_point shownAt{};
  // A new pane has shown nothing, so its first Show damages the full frame.
  bool whole = true;
  std::vector<FrameRect> owed;
  const ShmBuffer* shown = nullptr;  // the buffer it shows
};

// The listeners added here hold `this`, so the object must stay at its address for as long as its
// Wayland objects live.
OutputSurface::OutputSurface(Display& display, const Output& output, Shell shell, Scaling scaling,
                             SharedFrame* shared)
    : display_(display),
      scaling_(scaling),
      outputName_(output.name),
      outputScale_(output.scale),
      fallbackWidth_(output.LogicalWidth()),
      fallbackHeight_(output.LogicalHeight()),
      shared_(shared) {
  // Panes show the shared frame's buffers, so without a shared frame the surface scales for
  // itself. This has to be settled before the viewport and scale choices below, which depend on
  // it.
  if (shared_ == nullptr) scaling_ = Scaling::Client;
  surface_ = wl_compositor_create_surface(display.Compositor());
  static constexpr wl_surface_listener kSurface{Enter, Leave};
  wl_surface_add_listener(surface_, &kSurface, this);
  if (scaling_ == Scaling::Compositor || display.Viewporter() != nullptr) {
    viewport_ = wp_viewporter_get_viewport(display.Viewporter(), surface_);
  }
  // A fractional scale needs the viewport as well: the buffer is then no whole multiple of the
  // surface's size, and the viewport's destination states that size.
  if (scaling_ == Scaling::Client && viewport_ != nullptr && display.FractionalScale() != nullptr) {
    static constexpr wp_fractional_scale_v1_listener kScale{PreferredScale};
    fractionalScale_ = wp_fractional_scale_manager_v1_get_fractional_scale(display.FractionalScale(), surface_);
    wp_fractional_scale_v1_add_listener(fractionalScale_, &kScale, this);
  }
  // Matches the whole-number case of ClientBuffer, whose buffers are outputScale_ times the
  // surface's size. The surface under the panes keeps scale 1, as its buffer is a single pixel.
  if (scaling_ == Scaling::Client && fractionalScale_ == nullptr && outputScale_ > 1) {
    wl_surface_set_buffer_scale(surface_, outputScale_);
  }
  SetOpaque(display.Compositor(), surface_);
  if (shell == Shell::LayerOverlay && display.LayerShell() != nullptr) {
    static constexpr zwlr_layer_surface_v1_listener kLayer{LayerConfigure, LayerClosed};
    layer_ = zwlr_layer_shell_v1_get_layer_surface(display.LayerShell(), surface_, output.output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vintrel");
    zwlr_layer_surface_v1_add_listener(layer_, &kLayer, this);
    zwlr_layer_surface_v1_set_anchor(layer_, kAllEdges);
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);  // the whole output
    // -1: over every other surface's exclusive zone, panels included.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 1);  // exclusive
  } else {
    // Also the way taken when an overlay was asked for but the compositor has no layer shell.
    static constexpr xdg_surface_listener kXdgSurface{XdgConfigure};
    static constexpr xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                     ToplevelCapabilities};
    xdgSurface_ = xdg_wm_base_get_xdg_surface(display.WmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevel, this);
    xdg_toplevel_set_title(toplevel_, "Vintrel");
    // No app_id: a desktop that places windows by it (weston's kiosk shell
    // puts all of one app_id on one output) then puts each where it asks.
    xdg_toplevel_set_fullscreen(toplevel_, output.output);
  }
  // The first commit, without a buffer, asks for the configure.
  wl_surface_commit(surface_);
}

// The panes go first, being children of surface_. The toplevel must go before its xdg_surface, and
// that before the wl_surface, or the compositor reports a protocol error. A token still pending is
// destroyed so that ActivationDone cannot run on a dead object.
OutputSurface::~OutputSurface() {
  panes_.clear();
  buffers_.reset();
  if (activationToken_ != nullptr) xdg_activation_token_v1_destroy(activationToken_);
  if (fractionalScale_ != nullptr) wp_fractional_scale_v1_destroy(fractionalScale_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
  bandPixel_.reset();  // the buffers may go once the surface no longer shows them
}

void OutputSurface::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                                   std::uint32_t width, std::uint32_t height) {
  OutputSurface& self = Of(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  self.width_ = static_cast<int>(width);
  self.height_ = static_cast<int>(height);
  // A configure with a zero side leaves the surface unconfigured, even if it was configured
  // before, and Present then shows nothing.
  self.configured_ = self.width_ > 0 && self.height_ > 0;
}

void OutputSurface::LayerClosed(void* data, zwlr_layer_surface_v1*) { Of(data).closed_ = true; }

// Stores the proposal as pending; it takes effect in XdgConfigure, whose event closes the
// sequence. With an output of 1920 x 1080, a configure of 0 x 0 becomes 1920 x 1080, and one of 0
// x 900 becomes 1920 x 900.
void OutputSurface::ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                      wl_array* states) {
  OutputSurface& self = Of(data);
  // 0 leaves the size to us: the output's.
  self.pendingWidth_ = width > 0 ? width : self.fallbackWidth_;
  self.pendingHeight_ = height > 0 ? height : self.fallbackHeight_;
  // The array lists the states now in force, so one that is absent has ended: both flags start
  // false for each configure.
  self.pendingActivated_ = false;
  self.pendingFullScreen_ = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t k = 0; k < states->size / sizeof(std::uint32_t); ++k) {
    self.pendingActivated_ = self.pendingActivated_ || state[k] == XDG_TOPLEVEL_STATE_ACTIVATED;
    self.pendingFullScreen_ = self.pendingFullScreen_ || state[k] == XDG_TOPLEVEL_STATE_FULLSCREEN;
  }
}

void OutputSurface::ToplevelClose(void* data, xdg_toplevel*) { Of(data).closeAsked_ = true; }

void OutputSurface::XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  OutputSurface& self = Of(data);
  xdg_surface_ack_configure(surface, serial);
  self.width_ = self.pendingWidth_;
  self.height_ = self.pendingHeight_;
  self.configured_ = self.width_ > 0 && self.height_ > 0;
  self.activated_ = self.pendingActivated_;
  self.fullScreen_ = self.pendingFullScreen_;
  // Stays true once full screen was granted, so a surface that lost it can be told from one that
  // never had it.
  self.wasFullScreen_ = self.wasFullScreen_ || self.fullScreen_;
}

void OutputSurface::Enter(void* data, wl_surface*, wl_output* output) {
  OutputSurface& self = Of(data);
  // An output is kept once at most, however often it is announced; the pointers serve for
  // comparison alone.
  if (std::find(self.enteredOutputs_.begin(), self.enteredOutputs_.end(), output) == self.enteredOutputs_.end()) {
    self.enteredOutputs_.push_back(output);
  }
}

void OutputSurface::Leave(void* data, wl_surface*, wl_output* output) { std::erase(Of(data).enteredOutputs_, output); }

bool OutputSurface::ShowsOn(const wl_output* output) const {
  return std::find(enteredOutputs_.begin(), enteredOutputs_.end(), output) != enteredOutputs_.end();
}

void OutputSurface::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
  // Capped at 1920, sixteen times, before the unsigned value becomes an int, which also bounds the
  // buffer size worked out from it. A scale of 1.5 arrives as 180.
  Of(data).preferredScale120_ = static_cast<int>(std::min<std::uint32_t>(scale120, 120 * 16));
}

// Asks once in the surface's life, and just for a toplevel. Activation takes two steps: the token
// is committed here, and its name comes later in ActivationDone, which does the activating.
void OutputSurface::RequestActivation() {
  if (activationAsked_ || toplevel_ == nullptr || display_.Activation() == nullptr) return;
  activationAsked_ = true;
  static constexpr xdg_activation_token_v1_listener kToken{ActivationDone};
  activationToken_ = xdg_activation_v1_get_activation_token(display_.Activation());
  xdg_activation_token_v1_add_listener(activationToken_, &kToken, this);
  xdg_activation_token_v1_set_surface(activationToken_, surface_);
  xdg_activation_token_v1_commit(activationToken_);
}

void OutputSurface::ActivationDone(void* data, xdg_activation_token_v1* token, const char* name) {
  OutputSurface& self = Of(data);
  xdg_activation_v1_activate(self.display_.Activation(), name, self.surface_);
  xdg_activation_token_v1_destroy(token);
  // Cleared so that the destructor does not destroy the token again.
  self.activationToken_ = nullptr;
}

std::vector<ScreenRect> OutputSurface::Places() const {
  std::vector<ScreenRect> outputs;
  for (const auto& output : display_.Outputs()) {
    outputs.push_back({output->LogicalX(), output->LogicalY(), output->LogicalWidth(), output->LogicalHeight()});
  }
  return FramePlaces(width_, height_, outputs);
}

// Gives the buffer's size in pixels and its scale in 120ths. Without a fractional scale, a surface
// of 1280 x 720 on an output of scale 2 gets 2560 x 1440 and 240, and no viewport.
OutputSurface::BufferGeometry OutputSurface::ClientBuffer() const {
  if (fractionalScale_ != nullptr) {
    // Until the compositor says, the output's whole-number scale.
    const int scale120 = preferredScale120_ > 0 ? preferredScale120_ : outputScale_ * kScaleOne;
    const ScreenRect pixels = ToBufferPixels({0, 0, width_, height_}, scale120);
    return {pixels.Width, pixels.Height, scale120, true};
  }
  return {width_ * outputScale_, height_ * outputScale_, outputScale_ * kScaleOne, false};
}

// Lets buffers be made ready ahead of the first frame. It does nothing before the first usable
// configure, because their size or layout is not known until then.
void OutputSurface::ReserveBuffer() {
  if (!configured_ || closed_) return;
  if (scaling_ == Scaling::Compositor) {
    LayPanes();
    shared_->Reserve();
    return;
  }
  const BufferGeometry geometry = ClientBuffer();
  if (!buffers_) buffers_ = std::make_unique<SurfaceBuffers>(display_.Shm(), surface_);
  buffers_->Reserve(geometry.width, geometry.height);
}

void OutputSurface::Present(const Frame& frame, std::span<const FrameRect> const* changed) {
  if (scaling_ == Scaling::Compositor) {
    PresentScaledByCompositor(frame, changed);
  } else {
    PresentScaledHere(frame, changed);
  }
}

void OutputSurface::LayPanes() {
  std::vector<ScreenRect> places = Places();
  // Nothing is sent while size and places stay the same. The test of bandPixel_ makes the first
  // call go through whatever the sizes are.
  if (width_ == laidWidth_ && height_ == laidHeight_ && places == laidPlaces_ && bandPixel_) return;
  laidWidth_ = width_;
  laidHeight_ = height_;
  laidPlaces_ = places;
  if (!bandPixel_) {
    std::string failure;
    bandPixel_ = ShmBuffer::Create(display_.Shm(), 1, 1, failure);
    if (!bandPixel_) throw Error(D3DERR_OUTOFVIDEOMEMORY, failure);
    bandPixel_->Pixels()[0] = ShmBuffer::Pixel(0, 0, 0);
  }
  // Shrinks only: growing with resize would add null panes, so missing ones are made by the loop
  // that follows. Panes left over are destroyed, and their subsurfaces vanish with them.
  panes_.resize(std::min(panes_.size(), places.size()));
  while (panes_.size() < places.size()) panes_.push_back(std::make_unique<Pane>(display_, surface_));
  for (std::size_t k = 0; k < places.size(); ++k) {
    const ScreenRect fit = FitKeepingAspect(Frame::kWidth, Frame::kHeight, places[k].Width, places[k].Height);
    // A subsurface's position is state of its parent and takes effect with the commit of surface_
    // at the end.
    wl_subsurface_set_position(panes_[k]->subsurface, places[k].X + fit.X, places[k].Y + fit.Y);
    // At least 1 each way, since a viewport destination of zero is a protocol error.
    wp_viewport_set_destination(panes_[k]->viewport, std::max(fit.Width, 1), std::max(fit.Height, 1));
  }
  // The bands: one black pixel over the whole surface, under the frames.
  // Only its middle is stretched: the compositor's rounding of so large a
  // scale may otherwise sample past its edge at the far side, and show
  // what lies beneath there (pixman does, a line of sway's grey).
  wp_viewport_set_source(viewport_, wl_fixed_from_double(0.25), wl_fixed_from_double(0.25), wl_fixed_from_double(0.5),
                         wl_fixed_from_double(0.5));
  wp_viewport_set_destination(viewport_, width_, height_);
  wl_surface_attach(surface_, bandPixel_->Get(), 0, 0);
  // Damage here counts in buffer pixels, so 1 x 1 covers the band however far it is stretched.
  wl_surface_damage_buffer(surface_, 0, 0, 1, 1);
  wl_surface_commit(surface_);
}

// Adds to the caller's values without resetting them, so several surfaces can be summed. Panes
// with no callback pending are ready and count as neither. With `stale` at 200 ms, a pane shown
// 250 ms ago is stale and one shown exactly 200 ms ago is still fresh.
void OutputSurface::CountWaitingPanes(std::chrono::steady_clock::time_point now, std::chrono::milliseconds stale,
                                      bool& anyFresh, std::size_t& stalePanes) const {
  for (const auto& pane : panes_) {
    if (pane->frameCallback == nullptr) continue;
    if (now - pane->shownAt > stale) {
      ++stalePanes;
    } else {
      anyFresh = true;
    }
  }
}

// Records a change without showing it, so that a later frame also damages what this one altered.
void OutputSurface::OwePanes(std::span<const FrameRect> const* changed) {
  for (const auto& pane : panes_) pane->Owe(changed);
}

void OutputSurface::PresentScaledByCompositor(const Frame& frame, std::span<const FrameRect> const* changed) {
  for (const auto& pane : panes_) pane->Owe(changed);
  if (!configured_ || closed_) return;  // not yet, or not now: the panes owe what this frame changed
  LayPanes();
  for (const auto& pane : panes_) {
    // Each pane waits for its own callback, so a slow output does not hold up the others. What a
    // skipped pane owes stays on its list.
    if (pane->frameCallback != nullptr) continue;
    ShmBuffer* newest = shared_->Newest(frame);
    if (newest == nullptr) return;  // both held: the next frame brings it
    // The pane already shows this buffer and owes nothing, so another commit would change nothing.
    if (newest == pane->shown && !pane->whole && pane->owed.empty()) continue;
    pane->Show(*newest);
  }
}

void OutputSurface::PresentScaledHere(const Frame& frame, std::span<const FrameRect> const* changed) {
  // Owed before the early returns, so a frame dropped while unconfigured or waiting still has its
  // changes drawn later.
  if (buffers_) buffers_->Owe(changed);
  if (!configured_ || closed_) return;
  if (!buffers_) buffers_ = std::make_unique<SurfaceBuffers>(display_.Shm(), surface_);
  if (buffers_->Waiting()) return;
  const BufferGeometry geometry = ClientBuffer();
  // The destination is in surface units, not buffer pixels, and is sent again only when the
  // surface's size has changed.
  if (geometry.viewport && (viewportWidth_ != width_ || viewportHeight_ != height_)) {
    wp_viewport_set_destination(viewport_, width_, height_);
    viewportWidth_ = width_;
    viewportHeight_ = height_;
  }
  std::vector<ScreenRect> places;
  for (const ScreenRect& place : Places()) places.push_back(ToBufferPixels(place, geometry.scale120));
  // The places are compared in buffer pixels, so a new preferred scale, from 120 to 180 say, also
  // counts as a new layout. On the first frame clientPlaces_ is still empty, which gives the
  // scalers their first setup.
  if (places != clientPlaces_) {
    // Laid anew: every buffer is redrawn whole.
    clientPlaces_ = places;
    scalers_.assign(places.size(), SurfaceScaler(&ShmBuffer::Pixel));
    buffers_->Owe(nullptr);
  }
  buffers_->Present(geometry.width, geometry.height,
                    [&](ShmBuffer& buffer, std::span<const FrameRect> const* owed, std::vector<ScreenRect>& drawn) {
                      // A null `owed` means this buffer must be redrawn in full; otherwise the
                      // list holds the frame's rectangles that it has yet to take in.
                      const bool whole = owed == nullptr;
                      if (whole && places.size() > 1) {
                        // Whatever no output's place covers.
                        std::fill(buffer.Pixels(), buffer.Pixels() + std::size_t(buffer.Pitch() / 4) * buffer.Height(),
                                  ShmBuffer::Pixel(0, 0, 0));
                        drawn.push_back({0, 0, buffer.Width(), buffer.Height()});
                      }
                      for (std::size_t k = 0; k < places.size(); ++k) {
                        const ScreenRect place = places[k];
                        // Cuts the place to the buffer, so that the scaler cannot write outside
                        // it. In a buffer 1920 wide, a place at X = -100 with width 900 gives x0 =
                        // 0 and w = 800; one that lies wholly outside gives 0 and is skipped.
                        const int x0 = std::clamp(place.X, 0, buffer.Width());
                        const int y0 = std::clamp(place.Y, 0, buffer.Height());
                        const int w = std::clamp(place.X + place.Width, x0, buffer.Width()) - x0;
                        const int h = std::clamp(place.Y + place.Height, y0, buffer.Height()) - y0;
                        if (w <= 0 || h <= 0) continue;
                        // Pitch counts bytes, hence the byte pointer and the four bytes for each
                        // pixel across.
                        std::uint8_t* corner = reinterpret_cast<std::uint8_t*>(buffer.Pixels()) +
                                               static_cast<std::ptrdiff_t>(y0) * buffer.Pitch() + std::ptrdiff_t{x0} * 4;
                        const std::size_t first = drawn.size();
                        if (whole) {
                          scalers_[k].Draw(frame, corner, w, h, buffer.Pitch());
                          drawn.push_back({0, 0, w, h});
                        } else {
                          scalers_[k].DrawChanged(frame, corner, w, h, buffer.Pitch(), *owed, drawn);
                        }
                        // The scaler reports rectangles relative to the place's corner. Those
                        // added since `first` are moved into buffer coordinates: with x0 = 1920,
                        // an X of 10 becomes 1930. Earlier entries have been moved already and
                        // must not be shifted twice.
                        for (std::size_t d = first; d < drawn.size(); ++d) {
                          drawn[d].X += x0;
                          drawn[d].Y += y0;
                        }
                      }
                    });
}

}  // namespace vintrel::linux_backend::wayland
