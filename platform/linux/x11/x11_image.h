#pragma once
// An image in a window's pixel format that the X server copies into the
// window: shared with the server (MIT-SHM) where it can share memory, else
// sent through the socket. A shared put returns at once; the server reads
// the image after it and says when it is done (its completion event), and
// until then the image must not be drawn into.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {

// Raises D3DERR_OUTOFVIDEOMEMORY for the window's width x height pixels.
[[noreturn]] void OutOfMemoryForPixels(int width, int height);

class X11Image {
 public:
  // Whether the server can share memory with this client at all, and the
  // event that tells a shared put is done (-1: none).
  static int CompletionEventOf(Display* display);

  // A width x height image; `completionEvent` -1 makes a plain one, and a
  // server that can't attach the segment (a remote one) gets a plain one
  // too. Throws vintrel::Error: D3DERR_OUTOFVIDEOMEMORY where its memory
  // can't be had, D3DERR_NOTAVAILABLE where the server's pixels are of no
  // size the saver draws (8, 16, 32 bits).
  X11Image(Display* display, XErrorTrap& errors, Visual* visual, int depth, int width, int height,
           int completionEvent);
  ~X11Image();
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;

  [[nodiscard]] bool Shared() const noexcept { return shared_; }
  [[nodiscard]] int Width() const noexcept { return image_->width; }
  [[nodiscard]] int Height() const noexcept { return image_->height; }
  [[nodiscard]] int Pitch() const noexcept { return image_->bytes_per_line; }
  [[nodiscard]] int BytesPerPixel() const noexcept { return image_->bits_per_pixel / 8; }
  [[nodiscard]] std::uint8_t* Pixels() noexcept { return reinterpret_cast<std::uint8_t*>(image_->data); }
  // The pixel at x, y of the image.
  [[nodiscard]] void* PixelsAt(int x, int y) noexcept {
    return Pixels() + static_cast<std::ptrdiff_t>(y) * Pitch() + static_cast<std::ptrdiff_t>(x) * BytesPerPixel();
  }
  void Clear() noexcept;

  // Copies the image's width x height part at sourceX, sourceY to x, y of
  // `drawable`, as `gc` clips it. Shared: the server reads it once this has
  // returned, until its completion event (Busy until then).
  void Put(Drawable drawable, GC gc, int sourceX, int sourceY, int x, int y, int width, int height);
  // Copies the parts of the image (rectangles at the same place in both) to
  // `drawable`, whose GC's clip this sets: shared, in one put of the box
  // around them; sent, part by part, so that only they go through the socket.
  void PutParts(Drawable drawable, GC gc, const std::vector<XRectangle>& parts);
  [[nodiscard]] bool Busy() const noexcept { return busy_; }
  // The server is done with it: its completion came, or an error for the
  // put (the drawable went away) came instead.
  void NoteDone() noexcept { busy_ = false; }

 private:
  bool AttachSegment(XErrorTrap& errors);
  void Release() noexcept;

  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  std::vector<std::uint32_t> plainPixels_;
  bool shared_ = false;
  bool busy_ = false;
};

}  // namespace vintrel::linux_backend
