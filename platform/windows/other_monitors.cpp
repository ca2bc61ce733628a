/*
 * Repeats the calls of one frame on the devices of the other adapters, scaled into a centred
 * rectangle on each monitor. State calls are stored as well as forwarded, so that Restore can
 * replay them on a device that is new or was reset. The first Clear, BeginScene or DrawPrimitiveUP
 * after a Present goes through BeginFrame, which blackens the back buffer and narrows the viewport
 * to the frame. Present first follows a changed display, then shows the pictures. A monitor that
 * loses its device keeps its entry in monitors_, so the indexes of the others stay valid.
 */
#include "platform/windows/other_monitors.h"

#include <algorithm>
#include <cstring>

#include "platform/windows/com_ptr.h"
#include "platform/windows/d3d8_texture.h"
#include "platform/windows/monitor_fit.h"
#include "platform/windows/monitor_window.h"

// clang-format off
#include <windows.h>
#include <d3d8.h>
// clang-format on

namespace vintrel::windows_backend {
namespace {

// The vertices a draw reads.
std::size_t VertexCount(std::int32_t primitiveType, std::int32_t primitiveCount) {
  // A negative count is taken as 0, as it would turn into a huge size_t. Ten triangles read 30
  // vertices as a list and 12 as a strip or fan.
  const auto count = static_cast<std::size_t>(std::max(primitiveCount, 0));
  switch (primitiveType) {
    case ::D3DPT_POINTLIST:
      return count;
    case ::D3DPT_LINELIST:
      return 2 * count;
    case ::D3DPT_LINESTRIP:
      return count + 1;
    case ::D3DPT_TRIANGLELIST:
      return 3 * count;
    default:  // strips and fans
      return count + 2;
  }
}

// A Direct3D 8 vertex shader handle can be a vertex format code, whose position bits tell whether
// x and y are already screen coordinates. The initial handle 0 gives false.
bool PreTransformed(std::int32_t vertexShader) {
  return (static_cast<DWORD>(vertexShader) & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
}

// An empty area stands for a monitor that can't be found; the callers test for it.
MonitorArea AreaOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || GetMonitorInfoW(monitor, &info) == FALSE) {
    return {};
  }
  // Desktop coordinates can be negative: a monitor from -1920 to 0 has Left -1920 and Width 1920.
  return {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right - info.rcMonitor.left,
          info.rcMonitor.bottom - info.rcMonitor.top};
}

}  // namespace

struct OtherMonitors::Monitor {
  UINT Adapter = 0;
  MonitorArea Area;
  MonitorWindow Window;
  // Declared after Window, and so destroyed before it. Null means that the monitor shows black and
  // the drawing calls pass it over.
  ComPtr<IDirect3DDevice8> Device;
  ::D3DPRESENT_PARAMETERS Parameters{};
  FrameFit Fit;
  // The frame's first call clears the whole back buffer, bands and all.
  bool FrameBegun = false;
  // Scratch space for moved vertices, kept between draws so that its memory is reused.
  std::vector<std::byte> Vertices;

  Monitor(UINT adapter, const MonitorArea& area, HWND owner)
      : Adapter(adapter), Area(area), Window(owner, area) {}
};

// displayChanges must not be null. Its count is read through the member, since the parameter has
// been moved from by then.
OtherMonitors::OtherMonitors(IDirect3D8* direct3d, HWND__* owner, const D3DPRESENT_PARAMETERS& frame,
                             std::shared_ptr<const DisplayChanges> displayChanges)
    : direct3d_(direct3d),
      displayChanges_(std::move(displayChanges)),
      displayChangesSeen_(displayChanges_->Count()),
      frameWidth_(frame.BackBufferWidth),
      frameHeight_(frame.BackBufferHeight) {
  direct3d_->AddRef();
  const UINT adapters = direct3d_->GetAdapterCount();
  for (UINT adapter = 1; adapter < adapters; ++adapter) {
    const MonitorArea area = AreaOf(direct3d_->GetAdapterMonitor(adapter));
    // A skipped adapter gets no entry, so an index in monitors_ is not an adapter number: with
    // adapter 1 skipped, adapter 2 has index 0.
    if (area.Width <= 0 || area.Height <= 0) {
      continue;
    }
    auto monitor = std::make_unique<Monitor>(adapter, area, owner);
    D3DDISPLAYMODE mode{};
    if (monitor->Window.Handle() != nullptr && SUCCEEDED(direct3d_->GetAdapterDisplayMode(adapter, &mode))) {
      ::D3DPRESENT_PARAMETERS& parameters = monitor->Parameters;
      parameters.BackBufferWidth = static_cast<UINT>(area.Width);
      parameters.BackBufferHeight = static_cast<UINT>(area.Height);
      parameters.BackBufferFormat = mode.Format;  // a windowed device draws in the desktop's format
      parameters.BackBufferCount = 1;
      parameters.SwapEffect = ::D3DSWAPEFFECT_DISCARD;
      parameters.hDeviceWindow = monitor->Window.Handle();
      parameters.Windowed = TRUE;
      parameters.Flags = static_cast<DWORD>(frame.Flags) & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
      if (FAILED(direct3d_->CreateDevice(adapter, ::D3DDEVTYPE_HAL, monitor->Window.Handle(),
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         monitor->Device.Receive()))) {
        monitor->Device.Reset();  // the window stays, black
      }
    }
    monitor->Fit = FitFrame(frameWidth_, frameHeight_, area.Width, area.Height);
    // Stored before Restore runs, which finds the monitor by its index. It is stored without a
    // device too, to keep its window.
    monitors_.push_back(std::move(monitor));
    if (monitors_.back()->Device) {
      Restore(monitors_.size() - 1);
    }
  }
}

OtherMonitors::~OtherMonitors() {
  // Each device goes before its window.
  monitors_.clear();
  direct3d_->Release();
}

IDirect3DDevice8* OtherMonitors::Device(std::size_t index) const {
  return index < monitors_.size() ? monitors_[index]->Device.Get() : nullptr;
}

void OtherMonitors::Blacken(std::size_t index) {
  if (index < monitors_.size()) {
    monitors_[index]->Device.Reset();
    // With no device left to present, erasing the window paints it with its class's black brush.
    InvalidateRect(monitors_[index]->Window.Handle(), nullptr, TRUE);
  }
}

// Needs a valid index and a device. The monitor may be without its device afterwards, because
// SetTextureOn can blacken it.
void OtherMonitors::Restore(std::size_t index) {
  Monitor& monitor = *monitors_[index];
  IDirect3DDevice8* device = monitor.Device.Get();
  // As the saver's device has them (d3d8_device.cpp).
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  // 0 means that no vertex shader has been set yet, so there is nothing to replay.
  if (vertexShader_ != 0) {
    device->SetVertexShader(static_cast<DWORD>(vertexShader_));
  }
  for (const auto& [state, value] : renderStates_) {
    device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), static_cast<DWORD>(value));
  }
  // A reset loses the picture and puts the viewport back to the whole target, so the next drawing
  // call has to go through BeginFrame again.
  monitor.FrameBegun = false;
  for (const auto& [stage, texture] : textures_) {
    SetTextureOn(index, stage, texture.get());
  }
}

void OtherMonitors::SetVertexShader(std::int32_t handle) {
  vertexShader_ = handle;
  for (const auto& monitor : monitors_) {
    if (monitor->Device) monitor->Device->SetVertexShader(static_cast<DWORD>(handle));
  }
}

void OtherMonitors::SetRenderState(std::int32_t state, std::int32_t value) {
  renderStates_[state] = value;
  for (const auto& monitor : monitors_) {
    if (monitor->Device) {
      monitor->Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), static_cast<DWORD>(value));
    }
  }
}

// The stored pointer keeps the texture alive for Restore until another one takes its stage.
void OtherMonitors::SetTexture(std::int32_t stage, const std::shared_ptr<Direct3DBaseTexture8>& texture) {
  textures_[stage] = texture;
  for (std::size_t index = 0; index < monitors_.size(); ++index) {
    SetTextureOn(index, stage, texture.get());
  }
}

void OtherMonitors::SetTextureOn(std::size_t index, std::int32_t stage, const Direct3DBaseTexture8* texture) {
  Monitor& monitor = *monitors_[index];
  if (!monitor.Device) return;
  // A null texture stays null through the cast and clears the stage below. Only a texture that is
  // given but has no counterpart on this monitor blackens it.
  const auto* windowsTexture = dynamic_cast<const WindowsTexture*>(texture);
  IDirect3DTexture8* native = windowsTexture != nullptr ? windowsTexture->OnOtherMonitor(index) : nullptr;
  if (texture != nullptr && native == nullptr) {
    Blacken(index);  // the frame would miss a picture there
    return;
  }
  monitor.Device->SetTexture(static_cast<DWORD>(stage), native);
}

void OtherMonitors::BeginFrame(Monitor& monitor) {
  if (monitor.FrameBegun) {
    return;
  }
  // The bands: black, once a frame, before anything of the frame.
  D3DVIEWPORT8 whole{0,    0,   monitor.Parameters.BackBufferWidth, monitor.Parameters.BackBufferHeight,
                     0.0F, 1.0F};
  // Clear reaches no further than the viewport, so the viewport must cover the whole back buffer
  // before the bands can be blackened.
  monitor.Device->SetViewport(&whole);
  monitor.Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0F, 0);
  const FrameFit& fit = monitor.Fit;
  D3DVIEWPORT8 frame{static_cast<DWORD>(fit.Left),
                     static_cast<DWORD>(fit.Top),
                     static_cast<DWORD>(fit.Width),
                     static_cast<DWORD>(fit.Height),
                     0.0F,
                     1.0F};
  monitor.Device->SetViewport(&frame);
  monitor.FrameBegun = true;
}

void OtherMonitors::Clear(std::int32_t count, const D3DRECT* rects, std::int32_t flags, std::uint32_t color,
                          float z, std::int32_t stencil) {
  for (const auto& monitor : monitors_) {
    if (!monitor->Device) continue;
    BeginFrame(*monitor);
    // Rectangles in the frame's pixels, onto the monitor's.
    std::vector<::D3DRECT> mapped;
    // Edges are scaled, rounded and shifted by the fit. A 640 x 480 frame on 1920 x 1080 has scale
    // 2.25 and Left 240, so x1 = 101 gives 227.25, rounded to 227, and lands on 467.
    for (std::int32_t i = 0; rects != nullptr && i < count; ++i) {
      const FrameFit& fit = monitor->Fit;
      mapped.push_back(
          ::D3DRECT{fit.Left + static_cast<LONG>(static_cast<float>(rects[i].x1) * fit.ScaleX + 0.5F),
                    fit.Top + static_cast<LONG>(static_cast<float>(rects[i].y1) * fit.ScaleY + 0.5F),
                    fit.Left + static_cast<LONG>(static_cast<float>(rects[i].x2) * fit.ScaleX + 0.5F),
                    fit.Top + static_cast<LONG>(static_cast<float>(rects[i].y2) * fit.ScaleY + 0.5F)});
    }
    // Without rectangles the device clears its viewport, which is the frame's part, so the bands
    // stay black.
    monitor->Device->Clear(static_cast<DWORD>(mapped.size()), mapped.empty() ? nullptr : mapped.data(),
                           static_cast<DWORD>(flags), color, z, static_cast<DWORD>(stencil));
  }
}

void OtherMonitors::BeginScene() {
  for (const auto& monitor : monitors_) {
    if (!monitor->Device) continue;
    BeginFrame(*monitor);
    monitor->Device->BeginScene();
  }
}

void OtherMonitors::EndScene() {
  for (const auto& monitor : monitors_) {
    if (monitor->Device) monitor->Device->EndScene();
  }
}

void OtherMonitors::DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount,
                                    const void* vertices, std::int32_t stride) {
  if (vertices == nullptr || stride <= 0) {
    return;
  }
  const std::size_t bytes = VertexCount(primitiveType, primitiveCount) * static_cast<std::size_t>(stride);
  for (const auto& monitor : monitors_) {
    if (!monitor->Device) continue;
    BeginFrame(*monitor);
    const void* drawn = vertices;
    // Pre-transformed vertices bypass the viewport's scaling and have to be moved here; others are
    // placed by the viewport that BeginFrame set.
    if (PreTransformed(vertexShader_)) {
      // Works on a copy, because the caller's vertices are const and the next monitor needs them
      // unmoved for its own fit.
      monitor->Vertices.resize(bytes);
      std::memcpy(monitor->Vertices.data(), vertices, bytes);
      MapPositions(monitor->Fit, monitor->Vertices, static_cast<std::size_t>(stride));
      drawn = monitor->Vertices.data();
    }
    monitor->Device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType),
                                     static_cast<UINT>(primitiveCount), drawn, static_cast<UINT>(stride));
  }
}

void OtherMonitors::Present() {
  FollowTheDisplay();
  for (std::size_t index = 0; index < monitors_.size(); ++index) {
    Monitor* monitor = monitors_[index].get();
    if (!monitor->Device) continue;
    // Presenting with the discard effect leaves the back buffer undefined, so the next frame has
    // to clear it anew.
    monitor->FrameBegun = false;
    // A lost device can be reset only once it reports D3DERR_DEVICENOTRESET. Until then nothing is
    // done, and the next Present asks again.
    if (monitor->Device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST &&
        monitor->Device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
      if (SUCCEEDED(monitor->Device->Reset(&monitor->Parameters))) {
        Restore(index);
      }
    }
  }
}

void OtherMonitors::FollowTheDisplay() {
  if (displayChanges_->Count() == displayChangesSeen_) {
    return;
  }
  displayChangesSeen_ = displayChanges_->Count();
  for (std::size_t index = 0; index < monitors_.size(); ++index) {
    Monitor* monitor = monitors_[index].get();
    const MonitorArea area = AreaOf(direct3d_->GetAdapterMonitor(monitor->Adapter));
    // A monitor that can't be found now keeps its last place and size; one whose area is unchanged
    // needs nothing.
    if (area.Width <= 0 || area.Height <= 0 || area == monitor->Area) continue;
    const bool resized = area.Width != monitor->Area.Width || area.Height != monitor->Area.Height;
    monitor->Area = area;
    monitor->Window.MoveTo(area);
    // After a mere move the back buffer still has the right size, so the device needs no reset.
    if (!resized) continue;
    // The fit must be renewed before Restore leads to the next BeginFrame, which takes the
    // viewport from it.
    monitor->Fit = FitFrame(frameWidth_, frameHeight_, area.Width, area.Height);
    if (!monitor->Device) continue;
    monitor->Parameters.BackBufferWidth = static_cast<UINT>(area.Width);
    monitor->Parameters.BackBufferHeight = static_cast<UINT>(area.Height);
    D3DDISPLAYMODE mode{};
    if (SUCCEEDED(direct3d_->GetAdapterDisplayMode(monitor->Adapter, &mode))) {
      monitor->Parameters.BackBufferFormat = mode.Format;
    }
    // Managed textures live through a reset; the states are set again.
    if (SUCCEEDED(monitor->Device->Reset(&monitor->Parameters))) {
      Restore(index);
    } else {
      Blacken(index);
    }
  }
}

}  // namespace vintrel::windows_backend
