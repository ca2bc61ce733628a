// Where the saver's 640 x 480 frame lies on monitors of other sizes, and
// where its vertices land there.
#include <cstring>
#include <string>
#include <vector>

#include "groups.h"
#include "platform/windows/monitor_fit.h"

namespace vintrel::windows_checks {
namespace {

template <typename Number>
std::string Text(const std::vector<Number>& numbers) {
  std::string text;
  for (const Number number : numbers) {
    text += (text.empty() ? "" : ", ") + std::to_string(number);
  }
  return text;
}

}  // namespace

void CheckMonitorFit(Findings& check, const Arguments&) {
  using windows_backend::FitFrame;
  using windows_backend::FrameFit;
  struct Case {
    int Width, Height;
    FrameFit Expected;  // left, top, width, height
  };
  const Case kCases[] = {
      {640, 480, {0, 0, 640, 480}},        // the frame's own size
      {800, 600, {0, 0, 800, 600}},        // the same shape, larger
      {1920, 1080, {240, 0, 1440, 1080}},  // wider: bands left and right
      {1280, 1024, {0, 32, 1280, 960}},    // taller: bands above and below
      {1080, 1920, {0, 555, 1080, 810}},   // a monitor turned on its side
      {1366, 768, {171, 0, 1024, 768}},    // bands of an odd width
      {641, 480, {0, 0, 640, 480}},        // a pixel to spare
      {3, 2, {0, 0, 3, 2}},                // tiny: never empty
      {0, 600, {0, 0, 0, 0}},              // no monitor at all
  };
  for (const Case& c : kCases) {
    const FrameFit fit = FitFrame(640, 480, c.Width, c.Height);
    const std::string name = "on " + std::to_string(c.Width) + " x " + std::to_string(c.Height);
    check.Equal(Text(std::vector<int>{fit.Left, fit.Top, fit.Width, fit.Height}),
                Text(std::vector<int>{c.Expected.Left, c.Expected.Top, c.Expected.Width, c.Expected.Height}),
                name);
  }

  // The frame's edges land on the fit's edges; pixel centres on whole
  // coordinates on both.
  const FrameFit fit = FitFrame(640, 480, 1920, 1080);
  check.Equal(fit.MapX(-0.5F), 239.5F, "the frame's left edge on 1920 x 1080");
  check.Equal(fit.MapX(639.5F), 1679.5F, "the frame's right edge on 1920 x 1080");
  check.Equal(fit.MapY(479.5F), 1079.5F, "the frame's bottom edge on 1920 x 1080");
  check.Equal(fit.MapX(10.0F), 263.125F, "the backdrop's left edge on 1920 x 1080");
  const FrameFit same = FitFrame(640, 480, 640, 480);
  check.Equal(same.MapX(318.25F), 318.25F, "on a monitor of the frame's size nothing moves");

  // Vertices of 32 bytes, x and y first: moved; the rest of each kept.
  struct Vertex {
    float X, Y, Z, Rhw;
    std::uint32_t Colour, Specular;
    float U, V;
  };
  std::vector<Vertex> vertices{{10, 10, 0.5F, 1, 0x00FFFFFF, 0, 0.25F, 0.75F}, {640, 480, 0, 1, 7, 0, 1, 1}};
  std::vector<std::byte> bytes(vertices.size() * sizeof(Vertex));
  std::memcpy(bytes.data(), vertices.data(), bytes.size());
  MapPositions(FitFrame(640, 480, 800, 600), bytes, sizeof(Vertex));
  std::memcpy(vertices.data(), bytes.data(), bytes.size());
  check.Equal(Text(std::vector<float>{vertices[0].X, vertices[0].Y, vertices[1].X, vertices[1].Y}),
              Text(std::vector<float>{12.625F, 12.625F, 800.125F, 600.125F}),
              "vertices moved onto 800 x 600");
  check.Equal(Text(std::vector<float>{vertices[0].Z, vertices[0].Rhw, vertices[0].U, vertices[0].V}),
              Text(std::vector<float>{0.5F, 1, 0.25F, 0.75F}), "the rest of a vertex kept");
  check.Equal(vertices[0].Colour, std::uint32_t{0x00FFFFFF}, "the colour kept");
}

}  // namespace vintrel::windows_checks
