#pragma once
// Vertices as the saver hands them to the device: 32-byte records of the
// pre-transformed format, white, rhw 1.

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/software_device/raster_vertex.h"

namespace vintrel::test {

using software_device::VertexRecord;

inline constexpr std::uint32_t kWhite = 0x00FFFFFFU;

inline VertexRecord Vertex(float x, float y, float u = 0, float v = 0, std::uint32_t diffuse = kWhite) {
  return VertexRecord{x, y, 0.0F, 1.0F, diffuse, 0, u, v};
}

// Corners top left, top right, bottom left, bottom right: a clockwise strip.
inline std::array<VertexRecord, 4> Quad(float left, float top, float right, float bottom, float u0 = 0, float v0 = 0,
                                        float u1 = 1, float v1 = 1, std::uint32_t diffuse = kWhite) {
  return {Vertex(left, top, u0, v0, diffuse), Vertex(right, top, u1, v0, diffuse),
          Vertex(left, bottom, u0, v1, diffuse), Vertex(right, bottom, u1, v1, diffuse)};
}

// A random coordinate in [low, high): mostly fractional, sometimes whole or
// on a half, the cases that edges hit.
inline float EdgeProneCoordinate(std::mt19937& random, float low, float high) {
  const float value = std::uniform_real_distribution<float>(low, high)(random);
  switch (random() % 4) {
    case 0:
      return std::round(value);
    case 1:
      return std::round(value * 2.0F) / 2.0F;
    default:
      return value;
  }
}

// The 4 x 4 square of a flake centred at (x, y), computed as the saver does.
inline std::array<VertexRecord, 4> FlakeQuad(float x, float y) { return Quad(x - 2.0F, y - 2.0F, x + 2.0F, y + 2.0F); }

inline constexpr std::array<VertexRecord, 4> kBackdropQuad{
    VertexRecord{10, 10, 0, 1, kWhite, 0, 0, 0}, VertexRecord{640, 10, 0, 1, kWhite, 0, 1, 0},
    VertexRecord{10, 480, 0, 1, kWhite, 0, 0, 1}, VertexRecord{640, 480, 0, 1, kWhite, 0, 1, 1}};

}  // namespace vintrel::test
