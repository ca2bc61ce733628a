#include "platform/linux/wayland/wayland_output_surface.h"

#include <wayland-client.h>

#include <string>

#include "platform/directx.h"
#include "platform/error.h"

#include "platform/linux/wayland/damage_tiles.h"

#include "platform/linux/wayland/wayland_display.h"
#include "platform/linux/wayland/layer_shell_protocol.h"
#include "xdg-shell-client-protocol.h"

namespace vintrel::linux_backend::wayland {
namespace {

using software_device::FrameRect;

// Two buffers alternate: the compositor may show straight from the one it
// was given last until the next one comes. A frame that finds both still
// held waits for the next callback; more buffers would only take memory.
constexpr std::size_t kMostBuffers = 2;
// Past this many owed rectangles a buffer is redrawn whole: cheaper than
// walking them all, and the list stays bounded. A frame of many flakes
// changes a few hundred; a buffer owes those of two frames.
constexpr std::size_t kMostOwedRects = 8192;
// The compositor is told of the redrawn parts in tiles this size.
constexpr int kDamageTile = 32;

constexpr std::uint32_t kAllEdges = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

OutputSurface& Of(void* data) { return *static_cast<OutputSurface*>(data); }

// Not sent at the version bound (1).
void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

}  // namespace

OutputSurface::OutputSurface(Display& display, const Output& output, Shell shell)
    : display_(display),
      outputName_(output.name),
      outputScale_(output.scale),
      fallbackWidth_(output.modeWidth / output.scale),
      fallbackHeight_(output.modeHeight / output.scale),
      scaler_(&ShmBuffer::Pixel) {
  surface_ = wl_compositor_create_surface(display.Compositor());
  if (outputScale_ > 1) {
    wl_surface_set_buffer_scale(surface_, outputScale_);
  }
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
    static constexpr xdg_surface_listener kXdgSurface{XdgConfigure};
    static constexpr xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                     ToplevelCapabilities};
    xdgSurface_ = xdg_wm_base_get_xdg_surface(display.WmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevel, this);
    xdg_toplevel_set_title(toplevel_, "Vintrel");
    xdg_toplevel_set_app_id(toplevel_, "vintrel");
    xdg_toplevel_set_fullscreen(toplevel_, output.output);
  }
  // The first commit, without a buffer, asks for the configure.
  wl_surface_commit(surface_);
}

OutputSurface::~OutputSurface() {
  if (frameCallback_ != nullptr) wl_callback_destroy(frameCallback_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
  slots_.clear();  // the buffers may go once the surface no longer shows them
}

void OutputSurface::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                                   std::uint32_t width, std::uint32_t height) {
  OutputSurface& self = Of(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  self.width_ = static_cast<int>(width);
  self.height_ = static_cast<int>(height);
  self.configured_ = self.width_ > 0 && self.height_ > 0;
}

void OutputSurface::LayerClosed(void* data, zwlr_layer_surface_v1*) { Of(data).closed_ = true; }

void OutputSurface::ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
  OutputSurface& self = Of(data);
  // 0 leaves the size to us: the output's.
  self.pendingWidth_ = width > 0 ? width : self.fallbackWidth_;
  self.pendingHeight_ = height > 0 ? height : self.fallbackHeight_;
}

void OutputSurface::ToplevelClose(void* data, xdg_toplevel*) { Of(data).closeAsked_ = true; }

void OutputSurface::XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  OutputSurface& self = Of(data);
  xdg_surface_ack_configure(surface, serial);
  self.width_ = self.pendingWidth_;
  self.height_ = self.pendingHeight_;
  self.configured_ = self.width_ > 0 && self.height_ > 0;
}

void OutputSurface::FrameDone(void* data, wl_callback* callback, std::uint32_t) {
  OutputSurface& self = Of(data);
  wl_callback_destroy(callback);
  self.frameCallback_ = nullptr;
}

void OutputSurface::Owe(std::span<const FrameRect> const* changed) {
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

OutputSurface::Slot* OutputSurface::FreeSlot(int width, int height) {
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
  std::unique_ptr<ShmBuffer> buffer = ShmBuffer::Create(display_.Shm(), width, height, failure);
  if (!buffer) {
    // With one buffer already the surface goes on showing frames, if fewer.
    if (!slots_.empty()) return nullptr;
    throw Error(D3DERR_OUTOFVIDEOMEMORY, failure);
  }
  slots_.push_back(Slot{std::move(buffer), true, {}});
  return &slots_.back();
}

void OutputSurface::ReserveBuffer() {
  if (configured_ && !closed_ && slots_.empty()) {
    static_cast<void>(FreeSlot(width_ * outputScale_, height_ * outputScale_));
  }
}

void OutputSurface::Present(const software_device::Frame& frame, std::span<const FrameRect> const* changed) {
  Owe(changed);
  if (!configured_ || closed_ || frameCallback_ != nullptr) {
    return;  // not yet, or not now: the buffers owe what this frame changed
  }
  const int width = width_ * outputScale_;
  const int height = height_ * outputScale_;
  Slot* slot = FreeSlot(width, height);
  if (slot == nullptr) {
    return;
  }
  ShmBuffer& buffer = *slot->buffer;
  drawn_.clear();
  if (slot->whole) {
    scaler_.Draw(frame, buffer.Pixels(), width, height, buffer.Pitch());
    drawn_.push_back({0, 0, width, height});
  } else {
    scaler_.DrawChanged(frame, buffer.Pixels(), width, height, buffer.Pitch(), slot->owed, drawn_);
  }
  slot->whole = false;
  slot->owed.clear();
  // A buffer drawn whole differs from the one shown before anywhere; one
  // brought up to date differs at most where it was redrawn.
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
