// The backdrop quad and the flake squares, vertex by vertex.

#include <gtest/gtest.h>

#include "saver_fixture.h"

namespace vintrel {
namespace {

// Checks the saver's two kinds of quad through the inspector: a test has the saver build its
// vertices, reads them back and compares them with four expected corners. Corners run top left,
// top right, bottom left, bottom right, and the index of a vertex is part of what is tested. The
// values common to both kinds, such as depth and colour, are fixed in the comparison, so a table
// row gives only position and texture coordinates.
struct Corner {
  float sx, sy, tu, tv;
};

void ExpectQuad(const std::array<TLVertex, 4>& quad, const std::array<Corner, 4>& corners, const char* what) {
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(quad[k].sx, corners[k].sx) << what << " vertex " << k;
    EXPECT_EQ(quad[k].sy, corners[k].sy) << what << " vertex " << k;
    EXPECT_EQ(quad[k].sz, 0.0F) << what;
    EXPECT_EQ(quad[k].rhw, 1.0F) << what;
    EXPECT_EQ(quad[k].color, 16777215U) << what;
    EXPECT_EQ(quad[k].specular, 0U) << what;
    EXPECT_EQ(quad[k].tu, corners[k].tu) << what << " vertex " << k;
    EXPECT_EQ(quad[k].tv, corners[k].tv) << what << " vertex " << k;
  }
}

class ScreenQuadsTest : public SaverTest {};

TEST_F(ScreenQuadsTest, BackdropCoversAllButTenPixelBandsTopAndLeft) {
  EXPECT_EQ(frmMainInspector::CreateBackdropVertices(saver), True);
  ExpectQuad(frmMainInspector::BackdropVertices(saver),
             {{{10, 10, 0, 0}, {640, 10, 1, 0}, {10, 480, 0, 1}, {640, 480, 1, 1}}}, "backdrop");
}

TEST_F(ScreenQuadsTest, FlakeSquaresAreCentredAndNeitherSnappedNorClamped) {
  struct Case {
    const char* what;
    float x, y;
    std::array<Corner, 4> corners;
  };
  // A flake reaches two pixels each way from its position: X 5.5 gives 3.5 and 7.5, and at 1, 1
  // the top left corner is -1, -1.
  const Case cases[] = {
      {"whole pixels", 100, 200, {{{98, 198, 0, 0}, {102, 198, 1, 0}, {98, 202, 0, 1}, {102, 202, 1, 1}}}},
      {"half pixel", 5.5F, 200, {{{3.5F, 198, 0, 0}, {7.5F, 198, 1, 0}, {3.5F, 202, 0, 1}, {7.5F, 202, 1, 1}}}},
      {"margins", 5, 475, {{{3, 473, 0, 0}, {7, 473, 1, 0}, {3, 477, 0, 1}, {7, 477, 1, 1}}}},
      {"off the screen", 1, 1, {{{-1, -1, 0, 0}, {3, -1, 1, 0}, {-1, 3, 0, 1}, {3, 3, 1, 1}}}},
  };
  for (const auto& c : cases) {
    // The Y of 999 is a decoy: if it were used in place of the separate height, the corners would
    // land near 999.
    const SnowFlake flake{c.x, 999.0F, 0.1F, 0.3F};
    const float y = c.y;
    frmMainInspector::CreateFlakeVertices(saver, flake, y);
    ExpectQuad(frmMainInspector::FlakeVertices(saver), c.corners, c.what);
    // Only the X of the flake and the given height are read; nothing changes.
    EXPECT_EQ(flake.Y, 999.0F);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(ScreenQuadsTest, FlakeCornersAreFloatSumsOfThePosition) {
  const SnowFlake flake{321.1F, 0, 0, 0};
  const float y = 101.3F;
  frmMainInspector::CreateFlakeVertices(saver, flake, y);
  const auto& quad = frmMainInspector::FlakeVertices(saver);
  // Vertices 0 and 3 are opposite corners, so these four sums cover both signs on both axes.
  EXPECT_EQ(quad[0].sx, 321.1F - 2.0F);
  EXPECT_EQ(quad[3].sx, 321.1F + 2.0F);
  EXPECT_EQ(quad[0].sy, 101.3F - 2.0F);
  EXPECT_EQ(quad[3].sy, 101.3F + 2.0F);
}

TEST_F(ScreenQuadsTest, MakeTLVertexKeepsItsArgumentsInOrder) {
  // Eight different values make any two swapped arguments show.
  const TLVertex vertex = frmMainInspector::MakeTLVertex(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(vertex.sx, 1.0F);
  EXPECT_EQ(vertex.sy, 2.0F);
  EXPECT_EQ(vertex.sz, 3.0F);
  EXPECT_EQ(vertex.rhw, 4.0F);
  EXPECT_EQ(vertex.color, 5U);
  EXPECT_EQ(vertex.specular, 6U);
  EXPECT_EQ(vertex.tu, 7.0F);
  EXPECT_EQ(vertex.tv, 8.0F);
}

}  // namespace
}  // namespace vintrel
