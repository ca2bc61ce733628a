#include "platform/linux/x11/x11_window_presenter.h"
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/scaling/surface_scaler.h"
#include "platform/linux/x11/owned_display.h"
#include "platform/linux/x11/x11_error_trap.h"

// Xlib's macros (None, True, ...) would clash with the names above: its
// headers come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/linux/x11/put_wait.h"
#include "platform/linux/x11/window_to_draw_in.h"
#include "platform/linux/x11/x11_image.h"

namespace vintrel::linux_backend {
namespace {

using software_device::Frame;
using software_device::FrameRect;

// Longer than any put takes: past it the server is taken to be stuck.
constexpr int kMostPutWaitMilliseconds = 500;

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  const int x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
  const int x1 = std::min(a.X + a.Width, b.X + b.Width), y1 = std::min(a.Y + a.Height, b.Y + b.Height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}
[[noreturn]] void FrameLost(const std::string& what) { throw Error(D3DERR_DEVICELOST, what); }

}  // namespace

struct X11WindowPresenter::Connection {
  OwnedDisplay display;
  std::optional<XErrorTrap> errors;
  Window window = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  int width = 0, height = 0;  // of the window
  // The part of the window on the screen, in the window's coordinates: all
  // the image holds, however large the window (a host's may be 32767 a side).
  ScreenRect seen;
  bool seenMayHaveMoved = true;
  bool outputsFollowSize = false;  // laid out for the window's size as it is
  GC gc = nullptr;
  Cursor blankCursor = 0;
  std::optional<bool> cursorVisible;  // as last set; unknown at first
  int completionEvent = -1;           // -1: no shared memory

  // The seen part's pixels; none while they can't be had.
  std::unique_ptr<X11Image> image;

  std::vector<ScreenRect> askedOutputs;  // empty: the whole window
  struct Output {
    ScreenRect area;
    SurfaceScaler scaler;
  };
  std::vector<Output> outputs;

  // What the window shows: the frame handed over last, unless the server
  // lost some of it since; otherwise the next frame is drawn whole.
  bool windowShowsLastFrame = false;
  bool mustDrawWhole = true;
  bool windowGone = false;
  std::vector<ScreenRect> drawn;
  std::vector<XRectangle> clip;

  ~Connection() {
    if (display) {
      WaitForPut();
      image.reset();
      if (blankCursor != 0) XFreeCursor(display.get(), blankCursor);
      if (gc != nullptr) XFreeGC(display.get(), gc);
      // The program's own window is left as it was; the events it asked for
      // end with the connection.
      XSync(display.get(), False);
    }
  }

  void Handle(const XEvent& event) {
    if (event.xany.window == root) {
      // The screen changed size (RandR).
      if (event.type == ConfigureNotify) seenMayHaveMoved = true;
      return;
    }
    if (event.xany.window != window) return;
    switch (event.type) {
      case ConfigureNotify:
        if (event.xconfigure.width != width || event.xconfigure.height != height) {
          width = event.xconfigure.width;
          height = event.xconfigure.height;
          mustDrawWhole = true;
          outputsFollowSize = false;
        }
        seenMayHaveMoved = true;
        break;
      case Expose:
        // The server dropped part of what the window showed (something
        // passed over it), or more of it came on the screen.
        mustDrawWhole = true;
        seenMayHaveMoved = true;
        break;
      case DestroyNotify:
        windowGone = true;
        break;
      default:
        break;
    }
  }

  // Takes in what has arrived, without waiting.
  void ReadEvents() {
    ReadPendingEvents(display.get(), [this](const XEvent& event) { Handle(event); });
  }

  // Until the server has done with the image; false when it did not answer.
  bool WaitForPut() {
    return WaitUntilPutDone(display.get(), image.get(), completionEvent, *errors,
                            std::chrono::milliseconds(kMostPutWaitMilliseconds),
                            [this](const XEvent& event) { Handle(event); });
  }

  // Where the window is on the screen: two round trips, asked only when
  // the window or the screen changed.
  void FindSeenPart() {
    seenMayHaveMoved = false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    Window rootOfScreen = 0;
    int x = 0, y = 0;
    unsigned screenWidth = 0, screenHeight = 0, border = 0, rootDepth = 0;
    if (XTranslateCoordinates(display.get(), window, root, 0, 0, &rootX, &rootY, &child) == 0 ||
        XGetGeometry(display.get(), root, &rootOfScreen, &x, &y, &screenWidth, &screenHeight, &border,
                     &rootDepth) == 0) {
      seen = {0, 0, width, height};
      return;
    }
    const ScreenRect onScreen = Intersection(
        {rootX, rootY, width, height}, {0, 0, static_cast<int>(screenWidth), static_cast<int>(screenHeight)});
    seen = {onScreen.X - rootX, onScreen.Y - rootY, onScreen.Width, onScreen.Height};
    // Wholly off the screen: one pixel, so there is always an image.
    if (seen.Width <= 0 || seen.Height <= 0) seen = {0, 0, 1, 1};
  }

  // An image of the part of the window that is seen, shared where the
  // server can share it.
  void MakeImage() {
    image.reset();
    try {
      image = std::make_unique<X11Image>(display.get(), *errors, visual, depth, seen.Width, seen.Height,
                                         completionEvent);
      if (!image->Shared()) completionEvent = -1;  // not shared once: never
      LayOutOutputs();
    } catch (const std::bad_alloc&) {
      image.reset();
      OutOfMemoryForPixels(seen.Width, seen.Height);
    }
  }

  void LayOutOutputs() {
    const std::vector<ScreenRect> areas =
        askedOutputs.empty() ? std::vector<ScreenRect>{{0, 0, width, height}} : askedOutputs;
    const SurfaceScaler::MapRgb map = PixelMapOf(visual, depth);
    outputs.clear();
    for (const ScreenRect& asked : areas) {
      // Only what lies inside the window.
      const int x0 = std::clamp(asked.X, 0, width), y0 = std::clamp(asked.Y, 0, height);
      const int x1 = std::clamp(asked.X + asked.Width, 0, width),
                y1 = std::clamp(asked.Y + asked.Height, 0, height);
      if (x1 > x0 && y1 > y0) {
        outputs.push_back({{x0, y0, x1 - x0, y1 - y0}, SurfaceScaler(map, image->BytesPerPixel())});
      }
    }
    outputsFollowSize = true;
    mustDrawWhole = true;
  }

  // The image's pixel that shows pixel x, y of the window (a seen one).
  [[nodiscard]] void* PixelsAt(int x, int y) { return image->PixelsAt(x - seen.X, y - seen.Y); }
};

X11WindowPresenter::X11WindowPresenter(XWindowId window, std::vector<ScreenRect> outputs)
    : x_(std::make_unique<Connection>()),
      pacer_(
          FramePacer::Rule{
              .refreshHz = 0, .mostPerSecond = kMostFramesPerSecond, .schedule = FramePacer::Schedule::Ahead},
          FramePacer::StandardTiming()) {
  Connection& x = *x_;
  x.display = OpenOwnDisplay();
  if (!x.display) NotAvailable("Cannot reach the X display to draw the saver window");
  Display* const display = x.display.get();
  x.errors.emplace(display);
  x.window = window;
  x.askedOutputs = std::move(outputs);
  const WindowToDrawIn inspected = InspectWindowToDrawIn(display, *x.errors, window);
  x.visual = inspected.visual;
  x.depth = inspected.depth;
  x.width = inspected.width;
  x.height = inspected.height;
  x.root = inspected.root;
  // Its size and place, and what the server lost of it; a foreign window's
  // other listeners keep theirs. The root's size is the screen's.
  XSelectInput(display, window, StructureNotifyMask | ExposureMask);
  XSelectInput(display, x.root, StructureNotifyMask);
  x.gc = XCreateGC(display, window, 0, nullptr);
  XSetGraphicsExposures(display, x.gc, False);
  x.completionEvent = X11Image::CompletionEventOf(display);
  x.FindSeenPart();
  x.MakeImage();
  XSync(display, False);
  if (x.errors->LastError() != 0) NotAvailable("Cannot draw in window " + std::to_string(window));
}

X11WindowPresenter::~X11WindowPresenter() = default;

bool X11WindowPresenter::SharesMemory() const noexcept { return x_->image && x_->image->Shared(); }

void X11WindowPresenter::PresentFrame(const Frame& frame) { Present(frame, nullptr); }

void X11WindowPresenter::PresentChanges(const Frame& frame, std::span<const FrameRect> changed) {
  Present(frame, &changed);
}

void X11WindowPresenter::Present(const Frame& frame, const std::span<const FrameRect>* changed) {
  Connection& x = *x_;
  Display* const display = x.display.get();
  // Until this frame is shown, the window shows neither it nor the last one.
  const bool showedLastFrame = std::exchange(x.windowShowsLastFrame, false);
  if (!x.WaitForPut()) FrameLost("The X server does not answer");
  x.ReadEvents();
  if (x.windowGone || x.errors->LastError() != 0) {
    x.errors->Forget();
    FrameLost("The saver window cannot be drawn in");
  }
  if (x.width <= 0 || x.height <= 0) FrameLost("The saver window has no size");
  if (x.seenMayHaveMoved) {
    const ScreenRect before = x.seen;
    x.FindSeenPart();
    if (x.seen != before) x.mustDrawWhole = true;
  }
  // No image: the last one could not be had (out of memory); try again.
  if (!x.image || x.image->Width() != x.seen.Width || x.image->Height() != x.seen.Height) x.MakeImage();
  // A new size whose seen part is as large as before keeps the image.
  if (!x.outputsFollowSize) x.LayOutOutputs();
  // An expose or a new size since the last frame asks for a whole one too.
  const bool whole = !showedLastFrame || x.mustDrawWhole;
  x.mustDrawWhole = false;
  // A frame told whole over one the window shows: its bars stay as they are.
  constexpr std::array<FrameRect, 1> kAllOfTheFrame{{{0, 0, Frame::kWidth, Frame::kHeight}}};
  const std::span<const FrameRect> redrawn =
      changed != nullptr ? *changed : std::span<const FrameRect>(kAllOfTheFrame);

  // What is drawn, in the window's coordinates.
  x.drawn.clear();
  if (whole && !x.askedOutputs.empty()) {
    // Black wherever no output lies.
    x.image->Clear();
  }
  for (Connection::Output& output : x.outputs) {
    const ScreenRect part = Intersection(output.area, x.seen);
    if (part.Width <= 0) continue;
    const ScreenRect view{part.X - output.area.X, part.Y - output.area.Y, part.Width, part.Height};
    if (whole) {
      output.scaler.Draw(frame, x.PixelsAt(part.X, part.Y), output.area.Width, output.area.Height,
                         x.image->Pitch(), view);
      continue;
    }
    const std::size_t first = x.drawn.size();
    output.scaler.DrawChanged(frame, x.PixelsAt(part.X, part.Y), output.area.Width, output.area.Height,
                              x.image->Pitch(), view, redrawn, x.drawn);
    for (std::size_t k = first; k < x.drawn.size(); ++k) {
      x.drawn[k].X += output.area.X;
      x.drawn[k].Y += output.area.Y;
    }
  }

  pacer_.BeforePresent();
  // One put a frame: the seen part of the window, or the box around what
  // changed with the changed rectangles as the clip, so the server copies
  // only those.
  ScreenRect box = x.seen;
  if (whole) {
    XSetClipMask(display, x.gc, 0L);
  } else if (!x.drawn.empty()) {
    x.clip.clear();
    int x0 = x.width, y0 = x.height, x1 = 0, y1 = 0;
    for (const ScreenRect& rect : x.drawn) {
      x.clip.push_back({static_cast<short>(rect.X), static_cast<short>(rect.Y),
                        static_cast<unsigned short>(rect.Width), static_cast<unsigned short>(rect.Height)});
      x0 = std::min(x0, rect.X);
      y0 = std::min(y0, rect.Y);
      x1 = std::max(x1, rect.X + rect.Width);
      y1 = std::max(y1, rect.Y + rect.Height);
    }
    XSetClipRectangles(display, x.gc, 0, 0, x.clip.data(), static_cast<int>(x.clip.size()), Unsorted);
    box = {x0, y0, x1 - x0, y1 - y0};
  }
  if (whole || !x.drawn.empty()) {
    x.image->Put(x.window, x.gc, box.X - x.seen.X, box.Y - x.seen.Y, box.X, box.Y, box.Width, box.Height);
    if (!x.WaitForPut()) FrameLost("The X server does not answer");
  }
  pacer_.AfterPresent();
  if (x.errors->LastError() != 0) {
    x.errors->Forget();
    FrameLost("The frame could not be shown");
  }
  // Events that came with the put (a new size, an expose) still count.
  x.windowShowsLastFrame = true;
  x.ReadEvents();
}

void X11WindowPresenter::SetOutputs(std::vector<ScreenRect> outputs) {
  x_->askedOutputs = std::move(outputs);
  if (x_->image) x_->LayOutOutputs();  // else with the next image
}

void X11WindowPresenter::SetCursorVisible(bool visible) {
  Connection& x = *x_;
  if (x.cursorVisible == visible) return;
  Display* const display = x.display.get();
  if (visible) {
    XUndefineCursor(display, x.window);
  } else {
    if (x.blankCursor == 0) {
      const char empty = 0;
      const Pixmap bitmap = XCreateBitmapFromData(display, x.window, &empty, 1, 1);
      XColor black{};
      x.blankCursor = XCreatePixmapCursor(display, bitmap, bitmap, &black, &black, 0, 0);
      XFreePixmap(display, bitmap);
    }
    XDefineCursor(display, x.window, x.blankCursor);
  }
  XFlush(display);
  x.cursorVisible = visible;
}

}  // namespace vintrel::linux_backend
