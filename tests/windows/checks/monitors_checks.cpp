// The saver's device on two monitors: the other monitor is covered by a
// window of its own over its whole area (where the switch to the saver's
// mode moved it), its device draws the saver's frame at its fit with black
// bands, and a monitor whose device is gone shows black while the frames go
// on. Run on the dummy driver's two monitors (with-monitors).
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "groups.h"
#include "platform/windows/d3d8_device.h"
#include "platform/windows/directx8_root.h"
#include "platform/windows/monitor_fit.h"
#include "platform/windows/monitor_window.h"

// clang-format off
#include <windows.h>
#include <d3d8.h>
// clang-format on

namespace vintrel::windows_checks {
namespace {

using windows_backend::FitFrame;
using windows_backend::FrameFit;
using windows_backend::MonitorArea;
using windows_backend::OtherMonitors;
using windows_backend::WindowsDevice;

// The eight 4-byte fields make 32 bytes, the stride DrawQuad passes on. Their order and size have
// to agree with the vertex format CheckMonitors sets through SetVertexShader before the first
// frame.
struct TLVertex {
  float sx, sy, sz, rhw;
  std::uint32_t color, specular;
  float tu, tv;
};

// Positions are already in screen pixels (rhw 1), so no transform applies. The corners go
// left-right along the top, then left-right along the bottom, because the two triangles share the
// middle two vertices; another order would leave part of the rectangle undrawn.
void DrawQuad(Direct3DDevice8& device, float left, float top, float right, float bottom) {
  const TLVertex quad[4] = {{left, top, 0, 1, 0x00FFFFFF, 0, 0, 0},
                            {right, top, 0, 1, 0x00FFFFFF, 0, 1, 0},
                            {left, bottom, 0, 1, 0x00FFFFFF, 0, 0, 1},
                            {right, bottom, 0, 1, 0x00FFFFFF, 0, 1, 1}};
  device.DrawPrimitiveUP(5, 2, quad, 32);
}

// A frame as the saver's: the backdrop from (10, 10), and white squares.
void DrawFrame(Direct3DDevice8& device, const std::shared_ptr<Direct3DTexture8>& backdrop,
               const std::shared_ptr<Direct3DTexture8>& white) {
  // Cleared to black first: the backdrop starts at (10, 10), so the strips to the left of it and
  // above it show only what the clear left.
  device.Clear(0, nullptr, 1, 0, 1.0F, 0);
  device.BeginScene();
  device.SetTexture(0, backdrop);
  DrawQuad(device, 10, 10, 640, 480);
  device.SetTexture(0, white);
  // The squares run down a diagonal, 4 pixels a side, with centres from (17, 23) to 17 + 19 * 31 =
  // 606 and 23 + 19 * 22 = 441, so all lie inside 640 x 480.
  for (int i = 0; i < 20; ++i) {
    const auto x = static_cast<float>(17 + i * 31);
    const auto y = static_cast<float>(23 + i * 22);
    DrawQuad(device, x - 2, y - 2, x + 2, y + 2);
  }
  device.EndScene();
}

struct Rgb {
  int R = 0, G = 0, B = 0;
};

// A back buffer's pixels as 8-bit red, green and blue, rows top first.
struct Pixels {
  int Width = 0, Height = 0;
  std::vector<Rgb> Rgb8;
  // Rows follow each other without padding, so (x, y) has to lie inside the picture; x is not
  // checked and would run on into the next row.
  [[nodiscard]] const Rgb& At(int x, int y) const { return Rgb8[static_cast<std::size_t>(y * Width + x)]; }
};

// Copies the back buffer out through a read-only lock. When the buffer can't be had or locked, the
// result keeps its size of 0 x 0, which the check of the picture's size then reports.
Pixels ReadPixels(IDirect3DDevice8* device) {
  Pixels pixels;
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
    return pixels;
  }
  D3DSURFACE_DESC description{};
  surface->GetDesc(&description);
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    pixels.Width = static_cast<int>(description.Width);
    pixels.Height = static_cast<int>(description.Height);
    for (int y = 0; y < pixels.Height; ++y) {
      // Rows are stepped by the pitch, which may be larger than the width times the texel size.
      const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
      for (int x = 0; x < pixels.Width; ++x) {
        if (description.Format == D3DFMT_R5G6B5) {
          std::uint16_t texel = 0;
          std::memcpy(&texel, row + 2 * x, 2);
          // Each channel is stretched to the full 0 to 255, so that 31 of 31 becomes 255 and white
          // compares equal between a 16-bit and a 32-bit buffer; 16 of 31 becomes 131.
          pixels.Rgb8.push_back(
              {(texel >> 11) * 255 / 31, ((texel >> 5) & 63) * 255 / 63, (texel & 31) * 255 / 31});
        } else {
          std::uint32_t texel = 0;
          std::memcpy(&texel, row + 4 * x, 4);
          pixels.Rgb8.push_back({static_cast<int>((texel >> 16) & 255), static_cast<int>((texel >> 8) & 255),
                                 static_cast<int>(texel & 255)});
        }
      }
    }
    surface->UnlockRect();
  }
  // GetBackBuffer added a reference, which has to be given back whether or not the lock succeeded.
  surface->Release();
  return pixels;
}

// One step of a 5-bit channel is about 8 of 255, so colours a single step apart still count as
// alike, and two steps (about 16) do not.
bool Close(const Rgb& a, const Rgb& b) {
  return std::abs(a.R - b.R) <= 12 && std::abs(a.G - b.G) <= 12 && std::abs(a.B - b.B) <= 12;
}

// How much of the other monitor's picture is the saver's frame at its fit:
// inside, each pixel against the frame's pixel under its centre; outside,
// black. In thousandths.
struct Likeness {
  int Inside = 0;
  int Outside = 0;
};

// Goes over the monitor's pixels, not the frame's, so that each is counted once, either inside the
// fit or in the bands.
Likeness Compare(const Pixels& frame, const Pixels& monitor, const FrameFit& fit) {
  int alike = 0, inside = 0, black = 0, outside = 0;
  for (int y = 0; y < monitor.Height; ++y) {
    for (int x = 0; x < monitor.Width; ++x) {
      const Rgb& pixel = monitor.At(x, y);
      if (x < fit.Left || y < fit.Top || x >= fit.Left + fit.Width || y >= fit.Top + fit.Height) {
        ++outside;
        black += pixel.R == 0 && pixel.G == 0 && pixel.B == 0 ? 1 : 0;
        continue;
      }
      // Takes the pixel's centre back to the frame. With the fit at left 240 and a scale of 2.25,
      // monitor column 250 gives 10.5 / 2.25 = 4.67, so frame column 4. The min below keeps
      // rounding at the far edge inside the frame.
      const int fx = static_cast<int>((static_cast<float>(x - fit.Left) + 0.5F) / fit.ScaleX);
      const int fy = static_cast<int>((static_cast<float>(y - fit.Top) + 0.5F) / fit.ScaleY);
      ++inside;
      alike += Close(pixel, frame.At(std::min(fx, frame.Width - 1), std::min(fy, frame.Height - 1))) ? 1 : 0;
    }
  }
  // No pixel inside counts as 0, so an empty picture fails, while a monitor without bands counts
  // as fully black. The division rounds down, so 1000 means that not one pixel differed.
  return {inside > 0 ? alike * 1000 / inside : 0, outside > 0 ? black * 1000 / outside : 1000};
}

// Skips the primary monitor and writes any other's area through found. Returning TRUE keeps the
// enumeration going, so with several others the last one would stay.
BOOL CALLBACK NoteSecondMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is filled in beforehand.
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) != FALSE && (info.dwFlags & MONITORINFOF_PRIMARY) == 0) {
    const ::RECT& r = info.rcMonitor;
    *reinterpret_cast<MonitorArea*>(found) = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  return TRUE;
}

// The enumeration finishes before the call returns, so handing it a pointer to a local is enough.
// The area is the one at the time of the call, which is why CheckMonitors asks only after the
// device has switched the mode.
MonitorArea SecondMonitor() {
  MonitorArea found;
  EnumDisplayMonitors(nullptr, nullptr, &NoteSecondMonitor, reinterpret_cast<LPARAM>(&found));
  return found;
}

BOOL CALLBACK NoteMonitorWindow(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (std::wstring(name) == L"VintrelMonitor") *reinterpret_cast<HWND*>(found) = window;
  return TRUE;
}

}  // namespace

void CheckMonitors(Findings& check, const Arguments&) {
  check.Equal(GetSystemMetrics(SM_CMONITORS), 2, "monitors the system has");
  windows_backend::WindowsRuntime runtime(ProjectDescription{"checks"}, GetModuleHandleW(nullptr));
  FullScreenForm form;
  auto device = CreateSaverDevice(runtime, form);
  auto& windowsDevice = dynamic_cast<WindowsDevice&>(*device);
  OtherMonitors* others = windowsDevice.Others();
  check.Expect(others != nullptr && others->Count() == 1, "the saver's device comes with the other monitor");
  // Everything below uses entry 0 of the other monitors, so the group ends here without one,
  // unloading the form as the normal way out does.
  if (others == nullptr || others->Count() != 1) {
    runtime.Unload(form);
    return;
  }
  check.Expect(others->Device(0) != nullptr, "the other monitor has a device");

  // Its window covers it, where the switch to 640 x 480 put it.
  const MonitorArea second = SecondMonitor();
  check.Equal(second.Left, 640, "the second monitor's place beside the switched primary");
  HWND covering = nullptr;
  // Looks only at windows made by this thread. If none matches, covering stays null, the window
  // checks fail and area keeps its zeros.
  EnumThreadWindows(GetCurrentThreadId(), &NoteMonitorWindow, reinterpret_cast<LPARAM>(&covering));
  ::RECT area{};
  check.Expect(covering != nullptr && IsWindowVisible(covering) != FALSE,
               "a window is shown over the other monitor");
  GetWindowRect(covering, &area);
  check.Equal(std::to_string(area.left) + "," + std::to_string(area.top) + " " +
                  std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top),
              std::to_string(second.Left) + "," + std::to_string(second.Top) + " " +
                  std::to_string(second.Width) + "x" + std::to_string(second.Height),
              "the window over the other monitor covers it");

  // The same frame on both, at each one's fit.
  TemporaryFolder folder(L"vintrel-monitors-checks");
  // Red grows by 4 per column (to 252) and green by 5 per row (to 235), so no two texels are alike
  // and a shifted or wrongly scaled frame shows. Blue stays at 0x40, so backdrop spilling into a
  // band would not pass for black.
  std::vector<std::uint32_t> gradient(64 * 48);
  for (std::int32_t y = 0; y < 48; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      gradient[static_cast<std::size_t>(y * 64 + x)] = 0xFF000000U |
                                                       static_cast<std::uint32_t>(x * 4) << 16U |
                                                       static_cast<std::uint32_t>(y * 5) << 8U | 0x40U;
    }
  }
  WriteBmp(folder.File(L"backdrop.bmp"), 64, 48, gradient);
  WriteBmp(folder.File(L"white.bmp"), 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFU));
  auto loader = windows_backend::MakeD3DX8();
  device->SetVertexShader(452);
  const auto backdrop = loader->CreateTextureFromFile(device, folder.File(L"backdrop.bmp"));
  const auto white = loader->CreateTextureFromFile(device, folder.File(L"white.bmp"));
  DrawFrame(*device, backdrop, white);
  // Only the saver's device was drawn to; the other's picture has to have come through it. Both
  // are read before Present, after which Direct3D need not keep a back buffer's contents.
  const Pixels frame = ReadPixels(windowsDevice.Native());
  const Pixels monitor = ReadPixels(others->Device(0));
  check.Equal(std::to_string(monitor.Width) + "x" + std::to_string(monitor.Height),
              std::to_string(second.Width) + "x" + std::to_string(second.Height),
              "the other monitor's picture size");
  const Likeness likeness = Compare(frame, monitor, FitFrame(640, 480, monitor.Width, monitor.Height));
  check.Expect(likeness.Inside >= 990, "the other monitor shows the frame at its fit: " +
                                           std::to_string(likeness.Inside) + " of 1000 pixels alike");
  check.Equal(likeness.Outside, 1000, "the bands beside the frame are black (of 1000)");
  check.NoThrow([&] { device->Present(nullptr, nullptr, 0, nullptr); }, "presenting on both");

  // A monitor whose device is gone: black, its window still over it, and
  // the saver's frames go on.
  others->Blacken(0);
  check.Expect(others->Device(0) == nullptr, "the blackened monitor has no device");
  check.Expect(IsWindowVisible(covering) != FALSE, "the blackened monitor is still covered");
  check.NoThrow(
      [&] {
        for (int i = 0; i < 3; ++i) {
          DrawFrame(*device, backdrop, white);
          device->Present(nullptr, nullptr, 0, nullptr);
          runtime.DoEvents();
        }
      },
      "frames after a monitor's device is gone");
  // The device context of the whole screen, with coordinates that span the monitors; hence
  // second.Left and second.Top are added to each point.
  HDC screen = GetDC(nullptr);
  int lit = 0;
  // Samples a grid instead of each pixel, as GetPixel is slow: on 1280 x 1024 that is 32 columns
  // by 28 rows. A point GetPixel can't read gives CLR_INVALID, which counts as lit.
  for (int y = 0; y < second.Height; y += 37) {
    for (int x = 0; x < second.Width; x += 41) {
      lit += GetPixel(screen, second.Left + x, second.Top + y) != RGB(0, 0, 0) ? 1 : 0;
    }
  }
  ReleaseDC(nullptr, screen);
  check.Equal(lit, 0, "pixels not black on the blackened monitor");
  runtime.Unload(form);
}

}  // namespace vintrel::windows_checks
