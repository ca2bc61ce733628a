/*
 * Keeps the frame in a pixmap on the X server and has RENDER scale it from there into the window,
 * so that mainly changed pixels cross the connection. IfTheServerScales builds the Connection, or
 * returns null where RENDER can't do the work. Each Present waits for the put before it, reads the
 * window's events, finds the tiles that differ from what the pixmap holds, uploads them and
 * composites where they show. Flags in the Connection carry from frame to frame whether layout,
 * pixmap and window still hold; a present that fails leaves the next one to draw the window whole.
 */
#include "platform/linux/x11/server_scaled_presenter.h"
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/scaling/letterbox.h"
#include "platform/linux/scaling/surface_scaler.h"
#include "platform/linux/x11/frame_difference.h"
#include "platform/linux/x11/nearest_transform.h"
#include "platform/linux/x11/owned_display.h"

// Xlib's macros (None, True, ...) would clash with the names above: its
// headers come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include "platform/linux/x11/put_wait.h"
#include "platform/linux/x11/window_to_draw_in.h"
#include "platform/linux/x11/x11_error_trap.h"
#include "platform/linux/x11/x11_image.h"

namespace vintrel::linux_backend {
namespace {

using software_device::Frame;
using software_device::FrameRect;

constexpr int kFramesPerSecond = 60;
// The limit of one wait for a put. Present waits before and after its upload, so a slow server can
// hold it for nearly twice this.
constexpr int kMostPutWaitMilliseconds = 500;
// Composites an output takes (one per span of columns and span of rows):
// past this, one span each way, a source pixel off at a few places.
constexpr std::size_t kMostCompositesPerOutput = 64;

// What of the frame goes to the server's pixmap: the tiles that changed or,
// where there are many, per band of rows the span they cover. A server on
// graphics hardware uploads each part on its own, and a few larger parts
// cost it less than many small ones; a software server copies a little more.
constexpr std::size_t kMostUploadParts = 32;
// Bands are counted from row 0 and rounded up, so a last band of fewer rows still has its place.
constexpr int kUploadBandRows = 16;

// Present's own failures leave through here as a lost device. It clears windowShowsLastFrame
// before the first of them, so a later present never builds on a half-drawn window.
[[noreturn]] void FrameLost(const std::string& what) { throw Error(D3DERR_DEVICELOST, what); }

// X1 and Y1 lie just outside the part. XRectangle holds 16-bit numbers, which the frame's
// coordinates must fit.
XRectangle PartOf(int x0, int y0, int x1, int y1) {
  return {static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0),
          static_cast<unsigned short>(y1 - y0)};
}

// Replaces whatever `parts` held. Up to 32 tiles go as they are; from the 33rd on they are merged,
// which gives at most one part per band.
void UploadParts(const std::vector<FrameRect>& tiles, std::vector<XRectangle>& parts) {
  parts.clear();
  if (tiles.size() <= kMostUploadParts) {
    for (const FrameRect& tile : tiles) parts.push_back(PartOf(tile.X0, tile.Y0, tile.X1, tile.Y1));
    return;
  }
  constexpr int kBands = (Frame::kHeight + kUploadBandRows - 1) / kUploadBandRows;
  std::array<FrameRect, kBands> bands{};
  // An inside-out span: the first tile's min and max replace all four edges, and a band no tile
  // touches stays inside out and is skipped below.
  for (FrameRect& band : bands) band = {Frame::kWidth, Frame::kHeight, 0, 0};
  for (const FrameRect& tile : tiles) {
    // A tile may cross bands: rows 8 to 24 count as 8 to 16 in band 0 and 16 to 24 in band 1, and
    // band 2 is not reached as 32 is past 24.
    for (int band = tile.Y0 / kUploadBandRows; band * kUploadBandRows < tile.Y1; ++band) {
      FrameRect& span = bands[static_cast<std::size_t>(band)];
      // The span also takes in unchanged pixels between two tiles. That does no harm: the image
      // holds the whole frame, not just the changed tiles.
      span.X0 = std::min(span.X0, tile.X0);
      span.X1 = std::max(span.X1, tile.X1);
      span.Y0 = std::min(span.Y0, std::max(tile.Y0, band * kUploadBandRows));
      span.Y1 = std::max(span.Y1, std::min(tile.Y1, (band + 1) * kUploadBandRows));
    }
  }
  for (const FrameRect& span : bands) {
    if (span.X0 < span.X1 && span.Y0 < span.Y1) parts.push_back(PartOf(span.X0, span.Y0, span.X1, span.Y1));
  }
}

// RENDER 0.6 brought picture transforms and filters.
bool ServerHasRender(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  // The version is asked for only when the extension is there; 0.11 passes by its minor number,
  // 1.0 by its major.
  return XRenderQueryExtension(display, &event, &error) != 0 &&
         XRenderQueryVersion(display, &major, &minor) != 0 && (major > 0 || minor >= 6);
}

// One round trip, nothing loaded: a server without direct rendering has no
// graphics hardware its clients draw with, and renders on the processor.
bool ServerRendersOnGraphicsHardware(Display* display) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "DRI3", &opcode, &event, &error) != 0 ||
         XQueryExtension(display, "DRI2", &opcode, &event, &error) != 0;
}

// The frame's own R5G6B5 as a picture format, where the server has one and
// pixmaps of 16 bits: the frame then goes to it as it is, and the server
// widens its colours as it scales.
XRenderPictFormat* FrameFormat(Display* display) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool sixteen = false;
  // Depth and storage must both be 16 bits, because Present compares and copies the image's rows
  // as 16-bit pixels.
  for (int k = 0; k < count; ++k)
    sixteen = sixteen || (formats[k].depth == 16 && formats[k].bits_per_pixel == 16);
  if (formats != nullptr) XFree(formats);
  if (!sixteen) return nullptr;
  XRenderPictFormat wanted{};
  wanted.type = PictTypeDirect;
  wanted.depth = 16;
  // Shift and mask for red, green, blue and alpha in turn: 0xF800 shifted right by 11 gives 0x1F,
  // full red. An alpha mask of 0 asks for a format without alpha, so its shift is left out of the
  // match.
  wanted.direct = {11, 0x1F, 5, 0x3F, 0, 0x1F, 0, 0};
  constexpr unsigned long kMask = PictFormatType | PictFormatDepth | PictFormatRed | PictFormatRedMask |
                                  PictFormatGreen | PictFormatGreenMask | PictFormatBlue |
                                  PictFormatBlueMask | PictFormatAlphaMask;
  // Null when nothing matches; the caller then converts to the window's own format.
  return XRenderFindFormat(display, kMask, &wanted, 0);
}

// The frame's pixels as the window's: worked out for the usual 8 bits a
// channel, looked up for any other true-colour format.
class WindowPixels {
 public:
  // Settles once how pixels are converted: an empty table_ is what tells Convert to work them out.
  WindowPixels(const Visual* visual, int depth, int bytesPerPixel)
      : bytesPerPixel_(bytesPerPixel), map_(PixelMapOf(visual, depth)) {
    const bool eightBitChannels = visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                                  visual->blue_mask == 0xFF && bytesPerPixel == 4;
    // What black maps to, that is the bits set whatever the colour; Widened adds them to each
    // pixel it works out.
    others_ = map_(0, 0, 0);
    if (!eightBitChannels) {
      // One entry for each 16-bit pixel value, 256 KB in all, so that Convert needs no call of the
      // map per pixel.
      table_.resize(65536);
      for (unsigned pixel = 0; pixel < table_.size(); ++pixel)
        table_[pixel] = Map(static_cast<std::uint16_t>(pixel));
    }
  }

  // Writes to the same coordinates it reads from, so image and frame must be of one size and
  // `rect` must lie within both.
  void Convert(const Frame& frame, const FrameRect& rect, X11Image& image) const {
    for (int y = rect.Y0; y < rect.Y1; ++y) {
      const std::uint16_t* from = frame.Pixels.data() + static_cast<std::size_t>(y) * Frame::kWidth;
      void* row = image.PixelsAt(0, y);
      for (int x = rect.X0; x < rect.X1; ++x) {
        const std::uint32_t pixel = table_.empty() ? Widened(from[x]) : table_[from[x]];
        if (bytesPerPixel_ == 4) {
          static_cast<std::uint32_t*>(row)[x] = pixel;
        } else if (bytesPerPixel_ == 2) {
          static_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(pixel);
        } else {
          static_cast<std::uint8_t*>(row)[x] = static_cast<std::uint8_t>(pixel);
        }
      }
    }
  }

 private:
  // Right only for red, green and blue at bits 16, 8 and 0 with 8 bits each. 0xF81F splits into
  // 31, 0 and 31 before each is widened.
  [[nodiscard]] std::uint32_t Widened(std::uint16_t pixel) const {
    return others_ | (std::uint32_t{SurfaceScaler::Widen5(pixel >> 11U)} << 16U) |
           (std::uint32_t{SurfaceScaler::Widen6((pixel >> 5U) & 0x3FU)} << 8U) |
           SurfaceScaler::Widen5(pixel & 0x1FU);
  }
  // The same split, put together by the visual's own map; used only to fill the table.
  [[nodiscard]] std::uint32_t Map(std::uint16_t pixel) const {
    return map_(SurfaceScaler::Widen5(pixel >> 11U), SurfaceScaler::Widen6((pixel >> 5U) & 0x3FU),
                SurfaceScaler::Widen5(pixel & 0x1FU));
  }

  int bytesPerPixel_;
  SurfaceScaler::MapRgb map_;
  std::uint32_t others_ = 0;
  std::vector<std::uint32_t> table_;  // empty: worked out
};

// Places must fit signed and sizes unsigned 16 bits.
XRectangle ToX(const ScreenRect& rect) {
  return {static_cast<short>(rect.X), static_cast<short>(rect.Y), static_cast<unsigned short>(rect.Width),
          static_cast<unsigned short>(rect.Height)};
}

}  // namespace

// Owns all that the presenter has on the server. `display` is declared first and so is destroyed
// last: the other members may still need the connection as they go.
struct ServerScaledPresenter::Connection {
  OwnedDisplay display;
  std::optional<XErrorTrap> errors;
  Window window = 0;
  WindowToDrawIn inspected;
  int width = 0, height = 0;  // of the window, as it is now
  XRenderPictFormat* format = nullptr;
  Pixmap framePixmap = 0;
  Picture framePicture = 0;
  Picture windowPicture = 0;
  GC pixmapGc = nullptr;
  GC bandGc = nullptr;
  // -1 when the image shares no memory with the server, so that no completion event is waited for.
  int completionEvent = -1;

  // The frame as the pixmap holds it: its own pixels where the server has
  // their format (the image is then what the pixmap holds), else in the
  // window's pixels, with a copy of the frame they were made from.
  std::unique_ptr<X11Image> image;
  bool verbatim = false;
  std::optional<WindowPixels> converter;
  std::optional<Frame> held;
  // While false, the next present uploads the entire frame without comparing.
  bool pixmapHoldsFrame = false;
  FrameDifference::Tiles tiles = FrameDifference::Tiles::EightByFour;
  FrameDifference difference{tiles};

  std::vector<ScreenRect> askedOutputs;  // empty: the whole window
  struct Output {
    ScreenRect fit;  // in the window
    NearestAxis columns, rows;
  };
  std::vector<Output> outputs;
  // Cleared by a new window size or new outputs, set by LayOutOutputs; the next present lays out
  // again if it is false.
  bool outputsFollowSize = false;

  // True only between a present that got through to its end and the start of the next.
  bool windowShowsLastFrame = false;
  bool mustDrawWhole = true;
  bool windowGone = false;
  std::optional<std::pair<NearestSpan, NearestSpan>> transformSet;  // the frame picture's, as last set
  std::int32_t scaleSetX = 0, scaleSetY = 0;

  std::vector<FrameRect> changedTiles;
  std::vector<XRectangle> frameParts, windowParts;

  ~Connection() {
    // Without a connection nothing else was made, and there is no error trap for WaitForPut to
    // use.
    if (!display) return;
    Display* const d = display.get();
    // The server may still be reading the image's shared memory, which goes next. An answer that
    // never comes doesn't stop the tear-down.
    WaitForPut();
    image.reset();
    // An id of 0 or a null GC means set-up ended before that step.
    if (windowPicture != 0) XRenderFreePicture(d, windowPicture);
    if (framePicture != 0) XRenderFreePicture(d, framePicture);
    if (framePixmap != 0) XFreePixmap(d, framePixmap);
    if (pixmapGc != nullptr) XFreeGC(d, pixmapGc);
    if (bandGc != nullptr) XFreeGC(d, bandGc);
    // Has the server work through the frees now, while `errors` still exists to receive what they
    // raise.
    XSync(d, False);
  }

  void Handle(const XEvent& event) {
    if (event.xany.window != window) return;
    switch (event.type) {
      case ConfigureNotify:
        // A mere move also sends ConfigureNotify; the layout is in window coordinates and stays
        // good.
        if (event.xconfigure.width != width || event.xconfigure.height != height) {
          width = event.xconfigure.width;
          height = event.xconfigure.height;
          outputsFollowSize = false;
        }
        break;
      case Expose:
        // The server filled what it lost with the window's background (or
        // nothing, a host's window): the frame goes over it whole.
        mustDrawWhole = true;
        break;
      case DestroyNotify:
        // Nothing sets this back: from here on each present reports the frame lost.
        windowGone = true;
        break;
      default:
        break;
    }
  }

  void ReadEvents() {
    ReadPendingEvents(display.get(), [this](const XEvent& event) { Handle(event); });
  }

  // False when the put isn't done in time. Events that arrive meanwhile go through Handle, so a
  // resize during the wait isn't missed.
  bool WaitForPut() {
    return WaitUntilPutDone(display.get(), image.get(), completionEvent, *errors,
                            std::chrono::milliseconds(kMostPutWaitMilliseconds),
                            [this](const XEvent& event) { Handle(event); });
  }

  void LayOutOutputs() {
    const std::vector<ScreenRect> areas =
        askedOutputs.empty() ? std::vector<ScreenRect>{{0, 0, width, height}} : askedOutputs;
    outputs.clear();
    for (const ScreenRect& area : areas) {
      // A 4:3 frame in an area of 1920 x 1080 can be 1440 x 1080 at most, which leaves 480 columns
      // for FillBands to blacken.
      const ScreenRect fit = FitKeepingAspect(Frame::kWidth, Frame::kHeight, area.Width, area.Height);
      // An area too small to show anything is left out and turns black with the bands.
      if (fit.Width <= 0 || fit.Height <= 0) continue;
      Output output{{area.X + fit.X, area.Y + fit.Y, fit.Width, fit.Height},
                    PlanNearestAxis(fit.Width, Frame::kWidth),
                    PlanNearestAxis(fit.Height, Frame::kHeight)};
      // 8 by 8 spans make 64 and stay; 9 by 8 make 72 and are merged into one each way. With a
      // product over 64 neither list is empty, so front() is there.
      if (output.columns.spans.size() * output.rows.spans.size() > kMostCompositesPerOutput) {
        output.columns.spans = {{0, fit.Width, output.columns.spans.front().offset}};
        output.rows.spans = {{0, fit.Height, output.rows.spans.front().offset}};
      }
      outputs.push_back(std::move(output));
    }
    // One comparison serves all outputs, so the widest of them decides the size of its tiles.
    int widest = 0;
    for (const Output& output : outputs) widest = std::max(widest, output.fit.Width);
    if (FrameDifference::TilesForScale(widest) != tiles) {
      tiles = FrameDifference::TilesForScale(widest);
      difference = FrameDifference(tiles);
    }
    outputsFollowSize = true;
    // What the window shows was placed by the old layout. Present looks at this flag after laying
    // out, so it takes effect in the same frame.
    mustDrawWhole = true;
  }

  // Black wherever the window shows no frame: the bands beside each fit,
  // and what lies between the outputs.
  void FillBands() {
    // Works on regions held by Xlib in the client; only the fill goes to the server.
    Region bands = XCreateRegion();
    XRectangle all{0, 0, static_cast<unsigned short>(std::min(width, 65535)),
                   static_cast<unsigned short>(std::min(height, 65535))};
    XUnionRectWithRegion(&all, bands, bands);
    Region fit = XCreateRegion();
    for (const Output& output : outputs) {
      XRectangle rect = ToX(output.fit);
      XUnionRectWithRegion(&rect, fit, fit);
    }
    XSubtractRegion(bands, fit, bands);
    // Empty when the outputs cover the whole window. Otherwise the region becomes the GC's clip,
    // and one fill over the window paints just the bands.
    if (XEmptyRegion(bands) == 0) {
      XSetRegion(display.get(), bandGc, bands);
      XFillRectangle(display.get(), window, bandGc, 0, 0, all.width, all.height);
    }
    // Xlib's regions have no owner but the caller and must be destroyed by hand.
    XDestroyRegion(fit);
    XDestroyRegion(bands);
  }

  // Skips the request when the matrix would come out the same. Only scales and offsets enter it,
  // so a span's start and length aren't compared.
  void SetTransform(const Output& output, const NearestSpan& column, const NearestSpan& row) {
    if (transformSet && scaleSetX == output.columns.scale && scaleSetY == output.rows.scale &&
        transformSet->first.offset == column.offset && transformSet->second.offset == row.offset) {
      return;
    }
    // Maps window pixels back to the frame's, in 16.16 fixed point where 65536 is 1: with a scale
    // of 32768, ten pixels along the window are five along the frame.
    XTransform transform{
        {{output.columns.scale, 0, column.offset}, {0, output.rows.scale, row.offset}, {0, 0, 65536}}};
    XRenderSetPictureTransform(display.get(), framePicture, &transform);
    transformSet = {column, row};
    scaleSetX = output.columns.scale;
    scaleSetY = output.rows.scale;
  }

  // Scales the frame onto each output; `within`: only that box of the
  // window (the clip holds the rest back), or everything.
  void Composite(const std::optional<ScreenRect>& within) {
    for (const Output& output : outputs) {
      for (const NearestSpan& row : output.rows.spans) {
        for (const NearestSpan& column : output.columns.spans) {
          const ScreenRect tile{output.fit.X + column.start, output.fit.Y + row.start, column.length,
                                row.length};
          // Boxes that only touch count as apart: a tile ending at 100 has nothing in a box
          // starting at 100. The clip would hold such tiles back anyway; this saves the requests.
          if (within && (tile.X >= within->X + within->Width || within->X >= tile.X + tile.Width ||
                         tile.Y >= within->Y + within->Height || within->Y >= tile.Y + tile.Height)) {
            continue;
          }
          SetTransform(output, column, row);
          // The source starts at 0, 0 for each tile, so the offset in the transform alone decides
          // where in the frame the span reads. PictOpSrc replaces the window's pixels without
          // blending.
          XRenderComposite(display.get(), PictOpSrc, framePicture, 0L, windowPicture, 0, 0, 0, 0, tile.X,
                           tile.Y, static_cast<unsigned>(tile.Width), static_cast<unsigned>(tile.Height));
        }
      }
    }
  }
};

// Null means this server can't do the scaling and the caller needs another way; a display that
// can't be reached is raised as an error instead. On either way out the Connection frees what was
// made so far.
std::unique_ptr<ServerScaledPresenter> ServerScaledPresenter::IfTheServerScales(
    XWindowId window, std::vector<ScreenRect> outputs, Upload upload) {
  auto x = std::make_unique<Connection>();
  x->display = OpenOwnDisplay();
  if (!x->display) NotAvailable("Cannot reach the X display to draw the saver window");
  Display* const display = x->display.get();
  // In place before the first request about the window, since X errors come back later than the
  // requests that caused them.
  x->errors.emplace(display);
  x->window = window;
  x->askedOutputs = std::move(outputs);
  x->inspected = InspectWindowToDrawIn(display, *x->errors, window);
  x->width = x->inspected.width;
  x->height = x->inspected.height;
  if (!ServerHasRender(display)) return nullptr;
  x->format = XRenderFindVisualFormat(display, x->inspected.visual);
  if (x->format == nullptr) return nullptr;
  // A caller may insist on frame pixels; if it leaves the choice open, they are used where the
  // server has graphics hardware.
  const bool framePixels =
      upload == Upload::FramePixels || (upload == Upload::Chosen && ServerRendersOnGraphicsHardware(display));
  XRenderPictFormat* frameFormat = framePixels ? FrameFormat(display) : nullptr;
  // Wanting frame pixels isn't enough: without a matching format the pixmap takes the window's
  // format and depth.
  x->verbatim = frameFormat != nullptr;
  if (!x->verbatim) frameFormat = x->format;
  const int frameDepth = x->verbatim ? 16 : x->inspected.depth;
  // Brings the resize, destroy and expose events that Handle acts on.
  XSelectInput(display, window, StructureNotifyMask | ExposureMask);
  x->framePixmap =
      XCreatePixmap(display, window, Frame::kWidth, Frame::kHeight, static_cast<unsigned>(frameDepth));
  x->framePicture = XRenderCreatePicture(display, x->framePixmap, frameFormat, 0, nullptr);
  // Xlib's parameter is not const, though it only sends the name.
  XRenderSetPictureFilter(display, x->framePicture, const_cast<char*>(FilterNearest), nullptr, 0);
  x->windowPicture = XRenderCreatePicture(display, window, x->format, 0, nullptr);
  x->pixmapGc = XCreateGC(display, x->framePixmap, 0, nullptr);
  x->bandGc = XCreateGC(display, window, 0, nullptr);
  XSetGraphicsExposures(display, x->pixmapGc, False);
  // Black as the window's own visual writes it, which need not be the screen's default black
  // pixel.
  XSetForeground(display, x->bandGc, PixelMapOf(x->inspected.visual, x->inspected.depth)(0, 0, 0));
  x->completionEvent = X11Image::CompletionEventOf(display);
  try {
    x->image = std::make_unique<X11Image>(display, *x->errors, x->inspected.visual, frameDepth, Frame::kWidth,
                                          Frame::kHeight, x->completionEvent);
    // Comes after the image, whose bytes per pixel the converter needs. The held copy starts
    // without the frame's pixels, which is why pixmapHoldsFrame starts false.
    if (!x->verbatim) {
      x->converter.emplace(x->inspected.visual, x->inspected.depth, x->image->BytesPerPixel());
      x->held.emplace();
    }
  } catch (const std::bad_alloc&) {
    OutOfMemoryForPixels(Frame::kWidth, Frame::kHeight);
  }
  if (!x->image->Shared()) x->completionEvent = -1;
  XSync(display, False);
  // The sync before has brought in the errors of all requests above. BadMatch and codes from 128
  // up, which belong to extensions, give null; others, such as BadWindow, are raised.
  if (x->errors->LastError() != 0) {
    // A server whose RENDER refuses the window's picture: the processor scales.
    if (x->errors->LastError() == BadMatch || x->errors->LastError() >= 128) return nullptr;
    NotAvailable("Cannot draw in window " + std::to_string(window));
  }
  return std::unique_ptr<ServerScaledPresenter>(new ServerScaledPresenter(std::move(x)));
}

ServerScaledPresenter::ServerScaledPresenter(std::unique_ptr<Connection> connection)
    : x_(std::move(connection)),
      pacer_(FramePacer::Rule{kFramesPerSecond, 0, FramePacer::Schedule::Ahead},
             FramePacer::StandardTiming()) {}

// Defined here because Connection is a complete type only in this place, and deleting it needs
// that.
ServerScaledPresenter::~ServerScaledPresenter() = default;

bool ServerScaledPresenter::SharesMemory() const noexcept { return x_->image && x_->image->Shared(); }

bool ServerScaledPresenter::UploadsFramePixels() const noexcept { return x_->verbatim; }

void ServerScaledPresenter::PresentFrame(const Frame& frame) { Present(frame, nullptr); }

// An empty span differs from PresentFrame's null: it says that nothing changed, while null has the
// entire frame compared.
void ServerScaledPresenter::PresentChanges(const Frame& frame, std::span<const FrameRect> changed) {
  Present(frame, &changed);
}

// Draws nothing itself; the next present lays out anew and draws whole.
void ServerScaledPresenter::SetOutputs(std::vector<ScreenRect> outputs) {
  x_->askedOutputs = std::move(outputs);
  x_->outputsFollowSize = false;
}

void ServerScaledPresenter::Present(const Frame& frame, const std::span<const FrameRect>* changed) {
  Connection& x = *x_;
  Display* const display = x.display.get();
  // Taken back before anything can throw, so that each early way out leaves it false.
  const bool showedLastFrame = std::exchange(x.windowShowsLastFrame, false);
  // The image is written to below and must not change while the server still reads the last put
  // from it.
  if (!x.WaitForPut()) FrameLost("The X server does not answer");
  x.ReadEvents();
  // May be an error that came in after the last present. It is forgotten once reported, or it
  // would fail the next present too.
  if (x.windowGone || x.errors->LastError() != 0) {
    x.errors->Forget();
    FrameLost("The saver window cannot be drawn in");
  }
  if (x.width <= 0 || x.height <= 0) FrameLost("The saver window has no size");
  // Must come before `whole` is worked out, as a new layout sets mustDrawWhole.
  if (!x.outputsFollowSize) x.LayOutOutputs();
  const bool whole = !showedLastFrame || x.mustDrawWhole;
  // Can be cleared this early: if this present fails, windowShowsLastFrame is false and the next
  // one is whole all the same.
  x.mustDrawWhole = false;

  // The tiles of the frame that differ from what the pixmap holds (the
  // first frame: all of it), made into the image in its pixels.
  constexpr std::array<FrameRect, 1> kAllOfTheFrame{{{0, 0, Frame::kWidth, Frame::kHeight}}};
  x.changedTiles.clear();
  if (!x.pixmapHoldsFrame) {
    x.changedTiles.push_back(kAllOfTheFrame[0]);
  } else if (x.verbatim) {
    // The image itself is the last frame here. Its pitch is in bytes and Find counts pixels: 1280
    // bytes are 640.
    x.difference.Find(frame, reinterpret_cast<const std::uint16_t*>(x.image->Pixels()),
                      static_cast<std::size_t>(x.image->Pitch()) / sizeof(std::uint16_t),
                      changed != nullptr ? *changed : std::span<const FrameRect>(kAllOfTheFrame),
                      x.changedTiles);
  } else {
    // The image holds converted pixels, which can't be compared with the frame's; the held copy
    // can.
    x.difference.Find(frame, x.held->Pixels.data(), Frame::kWidth,
                      changed != nullptr ? *changed : std::span<const FrameRect>(kAllOfTheFrame),
                      x.changedTiles);
  }
  x.frameParts.clear();
  if (!x.changedTiles.empty()) {
    if (!x.verbatim) {
      for (const FrameRect& tile : x.changedTiles) x.converter->Convert(frame, tile, *x.image);
    }
    for (const FrameRect& tile : x.changedTiles) {
      for (int y = tile.Y0; y < tile.Y1; ++y) {
        const std::uint16_t* from =
            frame.Pixels.data() + static_cast<std::size_t>(y) * Frame::kWidth + tile.X0;
        auto* to = x.verbatim ? reinterpret_cast<std::uint16_t*>(x.image->PixelsAt(tile.X0, y))
                              : x.held->Pixels.data() + static_cast<std::size_t>(y) * Frame::kWidth + tile.X0;
        // Brings the comparison's base up to date, image or held copy. A changed tile left out
        // here would be found again next time or, changed back, be missed.
        std::copy_n(from, tile.X1 - tile.X0, to);
      }
    }
    UploadParts(x.changedTiles, x.frameParts);
  }

  // Where they show in the window, on every output.
  x.windowParts.clear();
  std::optional<ScreenRect> box;
  if (!whole) {
    // Starts inside out, so that the first part sets all four edges.
    int x0 = x.width, y0 = x.height, x1 = 0, y1 = 0;
    for (const Connection::Output& output : x.outputs) {
      // Where each frame column first shows, counted from the fit's left edge. At twice the size a
      // tile from 8 to 16 shows from 16 to 32. X1 may be the frame's width, so the list goes one
      // past the last column.
      const auto& columns = output.columns.firstShowing;
      const auto& rows = output.rows.firstShowing;
      for (const FrameRect& tile : x.changedTiles) {
        const int left = output.fit.X + columns[static_cast<std::size_t>(tile.X0)];
        const int right = output.fit.X + columns[static_cast<std::size_t>(tile.X1)];
        const int top = output.fit.Y + rows[static_cast<std::size_t>(tile.Y0)];
        const int bottom = output.fit.Y + rows[static_cast<std::size_t>(tile.Y1)];
        // On an output smaller than the frame, a narrow tile may fall between the pixels shown.
        if (left >= right || top >= bottom) continue;
        x.windowParts.push_back(ToX({left, top, right - left, bottom - top}));
        x0 = std::min(x0, left);
        y0 = std::min(y0, top);
        x1 = std::max(x1, right);
        y1 = std::max(y1, bottom);
      }
    }
    // No box means there is nothing to composite; the present is still paced and counts as shown.
    if (!x.windowParts.empty()) box = ScreenRect{x0, y0, x1 - x0, y1 - y0};
  }

  pacer_.BeforePresent();
  x.image->PutParts(x.framePixmap, x.pixmapGc, x.frameParts);
  x.pixmapHoldsFrame = true;
  if (whole) {
    // The last present may have left its clip rectangles on the picture, which would hold back
    // most of a whole drawing.
    XRenderPictureAttributes noClip{};
    noClip.clip_mask = 0L;
    XRenderChangePicture(display, x.windowPicture, CPClipMask, &noClip);
    x.FillBands();
    x.Composite(std::nullopt);
  } else if (box) {
    // The clip keeps the drawing to the changed parts, while Composite still uses the full spans
    // and their transforms. Each pixel so reads the same source pixel as in a whole drawing.
    XRenderSetPictureClipRectangles(display, x.windowPicture, 0, 0, x.windowParts.data(),
                                    static_cast<int>(x.windowParts.size()));
    x.Composite(box);
  }
  XFlush(display);
  if (!x.WaitForPut()) FrameLost("The X server does not answer");
  pacer_.AfterPresent();
  // A failed put or composite shows up only now. What the pixmap holds is then uncertain, so the
  // next present uploads everything.
  if (x.errors->LastError() != 0) {
    x.errors->Forget();
    x.pixmapHoldsFrame = false;
    FrameLost("The frame could not be shown");
  }
  x.windowShowsLastFrame = true;
  // Notes a resize or exposure that came during this present. Those have flags of their own, so
  // the line above doesn't hide them.
  x.ReadEvents();
}

}  // namespace vintrel::linux_backend
