/*
 * Checks four-vertex strips against the limits for small rectangles and turns an accepted one into
 * a compact record: a pointer to eight-pixel row patterns, a packed frame position and a packed
 * list of texel rows. SetContext decides whether texture and blending allow this, KeepAny
 * validates a quad and finds its patterns, and Draw replays the records in the order kept.
 * Patterns are cached by span length and texture mapping, then by the start's offset within a
 * pixel. Records point into that cache, so its entries are reassigned only while no quads are
 * kept.
 */
#include "platform/software_device/quad_batch.h"

#include <algorithm>

#include "platform/software_device/axis_map.h"
#include "platform/software_device/quad_path.h"

namespace vintrel::software_device {
namespace {

// The top byte is ignored because stage 0 takes alpha from the texture, so the diffuse alpha has
// no effect on the pixel.
bool IsWhite(std::uint32_t argb) { return (argb & 0x00FFFFFFU) == 0x00FFFFFFU; }

bool IsSourceOver(const BlendState& blend) {
  return blend.Enabled && blend.Source == D3DBLEND_SRCALPHA && blend.Destination == D3DBLEND_INVSRCALPHA;
}

// Right shifts of negative numbers round down.
std::int64_t FirstCoveredPixel(std::int64_t start) { return (start + kSubpixelScale - 1) >> kSubpixelBits; }

// A span of `length` whose first covered centre lies `offset` past its start.
AxisSpan SpanAtOffset(std::int64_t length, int offset, std::int64_t startCoordinate, std::int64_t endCoordinate,
                      std::int32_t size) {
  // Positions are measured from the first covered centre, so pixel k lies at k * 256: length 512
  // at offset 100 runs from -100 to 412 and covers pixels 0 and 1.
  return {-offset, length - offset, startCoordinate, endCoordinate, size};
}

// The end is exclusive: length 512 at offset 0 gives (512 + 255) >> 8 = 2, leaving out the centre
// at 512. A span that ends at or before its first centre covers nothing.
int CoveredCount(std::int64_t length, int offset) {
  return length > offset ? static_cast<int>((length - offset + kSubpixelScale - 1) >> kSubpixelBits) : 0;
}

// The pattern moved `shift` pixels right (left when negative); pixels moved
// past either end are dropped, and the ones moved into keep the frame.
RowPattern Shifted(const RowPattern& pattern, int shift) {
  RowPattern moved;
  for (int k = 0; k < kNarrowPixels; ++k) {
    const int from = k - shift;
    // A word holds four 16-bit pixels, so pixel 5 sits in word 1 at bit 16.
    const auto word = static_cast<std::size_t>(k / 4);
    const unsigned bit = 16U * static_cast<unsigned>(k % 4);
    std::uint64_t keep = 0xFFFFU;
    std::uint64_t pixel = 0;
    // With shift -3, pixel 0 takes old pixel 3, while pixels 5 to 7 have no source and retain the
    // full keep mask.
    if (from >= 0 && from < kNarrowPixels) {
      const auto fromWord = static_cast<std::size_t>(from / 4);
      const unsigned fromBit = 16U * static_cast<unsigned>(from % 4);
      keep = (pattern.Keep[fromWord] >> fromBit) & 0xFFFFU;
      pixel = (pattern.Pixels[fromWord] >> fromBit) & 0xFFFFU;
    }
    moved.Keep[word] |= keep << bit;
    moved.Pixels[word] |= pixel << bit;
  }
  return moved;
}

}  // namespace

QuadBatch::QuadBatch()
    : columnFamilies_(std::make_unique<std::array<ColumnFamily, kFamilies>>()),
      rowFamilies_(std::make_unique<std::array<RowFamily, kFamilies>>()),
      kept_(std::make_unique<KeptQuad[]>(kMostQuads)),
      clipped_(std::make_unique<Patterns[]>(kMostClippedQuads)),
      blocks_(std::make_unique<NarrowBlock[]>(kMostQuads)) {}

void QuadBatch::SetContext(const DrawContext& context, const std::shared_ptr<Direct3DBaseTexture8>& texture) {
  cullMode_ = context.CullMode;
  // The short way in Keep tests neither culling nor texture, so a remembered quad must not outlive
  // the state it was checked under.
  recent_ = Recent{};
  const SoftwareTexture* const t = context.Texture;
  // Texel indices are packed in 2 bits and a pattern set has one entry per texel row, which limits
  // both texture dimensions.
  if (t == nullptr || t->Texels().Width > kNarrowTexels || t->Texels().Height > kNarrowTexels) {
    active_ = false;
    return;
  }
  // Every covered pixel takes its texel's 16-bit form, or opaque texels
  // do and clear ones leave the frame.
  const bool copies = !context.Blend.Enabled || (IsSourceOver(context.Blend) && t->AllOpaque());
  const bool binary = IsSourceOver(context.Blend) && t->AlphaIsAllOrNothing();
  active_ = copies || binary;
  if (!active_) return;
  // Clear texels leave the frame only in the binary case. With blending off they are written like
  // the others, so one texture can need two different sets of patterns.
  const bool opaqueOnly = !copies;
  if (t != texture_ || opaqueOnly != opaqueOnly_) {
    // Patterns of an earlier texture are kept until another one qualifies.
    ForgetPatterns();
    texture_ = t;
    textureReference_ = texture;  // its address is not reused while kept
    opaqueOnly_ = opaqueOnly;
    textureWidth_ = t->Texels().Width;
    textureHeight_ = t->Texels().Height;
    // The snapped coordinates were scaled by the previous texture's size, so equal vertex
    // coordinates no longer mean equal texels.
    mappingKnown_ = false;
  }
}

// A default key has length -1, which no drawable span has, so old families stop matching. Their
// phases stay marked as known until the family is given a new key, which clears them.
void QuadBatch::ForgetPatterns() {
  for (ColumnFamily& family : *columnFamilies_) family.Key = FamilyKey{};
  for (RowFamily& family : *rowFamilies_) family.Key = FamilyKey{};
  recent_ = Recent{};
}

// Tries the family used last, then the others, and otherwise reassigns one in rotation. A null
// result means that quads are still kept and none of their patterns may be overwritten; after Draw
// the same key can be given a family.
QuadBatch::ColumnFamily* QuadBatch::ColumnFamilyOf(const FamilyKey& key) {
  auto& families = *columnFamilies_;
  if (families[lastColumnFamily_].Key == key) return &families[lastColumnFamily_];
  for (std::size_t k = 0; k < families.size(); ++k) {
    if (families[k].Key == key) {
      lastColumnFamily_ = k;
      return &families[k];
    }
  }
  if (keptCount_ != 0) return nullptr;  // kept quads may point into every family
  lastColumnFamily_ = nextColumnFamily_;
  nextColumnFamily_ = (nextColumnFamily_ + 1) % families.size();
  ColumnFamily& family = families[lastColumnFamily_];
  family.Key = key;
  for (ColumnsPhase& phase : family.Phases) phase.Known = false;
  // The recent quad may point to the family just reassigned, and Keep would use its phases without
  // comparing keys.
  recent_ = Recent{};
  return &family;
}

// Works as ColumnFamilyOf does, with its own rotation. Kept quads hold a copy of their row texels,
// but the refusal while quads are kept applies here as well.
QuadBatch::RowFamily* QuadBatch::RowFamilyOf(const FamilyKey& key) {
  auto& families = *rowFamilies_;
  if (families[lastRowFamily_].Key == key) return &families[lastRowFamily_];
  for (std::size_t k = 0; k < families.size(); ++k) {
    if (families[k].Key == key) {
      lastRowFamily_ = k;
      return &families[k];
    }
  }
  if (keptCount_ != 0) return nullptr;
  lastRowFamily_ = nextRowFamily_;
  nextRowFamily_ = (nextRowFamily_ + 1) % families.size();
  RowFamily& family = families[lastRowFamily_];
  family.Key = key;
  for (RowsPhase& phase : family.Phases) phase.Known = false;
  recent_ = Recent{};
  return &family;
}

void QuadBatch::Prepare(const ColumnFamily& family, int offset, ColumnsPhase& phase) const {
  const FamilyKey& key = family.Key;
  const AxisSpan span = SpanAtOffset(key.Length, offset, key.StartCoordinate, key.EndCoordinate, textureWidth_);
  const int count = CoveredCount(key.Length, offset);
  // The count goes above bit 16 and column k's texel at bit 2k: three columns with texels 0, 1 and
  // 3 give 0x30034. Eight columns fill the low 16 bits exactly, so KeepAny refuses wider quads
  // before coming here.
  NarrowTexels narrow = static_cast<NarrowTexels>(count) << 16U;
  for (int k = 0; k < count; ++k) {
    narrow |= static_cast<NarrowTexels>(TexelAt(span, k)) << (2U * static_cast<unsigned>(k));
  }
  phase.Count = static_cast<std::uint8_t>(count);
  // A pattern is made for each texel row, because the columns' phase does not know which rows a
  // quad will show.
  for (std::int32_t row = 0; row < textureHeight_; ++row) {
    phase.Rows[static_cast<std::size_t>(row)] = texture_->NarrowRow(narrow, row, opaqueOnly_);
  }
  phase.Known = true;
}

void QuadBatch::Prepare(const RowFamily& family, int offset, RowsPhase& phase) const {
  const FamilyKey& key = family.Key;
  const AxisSpan span = SpanAtOffset(key.Length, offset, key.StartCoordinate, key.EndCoordinate, textureHeight_);
  const int count = CoveredCount(key.Length, offset);
  std::uint16_t texels = 0;
  for (int k = 0; k < count; ++k) {
    // Row k's texel goes at bit 2k, so texels 0, 0, 1, 1 give 0x50. Draw reads them back from the
    // low end.
    texels = static_cast<std::uint16_t>(texels | TexelAt(span, k) << (2 * k));
  }
  phase.Count = static_cast<std::uint8_t>(count);
  phase.Texels = texels;
  phase.Known = true;
}

// Cheap refusals come first, and nothing is recorded until the tests have passed. Kept is also
// returned for culled or uncovered quads, which need no drawing by either path.
QuadBatch::Outcome QuadBatch::KeepAny(const std::uint8_t* vertices) {
  std::array<VertexRecord, 4> strip;
  std::memcpy(strip.data(), vertices, sizeof strip);
  const auto& [a, b, c, d] = strip;
  if (a.Diffuse != b.Diffuse || a.Diffuse != c.Diffuse || a.Diffuse != d.Diffuse || !IsWhite(a.Diffuse)) {
    return Outcome::NotTaken;
  }
  StripCorners corners;
  if (!FindStripCorners(strip, corners)) {
    return Outcome::NotTaken;
  }
  const VertexRecord* columnEnd = corners.ColumnEnd;
  const VertexRecord* rowEnd = corners.RowEnd;

  const Mapping mapping{a.Tu, columnEnd->Tu, a.Tv, rowEnd->Tv};
  // Successive quads often share texture coordinates, so these are snapped again only on a change.
  // A failed snap may leave some values overwritten, but mappingKnown_ is then false and forces a
  // new attempt.
  if (!mappingKnown_ || !(mapping == mapping_)) {
    mappingKnown_ = AllSnapped(
        Snap(static_cast<double>(mapping.U0) * textureWidth_, kMaxTexelCoordinate, kSubtexelScale, snappedU0_),
        Snap(static_cast<double>(mapping.U1) * textureWidth_, kMaxTexelCoordinate, kSubtexelScale, snappedU1_),
        Snap(static_cast<double>(mapping.V0) * textureHeight_, kMaxTexelCoordinate, kSubtexelScale, snappedV0_),
        Snap(static_cast<double>(mapping.V1) * textureHeight_, kMaxTexelCoordinate, kSubtexelScale, snappedV1_));
    if (!mappingKnown_) return Outcome::NotTaken;
    mapping_ = mapping;
  }
  std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!AllSnapped(Snap(a.Sx, kMaxScreenCoordinate, kSubpixelScale, x0),
                  Snap(columnEnd->Sx, kMaxScreenCoordinate, kSubpixelScale, x1),
                  Snap(a.Sy, kMaxScreenCoordinate, kSubpixelScale, y0),
                  Snap(rowEnd->Sy, kMaxScreenCoordinate, kSubpixelScale, y1))) {
    return Outcome::NotTaken;
  }
  // The winding of (a, b, c): with b across and c down it is that of the
  // rectangle's width times its height, the other way round its negative.
  // The second triangle runs the strip backwards and so has the same.
  const std::int64_t area = (x1 - x0) * (y1 - y0);
  const std::int64_t winding = columnEnd == &b ? area : -area;
  // With a at the top left, b to its right and c below, the winding is positive: drawn under
  // D3DCULL_CCW, dropped under D3DCULL_CW.
  if (winding == 0 || (cullMode_ == D3DCULL_CCW && winding < 0) || (cullMode_ == D3DCULL_CW && winding > 0)) {
    return Outcome::Kept;
  }

  // Edges are put in ascending order; a mirrored quad is then expressed by swapping its texture
  // coordinates in the family keys.
  const bool columnsForward = x0 <= x1;
  const std::int64_t left = columnsForward ? x0 : x1;
  const std::int64_t right = columnsForward ? x1 : x0;
  const bool rowsForward = y0 <= y1;
  const std::int64_t top = rowsForward ? y0 : y1;
  const std::int64_t bottom = rowsForward ? y1 : y0;
  const std::int64_t firstColumn = FirstCoveredPixel(left);
  const std::int64_t firstRow = FirstCoveredPixel(top);
  // The right edge is exclusive: left 300 and right 812 give first pixels 2 and 4, hence two
  // columns, 2 and 3.
  const std::int64_t columns = FirstCoveredPixel(right) - firstColumn;
  const std::int64_t rows = FirstCoveredPixel(bottom) - firstRow;
  if (columns <= 0 || rows <= 0 || firstColumn + columns <= 0 || firstColumn >= Frame::kWidth ||
      firstRow + rows <= 0 || firstRow >= Frame::kHeight) {
    return Outcome::Kept;  // between pixel centres, or off the frame
  }
  if (columns > kNarrowPixels || rows > kNarrowBlockRows) {
    return Outcome::NotTaken;
  }
  // Drawing touches eight pixels however few are covered, so the block must start where all eight
  // fit in the row. A quad starting at column -3 gets block column 0 and shift -3.
  const int blockColumn = static_cast<int>(std::clamp<std::int64_t>(firstColumn, 0, kLastBlockColumn));
  const int shift = static_cast<int>(firstColumn - blockColumn);
  if (shift != 0 && clippedCount_ == kMostClippedQuads) {
    return Outcome::NotTaken;
  }

  const FamilyKey columnKey{right - left, columnsForward ? snappedU0_ : snappedU1_,
                            columnsForward ? snappedU1_ : snappedU0_};
  const FamilyKey rowKey{bottom - top, rowsForward ? snappedV0_ : snappedV1_, rowsForward ? snappedV1_ : snappedV0_};
  ColumnFamily* const columnFamily = ColumnFamilyOf(columnKey);
  RowFamily* const rowFamily = RowFamilyOf(rowKey);
  if (columnFamily == nullptr || rowFamily == nullptr) {
    return Outcome::NotTaken;
  }
  // The distance from the edge to the first centre is 0 to 255, which is the phase index: left 300
  // gives 512 - 300 = 212.
  const int columnOffset = static_cast<int>(firstColumn * kSubpixelScale - left);
  ColumnsPhase& columnPhase = columnFamily->Phases[static_cast<std::size_t>(columnOffset)];
  if (!columnPhase.Known) Prepare(*columnFamily, columnOffset, columnPhase);
  const int rowOffset = static_cast<int>(firstRow * kSubpixelScale - top);
  RowsPhase& rowPhase = rowFamily->Phases[static_cast<std::size_t>(rowOffset)];
  if (!rowPhase.Known) Prepare(*rowFamily, rowOffset, rowPhase);

  // Rows above or below the frame are left out.
  const int skippedRows = static_cast<int>(std::max<std::int64_t>(-firstRow, 0));
  // Five rows starting at row -2 become three rows at row 0, and the packed texels drop their
  // first two entries, 4 bits. The earlier frame test leaves at least one row.
  const int blockRow = static_cast<int>(firstRow) + skippedRows;
  const int blockRows = std::min(static_cast<int>(rows) - skippedRows, Frame::kHeight - blockRow);
  const auto rowTexels = static_cast<std::uint16_t>(rowPhase.Texels >> (2 * skippedRows));
  const Patterns* patterns = &columnPhase.Rows;
  if (shift != 0) {
    // The phase's patterns are shared with unshifted quads, so the shifted ones go into a separate
    // slot that stays taken until Draw.
    Patterns& moved = clipped_[clippedCount_++];
    for (std::size_t row = 0; row < moved.size(); ++row) moved[row] = Shifted(columnPhase.Rows[row], shift);
    patterns = &moved;
  }
  // This needs a free slot, so Keep must not be called while Full() is true.
  kept_[keptCount_++] = {patterns, MakeNarrowBlock(blockRow * Frame::kWidth + blockColumn, blockRows), rowTexels};

  // Only the orientation that Keep tests for is remembered. A length of at most eight pixels
  // covers at most eight centres at any offset.
  if (columnEnd == &b && columnsForward && rowsForward && right - left <= kNarrowPixels * kSubpixelScale &&
      bottom - top <= kNarrowBlockRows * kSubpixelScale) {
    // Later quads like this one take the short way.
    for (std::size_t k = 0; k < strip.size(); ++k) {
      // Eight bytes starting at Tu include Tv, matching the pairs that Keep compares.
      std::memcpy(&recent_.Texture[k], &strip[k].Tu, sizeof recent_.Texture[k]);
    }
    std::memcpy(&recent_.Colour, &a.Diffuse, sizeof recent_.Colour);
    recent_.Width = right - left;
    recent_.Height = bottom - top;
    recent_.Columns = columnFamily;
    recent_.Rows = rowFamily;
  }
  return Outcome::Kept;
}

std::span<const NarrowBlock> QuadBatch::Draw(Frame& frame) {
  std::uint16_t* const pixels = frame.Pixels.data();
  for (std::size_t k = 0; k < keptCount_; ++k) {
    const KeptQuad& quad = kept_[k];
    // The blocks are copied out so that the returned span survives new quads being written into
    // kept_.
    blocks_[k] = quad.Block;
    std::uint16_t* out = pixels + NarrowBlockStart(quad.Block);
    unsigned texels = quad.RowTexels;
    const int rows = NarrowBlockRows(quad.Block);
    // Each frame row uses the lowest two bits as its texel row, then shifts them away.
    for (int row = 0; row < rows; ++row, texels >>= 2U, out += Frame::kWidth) {
      ApplyRowPattern((*quad.Rows)[texels & 3U], out);
    }
  }
  const std::span<const NarrowBlock> drawn(blocks_.get(), keptCount_);
  // Resetting the counts frees the shifted patterns and lets families be reassigned again.
  keptCount_ = 0;
  clippedCount_ = 0;
  return drawn;
}

}  // namespace vintrel::software_device
