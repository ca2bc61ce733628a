#include "platform/linux/input/key_codes.h"

#include <array>
#include <utility>

namespace vintrel::linux_backend {
namespace {

constexpr unsigned kEvdevOffset = 8;
// Kernel codes 1 (Escape) to 83 (keypad period) are the PC scan codes, which
// are DirectInput's codes too.
constexpr unsigned kLastScanCodeKey = 83;

// Kernel key code -> DirectInput code, for the keys past the scan-code block.
constexpr std::array<std::pair<unsigned, std::uint8_t>, 31> kExtendedKeys{{
    {86, 0x56},   // 102nd key (< > |)
    {87, 0x57},   // F11
    {88, 0x58},   // F12
    {89, 0x73},   // Ro
    {92, 0x79},   // Henkan
    {93, 0x70},   // Katakana/Hiragana
    {94, 0x7B},   // Muhenkan
    {96, 0x9C},   // keypad Enter
    {97, 0x9D},   // right Ctrl
    {98, 0xB5},   // keypad /
    {99, 0xB7},   // SysRq / Print
    {100, 0xB8},  // right Alt
    {102, 0xC7},  // Home
    {103, 0xC8},  // Up
    {104, 0xC9},  // Page Up
    {105, 0xCB},  // Left
    {106, 0xCD},  // Right
    {107, 0xCF},  // End
    {108, 0xD0},  // Down
    {109, 0xD1},  // Page Down
    {110, 0xD2},  // Insert
    {111, 0xD3},  // Delete
    {113, 0xA0},  // Mute
    {114, 0xAE},  // Volume down
    {115, 0xB0},  // Volume up
    {116, 0xDE},  // Power
    {117, 0x8D},  // keypad =
    {119, 0xC5},  // Pause
    {125, 0xDB},  // left Windows
    {126, 0xDC},  // right Windows
    {127, 0xDD},  // Menu
}};

}  // namespace

std::uint8_t DirectInputKeyOf(unsigned xKeyCode) {
  if (xKeyCode < kEvdevOffset) {
    return 0;
  }
  const unsigned kernelCode = xKeyCode - kEvdevOffset;
  if (kernelCode >= 1 && kernelCode <= kLastScanCodeKey) {
    return static_cast<std::uint8_t>(kernelCode);
  }
  for (const auto& [code, directInputCode] : kExtendedKeys) {
    if (code == kernelCode) {
      return directInputCode;
    }
  }
  return 0;
}

}  // namespace vintrel::linux_backend
