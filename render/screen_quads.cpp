// The textured rectangles the saver draws, in screen pixels: the backdrop
// from (10, 10) to the bottom-right corner, and a 4 x 4 square per flake.

#include "platform/conversions.h"
#include "saver/frm_main.h"

namespace vintrel {

TLVertex frmMain::MakeTLVertex(const float& sx, const float& sy, const float& sz, const float& rhw,
                               const std::uint32_t& color, const std::uint32_t& specular, const float& tu,
                               const float& tv) {
  TLVertex vertex{};
  vertex.sx = sx;
  vertex.sy = sy;
  vertex.sz = sz;
  vertex.rhw = rhw;
  vertex.color = color;
  vertex.specular = specular;
  vertex.tu = tu;
  vertex.tv = tv;
  return vertex;
}

Boolean frmMain::CreateBackdropVertices() {
  struct Corner {
    float sx, sy, tu, tv;
  };
  // Top left, top right, bottom left, bottom right: the order of the strip.
  static constexpr std::array<Corner, 4> kCorners{{
      {10.0F, 10.0F, 0.0F, 0.0F},
      {640.0F, 10.0F, 1.0F, 0.0F},
      {10.0F, 480.0F, 0.0F, 1.0F},
      {640.0F, 480.0F, 1.0F, 1.0F},
  }};
  try {
    for (std::size_t k = 0; k < kCorners.size(); ++k) {
      const std::uint32_t white = RGB(255, 255, 255);
      BackdropVertices.at(k) = MakeTLVertex(kCorners[k].sx, kCorners[k].sy, 0.0F, 1.0F, white, 0U,
                                            kCorners[k].tu, kCorners[k].tv);
    }
  } catch (const std::exception&) {
    // Nothing above fails in practice; a failure is told to the caller by
    // the result alone, which fails the set-up without a box of its own.
    return False;
  }
  return True;
}

void frmMain::CreateFlakeVertices(const SnowFlake& Flake, const float& y) {
  const float left = Flake.X - 2.0F;
  const float right = Flake.X + 2.0F;
  const float top = y - 2.0F;
  const float bottom = y + 2.0F;
  FlakeVertices[0] = MakeTLVertex(left, top, 0.0F, 1.0F, RGB(255, 255, 255), 0U, 0.0F, 0.0F);
  FlakeVertices[1] = MakeTLVertex(right, top, 0.0F, 1.0F, RGB(255, 255, 255), 0U, 1.0F, 0.0F);
  FlakeVertices[2] = MakeTLVertex(left, bottom, 0.0F, 1.0F, RGB(255, 255, 255), 0U, 0.0F, 1.0F);
  FlakeVertices[3] = MakeTLVertex(right, bottom, 0.0F, 1.0F, RGB(255, 255, 255), 0U, 1.0F, 1.0F);
}

}  // namespace vintrel
