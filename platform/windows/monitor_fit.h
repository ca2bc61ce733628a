#pragma once
// Where the saver's frame lies on a monitor of another size: as large as
// fits with its aspect kept, centred, black bands beside or above and below
// it. Positions follow Direct3D's rule that pixel centres lie on whole
// coordinates, so an edge of the frame's pixel grid lands on an edge of the
// monitor's.

#include <cstddef>
#include <span>

namespace vintrel::windows_backend {

struct FrameFit {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  // Monitor pixels to a frame pixel.
  float ScaleX = 1;
  float ScaleY = 1;

  // A pre-transformed vertex's position on the frame, on the monitor.
  [[nodiscard]] float MapX(float x) const { return static_cast<float>(Left) + (x + 0.5F) * ScaleX - 0.5F; }
  [[nodiscard]] float MapY(float y) const { return static_cast<float>(Top) + (y + 0.5F) * ScaleY - 0.5F; }
};

// A frame of frameWidth x frameHeight on a monitor of monitorWidth x
// monitorHeight pixels; an empty fit where either is empty.
[[nodiscard]] FrameFit FitFrame(int frameWidth, int frameHeight, int monitorWidth, int monitorHeight);

// Moves pre-transformed vertices (each `stride` bytes, x and y the first two
// floats) from the frame onto the monitor, in place.
void MapPositions(const FrameFit& fit, std::span<std::byte> vertices, std::size_t stride);

}  // namespace vintrel::windows_backend
