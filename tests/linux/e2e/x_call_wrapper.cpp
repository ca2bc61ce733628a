// Preloaded into the saver, as frame counters and screen recorders are: it
// wraps the calls that put the frame's image into the window, says once on
// standard error that it passed one on, and passes each on to the real
// function, the next definition after its own.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace {

template <typename Function>
Function Real(const char* name) {
  auto* real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (real == nullptr) {
    std::fprintf(stderr, "x call wrapper: no %s after the wrapper\n", name);
    std::abort();
  }
  std::fprintf(stderr, "x call wrapper: %s passed on\n", name);
  return real;
}

}  // namespace

extern "C" Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int sourceX, int sourceY,
                             int targetX, int targetY, unsigned width, unsigned height, Bool sendEvent) {
  static const auto real = Real<Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool)>(
      "XShmPutImage");
  return real(display, drawable, gc, image, sourceX, sourceY, targetX, targetY, width, height, sendEvent);
}

extern "C" int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int sourceX, int sourceY,
                         int targetX, int targetY, unsigned width, unsigned height) {
  static const auto real =
      Real<int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned)>("XPutImage");
  return real(display, drawable, gc, image, sourceX, sourceY, targetX, targetY, width, height);
}
