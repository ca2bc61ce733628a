/*
 * Turns pictures written out as ARGB numbers into real BMP files, so that tests can send them
 * through code that reads from disk. MakePicture wraps the numbers, Bmp24 encodes them and
 * WriteFile stores the bytes, usually under the path of a TemporaryFolder. The numbers run row by
 * row from the top, and there must be Width times Height of them, as Bmp24 indexes them by those
 * two sizes.
 */
#pragma once
// Pictures made in the tests themselves: 24-bit BMP bytes and texel grids.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace vintrel::test {

// A 24-bit BMP of the picture's colours (alpha dropped), stored bottom-up
// with rows padded to four bytes, or top-down when asked.
inline std::vector<std::uint8_t> Bmp24(const Picture& picture, bool topDown = false) {
  // Rounds up to a multiple of four: width 2 gives 6 + 3 = 9, masked to 8.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.Width) * 3U + 3U) & ~3U;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(picture.Height);
  std::vector<std::uint8_t> bytes;
  // Low byte first, as BMP demands, whatever the byte order of the host.
  auto put16 = [&](std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8U));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFFU);
    put16(v >> 16U);
  };
  bytes.push_back('B');
  bytes.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte information header, so the pixels start there
  // too. A 3 x 2 picture makes 54 + 24 = 78 bytes.
  put32(54 + imageBytes);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(picture.Width));
  // A negative height is how a BMP says that its first stored row is the top one.
  put32(topDown ? static_cast<std::uint32_t>(-picture.Height) : static_cast<std::uint32_t>(picture.Height));
  put16(1);
  put16(24);
  put32(0);
  put32(imageBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (std::int32_t row = 0; row < picture.Height; ++row) {
    const std::int32_t y = topDown ? row : picture.Height - 1 - row;
    for (std::int32_t x = 0; x < picture.Width; ++x) {
      const std::uint32_t argb = picture.Argb[static_cast<std::size_t>(y * picture.Width + x)];
      bytes.push_back(static_cast<std::uint8_t>(argb));
      bytes.push_back(static_cast<std::uint8_t>(argb >> 8U));
      bytes.push_back(static_cast<std::uint8_t>(argb >> 16U));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(picture.Width) * 3U; pad < rowBytes; ++pad) {
      bytes.push_back(0);
    }
  }
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Picture MakePicture(std::int32_t width, std::int32_t height, std::vector<std::uint32_t> argb) {
  return Picture{width, height, std::move(argb)};
}

// A private folder that goes away with the test.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vintrel-device-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern is read again only
    // after the call.
    path_ = mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  ~TemporaryFolder() {
    // The error code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, while the other still uses it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vintrel::test
