// Preloaded into the saver by measure-saver: counts the frames it shows and
// notes when the first one went out. Both live in a file mapped into memory
// (VINTREL_FRAME_COUNT_FILE: the count, then the first frame's
// CLOCK_MONOTONIC time in nanoseconds), so the script and the probe can read
// them at any moment at no cost to the saver.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>

#include "mapped_counts.h"

// Builds of the saver before it drew without SDL showed frames through SDL on
// graphics hardware: those calls count too, so that such a build is measured
// with the same tools. SDL's types, unseen here.
struct SDL_Renderer;
struct SDL_Window;
struct SDL_Rect;

namespace {

struct Counts {
  std::atomic<std::uint64_t> Frames;
  std::atomic<std::uint64_t> FirstFrameAt;
};

Counts* MappedCounts() { return vintrel::bench::MappedCounts<Counts>("VINTREL_FRAME_COUNT_FILE"); }

// Set while one of SDL's calls runs: the images it puts are part of its frame.
thread_local bool insideSdl = false;

struct InsideSdl {
  InsideSdl() { insideSdl = true; }
  ~InsideSdl() { insideSdl = false; }
  InsideSdl(const InsideSdl&) = delete;
  InsideSdl& operator=(const InsideSdl&) = delete;
};

void CountFrame() {
  if (insideSdl) return;
  Counts* counts = MappedCounts();
  if (counts == nullptr) return;
  if (counts->FirstFrameAt.load(std::memory_order_relaxed) == 0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    counts->FirstFrameAt.store(static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U + static_cast<std::uint64_t>(now.tv_nsec));
  }
  counts->Frames.fetch_add(1, std::memory_order_release);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The presenter shows a frame through one of these: SDL's renderer or window
// surface, or one image put into the window per frame.
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  CountFrame();
  const InsideSdl inside;
  next(renderer);
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  CountFrame();
  const InsideSdl inside;
  return next(window);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto next = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  CountFrame();
  const InsideSdl inside;
  return next(window, rects, count);
}

extern "C" Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int sourceX, int sourceY,
                             int targetX, int targetY, unsigned width, unsigned height, Bool sendEvent) {
  static const auto next = Next<Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool)>(
      "XShmPutImage");
  CountFrame();
  return next(display, drawable, gc, image, sourceX, sourceY, targetX, targetY, width, height, sendEvent);
}

extern "C" int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int sourceX, int sourceY,
                         int targetX, int targetY, unsigned width, unsigned height) {
  static const auto next =
      Next<int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned)>("XPutImage");
  CountFrame();
  return next(display, drawable, gc, image, sourceX, sourceY, targetX, targetY, width, height);
}
