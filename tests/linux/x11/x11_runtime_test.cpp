// The Linux runtime on the X11 path, on a private Xvfb display: the saver
// window as a form, the display device it goes full screen with, frames on
// screen, message boxes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/linux/runtime/linux_runtime.h"
#include "platform/linux/x11/sdl_frame_presenter.h"
#include "platform/linux/x11/sdl_saver_window.h"
#include "platform/linux/x11/x11_display_path.h"
#include "platform/linux/scaling/surface_scaler.h"
#include "tests/support/test_forms.h"
#include "tests/support/x_window_probe.h"

// SDL's window-system header last: it brings Xlib, whose macros (None, True,
// False) would clash with the names above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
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

class X11RuntimeTest : public testing::Test {
 protected:
  [[nodiscard]] SDL_Window* SdlWindowOf(const Form& saverForm) const {
    return SDL_GetWindowFromID(static_cast<Uint32>(runtime.hWnd(saverForm)));
  }

  static test_support::XWindowId XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    EXPECT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE) << SDL_GetError();
    return info.info.x11.window;
  }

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
  SDL_Window* window = SdlWindowOf(form);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0U);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS, 0U);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "");
  runtime.Show(form);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0U);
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
  EXPECT_EQ(SDL_GetWindowFromID(static_cast<Uint32>(handle)), nullptr) << "the window is destroyed";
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
  {
    const test_support::XWindowProbe x;
    ASSERT_TRUE(x.Connected());
    ASSERT_TRUE(x.RequestClose(XWindowOf(SdlWindowOf(form))));
  }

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
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_THROW(runtime.DoEvents(), ProcessEnd);
  EXPECT_EQ(form.unloads, 1);
}

TEST_F(X11RuntimeTest, AnIdleSaverWindowClosesOnAKey) {
  // The saver window with no run behind it (its Load event ended early)
  // must not trap the screen.
  runtime.Show(form);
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
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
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

  // As the X server has it: the window's state says full screen. SDL's own
  // switch is not used (it waits 100 ms each way), so SDL's flags don't say.
  [[nodiscard]] bool IsFullScreen() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(SdlWindowOf(form), &info) != SDL_TRUE) return false;
    Display* display = info.info.x11.display;
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", 0);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_STATE", 0), 0, 64, 0, XA_ATOM,
                           &type, &format, &count, &after, &value) == Success &&
        value != nullptr) {
      for (unsigned long k = 0; k < count; ++k) found = found || reinterpret_cast<const Atom*>(value)[k] == fullScreen;
    }
    if (value != nullptr) XFree(value);
    return found;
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

// Xvfb has no graphics hardware, so frames go straight into the window's
// pixels. On its 1280 x 1024 screen a frame is doubled, pixel-crisp, with
// black bars of 32 rows above and below.
TEST(PresenterTest, FramesAreShownScaledToFitWithBlackBars) {
  const std::shared_ptr<SdlWindow> window = SdlWindow::CreateSaverWindow(SdlVideo::Start());
  SDL_ShowWindow(window->Get());
  ASSERT_EQ(SDL_SetWindowFullscreen(window->Get(), SDL_WINDOW_FULLSCREEN_DESKTOP), 0) << SDL_GetError();
  SdlFramePresenter presenter(window);
  EXPECT_EQ(presenter.UsedPath(), SdlFramePresenter::Path::WindowPixels);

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
    const std::uint16_t pixel = frame.Pixels[static_cast<std::size_t>(((y - 32) / 2) * Frame::kWidth + x / 2)];
    return (std::uint32_t{SurfaceScaler::Widen5(pixel >> 11U)} << 16U) |
           (std::uint32_t{SurfaceScaler::Widen6((pixel >> 5U) & 0x3FU)} << 8U) | SurfaceScaler::Widen5(pixel & 0x1FU);
  };

  const test_support::XWindowProbe screen;
  ASSERT_TRUE(screen.Connected());
  int wrong = -1;
  std::string firstWrong;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
    SDL_PumpEvents();
    presenter.PresentFrame(frame);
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
TEST(PresenterTest, ChangedFramesShowExactlyTheFrameEveryFrame) {
  const std::shared_ptr<SdlWindow> window = SdlWindow::CreateSaverWindow(SdlVideo::Start());
  SDL_ShowWindow(window->Get());
  ASSERT_EQ(SDL_SetWindowFullscreen(window->Get(), SDL_WINDOW_FULLSCREEN_DESKTOP), 0) << SDL_GetError();
  SdlFramePresenter presenter(window);
  ASSERT_EQ(presenter.UsedPath(), SdlFramePresenter::Path::WindowPixels);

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
          const std::uint16_t pixel = frame.Pixels[static_cast<std::size_t>(((y - 32) / 2) * Frame::kWidth + x / 2)];
          expected = (std::uint32_t{SurfaceScaler::Widen5(pixel >> 11U)} << 16U) |
                     (std::uint32_t{SurfaceScaler::Widen6((pixel >> 5U) & 0x3FU)} << 8U) |
                     SurfaceScaler::Widen5(pixel & 0x1FU);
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
    SDL_PumpEvents();
    presenter.PresentFrame(frame);
  } while (wrongPixels(first) != 0 && std::chrono::steady_clock::now() < deadline);

  // Squares that move each frame, as flakes do; each frame tells this
  // frame's squares and the last one's.
  std::vector<software_device::FrameRect> last;
  for (int step = 0; step < 40; ++step) {
    SDL_PumpEvents();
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
    presenter.PresentChanges(frame, told);
    ASSERT_EQ(wrongPixels(first), 0) << "frame " << step << ", first wrong pixel at " << first;
    last = now;
  }
}

}  // namespace
}  // namespace vintrel::linux_backend

namespace vintrel::linux_backend {
namespace {

using software_device::Frame;

// An output of a size the frame doesn't divide (933 x 700 of 1000 x 700),
// placed inside the window as a monitor would be: told only where frames
// changed, the window must show what a whole frame would, pixel for pixel,
// and nothing outside the output may change.
TEST(WindowPresenterTest, ChangesAtAnUnevenScaleShowWhatAWholeFrameWould) {
  const std::shared_ptr<SdlWindow> window = SdlWindow::CreateSaverWindow(SdlVideo::Start());
  SDL_ShowWindow(window->Get());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window->Get(), &info), SDL_TRUE) << SDL_GetError();
  const ScreenRect output{37, 20, 1000, 700};
  X11WindowPresenter changes(info.info.x11.window, {output});
  X11WindowPresenter wholes(info.info.x11.window, {output});
  const test_support::XWindowProbe screen;
  ASSERT_TRUE(screen.Connected());

  Frame frame;
  for (std::size_t i = 0; i < frame.Pixels.size(); ++i) frame.Pixels[i] = static_cast<std::uint16_t>(i * 40503U);
  // Whole frames until the window is up and shows one.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  test_support::ScreenImage before;
  do {
    SDL_PumpEvents();
    changes.PresentFrame(frame);
    before = screen.Capture();
  } while (before.At(output.X + 500, output.Y + 350) == 0 && std::chrono::steady_clock::now() < deadline);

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
    changes.PresentChanges(frame, told);
    const test_support::ScreenImage changed = screen.Capture();
    wholes.PresentFrame(frame);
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

}  // namespace
}  // namespace vintrel::linux_backend
