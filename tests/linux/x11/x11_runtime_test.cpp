// The Linux runtime on the X11 path, on a private Xvfb display: the saver
// window as a form, the display device it goes full screen with, frames on
// screen, message boxes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/linux/runtime/linux_runtime.h"
#include "platform/linux/scaling/letterbox.h"
#include "platform/linux/scaling/surface_scaler.h"
#include "platform/point_sampling.h"
#include "tests/support/test_forms.h"
#include "tests/support/x_window_probe.h"

// Xlib's headers last: their macros (None, True, False) would clash with the
// names above.
#include "platform/linux/x11/server_scaled_presenter.h"
#include "platform/linux/x11/x11_display_path.h"
#include "platform/linux/x11/x11_frame_presenter.h"
#undef None
#undef True
#undef False

namespace vintrel::linux_backend {
namespace {

using namespace std::chrono_literals;
using software_device::Frame;

// A saver-like form that records what the layer raised.
class RecordingForm final : public Form {
 public:
  explicit RecordingForm(Runtime& runtime) : runtime_(runtime) {}

  [[nodiscard]] const FormDescription& Description() const override {
    static const FormDescription description = test_forms::FullScreenForm("frmRecording");
    return description;
  }
  void Form_Load() override {
    ++loads;
    loadedDuringLoad = runtime_.IsLoaded(*this);
  }
  void Form_Unload(std::int16_t& Cancel) override {
    ++unloads;
    Cancel = refuseUnload;
    if (endOnUnload) {
      runtime_.End();
    }
  }

  int loads = 0;
  int unloads = 0;
  bool loadedDuringLoad = false;
  std::int16_t refuseUnload = 0;
  bool endOnUnload = false;

 private:
  Runtime& runtime_;
};

// Whether the window is there at all, mapped or not.
bool WindowExists(test_support::XWindowId window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes{};
  const bool there = XGetWindowAttributes(display, window, &attributes) != 0;
  XSync(display, 0);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  return there;
}

class X11RuntimeTest : public testing::Test {
 protected:
  // A saver window's handle is its X window.
  [[nodiscard]] test_support::XWindowId XWindowOf(const Form& saverForm) const {
    return static_cast<test_support::XWindowId>(runtime.hWnd(saverForm));
  }

  const test_support::XWindowProbe probe;
  LinuxRuntime runtime{ProjectDescription{"SCRNSAVE:Vintrel"}, ExecutableLocation{"/nowhere", "vintrel"}, "",
                       std::nullopt, {}, StandardDisplayPaths(LinkedX11Path())};
  RecordingForm form{runtime};
};

TEST_F(X11RuntimeTest, LoadRaisesLoadOnceAndTheWindowStaysHiddenUntilShown) {
  runtime.Load(form);
  EXPECT_EQ(form.loads, 1);
  EXPECT_TRUE(form.loadedDuringLoad) << "a form may show itself from its Load event";
  runtime.Load(form);
  EXPECT_EQ(form.loads, 1);
  EXPECT_NE(runtime.hWnd(form), 0);
  const test_support::XWindowId window = XWindowOf(form);
  ASSERT_TRUE(WindowExists(window));
  EXPECT_FALSE(probe.IsMapped(window));
  // No frame: the window manager is asked for no decorations.
  const std::vector<unsigned long> motif = probe.Longs(window, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5U);
  EXPECT_NE(motif[0] & 2U, 0U);
  EXPECT_EQ(motif[2], 0U);
  EXPECT_EQ(probe.Name(window), "");
  runtime.Show(form);
  EXPECT_TRUE(probe.IsMapped(window));
  EXPECT_EQ(form.loads, 1);
}

TEST_F(X11RuntimeTest, UnloadRaisesUnloadAndHonoursCancel) {
  runtime.Unload(form);
  EXPECT_EQ(form.unloads, 0) << "not loaded: nothing happens";
  runtime.Show(form);
  const WindowHandle handle = runtime.hWnd(form);
  form.refuseUnload = -1;
  runtime.Unload(form);
  EXPECT_EQ(form.unloads, 1);
  EXPECT_TRUE(runtime.IsLoaded(form));
  form.refuseUnload = 0;
  runtime.Unload(form);
  EXPECT_EQ(form.unloads, 2);
  EXPECT_FALSE(runtime.IsLoaded(form));
  EXPECT_EQ(runtime.hWnd(form), 0);
  EXPECT_FALSE(WindowExists(static_cast<test_support::XWindowId>(handle))) << "the window is destroyed";
}

TEST_F(X11RuntimeTest, TheSaverWindowHasNoControls) {
  runtime.Load(form);
  try {
    static_cast<void>(runtime.ControlText(form, "txtSnowFlakes"));
    ADD_FAILURE() << "a control on the saver window";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), kErrControlNotFound);
  }
}

TEST_F(X11RuntimeTest, ACloseRequestUnloadsTheFormFromTheEventPump) {
  runtime.Show(form);
  ASSERT_TRUE(probe.Connected());
  ASSERT_TRUE(probe.RequestClose(XWindowOf(form)));

  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (runtime.IsLoaded(form) && std::chrono::steady_clock::now() < deadline) {
    runtime.DoEvents();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(form.unloads, 1);
  EXPECT_FALSE(runtime.IsLoaded(form));
}

TEST_F(X11RuntimeTest, EndingTheProcessFromAnUnloadLeavesThroughTheEventPump) {
  runtime.Show(form);
  form.endOnUnload = true;
  ASSERT_TRUE(probe.RequestClose(XWindowOf(form)));
  // The request reaches the runtime's connection a moment after it was sent.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    try {
      runtime.DoEvents();
      std::this_thread::sleep_for(10ms);
    } catch (const ProcessEnd&) {
      ended = true;
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(form.unloads, 1);
}

TEST_F(X11RuntimeTest, AnIdleSaverWindowClosesOnAKey) {
  // The saver window with no run behind it (its Load event ended early)
  // must not trap the screen.
  runtime.Show(form);
  const test_support::XWindowId window = XWindowOf(form);
  std::atomic<bool> done{false};
  std::atomic<bool> gaveUp{false};
  // A key may come before the window can take it on a busy machine: press
  // again until the loop ends; past the deadline, end the loop another way
  // so the test fails instead of hanging.
  std::thread presser([&] {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done) {
      if (std::chrono::steady_clock::now() > deadline) {
        gaveUp = true;
        const test_support::XWindowProbe closer;
        closer.RequestClose(window);
        return;
      }
      std::system("xdotool mousemove 200 200 key a");
      std::this_thread::sleep_for(300ms);
    }
  });
  runtime.RunWhileFormsLoaded();
  done = true;
  presser.join();
  EXPECT_FALSE(gaveUp) << "no key reached the window";
  EXPECT_FALSE(runtime.IsLoaded(form));
}

TEST_F(X11RuntimeTest, AMessageBoxWritesItsPromptAsOneLineAndWaitsForOk) {
  runtime.Show(form);
  // Dismissed by another process, as a user would: find the box by its
  // title, then press Return in it, again until it is gone. Past the
  // deadline the box is killed, so the test fails instead of hanging.
  // Another process, as the user is: the box holds this one until answered.
  const pid_t dismisser = fork();
  ASSERT_NE(dismisser, -1);
  if (dismisser == 0) {
    const test_support::XWindowProbe x;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (x.Connected()) {
      if (const auto box = x.FindMapped("SCRNSAVE:Vintrel")) {
        const bool late = std::chrono::steady_clock::now() > deadline;
        const std::string id = std::to_string(*box);
        static_cast<void>(std::system(("xdotool " + std::string(late ? "windowkill " : "windowfocus ") + id +
                                       (late ? "" : " key Return"))
                                          .c_str()));
        if (late) {
          _exit(2);
        }
      }
      std::this_thread::sleep_for(200ms);
    }
    _exit(3);
  }
  testing::internal::CaptureStderr();
  runtime.MsgBox("first line\nsecond line");
  const std::string written = testing::internal::GetCapturedStderr();
  // Still looking means the box took Return in time.
  int status = 0;
  const bool gaveUp = waitpid(dismisser, &status, WNOHANG) == dismisser;
  if (!gaveUp) {
    kill(dismisser, SIGKILL);
    waitpid(dismisser, &status, 0);
  }
  EXPECT_FALSE(gaveUp) << "the box did not take Return (dismisser status " << status << ")";
  EXPECT_EQ(written, "first line second line\n");
}

class DisplayDeviceTest : public X11RuntimeTest {
 protected:
  void SetUp() override {
    runtime.Show(form);
    direct3d = runtime.NewDirectX8()->Direct3DCreate();
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_R5G6B5;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
  }

  std::int32_t CreateStatus(std::int32_t adapter, std::int32_t type, WindowHandle window) {
    try {
      device = direct3d->CreateDevice(adapter, type, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, parameters);
    } catch (const Error& error) {
      return error.Number();
    }
    return 0;
  }

  // As the X server has it: the window's state says full screen.
  [[nodiscard]] bool IsFullScreen() const {
    const std::vector<unsigned long> state = probe.Longs(XWindowOf(form), "_NET_WM_STATE");
    return std::find(state.begin(), state.end(), probe.Intern("_NET_WM_STATE_FULLSCREEN")) != state.end();
  }

  std::shared_ptr<Direct3D8> direct3d;
  std::shared_ptr<Direct3DDevice8> device;
  D3DPRESENT_PARAMETERS parameters;
};

TEST_F(DisplayDeviceTest, RefusedParametersLeaveTheScreenAlone) {
  const WindowHandle window = runtime.hWnd(form);
  EXPECT_EQ(CreateStatus(1, D3DDEVTYPE_HAL, window), D3DERR_INVALIDCALL);
  EXPECT_EQ(CreateStatus(D3DADAPTER_DEFAULT, 2, window), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(CreateStatus(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window + 1000), D3DERR_INVALIDCALL);
  parameters.BackBufferWidth = 800;
  EXPECT_LT(CreateStatus(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window), 0);
  EXPECT_EQ(device, nullptr);
  EXPECT_FALSE(IsFullScreen());
}

TEST_F(DisplayDeviceTest, TheDeviceTakesTheWholeScreen) {
  ASSERT_EQ(CreateStatus(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, runtime.hWnd(form)), 0);
  EXPECT_TRUE(IsFullScreen());
}

TEST_F(DisplayDeviceTest, PicturesAreFoundThroughPathsWithBackslashes) {
  ASSERT_EQ(CreateStatus(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, runtime.hWnd(form)), 0);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vintrel-d3dx-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(VINTREL_ASSETS_DIR "/flake.bmp", folder / "flake.bmp",
                             std::filesystem::copy_options::overwrite_existing);
  const std::shared_ptr<D3DX8> d3dx = runtime.NewD3DX8();
  EXPECT_NE(d3dx->CreateTextureFromFile(device, folder.string() + "\\flake.bmp"), nullptr);
  std::filesystem::remove_all(folder);
}

// The ways a frame reaches the window: the X server scales it (RENDER,
// which Xvfb has) from the window's pixels, as on a software server, or
// from the frame's own, as on graphics hardware; or the processor scales it
// into the window's pixels.
struct PresenterCase {
  const char* name;
  std::function<std::unique_ptr<software_device::FramePresenter>(XWindowId, std::vector<ScreenRect>)> make;
};
inline void PrintTo(const PresenterCase& c, std::ostream* out) { *out << c.name; }

const PresenterCase kServerScales{"ServerScales", [](XWindowId window, std::vector<ScreenRect> outputs) {
                                    std::unique_ptr<software_device::FramePresenter> presenter =
                                        ServerScaledPresenter::IfTheServerScales(window, std::move(outputs));
                                    EXPECT_NE(presenter, nullptr) << "Xvfb has RENDER";
                                    return presenter;
                                  }};
const PresenterCase kServerScalesFramePixels{
    "ServerScalesFramePixels", [](XWindowId window, std::vector<ScreenRect> outputs) {
      std::unique_ptr<ServerScaledPresenter> presenter = ServerScaledPresenter::IfTheServerScales(
          window, std::move(outputs), ServerScaledPresenter::Upload::FramePixels);
      EXPECT_TRUE(presenter != nullptr && presenter->UploadsFramePixels()) << "Xvfb has 16-bit pixmaps";
      return std::unique_ptr<software_device::FramePresenter>(std::move(presenter));
    }};
const PresenterCase kProcessorScales{"ProcessorScales", [](XWindowId window, std::vector<ScreenRect> outputs) {
                                       return std::make_unique<X11WindowPresenter>(window, std::move(outputs));
                                     }};

// The saver's own window, shown and full screen, as a run has it.
std::shared_ptr<SaverXWindow> ShownSaverWindow() {
  std::shared_ptr<SaverXWindow> window = SaverXWindow::CreateOwn(std::make_shared<X11Connection>());
  window->Show();
  window->GoFullScreen();
  return window;
}

// A frame pixel as the 24-bit screen shows it.
std::uint32_t OnScreen(std::uint16_t pixel) {
  return (std::uint32_t{SurfaceScaler::Widen5(pixel >> 11U)} << 16U) |
         (std::uint32_t{SurfaceScaler::Widen6((pixel >> 5U) & 0x3FU)} << 8U) | SurfaceScaler::Widen5(pixel & 0x1FU);
}

class PresenterTest : public testing::TestWithParam<PresenterCase> {};

// On Xvfb's 1280 x 1024 screen a frame is doubled, pixel-crisp, with black
// bars of 32 rows above and below.
TEST_P(PresenterTest, FramesAreShownScaledToFitWithBlackBars) {
  const std::shared_ptr<SaverXWindow> window = ShownSaverWindow();
  const std::unique_ptr<software_device::FramePresenter> presenter = GetParam().make(window->Id(), window->Outputs());
  ASSERT_NE(presenter, nullptr);

  Frame frame;
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      frame.Pixels[static_cast<std::size_t>(y * Frame::kWidth + x)] = static_cast<std::uint16_t>(x * 37 + y * 1031);
    }
  }
  const auto expectedAt = [&](int x, int y) -> std::uint32_t {
    if (y < 32 || y >= 992) {
      return 0;
    }
    return OnScreen(frame.Pixels[static_cast<std::size_t>(((y - 32) / 2) * Frame::kWidth + x / 2)]);
  };

  const test_support::XWindowProbe screen;
  ASSERT_TRUE(screen.Connected());
  int wrong = -1;
  std::string firstWrong;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
    presenter->PresentFrame(frame);
    const test_support::ScreenImage shot = screen.Capture();
    ASSERT_EQ(shot.Width, 1280);
    ASSERT_EQ(shot.Height, 1024);
    wrong = 0;
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 1280; ++x) {
        if (shot.At(x, y) != expectedAt(x, y) && wrong++ == 0) {
          firstWrong = std::to_string(x) + ", " + std::to_string(y);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel at " << firstWrong;
}

// Frames told only where they changed: the screen must show each one
// exactly, or stale pixels would stay behind the moving squares.
TEST_P(PresenterTest, ChangedFramesShowExactlyTheFrameEveryFrame) {
  const std::shared_ptr<SaverXWindow> window = ShownSaverWindow();
  const std::unique_ptr<software_device::FramePresenter> presenter = GetParam().make(window->Id(), window->Outputs());
  ASSERT_NE(presenter, nullptr);

  Frame frame;
  for (std::size_t i = 0; i < frame.Pixels.size(); ++i) frame.Pixels[i] = static_cast<std::uint16_t>(i * 2654435761U >> 16U);
  const test_support::XWindowProbe screen;
  ASSERT_TRUE(screen.Connected());
  // The screen's pixels that differ from the frame doubled between bars of
  // 32 rows, and the first of them.
  const auto wrongPixels = [&](std::string& first) {
    const test_support::ScreenImage shot = screen.Capture();
    if (shot.Width != 1280 || shot.Height != 1024) return -1;
    int wrong = 0;
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 1280; ++x) {
        std::uint32_t expected = 0;
        if (y >= 32 && y < 992) {
          expected = OnScreen(frame.Pixels[static_cast<std::size_t>(((y - 32) / 2) * Frame::kWidth + x / 2)]);
        }
        if (shot.At(x, y) != expected && wrong++ == 0) {
          first = std::to_string(x) + ", " + std::to_string(y);
        }
      }
    }
    return wrong;
  };
  // Whole frames until the window is up, full screen.
  std::string first;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  do {
    presenter->PresentFrame(frame);
  } while (wrongPixels(first) != 0 && std::chrono::steady_clock::now() < deadline);

  // Squares that move each frame, as flakes do; each frame tells this
  // frame's squares and the last one's.
  std::vector<software_device::FrameRect> last;
  for (int step = 0; step < 40; ++step) {
    std::vector<software_device::FrameRect> now;
    for (int k = 0; k < 20; ++k) {
      const int x = (37 * k + 3 * step) % 650 - 5, y = (53 * k + 2 * step) % 490 - 5;
      now.push_back({x, y, x + 8, y + 5});
      for (int yy = std::max(y, 0); yy < std::min(y + 5, Frame::kHeight); ++yy) {
        for (int xx = std::max(x, 0); xx < std::min(x + 8, Frame::kWidth); ++xx) {
          frame.Pixels[static_cast<std::size_t>(yy * Frame::kWidth + xx)] = static_cast<std::uint16_t>(step * 977 + k);
        }
      }
    }
    std::vector<software_device::FrameRect> told = now;
    told.insert(told.end(), last.begin(), last.end());
    presenter->PresentChanges(frame, told);
    ASSERT_EQ(wrongPixels(first), 0) << "frame " << step << ", first wrong pixel at " << first;
    last = now;
  }
}

// Outputs of sizes the frame doesn't divide, placed inside the window as
// monitors would be (933 x 700 of 1000 x 700; one four times the frame, past
// the window's edges, whose frame is compared in smaller tiles): told only
// where frames changed, the window must show what a whole frame would,
// pixel for pixel, and nothing outside the output may change.
TEST_P(PresenterTest, ChangesAtAnUnevenScaleShowWhatAWholeFrameWould) {
  const std::shared_ptr<SaverXWindow> window = ShownSaverWindow();
  const test_support::XWindowProbe screen;
  ASSERT_TRUE(screen.Connected());
  for (const ScreenRect output : {ScreenRect{37, 20, 1000, 700}, ScreenRect{-300, -200, 2600, 1950}}) {
    SCOPED_TRACE(std::to_string(output.Width) + " x " + std::to_string(output.Height));
    const std::unique_ptr<software_device::FramePresenter> changes = GetParam().make(window->Id(), {output});
    const std::unique_ptr<software_device::FramePresenter> wholes = GetParam().make(window->Id(), {output});
    ASSERT_NE(changes, nullptr);
    ASSERT_NE(wholes, nullptr);

    Frame frame;
    for (std::size_t i = 0; i < frame.Pixels.size(); ++i) frame.Pixels[i] = static_cast<std::uint16_t>(i * 40503U + 1U);
    // Whole frames until the window is up and shows one.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    test_support::ScreenImage before;
    do {
      changes->PresentFrame(frame);
      before = screen.Capture();
    } while (before.At(std::max(output.X, 0) + 200, std::max(output.Y, 0) + 150) == 0 &&
             std::chrono::steady_clock::now() < deadline);

    for (int step = 0; step < 12; ++step) {
      std::vector<software_device::FrameRect> told;
      for (int k = 0; k < 30; ++k) {
        const int x = (89 * k + 7 * step) % 645 - 4, y = (47 * k + 5 * step) % 485 - 4;
        told.push_back({x, y, x + 4, y + 4});
        for (int yy = std::max(y, 0); yy < std::min(y + 4, Frame::kHeight); ++yy) {
          for (int xx = std::max(x, 0); xx < std::min(x + 4, Frame::kWidth); ++xx) {
            frame.Pixels[static_cast<std::size_t>(yy * Frame::kWidth + xx)] = static_cast<std::uint16_t>(step * 7919 + k);
          }
        }
      }
      changes->PresentChanges(frame, told);
      const test_support::ScreenImage changed = screen.Capture();
      wholes->PresentFrame(frame);
      const test_support::ScreenImage whole = screen.Capture();
      ASSERT_EQ(changed.Width, whole.Width);
      int wrong = 0;
      std::string first;
      for (int y = 0; y < whole.Height; ++y) {
        for (int x = 0; x < whole.Width; ++x) {
          const bool inside = x >= output.X && x < output.X + output.Width && y >= output.Y && y < output.Y + output.Height;
          const std::uint32_t expected = inside ? whole.At(x, y) : before.At(x, y);
          if (changed.At(x, y) != expected && wrong++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
        }
      }
      ASSERT_EQ(wrong, 0) << "step " << step << ", first wrong pixel at " << first;
      // The next step's changes go over what the whole frame left: the same.
    }
  }
}

// Outputs of sizes no scale divides, each with its black bands: every pixel
// of the fit is the frame pixel under its centre, and the bands are black,
// whoever scales.
TEST_P(PresenterTest, AtAnyScaleEachPixelIsTheFramePixelUnderItsCentre) {
  const std::shared_ptr<SaverXWindow> window = ShownSaverWindow();
  const test_support::XWindowProbe screen;
  ASSERT_TRUE(screen.Connected());
  Frame frame;
  for (std::size_t i = 0; i < frame.Pixels.size(); ++i) frame.Pixels[i] = static_cast<std::uint16_t>(i * 2654435761U >> 13U);
  for (const ScreenRect output : {ScreenRect{37, 20, 1000, 700}, ScreenRect{5, 7, 1211, 803}, ScreenRect{0, 0, 1279, 1023},
                                  ScreenRect{100, 50, 1024, 768}, ScreenRect{300, 200, 201, 150},
                                  ScreenRect{0, 0, 1280, 1024}}) {
    SCOPED_TRACE(std::to_string(output.Width) + " x " + std::to_string(output.Height));
    const std::unique_ptr<software_device::FramePresenter> presenter = GetParam().make(window->Id(), {output});
    ASSERT_NE(presenter, nullptr);
    const ScreenRect fit = FitKeepingAspect(Frame::kWidth, Frame::kHeight, output.Width, output.Height);
    int wrong = -1;
    std::string first;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
      presenter->PresentFrame(frame);
      const test_support::ScreenImage shot = screen.Capture();
      wrong = 0;
      for (int y = output.Y; y < output.Y + output.Height; ++y) {
        for (int x = output.X; x < output.X + output.Width; ++x) {
          const int px = x - output.X - fit.X, py = y - output.Y - fit.Y;
          std::uint32_t expected = 0;
          if (px >= 0 && px < fit.Width && py >= 0 && py < fit.Height) {
            const int sx = SourceIndexUnderCentre(px, fit.Width, Frame::kWidth);
            const int sy = SourceIndexUnderCentre(py, fit.Height, Frame::kHeight);
            expected = OnScreen(frame.Pixels[static_cast<std::size_t>(sy * Frame::kWidth + sx)]);
          }
          if (shot.At(x, y) != expected && wrong++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
  }
}

INSTANTIATE_TEST_SUITE_P(Presenters, PresenterTest, testing::Values(kServerScales, kServerScalesFramePixels, kProcessorScales),
                         [](const testing::TestParamInfo<PresenterCase>& c) { return std::string(c.param.name); });

// The saver window's presenter takes the server's scaling where the server
// has RENDER (Xvfb has), from the window's pixels on a server that renders
// on the processor (Xvfb does).
TEST(FramePresenterTest, TheServerScalesWhereItHasRender) {
  const X11FramePresenter presenter(ShownSaverWindow());
  EXPECT_EQ(presenter.UsedPath(), X11FramePresenter::Path::ServerScales);
  const std::shared_ptr<SaverXWindow> window = ShownSaverWindow();
  EXPECT_FALSE(ServerScaledPresenter::IfTheServerScales(window->Id())->UploadsFramePixels());
}

}  // namespace
}  // namespace vintrel::linux_backend
