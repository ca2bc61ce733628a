/*
 * Gathers list and strip draws as plain triangles in one byte buffer, three vertices to a
 * triangle. The first draw into an empty batch sets the stride, and later draws must share it,
 * because every offset is counted in it. Append checks nothing itself, so the caller must ask
 * Accepts first.
 */
#include "platform/windows/triangle_batch.h"

#include <cstring>

#include "platform/directx.h"

namespace vintrel::windows_backend {

bool TriangleBatch::CanEverAccept(std::int32_t primitiveType, std::int32_t primitiveCount,
                                  std::int32_t stride) const {
  return (primitiveType == D3DPT_TRIANGLELIST || primitiveType == D3DPT_TRIANGLESTRIP) && primitiveCount > 0 && stride > 0 &&
         static_cast<std::size_t>(primitiveCount) <= maxTriangles_;
}

bool TriangleBatch::Accepts(std::int32_t primitiveType, std::int32_t primitiveCount, std::int32_t stride) const {
  // With a limit of 100 and 99 triangles held, a strip of 2 is refused here though CanEverAccept
  // allows it: it fits once the batch is cleared.
  return CanEverAccept(primitiveType, primitiveCount, stride) && (Empty() || stride == stride_) &&
         triangles_ + static_cast<std::size_t>(primitiveCount) <= maxTriangles_;
}

void TriangleBatch::Append(std::int32_t primitiveType, std::int32_t primitiveCount, const void* vertices,
                           std::int32_t stride) {
  if (Empty()) {
    stride_ = stride;
    vertices_.clear();
  }
  const auto* source = static_cast<const std::byte*>(vertices);
  const auto count = static_cast<std::size_t>(primitiveCount);
  const auto step = static_cast<std::size_t>(stride);
  std::size_t index = triangles_ * 3;
  // Sized before copying, since CopyVertex writes in place. Growing may move the buffer, so an
  // earlier Vertices span must not be kept.
  vertices_.resize((triangles_ + count) * 3 * step);
  if (primitiveType == D3DPT_TRIANGLELIST) {
    std::memcpy(vertices_.data() + index * step, source, count * 3 * step);
  } else {
    // A strip of 2 over vertices 0 to 3 becomes 0, 1, 2 and 1, 3, 2.
    for (std::size_t t = 0; t < count; ++t) {
      // Every other triangle of a strip runs the other way round; swapping its
      // last two vertices keeps the winding the strip gives it.
      const bool odd = (t % 2) == 1;
      CopyVertex(source + t * step, index++);
      CopyVertex(source + (t + (odd ? 2 : 1)) * step, index++);
      CopyVertex(source + (t + (odd ? 1 : 2)) * step, index++);
    }
  }
  triangles_ += count;
}

void TriangleBatch::CopyVertex(const std::byte* source, std::size_t index) {
  const auto step = static_cast<std::size_t>(stride_);
  std::memcpy(vertices_.data() + index * step, source, step);
}

void TriangleBatch::Clear() {
  triangles_ = 0;
  vertices_.clear();
}

}  // namespace vintrel::windows_backend
