/*
 * Pins the table that turns X key codes into DirectInput key codes. X codes are the kernel's plus
 * 8, so Escape, 9, is kernel code 1 and gives 0x01.
 */
#include "platform/linux/input/key_codes.h"

#include <gtest/gtest.h>

namespace vintrel::linux_backend {
namespace {

struct KeyCase {
  const char* key;
  unsigned xKeyCode;
  std::uint8_t directInputCode;
};

TEST(DirectInputKeyOfTest, MapsTheKeysOfAPcKeyboard) {
  // Many codes equal the kernel's, such as "a": 38 - 8 = 30 = 0x1E. Others need a real table: Up
  // is 111 - 8 = 103, yet gives 0xC8.
  const KeyCase cases[] = {
      {"Escape", 9, 0x01},     {"1", 10, 0x02},          {"Return", 36, 0x1C},   {"a", 38, 0x1E},
      {"Control_L", 37, 0x1D}, {"Shift_L", 50, 0x2A},    {"Alt_L", 64, 0x38},    {"space", 65, 0x39},
      {"KP_Decimal", 91, 0x53}, {"F11", 95, 0x57},       {"F12", 96, 0x58},      {"KP_Enter", 104, 0x9C},
      {"Control_R", 105, 0x9D}, {"Alt_R", 108, 0xB8},    {"Up", 111, 0xC8},      {"Left", 113, 0xCB},
      {"Delete", 119, 0xD3},    {"Pause", 127, 0xC5},    {"Super_L", 133, 0xDB}, {"Menu", 135, 0xDD},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DirectInputKeyOf(c.xKeyCode), c.directInputCode) << c.key;
  }
}

TEST(DirectInputKeyOfTest, KeysWithoutACodeReadAsCodeZero) {
  // Below the offset of 8, where subtracting it would wrap around in unsigned arithmetic.
  EXPECT_EQ(DirectInputKeyOf(0), 0);
  EXPECT_EQ(DirectInputKeyOf(8), 0);    // kernel code 0: no key
  EXPECT_EQ(DirectInputKeyOf(92), 0);   // kernel 84: unassigned
  EXPECT_EQ(DirectInputKeyOf(255), 0);  // far media keys
}

}  // namespace
}  // namespace vintrel::linux_backend
