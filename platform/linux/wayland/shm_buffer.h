#pragma once
// One wl_shm buffer in memory shared with the compositor: 32-bit XRGB
// pixels, which every compositor takes, or 16-bit R5G6B5, the frame's own,
// at half the memory where the compositor takes them. Once attached and committed it is the compositor's until it
// says it released it: only then is it drawn into again.

#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace vintrel::linux_backend::wayland {

enum class PixelFormat { Xrgb8888, Rgb565 };

class ShmBuffer {
 public:
  // Null when the memory can't be had (the caller shows nothing this time).
  static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height, PixelFormat format);

  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;
  ~ShmBuffer();

  [[nodiscard]] wl_buffer* Get() const noexcept { return buffer_; }
  [[nodiscard]] void* Pixels() const noexcept { return pixels_; }
  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] int Height() const noexcept { return height_; }
  [[nodiscard]] int Pitch() const noexcept { return pitch_; }

  [[nodiscard]] bool Busy() const noexcept { return busy_; }
  // Attached and committed: the compositor's until it lets go.
  void HandOver() noexcept { busy_ = true; }

  [[nodiscard]] static int BytesPerPixel(PixelFormat format) noexcept { return format == PixelFormat::Rgb565 ? 2 : 4; }
  // The pixel of 8-bit red, green, blue.
  static std::uint32_t XrgbPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (std::uint32_t{red} << 16U) | (std::uint32_t{green} << 8U) | blue;
  }
  static std::uint32_t Rgb565Pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return ((std::uint32_t{red} >> 3U) << 11U) | ((std::uint32_t{green} >> 2U) << 5U) | (std::uint32_t{blue} >> 3U);
  }

 private:
  ShmBuffer() = default;
  static void Released(void* data, wl_buffer* buffer);

  wl_buffer* buffer_ = nullptr;
  void* pixels_ = nullptr;
  std::size_t size_ = 0;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  bool busy_ = false;
};

}  // namespace vintrel::linux_backend::wayland
