/*
 * Holds a window image's pixels and copies them to drawables. The constructor first tries a System
 * V shared segment and otherwise falls back to a vector the object owns; shared_ records which one
 * holds the pixels, and the put and release paths branch on it. Release takes either kind apart,
 * for the destructor as well as for the constructor's failures, after which no destructor runs. A
 * shared put sets busy_, and whoever reads the completion event has to call NoteDone before
 * drawing again.
 */
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/directx.h"
#include "platform/error.h"

// Xlib's macros (None, True, ...) would clash with the names above: its
// headers, this file's own among them, come last.
#include "platform/linux/x11/x11_image.h"

#include <X11/Xutil.h>

namespace vintrel::linux_backend {

void OutOfMemoryForPixels(int width, int height) {
  throw Error(D3DERR_OUTOFVIDEOMEMORY, "Out of memory for the saver window's pixels (" + std::to_string(width) +
                                           " x " + std::to_string(height) + ")");
}

int X11Image::CompletionEventOf(Display* display) {
  // The server assigns extension event numbers at run time, so the offset is added to its base.
  return XShmQueryExtension(display) ? XShmGetEventBase(display) + ShmCompletion : -1;
}

X11Image::X11Image(Display* display, XErrorTrap& errors, Visual* visual, int depth, int width, int height,
                   int completionEvent)
    : display_(display) {
  const auto imageWidth = static_cast<unsigned>(width), imageHeight = static_cast<unsigned>(height);
  try {
    if (completionEvent >= 0) {
      image_ = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_, imageWidth,
                               imageHeight);
      if (image_ != nullptr && !AttachSegment(errors)) {
        // XDestroyImage would free this pointer, which may still hold the address of a segment
        // AttachSegment has already detached.
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;  // a remote server: the pixels are sent instead
      }
    }
    if (image_ == nullptr) {
      image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, imageWidth,
                            imageHeight, 32, 0);
      if (image_ == nullptr) throw Error(D3DERR_NOTAVAILABLE, "Cannot make an image of the saver window");
      // Rows are padded to 32 bits, so the division leaves no rest: five 16-bit pixels take 10
      // bytes, padded to 12, which is 3 words a row.
      plainPixels_.assign(static_cast<std::size_t>(image_->bytes_per_line / 4) * imageHeight, 0);
      image_->data = reinterpret_cast<char*>(plainPixels_.data());
    }
  } catch (const std::bad_alloc&) {
    Release();
    OutOfMemoryForPixels(width, height);
  } catch (...) {
    Release();
    throw;
  }
  if (image_->bits_per_pixel != 32 && image_->bits_per_pixel != 16 && image_->bits_per_pixel != 8) {
    // Read before Release, which sets image_ to null.
    const int bits = image_->bits_per_pixel;
    Release();
    throw Error(D3DERR_NOTAVAILABLE, "The display's pixels are " + std::to_string(bits) +
                                         "-bit in memory; the saver draws 8-, 16- and 32-bit ones");
  }
}

X11Image::~X11Image() { Release(); }

void X11Image::Release() noexcept {
  if (image_ == nullptr) return;
  if (shared_) {
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    shared_ = false;
  }
  image_->data = nullptr;  // the pixels are not Xlib's to free
  XDestroyImage(image_);
  image_ = nullptr;
}

bool X11Image::AttachSegment(XErrorTrap& errors) {
  const std::size_t bytes = static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height);
  // shmget refuses a new segment of size zero, hence at least one byte.
  segment_.shmid = shmget(IPC_PRIVATE, std::max<std::size_t>(bytes, 1), IPC_CREAT | 0600);
  if (segment_.shmid < 0) return false;
  segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
    // A segment outlives its process unless removed, so this early return has to remove it.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    return false;
  }
  segment_.readOnly = False;
  image_->data = segment_.shmaddr;
  // A refused attach shows only as an error event, which XSync waits for; an error recorded
  // earlier must not be taken for it.
  errors.Forget();
  XShmAttach(display_, &segment_);
  XSync(display_, False);
  // Marked for removal at once: it goes when both sides have let go, even
  // if the process dies.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (errors.LastError() != 0) {
    errors.Forget();
    shmdt(segment_.shmaddr);
    return false;
  }
  shared_ = true;
  return true;
}

void X11Image::Clear() noexcept {
  std::memset(image_->data, 0, static_cast<std::size_t>(Pitch()) * static_cast<std::size_t>(Height()));
}

void X11Image::Put(Drawable drawable, GC gc, int sourceX, int sourceY, int x, int y, int width, int height) {
  if (shared_) {
    // The final True asks for the completion event that tells the caller to clear busy_.
    XShmPutImage(display_, drawable, gc, image_, sourceX, sourceY, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), True);
    busy_ = true;
  } else {
    XPutImage(display_, drawable, gc, image_, sourceX, sourceY, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XSync(display_, False);
  }
}

void X11Image::PutParts(Drawable drawable, GC gc, const std::vector<XRectangle>& parts) {
  if (parts.empty()) return;
  if (!shared_) {
    // Takes off any clip left on the GC; each put below covers just its own part.
    XSetClipMask(display_, gc, 0L);
    for (const XRectangle& part : parts) {
      XPutImage(display_, drawable, gc, image_, part.x, part.y, part.x, part.y, part.width, part.height);
    }
    XSync(display_, False);
    return;
  }
  // Parts of 20 x 5 at 10,10 and 10 x 10 at 40,0 give the box 10,0 to 50,15. One put means one
  // completion event, which is all that the single busy_ flag can follow.
  int x0 = parts.front().x, y0 = parts.front().y, x1 = x0, y1 = y0;
  for (const XRectangle& part : parts) {
    x0 = std::min<int>(x0, part.x);
    y0 = std::min<int>(y0, part.y);
    x1 = std::max(x1, part.x + part.width);
    y1 = std::max(y1, part.y + part.height);
  }
  // Xlib's parameter is not const, though it only sends the rectangles.
  XSetClipRectangles(display_, gc, 0, 0, const_cast<XRectangle*>(parts.data()), static_cast<int>(parts.size()),
                     Unsorted);
  Put(drawable, gc, x0, y0, x0, y0, x1 - x0, y1 - y0);
}

}  // namespace vintrel::linux_backend
