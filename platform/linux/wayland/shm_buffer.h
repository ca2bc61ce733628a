#pragma once
// One wl_shm buffer of 32-bit XRGB pixels in memory shared with the
// compositor, opaque: the unused byte is 0xFF, as screenshot and screencast
// tools that read it as alpha expect. Once attached and committed it is the compositor's until it
// says it released it: only then is it drawn into again.

#include <cstdint>
#include <memory>
#include <string>

struct wl_buffer;
struct wl_shm;

namespace vintrel::linux_backend::wayland {

class ShmBuffer {
 public:
  // Null when the memory can't be had; `failure` then says why, as the
  // saver's message says it (out of memory, the file-size limit, a buffer
  // larger than the protocol can tell).
  static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height, std::string& failure);

  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;
  ~ShmBuffer();

  [[nodiscard]] wl_buffer* Get() const noexcept { return buffer_; }
  [[nodiscard]] std::uint32_t* Pixels() const noexcept { return pixels_; }
  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] int Height() const noexcept { return height_; }
  [[nodiscard]] int Pitch() const noexcept { return width_ * 4; }

  [[nodiscard]] bool Busy() const noexcept { return busy_; }
  // Attached and committed: the compositor's until it lets go.
  void HandOver() noexcept { busy_ = true; }

  // The XRGB pixel of 8-bit red, green, blue, its unused byte 0xFF.
  static std::uint32_t Pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return 0xFF000000U | (std::uint32_t{red} << 16U) | (std::uint32_t{green} << 8U) | blue;
  }

 private:
  ShmBuffer() = default;
  static void Released(void* data, wl_buffer* buffer);

  wl_buffer* buffer_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::size_t size_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool busy_ = false;
};

}  // namespace vintrel::linux_backend::wayland
