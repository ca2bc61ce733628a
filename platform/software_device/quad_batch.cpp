/*
 * Sorts four-vertex strips into those that can be kept as ready-made row patterns and those the
 * caller must draw itself, then draws the kept ones in one pass. SetContext decides whether the
 * state and texture allow this at all. KeepAny snaps a strip to the subpixel grid, finds the
 * pixels it covers, looks up or builds the column and row phases for its size, mapping and
 * starting offset, and records pointers to them. Because those pointers lead into the families and
 * clipped_, neither may be reused until Draw has emptied the batch. recent_ carries the last
 * suitable quad over to the inlined Keep.
 */
#include "platform/software_device/quad_batch.h"

#include <algorithm>
#include <optional>

#include "platform/software_device/axis_map.h"
#include "platform/software_device/quad_path.h"

namespace vintrel::software_device {
namespace {

bool IsWhite(std::uint32_t argb) { return (argb & 0x00FFFFFFU) == 0x00FFFFFFU; }

bool IsSourceOver(const BlendState& blend) {
  return blend.Enabled && blend.Source == D3DBLEND_SRCALPHA && blend.Destination == D3DBLEND_INVSRCALPHA;
}

// Right shifts of negative numbers round down.
std::int64_t FirstCoveredPixel(std::int64_t start) { return (start + kSubpixelScale - 1) >> kSubpixelBits; }

// A span of `length` whose first covered centre lies `offset` past its start.
AxisSpan SpanAtOffset(std::int64_t length, int offset, std::int64_t startCoordinate, std::int64_t endCoordinate,
                      std::int32_t size) {
  // Puts the first covered pixel at position 0, so one span serves any place in the frame with the
  // same offset. A length of 2048 at offset 56 runs from -56 to 1992.
  return {-offset, length - offset, startCoordinate, endCoordinate, size};
}

int CoveredCount(std::int64_t length, int offset) {
  // Rounds up, with the far end excluded: length 512 at offset 0 gives 2 and 513 gives 3. A span
  // that ends at or before its first centre, such as length 100 at offset 200, gives 0.
  return length > offset ? static_cast<int>((length - offset + kSubpixelScale - 1) >> kSubpixelBits) : 0;
}

// The pattern moved `shift` pixels right (left when negative); pixels moved
// past either end are dropped, and the ones moved into keep the frame.
RowPattern Shifted(const RowPattern& pattern, int shift) {
  // The words are built up with ORs, so both must start as zero. With a shift of -2, pixel 0 takes
  // the pattern's pixel 2 and the last two pixels keep the frame.
  RowPattern moved;
  for (int k = 0; k < kNarrowPixels; ++k) {
    const int from = k - shift;
    const auto word = static_cast<std::size_t>(k / 4);
    const unsigned bit = 16U * static_cast<unsigned>(k % 4);
    std::uint64_t keep = 0xFFFFU;
    std::uint64_t pixel = 0;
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

// blocks_ has as many entries as kept_, since Draw fills it index for index.
QuadBatch::QuadBatch()
    : columnFamilies_(std::make_unique<std::array<ColumnFamily, kFamilies>>()),
      rowFamilies_(std::make_unique<std::array<RowFamily, kFamilies>>()),
      kept_(std::make_unique<KeptQuad[]>(kMostQuads)),
      clipped_(std::make_unique<Patterns[]>(kMostClippedQuads)),
      blocks_(std::make_unique<NarrowBlock[]>(kMostQuads)) {}

void QuadBatch::SetContext(const DrawContext& context, const std::shared_ptr<Direct3DBaseTexture8>& texture) {
  cullMode_ = context.CullMode;
  // Keep does not test the facing, so a quad remembered under the old cull mode must not let
  // others through under the new one. The empty value has a width no quad can match, which sends
  // the next strip to KeepAny.
  recent_ = Recent{};
  const SoftwareTexture* const t = context.Texture;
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
  // Where both conditions hold, copying wins, so an opaque texture uses the same patterns with
  // blending off and with source-over.
  const bool opaqueOnly = !copies;
  if (t != texture_ || opaqueOnly != opaqueOnly_) {
    // Patterns of an earlier texture are kept until another one qualifies.
    ForgetPatterns();
    texture_ = t;
    textureReference_ = texture;  // its address is not reused while kept
    opaqueOnly_ = opaqueOnly;
    textureWidth_ = t->Texels().Width;
    textureHeight_ = t->Texels().Height;
    // Snapped coordinates are scaled by the texture size: a U of 1 is 512 on a texture 2 texels
    // wide and 1024 on one 4 wide.
    mappingKnown_ = false;
  }
}

void QuadBatch::ForgetPatterns() {
  // The default key has length -1, which no span has, so a lookup cannot find these families.
  // Their phases stay marked Known until a family is given a new key. Keep reads phases through
  // recent_ without comparing keys, which is why recent_ has to be cleared as well.
  for (ColumnFamily& family : *columnFamilies_) family.Key = FamilyKey{};
  for (RowFamily& family : *rowFamilies_) family.Key = FamilyKey{};
  recent_ = Recent{};
}

// Tries the family used last, then all of them, then replaces one in turn. A new key gets a family
// only while no quads are kept; otherwise the result is null and the quad ends as NotTaken.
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
  // recent_ may point to the family just replaced, whose phases now belong to another length or
  // mapping.
  recent_ = Recent{};
  return &family;
}

// Works as ColumnFamilyOf does but with its own set, so a quad of known width and new height
// replaces a row family and leaves the column patterns alone.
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

// Builds a pattern for every row of the texture, not just those one quad shows, so the phase can
// be paired with any row phase.
void QuadBatch::Prepare(const ColumnFamily& family, int offset, ColumnsPhase& phase) const {
  const FamilyKey& key = family.Key;
  const AxisSpan span = SpanAtOffset(key.Length, offset, key.StartCoordinate, key.EndCoordinate, textureWidth_);
  const int count = CoveredCount(key.Length, offset);
  // The low 16 bits take eight texel columns of 2 bits and the count sits above them. Three pixels
  // on texels 0, 1 and 2 give 0x30024. This holds because KeepAny refuses more than eight columns
  // before a phase is prepared.
  NarrowTexels narrow = static_cast<NarrowTexels>(count) << 16U;
  for (int k = 0; k < count; ++k) {
    narrow |= static_cast<NarrowTexels>(TexelAt(span, k)) << (2U * static_cast<unsigned>(k));
  }
  phase.Count = static_cast<std::uint8_t>(count);
  for (std::int32_t row = 0; row < textureHeight_; ++row) {
    phase.Rows[static_cast<std::size_t>(row)] = texture_->NarrowRow(narrow, row, opaqueOnly_);
  }
  phase.Known = true;
}

// Stores which texel row each covered row shows, the first in the lowest bits: rows 0, 0, 1, 1
// become 0x50. No pixels are stored here; they come from the column phase.
void QuadBatch::Prepare(const RowFamily& family, int offset, RowsPhase& phase) const {
  const FamilyKey& key = family.Key;
  const AxisSpan span = SpanAtOffset(key.Length, offset, key.StartCoordinate, key.EndCoordinate, textureHeight_);
  const int count = CoveredCount(key.Length, offset);
  std::uint16_t texels = 0;
  for (int k = 0; k < count; ++k) {
    texels = static_cast<std::uint16_t>(texels | TexelAt(span, k) << (2 * k));
  }
  phase.Count = static_cast<std::uint8_t>(count);
  phase.Texels = texels;
  phase.Known = true;
}

bool QuadBatch::SnapMapping(const Mapping& mapping) {
  if (mappingKnown_ && mapping == mapping_) return true;
  // The snapped members are overwritten even when a coordinate is out of range, and then no longer
  // belong to mapping_. Clearing mappingKnown_ keeps them from being reused.
  mappingKnown_ = AllSnapped(
      Snap(static_cast<double>(mapping.U0) * textureWidth_, kMaxTexelCoordinate, kSubtexelScale, snappedU0_),
      Snap(static_cast<double>(mapping.U1) * textureWidth_, kMaxTexelCoordinate, kSubtexelScale, snappedU1_),
      Snap(static_cast<double>(mapping.V0) * textureHeight_, kMaxTexelCoordinate, kSubtexelScale, snappedV0_),
      Snap(static_cast<double>(mapping.V1) * textureHeight_, kMaxTexelCoordinate, kSubtexelScale, snappedV1_));
  if (mappingKnown_) mapping_ = mapping;
  return mappingKnown_;
}

std::optional<QuadBatch::SnappedQuad> QuadBatch::SnapQuad(const std::array<VertexRecord, 4>& strip) {
  const VertexRecord& a = strip[0];
  if (!std::all_of(strip.begin(), strip.end(), [&](const VertexRecord& v) { return v.Diffuse == a.Diffuse; }) ||
      !IsWhite(a.Diffuse)) {
    return std::nullopt;
  }
  StripCorners corners;
  if (!FindStripCorners(strip, corners)) return std::nullopt;
  // Leaves the snapped coordinates in members that FindPhases reads, so the two must run for the
  // same strip, in this order.
  if (!SnapMapping({a.Tu, corners.ColumnEnd->Tu, a.Tv, corners.RowEnd->Tv})) return std::nullopt;
  SnappedQuad quad;
  quad.RowsFirst = corners.ColumnEnd == &strip[1];
  if (!AllSnapped(Snap(a.Sx, kMaxScreenCoordinate, kSubpixelScale, quad.X0),
                  Snap(corners.ColumnEnd->Sx, kMaxScreenCoordinate, kSubpixelScale, quad.X1),
                  Snap(a.Sy, kMaxScreenCoordinate, kSubpixelScale, quad.Y0),
                  Snap(corners.RowEnd->Sy, kMaxScreenCoordinate, kSubpixelScale, quad.Y1))) {
    return std::nullopt;
  }
  return quad;
}

bool QuadBatch::DrawsNothingFacing(const SnappedQuad& quad) const {
  // The winding of (a, b, c): with b across and c down it is that of the
  // rectangle's width times its height, the other way round its negative.
  // The second triangle runs the strip backwards and so has the same.
  const std::int64_t area = (quad.X1 - quad.X0) * (quad.Y1 - quad.Y0);
  // An 8 x 8 pixel quad from top left with b across has 2048 * 2048, which is positive: drawn
  // under D3DCULL_CCW, dropped under D3DCULL_CW. Mirroring one axis flips the sign. Positions lie
  // within 2^24, so the product fits easily.
  const std::int64_t winding = quad.RowsFirst ? area : -area;
  return winding == 0 || (cullMode_ == D3DCULL_CCW && winding < 0) || (cullMode_ == D3DCULL_CW && winding > 0);
}

// Orders the edges and notes which axes were swapped, so that FindPhases can swap the texture
// coordinates to match. The right and bottom edges are excluded: 200 to 712 covers pixels 1 and 2,
// and quads sharing an edge do not overlap.
QuadBatch::Coverage QuadBatch::CoverageOf(const SnappedQuad& quad) {
  Coverage covered;
  covered.ColumnsForward = quad.X0 <= quad.X1;
  covered.Left = covered.ColumnsForward ? quad.X0 : quad.X1;
  covered.Right = covered.ColumnsForward ? quad.X1 : quad.X0;
  covered.RowsForward = quad.Y0 <= quad.Y1;
  covered.Top = covered.RowsForward ? quad.Y0 : quad.Y1;
  covered.Bottom = covered.RowsForward ? quad.Y1 : quad.Y0;
  covered.FirstColumn = FirstCoveredPixel(covered.Left);
  covered.FirstRow = FirstCoveredPixel(covered.Top);
  covered.Columns = FirstCoveredPixel(covered.Right) - covered.FirstColumn;
  covered.Rows = FirstCoveredPixel(covered.Bottom) - covered.FirstRow;
  return covered;
}

// Record relies on this test having failed: it then has at least one row and one column inside the
// frame.
bool QuadBatch::Coverage::OffTheFrame() const {
  // Between pixel centres covers none.
  return Columns <= 0 || Rows <= 0 || FirstColumn + Columns <= 0 || FirstColumn >= Frame::kWidth ||
         FirstRow + Rows <= 0 || FirstRow >= Frame::kHeight;
}

bool QuadBatch::FindPhases(const Coverage& covered, ColumnFamily*& columnFamily, ColumnsPhase*& columnPhase,
                           RowFamily*& rowFamily, RowsPhase*& rowPhase) {
  // A mirrored rectangle swaps its coordinates along with its edges, so one drawn right to left
  // with U from 0 to 1 shares the family of one drawn left to right with U from 1 to 0.
  const FamilyKey columnKey{covered.Right - covered.Left, covered.ColumnsForward ? snappedU0_ : snappedU1_,
                            covered.ColumnsForward ? snappedU1_ : snappedU0_};
  const FamilyKey rowKey{covered.Bottom - covered.Top, covered.RowsForward ? snappedV0_ : snappedV1_,
                         covered.RowsForward ? snappedV1_ : snappedV0_};
  columnFamily = ColumnFamilyOf(columnKey);
  rowFamily = RowFamilyOf(rowKey);
  if (columnFamily == nullptr || rowFamily == nullptr) return false;
  // The distance from the edge to the first covered centre is 0 to 255, also for negative
  // positions, so it can index Phases. A left edge at 200 gives 56, and one at -100 gives 100.
  const int columnOffset = static_cast<int>(covered.FirstColumn * kSubpixelScale - covered.Left);
  columnPhase = &columnFamily->Phases[static_cast<std::size_t>(columnOffset)];
  // This may run while quads are kept, because they point to phases already known, which are not
  // written again.
  if (!columnPhase->Known) Prepare(*columnFamily, columnOffset, *columnPhase);
  const int rowOffset = static_cast<int>(covered.FirstRow * kSubpixelScale - covered.Top);
  rowPhase = &rowFamily->Phases[static_cast<std::size_t>(rowOffset)];
  if (!rowPhase->Known) Prepare(*rowFamily, rowOffset, *rowPhase);
  return true;
}

// Does not test for room in kept_ or clipped_. KeepAny checks clipped_, and the caller must Draw
// once Full returns true.
void QuadBatch::Record(const Coverage& covered, int blockColumn, const ColumnsPhase& columnPhase,
                       const RowsPhase& rowPhase) {
  // Rows above or below the frame are left out.
  const int skippedRows = static_cast<int>(std::max<std::int64_t>(-covered.FirstRow, 0));
  const int blockRow = static_cast<int>(covered.FirstRow) + skippedRows;
  const int blockRows = std::min(static_cast<int>(covered.Rows) - skippedRows, Frame::kHeight - blockRow);
  const auto rowTexels = static_cast<std::uint16_t>(rowPhase.Texels >> (2 * skippedRows));
  const Patterns* patterns = &columnPhase.Rows;
  // Cut by the frame's left or right edge: the patterns moved to the block.
  if (const int shift = static_cast<int>(covered.FirstColumn - blockColumn); shift != 0) {
    // The copy has an entry of its own because the phase's patterns are shared with quads that are
    // not cut. It stays in use until Draw resets clippedCount_.
    Patterns& moved = clipped_[clippedCount_++];
    for (std::size_t row = 0; row < moved.size(); ++row) moved[row] = Shifted(columnPhase.Rows[row], shift);
    patterns = &moved;
  }
  kept_[keptCount_++] = {patterns, MakeNarrowBlock(blockRow * Frame::kWidth + blockColumn, blockRows), rowTexels};
}

void QuadBatch::RememberForTheShortWay(const std::array<VertexRecord, 4>& strip, const SnappedQuad& quad,
                                       const Coverage& covered, ColumnFamily* columnFamily, RowFamily* rowFamily) {
  // The short way takes quads drawn from top left to bottom right, no larger
  // than a block.
  if (!quad.RowsFirst || !covered.ColumnsForward || !covered.RowsForward ||
      covered.Right - covered.Left > kNarrowPixels * kSubpixelScale ||
      covered.Bottom - covered.Top > kNarrowBlockRows * kSubpixelScale) {
    return;
  }
  for (std::size_t k = 0; k < strip.size(); ++k) {
    // Copies Tu and Tv as one 8-byte value, which needs Tv to follow Tu directly in VertexRecord.
    std::memcpy(&recent_.Texture[k], &strip[k].Tu, sizeof recent_.Texture[k]);
  }
  std::memcpy(&recent_.Colour, &strip[0].Diffuse, sizeof recent_.Colour);
  recent_.Width = covered.Right - covered.Left;
  recent_.Height = covered.Bottom - covered.Top;
  recent_.Columns = columnFamily;
  recent_.Rows = rowFamily;
}

QuadBatch::Outcome QuadBatch::KeepAny(const std::uint8_t* vertices) {
  std::array<VertexRecord, 4> strip;
  std::memcpy(strip.data(), vertices, sizeof strip);
  const std::optional<SnappedQuad> quad = SnapQuad(strip);
  if (!quad) return Outcome::NotTaken;
  // Kept here means there is nothing left to do: no entry is added and recent_ stays as it was.
  if (DrawsNothingFacing(*quad)) return Outcome::Kept;

  const Coverage covered = CoverageOf(*quad);
  if (covered.OffTheFrame()) return Outcome::Kept;
  // Tested after OffTheFrame, so a large quad wholly outside the frame is settled without the
  // general path.
  if (covered.Columns > kNarrowPixels || covered.Rows > kNarrowBlockRows) return Outcome::NotTaken;
  // A pattern spans eight pixels, so the block is moved inward to stay within one frame row. A
  // quad two pixels wide at the right edge starts six pixels into its block, although none of it
  // is cut off.
  const int blockColumn = static_cast<int>(std::clamp<std::int64_t>(covered.FirstColumn, 0, kLastBlockColumn));
  if (blockColumn != covered.FirstColumn && clippedCount_ == kMostClippedQuads) return Outcome::NotTaken;

  ColumnFamily* columnFamily = nullptr;
  ColumnsPhase* columnPhase = nullptr;
  RowFamily* rowFamily = nullptr;
  RowsPhase* rowPhase = nullptr;
  if (!FindPhases(covered, columnFamily, columnPhase, rowFamily, rowPhase)) return Outcome::NotTaken;
  Record(covered, blockColumn, *columnPhase, *rowPhase);
  // Must follow FindPhases, which clears recent_ when it replaces a family.
  RememberForTheShortWay(strip, *quad, covered, columnFamily, rowFamily);
  return Outcome::Kept;
}

std::span<const NarrowBlock> QuadBatch::Draw(Frame& frame) {
  std::uint16_t* const pixels = frame.Pixels.data();
  for (std::size_t k = 0; k < keptCount_; ++k) {
    const KeptQuad& quad = kept_[k];
    // Copied out because the returned blocks must outlast kept_, whose entries are overwritten by
    // the next quads.
    blocks_[k] = quad.Block;
    std::uint16_t* out = pixels + NarrowBlockStart(quad.Block);
    unsigned texels = quad.RowTexels;
    const int rows = NarrowBlockRows(quad.Block);
    // The lowest two bits name the current row's texel row, and each step shifts in the next: 0x50
    // draws texel rows 0, 0, 1 and 1.
    for (int row = 0; row < rows; ++row, texels >>= 2U, out += Frame::kWidth) {
      ApplyRowPattern((*quad.Rows)[texels & 3U], out);
    }
  }
  const std::span<const NarrowBlock> drawn(blocks_.get(), keptCount_);
  // The span above has its own count and is not shortened by this. From here on the families may
  // be given new keys, while patterns already built stay usable for the next quads.
  keptCount_ = 0;
  clippedCount_ = 0;
  return drawn;
}

}  // namespace vintrel::software_device
