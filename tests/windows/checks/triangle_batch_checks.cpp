// Unrolling strips into a triangle list keeps every triangle's vertices and
// winding; the batch takes only what it can draw as one list.
#include <cstring>

#include "groups.h"
#include "platform/windows/triangle_batch.h"

namespace vintrel::windows_checks {
namespace {

// Id marks which source vertex a copy came from; the padding brings the vertex to the 32 bytes
// that the Append calls pass as stride.
struct Vertex {
  float Id;
  float Padding[7];
};
static_assert(sizeof(Vertex) == 32);

// Vertices() is a run of bytes, so the walk advances by sizeof(Vertex) and copies each one out,
// which avoids reading a float through a possibly misaligned pointer. It fits only batches filled
// with stride 32.
std::vector<float> Ids(const windows_backend::TriangleBatch& batch) {
  std::vector<float> ids;
  const auto vertices = batch.Vertices();
  for (std::size_t offset = 0; offset < vertices.size(); offset += sizeof(Vertex)) {
    Vertex vertex{};
    std::memcpy(&vertex, vertices.data() + offset, sizeof vertex);
    ids.push_back(vertex.Id);
  }
  return ids;
}

// A space follows each id, the last one too, which is why the expected texts end in a space.
std::string Text(const std::vector<float>& ids) {
  std::string text;
  for (float id : ids) {
    text += std::to_string(static_cast<int>(id)) + " ";
  }
  return text;
}

}  // namespace

void CheckTriangleBatch(Findings& check, const Arguments&) {
  using windows_backend::TriangleBatch;
  constexpr std::int32_t kList = 4;
  constexpr std::int32_t kStrip = 5;
  constexpr std::int32_t kFan = 6;
  Vertex vertices[8]{};
  for (int i = 0; i < 8; ++i) {
    vertices[i].Id = static_cast<float>(i);
  }

  struct UnrollCase {
    const char* Name;
    std::int32_t Type;
    std::int32_t Count;
    const char* Expected;
  };
  // Odd triangles of a strip swap their last two vertices: same winding.
  const UnrollCase kCases[] = {
      {"one quad as a strip", kStrip, 2, "0 1 2 1 3 2 "},
      {"a strip of three", kStrip, 3, "0 1 2 1 3 2 2 3 4 "},
      {"a strip of one", kStrip, 1, "0 1 2 "},
      {"a list", kList, 2, "0 1 2 3 4 5 "},
  };
  // For the strip of three, triangle 1 covers vertices 1, 2, 3 and comes out as 1 3 2, while
  // triangle 2 is even and stays 2 3 4. A list passes through unchanged.
  for (const UnrollCase& c : kCases) {
    TriangleBatch batch(100);
    batch.Append(c.Type, c.Count, vertices, 32);
    check.Equal(Text(Ids(batch)), std::string(c.Expected), c.Name);
    check.Equal(batch.Triangles(), static_cast<std::size_t>(c.Count), std::string(c.Name) + ": triangles");
  }

  // Draws accumulate in order; the caller's memory is copied at once.
  TriangleBatch batch(5);
  batch.Append(kStrip, 2, vertices, 32);
  // Only the second draw may show the 7; a batch that kept a pointer to the caller's vertices
  // would show it in both.
  vertices[0].Id = 7;
  batch.Append(kStrip, 2, vertices, 32);
  check.Equal(Text(Ids(batch)), std::string("0 1 2 1 3 2 7 1 2 1 3 2 "), "two quads, copied when appended");
  // The batch holds 2 + 2 = 4 of 5 triangles: two more would make 6, one more makes exactly 5.
  check.Expect(!batch.Accepts(kStrip, 2, 32), "a full batch takes no more than its limit");
  check.Expect(batch.Accepts(kStrip, 1, 32), "a batch takes what still fits");
  check.Expect(!batch.Accepts(kStrip, 1, 28), "a batch keeps its stride");
  batch.Clear();
  check.Expect(batch.Empty() && batch.Vertices().empty(), "cleared");
  check.Expect(batch.Accepts(kStrip, 1, 28), "an empty batch takes any stride");

  struct RefusedCase {
    const char* Name;
    std::int32_t Type;
    std::int32_t Count;
    std::int32_t Stride;
  };
  const RefusedCase kRefused[] = {
      {"a fan", kFan, 2, 32},
      {"a point list", 1, 2, 32},
      {"no triangle", kStrip, 0, 32},
      {"a negative count", kStrip, -1, 32},
      {"no stride", kStrip, 2, 0},
      {"more than one draw may hold", kList, 6, 32},
  };
  for (const RefusedCase& c : kRefused) {
    // With nothing stored yet, neither fill level nor an earlier stride can cause the refusal, so
    // it comes from the draw itself; the last case asks for 6 triangles where the limit is 5.
    const TriangleBatch empty(5);
    check.Expect(!empty.CanEverAccept(c.Type, c.Count, c.Stride), std::string("refuses ") + c.Name);
  }
}

}  // namespace vintrel::windows_checks
