#include "platform/software_device/triangle_path.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/software_device/wide_arithmetic.h"

namespace vintrel::software_device {
namespace {

// The edge from a to b, as a function of the sample point: positive inside a
// triangle of positive area.
struct Edge {
  std::int64_t StepX = 0;  // change per pixel to the right
  std::int64_t StepY = 0;  // change per pixel down
  std::int64_t RowStart = 0;
  std::int64_t Bias = 0;  // 0 where a centre on the edge is inside, 1 where not

  Edge(const RasterVertex& a, const RasterVertex& b, std::int64_t sampleX, std::int64_t sampleY) {
    const std::int64_t dx = b.X - a.X;
    const std::int64_t dy = b.Y - a.Y;
    StepX = -dy * kSubpixelScale;
    StepY = dx * kSubpixelScale;
    RowStart = dx * (sampleY - a.Y) - dy * (sampleX - a.X);
    const bool topOrLeft = (dy == 0 && dx > 0) || dy < 0;
    Bias = topOrLeft ? 0 : 1;
  }
};

std::int64_t CeilPixel(std::int64_t fixed) { return FloorQuotient(fixed + kSubpixelScale - 1, kSubpixelScale); }
std::int64_t FloorPixel(std::int64_t fixed) { return FloorQuotient(fixed, kSubpixelScale); }

// Weighted sum over the triangle's vertices divided by its doubled area,
// rounded down: an interpolated coordinate in 1/256 texel.
class CoordinateInterpolator {
 public:
  CoordinateInterpolator(std::array<std::int64_t, 3> values, std::int64_t area) : values_(values), area_(area) {
    std::int64_t largest = 0;
    for (std::int64_t value : values_) largest = std::max(largest, value < 0 ? -value : value);
    // Weights are at most the area inside the triangle; three terms.
    narrow_ = largest == 0 || area_ <= (INT64_MAX / 4) / largest;
  }

  std::int64_t At(const std::array<std::int64_t, 3>& weights) const {
    if (narrow_) {
      return FloorQuotient(weights[0] * values_[0] + weights[1] * values_[1] + weights[2] * values_[2], area_);
    }
    WideInt sum = WideProduct(weights[0], values_[0]);
    sum = WideSum(sum, WideProduct(weights[1], values_[1]));
    sum = WideSum(sum, WideProduct(weights[2], values_[2]));
    return FloorQuotient(sum, area_);
  }

 private:
  std::array<std::int64_t, 3> values_;
  std::int64_t area_;
  bool narrow_ = true;
};

// Moves texture coordinates by whole turns of the texture so the smallest lies
// in the first turn; with wrapping the texels stay the same.
std::array<std::int64_t, 3> FirstTurn(std::array<std::int64_t, 3> values, std::int64_t turn) {
  const std::int64_t smallest = std::min({values[0], values[1], values[2]});
  const std::int64_t shift = FloorQuotient(smallest, turn) * turn;
  for (std::int64_t& value : values) value -= shift;
  return values;
}

std::uint32_t InterpolatedDiffuse(const std::array<std::uint32_t, 3>& colours,
                                  const std::array<std::int64_t, 3>& weights, std::int64_t area) {
  std::uint32_t result = 0;
  for (unsigned shift = 0; shift < 32; shift += 8) {
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      sum += weights[k] * static_cast<std::int64_t>((colours[k] >> shift) & 0xFFU);
    }
    // Rounded to nearest.
    const auto channel = static_cast<std::uint32_t>((2 * sum + area) / (2 * area));
    result |= std::min<std::uint32_t>(channel, 255U) << shift;
  }
  return result;
}

}  // namespace

PixelBounds DrawTriangle(Frame& frame, const DrawContext& context, RasterVertex v0, RasterVertex v1,
                         RasterVertex v2) {
  std::int64_t area = (v1.X - v0.X) * (v2.Y - v0.Y) - (v1.Y - v0.Y) * (v2.X - v0.X);
  // With Y growing downwards a positive area is a clockwise triangle.
  if (area == 0 || (context.CullMode == D3DCULL_CCW && area < 0) || (context.CullMode == D3DCULL_CW && area > 0)) {
    return {};
  }
  if (area < 0) {
    std::swap(v1, v2);
    area = -area;
  }

  const std::int64_t left = std::max<std::int64_t>(0, CeilPixel(std::min({v0.X, v1.X, v2.X})));
  const std::int64_t right = std::min<std::int64_t>(Frame::kWidth - 1, FloorPixel(std::max({v0.X, v1.X, v2.X})));
  const std::int64_t top = std::max<std::int64_t>(0, CeilPixel(std::min({v0.Y, v1.Y, v2.Y})));
  const std::int64_t bottom = std::min<std::int64_t>(Frame::kHeight - 1, FloorPixel(std::max({v0.Y, v1.Y, v2.Y})));
  if (left > right || top > bottom) {
    return {};
  }

  const std::int64_t sampleX = left * kSubpixelScale;
  const std::int64_t sampleY = top * kSubpixelScale;
  // Edge k lies opposite vertex k; its value is vertex k's weight.
  std::array<Edge, 3> edges{Edge(v1, v2, sampleX, sampleY), Edge(v2, v0, sampleX, sampleY),
                            Edge(v0, v1, sampleX, sampleY)};

  const SoftwareTexture* texture = context.Texture;
  const std::int32_t width = texture != nullptr ? texture->Texels().Width : 1;
  const std::int32_t height = texture != nullptr ? texture->Texels().Height : 1;
  const CoordinateInterpolator u(FirstTurn({v0.U, v1.U, v2.U}, width * kSubtexelScale), area);
  const CoordinateInterpolator v(FirstTurn({v0.V, v1.V, v2.V}, height * kSubtexelScale), area);
  const std::array<std::uint32_t, 3> diffuse{v0.Diffuse, v1.Diffuse, v2.Diffuse};
  const bool flat = v0.Diffuse == v1.Diffuse && v1.Diffuse == v2.Diffuse;

  for (std::int64_t py = top; py <= bottom; ++py) {
    std::array<std::int64_t, 3> weights{edges[0].RowStart, edges[1].RowStart, edges[2].RowStart};
    std::uint16_t* row = frame.Pixels.data() + py * Frame::kWidth;
    for (std::int64_t px = left; px <= right; ++px) {
      if (weights[0] >= edges[0].Bias && weights[1] >= edges[1].Bias && weights[2] >= edges[2].Bias) {
        std::uint32_t texel = kNoTextureTexel;
        if (texture != nullptr) {
          const std::int64_t tx = Modulo(FloorQuotient(u.At(weights), kSubtexelScale), width);
          const std::int64_t ty = Modulo(FloorQuotient(v.At(weights), kSubtexelScale), height);
          texel = texture->Texels().Argb[static_cast<std::size_t>(ty * width + tx)];
        }
        const std::uint32_t colour = flat ? v0.Diffuse : InterpolatedDiffuse(diffuse, weights, area);
        row[px] = BlendPixel(StageZero(texel, colour), row[px], context.Blend);
      }
      for (std::size_t k = 0; k < 3; ++k) weights[k] += edges[k].StepX;
    }
    for (Edge& edge : edges) edge.RowStart += edge.StepY;
  }
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right) + 1, static_cast<int>(bottom) + 1};
}

}  // namespace vintrel::software_device
