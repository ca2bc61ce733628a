#pragma once
// The device's frames: the back buffer being drawn, the frame presented last,
// and the work deferred between them.
//
// A frame that starts as the one before did, with a whole clear and the same
// small first draw, need not be drawn from nothing: the store keeps the image
// of "clear, then first draw" once rendered, and brings the back buffer to it
// by copying back only what later draws changed there since. Any other start
// renders that image afresh. Every pixel comes out exactly as if each step
// had been done in full, in order.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/directx.h"
#include "platform/software_device/draw_context.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/frame_presenter.h"
#include "platform/software_device/quad_batch.h"
#include "platform/software_device/rasteriser.h"
#include "platform/software_device/raster_vertex.h"

namespace vintrel::software_device {

// One draw call kept for later: small ones only.
struct RecordedDraw {
  static constexpr std::int64_t kMostVertices = 6;

  std::int32_t PrimitiveType = 0;
  std::int32_t PrimitiveCount = 0;
  std::array<std::uint8_t, kMostVertices * sizeof(VertexRecord)> Vertices{};
  std::shared_ptr<Direct3DBaseTexture8> TextureReference;  // keeps the texture alive
  DrawContext Context;

  friend bool operator==(const RecordedDraw& a, const RecordedDraw& b) {
    return a.PrimitiveType == b.PrimitiveType && a.PrimitiveCount == b.PrimitiveCount && a.Vertices == b.Vertices &&
           a.TextureReference == b.TextureReference && a.Context.Blend == b.Context.Blend &&
           a.Context.CullMode == b.Context.CullMode;
  }
};

class FrameStore {
 public:
  explicit FrameStore(Rasteriser& rasteriser);

  // The whole back buffer becomes `colour`.
  void ClearAll(std::uint16_t colour);
  // The next draw directly follows a whole clear: DeferAfterClear takes it
  // over, and the caller draws nothing itself.
  bool WouldDeferNextDraw() const { return pending_ && !pendingBase_.FirstDraw; }
  void DeferAfterClear(RecordedDraw draw);
  // The back buffer with all deferred work done, to draw into; report what
  // changed with Changed.
  Frame& Target();
  void Changed(const PixelBounds& bounds);
  void Changed(std::span<const NarrowBlock> blocks);

  const Frame& Back();
  const Frame& Presented() const { return buffers_[1 - back_]; }
  // The back buffer becomes the presented frame; the new back buffer holds an
  // older frame. With `changed`, also tells where the new presented frame
  // differs from the one before: true with rectangles covering every such
  // pixel (perhaps more), false when that is not known or not worth telling.
  bool Flip(std::vector<FrameRect>* changed = nullptr);

 private:
  struct Base {
    std::uint16_t ClearColour = 0;
    std::optional<RecordedDraw> FirstDraw;
    friend bool operator==(const Base&, const Base&) = default;
  };
  // A buffer equals the image of `Of` except inside `Changed`.
  struct Content {
    std::optional<Base> Of;
    bool AllChanged = true;
    std::vector<PixelBounds> Changed;
    std::vector<NarrowBlock> ChangedBlocks;
    int ChangedArea = 0;
  };

  void Resolve();
  static void AddChanges(const Content& content, std::vector<FrameRect>& changed);
  static void ForgetChanges(Content& content);
  void Restore(Frame& frame, const Content& content) const;
  Frame& BackFrame() { return buffers_[back_]; }
  Content& BackContent() { return contents_[back_]; }

  Rasteriser& rasteriser_;
  // Flipping swaps the roles of the two buffers, not their pixels.
  std::array<Frame, 2> buffers_;
  std::array<Content, 2> contents_;
  std::size_t back_ = 0;
  Frame baseImage_;
  std::optional<Base> baseImageOf_;
  bool pending_ = false;
  Base pendingBase_;
};

}  // namespace vintrel::software_device
