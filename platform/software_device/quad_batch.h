#pragma once
// Flake-sized quads kept as they are drawn and drawn later, all together.
//
// A quad qualifies when it is a two-triangle strip forming an axis-aligned
// rectangle, white, with the texture laid straight along its axes, covering
// at most 8 x 8 pixels wholly inside the frame, over a texture of at most
// 4 x 4 texels that is drawn opaque, or whose texels are opaque or clear
// under source-over blending. Such a quad writes, in each covered row, eight
// pixels given by a pattern that depends only on where the rectangle starts
// within a pixel (1/256 steps), so the patterns are worked out once and each
// quad is kept as its first pixel and two pattern references. Drawn in the
// order they came, the quads leave exactly the pixels the triangle path
// would.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/directx.h"
#include "platform/software_device/draw_context.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/raster_vertex.h"
#include "platform/software_device/row_patterns.h"

namespace vintrel::software_device {

// Eight pixels wide, one to eight rows: the first pixel's index in the frame
// times 16 plus the row count. What a kept quad may have changed.
using NarrowBlock = std::uint32_t;

inline constexpr int kNarrowBlockRows = 8;

inline constexpr NarrowBlock MakeNarrowBlock(int firstPixel, int rows) {
  return static_cast<NarrowBlock>(firstPixel) << 4U | static_cast<NarrowBlock>(rows);
}
inline constexpr int NarrowBlockStart(NarrowBlock block) { return static_cast<int>(block >> 4U); }
inline constexpr int NarrowBlockRows(NarrowBlock block) { return static_cast<int>(block & 15U); }

class QuadBatch {
 public:
  QuadBatch();

  // The device state quads are drawn with from now on. Call only with no
  // quads kept (Draw them first). The texture is kept alive while its
  // patterns are.
  void SetContext(const DrawContext& context, const std::shared_ptr<Direct3DBaseTexture8>& texture);

  // Whether quads can be kept under the current state at all.
  bool Active() const { return active_; }

  enum class Outcome {
    Kept,      // recorded, or one that covers no pixel
    NotTaken,  // to be drawn by the general path, after the kept quads
  };
  // Four 32-byte vertex records, unaligned.
  Outcome Keep(const std::uint8_t* vertices);

  bool Empty() const { return keptCount_ == 0; }
  bool Full() const { return keptCount_ == kMostQuads; }

  // Draws the kept quads in order and forgets them. Returns the blocks they
  // may have changed, valid until the next Draw.
  std::span<const NarrowBlock> Draw(Frame& frame);

 private:
  static constexpr std::size_t kMostQuads = 4096;
  static constexpr int kPhases = 256;
  static constexpr std::size_t kFamilies = 4;

  // One covered row's texel row in 2-bit fields, or one covered column's
  // texel column, per phase.
  struct RowsPhase {
    bool Known = false;
    std::uint8_t Count = 0;     // covered rows
    std::uint16_t Texels = 0;   // texel row of each covered row, 2 bits each
  };
  struct ColumnsPhase {
    bool Known = false;
    std::uint8_t Count = 0;  // covered columns
    std::array<RowPattern, 4> Rows;  // by texel row
  };
  // Spans of one length and texture mapping along an axis.
  struct FamilyKey {
    std::int64_t Length = -1;
    std::int64_t StartCoordinate = 0, EndCoordinate = 0;
    friend bool operator==(const FamilyKey&, const FamilyKey&) = default;
  };
  struct ColumnFamily {
    FamilyKey Key;
    std::array<ColumnsPhase, kPhases> Phases;
  };
  struct RowFamily {
    FamilyKey Key;
    std::array<RowsPhase, kPhases> Phases;
  };
  struct KeptQuad {
    const std::array<RowPattern, 4>* Patterns;  // by texel row
    NarrowBlock Block;
    std::uint16_t RowTexels;
  };
  struct Mapping {
    float U0 = 0, U1 = 0, V0 = 0, V1 = 0;
    bool operator==(const Mapping& other) const {
      // As floats: a NaN never matches and is passed on to the general path.
      return U0 == other.U0 && U1 == other.U1 && V0 == other.V0 && V1 == other.V1;
    }
  };

  ColumnFamily* ColumnFamilyOf(const FamilyKey& key);
  RowFamily* RowFamilyOf(const FamilyKey& key);
  // Works out a phase's pattern the first time it is used.
  void Prepare(const ColumnFamily& family, int offset, ColumnsPhase& phase) const;
  void Prepare(const RowFamily& family, int offset, RowsPhase& phase) const;
  void ForgetPatterns();

  bool active_ = false;
  bool opaqueOnly_ = false;
  std::int32_t cullMode_ = D3DCULL_CCW;
  const SoftwareTexture* texture_ = nullptr;
  std::shared_ptr<Direct3DBaseTexture8> textureReference_;
  std::int32_t textureWidth_ = 1, textureHeight_ = 1;

  Mapping mapping_;
  bool mappingKnown_ = false;
  std::int64_t snappedU0_ = 0, snappedU1_ = 0, snappedV0_ = 0, snappedV1_ = 0;

  // Fixed in place: kept quads point into them.
  std::unique_ptr<std::array<ColumnFamily, kFamilies>> columnFamilies_;
  std::unique_ptr<std::array<RowFamily, kFamilies>> rowFamilies_;
  std::size_t lastColumnFamily_ = 0, lastRowFamily_ = 0;
  std::size_t nextColumnFamily_ = 0, nextRowFamily_ = 0;

  std::unique_ptr<KeptQuad[]> kept_;
  std::size_t keptCount_ = 0;
  std::unique_ptr<NarrowBlock[]> blocks_;  // of the quads drawn last
};

}  // namespace vintrel::software_device
