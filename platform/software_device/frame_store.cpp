/*
 * Puts off a whole clear and the one draw that may follow it until the pixels are needed, and
 * keeps a list of later changes for each buffer. ClearAll and DeferAfterClear only describe the
 * new start; Target, Back and Flip make Resolve carry it out. Callers then draw into Target and
 * report through Changed. Those reports serve twice: Resolve uses them to undo a buffer's old
 * drawing, and Flip to tell how two frames differ, so a change left unreported could survive into
 * a later frame.
 */
#include "platform/software_device/frame_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vintrel::software_device {
namespace {

// Past this many changed rectangles, or this much changed area, a whole copy
// is cheaper than copying rectangles back.
constexpr std::size_t kMostChangedRectangles = 16384;
constexpr std::size_t kMostChangedBlocks = 16384;
// Half the frame is 153600 pixels; overlapping rectangles are counted each time, so this bounds
// copying work rather than distinct pixels.
constexpr int kMostChangedArea = Frame::kWidth * Frame::kHeight / 2;

}  // namespace

FrameStore::FrameStore(Rasteriser& rasteriser) : rasteriser_(rasteriser) {
  // The limits in Changed keep both lists within these reservations, and clearing them keeps the
  // memory, so reporting changes doesn't allocate.
  for (Content& content : contents_) {
    content.Changed.reserve(kMostChangedRectangles);
    content.ChangedBlocks.reserve(kMostChangedBlocks);
  }
}

void FrameStore::ClearAll(std::uint16_t colour) {
  // A clear still pending is simply replaced along with its deferred draw, since the new colour
  // would cover both.
  pending_ = true;
  pendingBase_ = Base{colour, std::nullopt};
}

// Call this only while WouldDeferNextDraw holds: with nothing pending, Resolve returns early and
// the draw would not be carried out.
void FrameStore::DeferAfterClear(RecordedDraw draw) { pendingBase_.FirstDraw = std::move(draw); }

Frame& FrameStore::Target() {
  Resolve();
  return BackFrame();
}

void FrameStore::Changed(const PixelBounds& bounds) {
  Content& content = BackContent();
  // Without a base image there is nothing to restore from, and once all counts as changed the next
  // restart copies everything anyway.
  if (bounds.Empty() || !content.Of || content.AllChanged) {
    return;
  }
  content.ChangedArea += bounds.Area();
  if (content.Changed.size() >= kMostChangedRectangles || content.ChangedArea > kMostChangedArea) {
    content.AllChanged = true;
    ForgetChanges(content);
    return;
  }
  content.Changed.push_back(bounds);
}

void FrameStore::Changed(std::span<const NarrowBlock> blocks) {
  Content& content = BackContent();
  if (blocks.empty() || !content.Of || content.AllChanged) {
    return;
  }
  // Each block counts at its full fixed width, which is also what Restore copies.
  for (const NarrowBlock block : blocks) content.ChangedArea += kNarrowPixels * NarrowBlockRows(block);
  if (content.ChangedBlocks.size() + blocks.size() > kMostChangedBlocks || content.ChangedArea > kMostChangedArea) {
    content.AllChanged = true;
    ForgetChanges(content);
    return;
  }
  content.ChangedBlocks.insert(content.ChangedBlocks.end(), blocks.begin(), blocks.end());
}

void FrameStore::ForgetChanges(Content& content) {
  content.Changed.clear();
  content.ChangedBlocks.clear();
  content.ChangedArea = 0;
}

const Frame& FrameStore::Back() {
  Resolve();
  return BackFrame();
}

bool FrameStore::Flip(std::vector<FrameRect>* changed) {
  // A frame that was only cleared, or cleared and drawn once, may still be wholly deferred and
  // must be rendered before it is shown.
  Resolve();
  bool known = false;
  if (changed != nullptr) {
    // Both frames are one base image with changes of their own: they differ
    // at most where either was changed.
    const Content& next = contents_[back_];
    const Content& last = contents_[1 - back_];
    changed->clear();
    // next.Of is tested by itself because two empty optionals compare equal. The caller's reserved
    // capacity is the limit on rectangles, so the list never reallocates; with no capacity, only
    // two unchanged frames give true.
    known = next.Of && next.Of == last.Of && !next.AllChanged && !last.AllChanged &&
            next.Changed.size() + next.ChangedBlocks.size() + last.Changed.size() + last.ChangedBlocks.size() <=
                changed->capacity();
    if (known) {
      AddChanges(next, *changed);
      AddChanges(last, *changed);
    }
  }
  // Each buffer's change record stays with it, so the new back buffer can still be restored from
  // its own list.
  back_ = 1 - back_;
  return known;
}

void FrameStore::AddChanges(const Content& content, std::vector<FrameRect>& changed) {
  for (const PixelBounds& bounds : content.Changed) changed.push_back({bounds.X0, bounds.Y0, bounds.X1, bounds.Y1});
  for (const NarrowBlock block : content.ChangedBlocks) {
    const int start = NarrowBlockStart(block);
    // A block's start is a row-major pixel index: 1290 is x 10, y 2.
    const int x = start % Frame::kWidth, y = start / Frame::kWidth;
    changed.push_back({x, y, x + kNarrowPixels, y + NarrowBlockRows(block)});
  }
}

void FrameStore::Resolve() {
  if (!pending_) {
    return;
  }
  pending_ = false;
  // The base image is rendered only when the start differs from the one it holds. Its draw isn't
  // reported as a change, being part of the base.
  if (baseImageOf_ != pendingBase_) {
    std::fill(baseImage_.Pixels.begin(), baseImage_.Pixels.end(), pendingBase_.ClearColour);
    if (const auto& draw = pendingBase_.FirstDraw) {
      rasteriser_.Draw(baseImage_, draw->Context, draw->PrimitiveType, draw->PrimitiveCount, draw->Vertices.data());
    }
    baseImageOf_ = pendingBase_;
  }
  Content& content = BackContent();
  // Restoring works only if this buffer was built on the same base, as baseImage_ now holds the
  // pending one. An empty Of compares unequal and leads to the full copy.
  if (content.Of == pendingBase_ && !content.AllChanged) {
    Restore(BackFrame(), content);
  } else {
    BackFrame().Pixels = baseImage_.Pixels;
  }
  content.Of = pendingBase_;
  content.AllChanged = false;
  // The lists may be emptied only now, after Restore has read them.
  ForgetChanges(content);
}

void FrameStore::Restore(Frame& frame, const Content& content) const {
  // Copying more of the base image than was changed is harmless: outside the
  // changed rectangles the frame equals it already. Narrow rectangles (those
  // of small quads) are therefore copied as one fixed-size block per row.
  constexpr int kBlock = 8;
  const std::uint16_t* const base = baseImage_.Pixels.data();
  std::uint16_t* const pixels = frame.Pixels.data();
  for (const NarrowBlock block : content.ChangedBlocks) {
    std::uint16_t* to = pixels + NarrowBlockStart(block);
    const std::uint16_t* from = base + NarrowBlockStart(block);
    for (int row = NarrowBlockRows(block); row > 0; --row, to += Frame::kWidth, from += Frame::kWidth) {
      std::memcpy(to, from, kNarrowPixels * sizeof(std::uint16_t));
    }
  }
  for (const PixelBounds& bounds : content.Changed) {
    const int width = bounds.X1 - bounds.X0;
    if (width <= kBlock) {
      // Near the right edge the block moves left to stay in its row: X0 636 becomes 632, copying
      // columns 632 to 639. Otherwise it would run into the next row, or past the buffer on the
      // last one.
      const int x = std::min(bounds.X0, Frame::kWidth - kBlock);
      for (int y = bounds.Y0; y < bounds.Y1; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * Frame::kWidth + static_cast<std::size_t>(x);
        std::memcpy(pixels + start, base + start, kBlock * sizeof(std::uint16_t));
      }
      continue;
    }
    for (int y = bounds.Y0; y < bounds.Y1; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * Frame::kWidth + static_cast<std::size_t>(bounds.X0);
      std::memcpy(pixels + start, base + start, static_cast<std::size_t>(width) * sizeof(std::uint16_t));
    }
  }
}

}  // namespace vintrel::software_device
