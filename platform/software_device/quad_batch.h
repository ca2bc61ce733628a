#pragma once
// Small quads kept as they are drawn and drawn later, all together.
//
// A quad qualifies when it is a two-triangle strip forming an axis-aligned
// rectangle, white, with the texture laid straight along its axes, covering
// at most 8 x 8 pixels, over a texture of at most 4 x 4 texels that is drawn
// opaque, or whose texels are opaque or clear under source-over blending.
// Such a quad writes, in each covered row, eight pixels given by a pattern
// that depends only on where the rectangle starts within a pixel (1/256
// steps), so the patterns are worked out once and each quad is kept as its
// first pixel and two pattern references. Drawn in the order they came, the
// quads leave exactly the pixels the triangle path would.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>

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
  static constexpr std::size_t kMostClippedQuads = 256;
  static constexpr int kPhases = 256;
  static constexpr std::size_t kFamilies = 4;
  static constexpr int kLastBlockColumn = Frame::kWidth - kNarrowPixels;
  // The bits of a 64-bit word read from memory that hold its first 4 bytes.
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  static constexpr std::uint64_t kFirstOfPair =
      std::endian::native == std::endian::little ? 0x00000000FFFFFFFFULL : 0xFFFFFFFF00000000ULL;

  using Patterns = std::array<RowPattern, kNarrowTexels>;  // by texel row

  struct RowsPhase {
    bool Known = false;
    std::uint8_t Count = 0;    // covered rows
    std::uint16_t Texels = 0;  // texel row of each covered row, 2 bits each
  };
  struct ColumnsPhase {
    bool Known = false;
    std::uint8_t Count = 0;  // covered columns
    Patterns Rows;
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
    const Patterns* Rows;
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
  // What the last quad kept through KeepAny shared with the ones before it:
  // quads drawn from top left to bottom right, entirely inside the frame,
  // of the same size in 1/256 pixels, with the very same texture
  // coordinates and colour, are kept without the general checks.
  struct Recent {
    std::array<std::uint64_t, 4> Texture{};  // (tu, tv) of each vertex, as bits
    std::uint64_t Colour = 0;                // the diffuse colour in the first half
    // No size of a quad when there is none: sizes lie within 2^26.
    std::int64_t Width = std::numeric_limits<std::int64_t>::min(), Height = std::numeric_limits<std::int64_t>::min();
    ColumnFamily* Columns = nullptr;
    RowFamily* Rows = nullptr;
  };

  // A strip read as a white rectangle with its texture laid straight: a's
  // corner and the far ends of its column and row on the subpixel grid.
  struct SnappedQuad {
    bool RowsFirst = false;  // b at the far end of a's row
    std::int64_t X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
  };
  // The pixels a rectangle covers, by its edges left to right and top to
  // bottom; Forward where a's corner is the left or top one.
  struct Coverage {
    bool ColumnsForward = true, RowsForward = true;
    std::int64_t Left = 0, Right = 0, Top = 0, Bottom = 0;
    std::int64_t FirstColumn = 0, FirstRow = 0, Columns = 0, Rows = 0;
    [[nodiscard]] bool OffTheFrame() const;
  };

  // The general way, in steps: the strip as a rectangle, its facing, the
  // pixels it covers, the patterns of its phases, then the quad kept and
  // remembered for Keep's short way.
  Outcome KeepAny(const std::uint8_t* vertices);
  std::optional<SnappedQuad> SnapQuad(const std::array<VertexRecord, 4>& strip);
  bool SnapMapping(const Mapping& mapping);
  [[nodiscard]] bool DrawsNothingFacing(const SnappedQuad& quad) const;
  static Coverage CoverageOf(const SnappedQuad& quad);
  bool FindPhases(const Coverage& covered, ColumnFamily*& columnFamily, ColumnsPhase*& columnPhase,
                  RowFamily*& rowFamily, RowsPhase*& rowPhase);
  void Record(const Coverage& covered, int blockColumn, const ColumnsPhase& columnPhase, const RowsPhase& rowPhase);
  void RememberForTheShortWay(const std::array<VertexRecord, 4>& strip, const SnappedQuad& quad,
                              const Coverage& covered, ColumnFamily* columnFamily, RowFamily* rowFamily);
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
  Recent recent_;

  // Fixed in place: kept quads point into them.
  std::unique_ptr<std::array<ColumnFamily, kFamilies>> columnFamilies_;
  std::unique_ptr<std::array<RowFamily, kFamilies>> rowFamilies_;
  std::size_t lastColumnFamily_ = 0, lastRowFamily_ = 0;
  std::size_t nextColumnFamily_ = 0, nextRowFamily_ = 0;

  std::unique_ptr<KeptQuad[]> kept_;
  std::size_t keptCount_ = 0;
  // Patterns of kept quads cut by the frame's left or right edge.
  std::unique_ptr<Patterns[]> clipped_;
  std::size_t clippedCount_ = 0;
  std::unique_ptr<NarrowBlock[]> blocks_;  // of the quads drawn last
};

// Inlined into the device's draw call: it runs for every two-triangle strip
// drawn while quads can be kept.
[[gnu::always_inline]] inline QuadBatch::Outcome QuadBatch::Keep(const std::uint8_t* vertices) {
  // Vertex k's fields from byte `field` on: two at once, or one number.
  const auto pair = [vertices](int k, int field) {
    std::uint64_t value = 0;
    std::memcpy(&value, vertices + 32 * k + field, sizeof value);
    return value;
  };
  const auto number = [vertices](int k, int field) {
    float value = 0;
    std::memcpy(&value, vertices + 32 * k + field, sizeof value);
    return value;
  };
  enum { kSx = 0, kSy = 4, kDiffuse = 16, kTu = 24 };
  // Compared as bits: equal bits are equal floats, except NaN, which the
  // range check below refuses; -0 against 0 goes the general way. Rows
  // first: b is (d.sx, a.sy) and c is (a.sx, d.sy); the texture coordinates
  // and colour are the recent quad's.
  const std::uint64_t a = pair(0, kSx), d = pair(3, kSx);
  const std::uint64_t differences =
      (pair(1, kSx) ^ ((d & kFirstOfPair) | (a & ~kFirstOfPair))) |
      (pair(2, kSx) ^ ((a & kFirstOfPair) | (d & ~kFirstOfPair))) | (pair(0, kTu) ^ recent_.Texture[0]) |
      (pair(1, kTu) ^ recent_.Texture[1]) | (pair(2, kTu) ^ recent_.Texture[2]) | (pair(3, kTu) ^ recent_.Texture[3]) |
      (((pair(0, kDiffuse) ^ recent_.Colour) | (pair(1, kDiffuse) ^ recent_.Colour) |
        (pair(2, kDiffuse) ^ recent_.Colour) | (pair(3, kDiffuse) ^ recent_.Colour)) &
       kFirstOfPair);
  const float left = number(0, kSx), top = number(0, kSy), right = number(3, kSx), bottom = number(3, kSy);
  // Below 1024 pixels, x * 256 + 0.5 is exact in a float (x * 256 below
  // 2^18), so truncating it rounds half away from zero exactly as Snap does.
  constexpr float kShortWayLimit = 1024.0F;
  if (differences != 0 || !(left >= 0.0F && top >= 0.0F && right < kShortWayLimit && bottom < kShortWayLimit)) {
    return KeepAny(vertices);
  }
  constexpr auto kScale = static_cast<float>(kSubpixelScale);
  const auto x0 = static_cast<std::int32_t>(left * kScale + 0.5F);
  const auto y0 = static_cast<std::int32_t>(top * kScale + 0.5F);
  const auto x1 = static_cast<std::int32_t>(right * kScale + 0.5F);
  const auto y1 = static_cast<std::int32_t>(bottom * kScale + 0.5F);
  const std::int32_t firstColumn = (x0 + static_cast<std::int32_t>(kSubpixelScale) - 1) >> kSubpixelBits;
  const std::int32_t firstRow = (y0 + static_cast<std::int32_t>(kSubpixelScale) - 1) >> kSubpixelBits;
  if (x1 - x0 != recent_.Width || y1 - y0 != recent_.Height || firstColumn > kLastBlockColumn) {
    return KeepAny(vertices);
  }
  const ColumnsPhase& columns = recent_.Columns->Phases[static_cast<std::size_t>((firstColumn << kSubpixelBits) - x0)];
  const RowsPhase& rows = recent_.Rows->Phases[static_cast<std::size_t>((firstRow << kSubpixelBits) - y0)];
  if (!columns.Known || !rows.Known || firstRow + rows.Count > Frame::kHeight) {
    return KeepAny(vertices);
  }
  kept_[keptCount_++] = {&columns.Rows, MakeNarrowBlock(firstRow * Frame::kWidth + firstColumn, rows.Count),
                         rows.Texels};
  return Outcome::Kept;
}

}  // namespace vintrel::software_device
