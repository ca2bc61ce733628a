#pragma once
// Consecutive draws of one frame with the same texture and states, gathered
// into a single triangle list so that thousands of small quads cost one draw
// call. Strips are unrolled into independent triangles with their winding
// kept, so the rasterised pixels are the same as drawing them one by one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vintrel::windows_backend {

class TriangleBatch {
 public:
  // At most this many triangles are gathered before the batch must be drawn.
  explicit TriangleBatch(std::size_t maxTriangles) : maxTriangles_(maxTriangles) {}

  // Whether a draw of this kind can join: a triangle list or strip of at
  // least one triangle with the batch's vertex stride, fitting in what is
  // left of the batch.
  [[nodiscard]] bool Accepts(std::int32_t primitiveType, std::int32_t primitiveCount, std::int32_t stride) const;
  // Whether a draw of this kind could join an empty batch.
  [[nodiscard]] bool CanEverAccept(std::int32_t primitiveType, std::int32_t primitiveCount,
                                   std::int32_t stride) const;

  // Copies the draw's triangles (the caller's memory is read now). Requires
  // Accepts or, for an empty batch, CanEverAccept.
  void Append(std::int32_t primitiveType, std::int32_t primitiveCount, const void* vertices, std::int32_t stride);

  [[nodiscard]] bool Empty() const { return triangles_ == 0; }
  [[nodiscard]] std::size_t Triangles() const { return triangles_; }
  [[nodiscard]] std::int32_t Stride() const { return stride_; }
  [[nodiscard]] std::span<const std::byte> Vertices() const { return vertices_; }
  // Forgets the gathered triangles, keeping the memory for the next frame.
  void Clear();

 private:
  void CopyVertex(const std::byte* source, std::size_t index);

  std::size_t maxTriangles_;
  std::size_t triangles_ = 0;
  std::int32_t stride_ = 0;
  std::vector<std::byte> vertices_;
};

}  // namespace vintrel::windows_backend
