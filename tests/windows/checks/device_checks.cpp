// Merged draws give the same picture as drawing quad by quad, in fewer calls,
// and never change the order in which things are drawn. A message box shown
// over the full-screen device is seen, and the frames go on after it.
#include <algorithm>
#include <atomic>
#include <thread>

#include "fixtures.h"
#include "groups.h"
#include "platform/error.h"
#include "platform/windows/d3d8_device.h"
#include "platform/windows/directx8_root.h"
#include "platform/windows/status.h"

#include <windows.h>

namespace vintrel::windows_checks {
namespace {

struct TLVertex {
  float sx, sy, sz, rhw;
  std::uint32_t color, specular;
  float tu, tv;
};

constexpr std::int32_t kTLFormat = 452;
constexpr std::int32_t kStrip = 5;
constexpr std::int32_t kFan = 6;

// A quad in the corner order of the saver's strips: top left, top right,
// bottom left, bottom right.
std::array<TLVertex, 4> Quad(float left, float top, float right, float bottom, std::uint32_t color = 0x00FFFFFF) {
  return {TLVertex{left, top, 0, 1, color, 0, 0, 0}, TLVertex{right, top, 0, 1, color, 0, 1, 0},
          TLVertex{left, bottom, 0, 1, color, 0, 0, 1}, TLVertex{right, bottom, 0, 1, color, 0, 1, 1}};
}

// The same quad as a fan: top left, top right, bottom right, bottom left.
std::array<TLVertex, 4> AsFan(const std::array<TLVertex, 4>& quad) { return {quad[0], quad[1], quad[3], quad[2]}; }

class Pictures {
 public:
  Pictures() : folder_(L"vintrel-device-checks") {
    std::vector<std::uint32_t> backdrop(64 * 48);
    for (std::int32_t y = 0; y < 48; ++y) {
      for (std::int32_t x = 0; x < 64; ++x) {
        backdrop[static_cast<std::size_t>(y * 64 + x)] =
            0xFF000000U | static_cast<std::uint32_t>(x * 4) << 16U | static_cast<std::uint32_t>(y * 5) << 8U | 0x40U;
      }
    }
    WriteBmp(Backdrop(), 64, 48, backdrop);
    // A flake with opaque red corners, which the colour key clears.
    std::vector<std::uint32_t> flake(4 * 4, 0xFFFFFFFFU);
    for (std::size_t i : {0U, 3U, 12U, 15U}) {
      flake[i] = 0xFFFF0000U;
    }
    WriteBmp(Flake(), 4, 4, flake);
    WriteBmp(White(), 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFU));
  }
  [[nodiscard]] std::string Backdrop() const { return folder_.File(L"backdrop.bmp"); }
  [[nodiscard]] std::string Flake() const { return folder_.File(L"flake.bmp"); }
  [[nodiscard]] std::string White() const { return folder_.File(L"white.bmp"); }

 private:
  TemporaryFolder folder_;
};

struct Scene {
  std::shared_ptr<Direct3DTexture8> Backdrop;
  std::shared_ptr<Direct3DTexture8> Flake;
  std::vector<std::array<float, 2>> Flakes;
  bool ChangeStateEvery100 = false;
};

// One frame the way the saver composes it, left in the back buffer.
void DrawSaverFrame(Direct3DDevice8& device, const Scene& scene) {
  device.Clear(0, nullptr, 1, 0, 1.0F, 0);
  device.BeginScene();
  device.SetTexture(0, scene.Backdrop);
  const auto backdrop = Quad(10, 10, 640, 480);
  device.DrawPrimitiveUP(kStrip, 2, backdrop.data(), 32);
  std::size_t index = 0;
  for (const auto& position : scene.Flakes) {
    if (scene.ChangeStateEvery100 && ++index % 100 == 0) {
      device.SetRenderState(19, 5);  // the same source blend again: a state call all the same
    }
    const auto flake = Quad(position[0] - 2, position[1] - 2, position[0] + 2, position[1] + 2);
    device.SetTexture(0, scene.Flake);
    device.DrawPrimitiveUP(kStrip, 2, flake.data(), 32);
  }
  device.EndScene();
}

std::vector<std::array<float, 2>> ScatteredFlakes(std::size_t count) {
  // Fractional positions, overlaps and corners off the screen, as snow has.
  std::vector<std::array<float, 2>> flakes;
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525U + 1013904223U;
    return static_cast<float>(state >> 8U) / 16777216.0F;
  };
  for (std::size_t i = 0; i < count; ++i) {
    flakes.push_back({next() * 660.0F - 10.0F, next() * 500.0F - 10.0F});
  }
  return flakes;
}

std::size_t DifferentPixels(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
  std::size_t different = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    different += a[i] != b[i] ? 1 : 0;
  }
  return different;
}

std::uint16_t PixelAt(const std::vector<std::uint16_t>& pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y * 640 + x)];
}

// Answers the runtime's next message box with OK, as a user would, once it
// is up; tells whether the saver's window had made way for it.
class BoxAnswerer {
 public:
  BoxAnswerer(const wchar_t* title, HWND saverWindow)
      : thread_([this, title, saverWindow] {
          for (int tries = 0; tries < 500 && !answered_; ++tries) {
            HWND box = FindWindowW(L"#32770", title);
            if (box != nullptr && IsWindowVisible(box) != FALSE) {
              saverAside_ = IsIconic(saverWindow) != FALSE || IsWindowVisible(saverWindow) == FALSE;
              PostMessageW(box, WM_COMMAND, IDOK, 0);
              answered_ = true;
            }
            Sleep(20);
          }
        }) {}
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;
  ~BoxAnswerer() { thread_.join(); }

  [[nodiscard]] bool Answered() const { return answered_; }
  [[nodiscard]] bool SaverAside() const { return saverAside_; }

 private:
  std::atomic<bool> answered_ = false;
  std::atomic<bool> saverAside_ = false;
  std::thread thread_;
};

// A failure of Direct3D is told by its name and meaning, also where the
// platform's own tables know nothing of it: a display mode the display
// can't have (32-bit colour on this 16-bit screen), and the statuses by rule.
void CheckStatusDescriptions(Findings& check, windows_backend::WindowsRuntime& runtime, FullScreenForm& form) {
  runtime.Show(form);
  runtime.DoEvents();
  vintrel::D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = 640;
  parameters.BackBufferHeight = 480;
  parameters.BackBufferFormat = 22;  // X8R8G8B8
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = 2;
  try {
    runtime.NewDirectX8()->Direct3DCreate()->CreateDevice(0, 1, runtime.hWnd(form), 32, parameters);
    check.Expect(false, "a 32-bit full-screen device on a 16-bit display is refused");
  } catch (const Error& error) {
    check.Equal(error.Number(), static_cast<std::int32_t>(D3DERR_NOTAVAILABLE), "a mode the display can't have");
    check.Expect(error.Description().find("(D3DERR_NOTAVAILABLE)") != std::string::npos,
                 "the mode's failure is named, not \"" + error.Description() + "\"");
  }
  const std::pair<std::int32_t, const char*> kNamed[] = {
      {D3DERR_DEVICELOST, "(D3DERR_DEVICELOST)"},
      {D3DERR_INVALIDCALL, "(D3DERR_INVALIDCALL)"},
      {D3DERR_OUTOFVIDEOMEMORY, "(D3DERR_OUTOFVIDEOMEMORY)"},
      {static_cast<std::int32_t>(0x88760827U), "(D3DERR_DRIVERINTERNALERROR)"},
      {static_cast<std::int32_t>(0x8876FFFFU), "Unknown error 0x8876FFFF"},
  };
  for (const auto& [status, named] : kNamed) {
    const std::string description = windows_backend::DescribeStatus(status);
    check.Expect(description.find(named) != std::string::npos,
                 "status " + std::to_string(status) + " is told as " + named + ", not \"" + description + "\"");
  }
}

}  // namespace

void CheckDevice(Findings& check, const Arguments&) {
  using windows_backend::WindowsDevice;
  windows_backend::WindowsRuntime runtime(ProjectDescription{"checks"}, GetModuleHandleW(nullptr));
  FullScreenForm form;
  CheckStatusDescriptions(check, runtime, form);
  const Pictures pictures;
  auto device = CreateSaverDevice(runtime, form);
  auto& windowsDevice = dynamic_cast<WindowsDevice&>(*device);
  auto loader = windows_backend::MakeD3DX8();

  device->SetVertexShader(kTLFormat);
  device->SetRenderState(19, 5);   // source alpha
  device->SetRenderState(20, 6);   // inverse source alpha
  device->SetRenderState(27, -1);  // blending on
  Scene scene;
  scene.Backdrop = loader->CreateTextureFromFile(device, pictures.Backdrop());
  scene.Flake = loader->CreateTextureFromFileEx(device, pictures.Flake(), 2, 2, -1, 0, 0, 1, 2, 2, 0xFFFF0000U,
                                                nullptr, nullptr);

  struct FrameCase {
    const char* Name;
    std::size_t Flakes;
    bool ChangeState;
    std::uint64_t MergedCalls;  // backdrop, then the flakes in as few lists as the states allow
  };
  const FrameCase kFrames[] = {
      {"no flakes", 0, false, 1},
      {"one flake", 1, false, 2},
      {"2000 flakes", 2000, false, 2},
      {"2000 flakes with a state call every 100", 2000, true, 22},
  };
  for (const FrameCase& c : kFrames) {
    scene.Flakes = ScatteredFlakes(c.Flakes);
    scene.ChangeStateEvery100 = c.ChangeState;

    windowsDevice.SetDrawMerging(false);
    std::uint64_t before = windowsDevice.NativeDrawCalls();
    DrawSaverFrame(*device, scene);
    const std::uint64_t separateCalls = windowsDevice.NativeDrawCalls() - before;
    const auto separate = ReadBackBuffer(*device);
    device->Present(nullptr, nullptr, 0, nullptr);

    windowsDevice.SetDrawMerging(true);
    before = windowsDevice.NativeDrawCalls();
    DrawSaverFrame(*device, scene);
    const std::uint64_t mergedCalls = windowsDevice.NativeDrawCalls() - before;
    const auto merged = ReadBackBuffer(*device);
    device->Present(nullptr, nullptr, 0, nullptr);

    check.Equal(separateCalls, static_cast<std::uint64_t>(c.Flakes + 1), std::string(c.Name) + ": calls one by one");
    check.Equal(mergedCalls, c.MergedCalls, std::string(c.Name) + ": merged calls");
    check.Equal(DifferentPixels(merged, separate), std::size_t{0}, std::string(c.Name) + ": same picture");
    check.Expect(PixelAt(merged, 5, 5) == 0 || c.Flakes > 0, std::string(c.Name) + ": the band stays black");
    check.Expect(PixelAt(merged, 320, 240) != 0, std::string(c.Name) + ": the backdrop is drawn");
  }

  // A draw that can't join (a fan) still comes after the gathered ones, and
  // the gathered ones after it: last drawn is on top.
  device->SetRenderState(27, 0);
  auto white = loader->CreateTextureFromFile(device, pictures.White());
  const auto red = Quad(100, 100, 200, 200, 0xFFFF0000U);
  const auto green = AsFan(Quad(100, 100, 200, 200, 0xFF00FF00U));
  struct OrderCase {
    const char* Name;
    bool FanLast;
    std::uint16_t Expected;
  };
  const OrderCase kOrders[] = {{"strip, then fan", true, 0x07E0}, {"fan, then strip", false, 0xF800}};
  for (const OrderCase& c : kOrders) {
    device->Clear(0, nullptr, 1, 0, 1.0F, 0);
    device->BeginScene();
    device->SetTexture(0, white);
    if (c.FanLast) {
      device->DrawPrimitiveUP(kStrip, 2, red.data(), 32);
      device->DrawPrimitiveUP(kFan, 2, green.data(), 32);
    } else {
      device->DrawPrimitiveUP(kFan, 2, green.data(), 32);
      device->DrawPrimitiveUP(kStrip, 2, red.data(), 32);
    }
    device->EndScene();
    check.Equal(PixelAt(ReadBackBuffer(*device), 150, 150), c.Expected, c.Name);
    device->Present(nullptr, nullptr, 0, nullptr);
  }

  // Outside a scene nothing is held back: Direct3D sees the draw at once.
  const std::uint64_t before = windowsDevice.NativeDrawCalls();
  try {
    device->DrawPrimitiveUP(kStrip, 2, red.data(), 32);
  } catch (const Error&) {
    // Direct3D may refuse it; what matters is that it was asked.
  }
  check.Equal(windowsDevice.NativeDrawCalls() - before, std::uint64_t{1}, "a draw outside a scene goes through");

  // A failing call still reports the platform's status.
  try {
    device->EndScene();  // no scene is open
    check.Expect(false, "ending a scene that was never begun fails");
  } catch (const Error& error) {
    check.Expect(error.Number() < 0 && !error.Description().empty(), "a failure carries its status and a description");
  }

  // A box over the running saver (a frame's failure is reported so): the
  // saver's window makes way while it is up, and is back, drawing and
  // presenting, once it is answered.
  {
    auto* saverWindow = reinterpret_cast<HWND>(runtime.hWnd(form));
    scene.Flakes = ScatteredFlakes(100);
    scene.ChangeStateEvery100 = false;
    device->SetRenderState(27, -1);
    DrawSaverFrame(*device, scene);
    const auto beforeBox = ReadBackBuffer(*device);
    device->Present(nullptr, nullptr, 0, nullptr);
    {
      BoxAnswerer answerer(L"checks", saverWindow);
      runtime.MsgBox("a frame went wrong");
      check.Expect(answerer.Answered(), "the box was up to be answered");
      check.Expect(answerer.SaverAside(), "the saver's window made way for the box");
    }
    check.Expect(IsWindowVisible(saverWindow) != FALSE && IsIconic(saverWindow) == FALSE,
                 "the saver's window is back after the box");
    // The device may have been lost meanwhile: then the first Present says
    // so (the program passes over that) and the device is reset.
    DrawSaverFrame(*device, scene);
    try {
      device->Present(nullptr, nullptr, 0, nullptr);
    } catch (const Error& error) {
      check.Equal(error.Number(), D3DERR_DEVICELOST, "the first Present after the box");
    }
    runtime.DoEvents();
    DrawSaverFrame(*device, scene);
    check.Equal(DifferentPixels(ReadBackBuffer(*device), beforeBox), std::size_t{0},
                "the frame after the box is drawn as before it");
    check.NoThrow([&] { device->Present(nullptr, nullptr, 0, nullptr); }, "presenting after the box");
  }
  runtime.Unload(form);
}

}  // namespace vintrel::windows_checks
