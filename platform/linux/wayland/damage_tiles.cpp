/*
 * Marks every grid tile a drawn rectangle reaches, then turns each unbroken stretch of marks in a
 * row into one rectangle, so overlapping input never gives overlapping output.
 */
#include "platform/linux/wayland/damage_tiles.h"

#include <algorithm>

namespace vintrel::linux_backend {

std::vector<ScreenRect> DamageTiles(std::span<const ScreenRect> drawn, int width, int height, int tile) {
  std::vector<ScreenRect> runs;
  if (width <= 0 || height <= 0 || tile <= 0) {
    return runs;
  }
  // Rounded up so that a partial edge tile counts: width 100 with tile 32 gives 4 columns, the
  // last 4 pixels wide.
  const int columns = (width + tile - 1) / tile;
  const int rows = (height + tile - 1) / tile;
  std::vector<bool> touched(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  for (const ScreenRect& rect : drawn) {
    const int x0 = std::max(rect.X, 0), y0 = std::max(rect.Y, 0);
    const int x1 = std::min(rect.X + rect.Width, width), y1 = std::min(rect.Y + rect.Height, height);
    if (x0 >= x1 || y0 >= y1) continue;
    // x1 and y1 are exclusive, hence the minus one: with tile 32, a rectangle ending at 64 reaches
    // column 1, not 2.
    for (int row = y0 / tile; row <= (y1 - 1) / tile; ++row) {
      for (int column = x0 / tile; column <= (x1 - 1) / tile; ++column) {
        touched[static_cast<std::size_t>(row * columns + column)] = true;
      }
    }
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns;) {
      if (!touched[static_cast<std::size_t>(row * columns + column)]) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < columns && touched[static_cast<std::size_t>(row * columns + column)]) ++column;
      const int x = first * tile, y = row * tile;
      runs.push_back({x, y, std::min(column * tile, width) - x, std::min(y + tile, height) - y});
    }
  }
  return runs;
}

}  // namespace vintrel::linux_backend
