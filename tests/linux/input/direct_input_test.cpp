/*
 * Checks the DirectInput devices of the Linux backend without real hardware, by putting a scripted
 * source beneath them. A test sets the source's readings or start counters, drives a device
 * through format, cooperative level, acquire and read, and compares the records or the error
 * number that comes out. The source is shared between fixture and device, so a reading changed
 * after setup is what the next state call returns. The order of calls is itself under test: a
 * format comes before acquiring, and acquiring before reading.
 */
#include "platform/linux/input/direct_input.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/error.h"

namespace vintrel::linux_backend {
namespace {

// Hands out readings the test sets, and counts fresh starts.
class ScriptedSource final : public InputSource {
 public:
  KeyBytes ReadKeyboard() override { return keys; }
  void StartKeyboard() override { ++keyboardStarts; }
  PointerReading ReadPointer() override { return pointer; }
  void StartPointer() override { ++pointerStarts; }

  KeyBytes keys{};
  PointerReading pointer;
  int keyboardStarts = 0;
  int pointerStarts = 0;
};

// Turns a call's outcome into a number that can be compared: the number of a thrown Error, or 0
// when the call returns normally. Any other exception passes through and fails the test.
template <typename Call>
std::int32_t StatusOf(Call&& call) {
  try {
    call();
  } catch (const Error& error) {
    return error.Number();
  }
  return 0;
}

class DirectInputTest : public testing::Test {
 protected:
  // Members are initialized in the order they are declared: input needs the source, and both
  // devices need input, so this order must stay.
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  LinuxDirectInput input{source};
  std::shared_ptr<DirectInputDevice8> keyboard = input.CreateDevice(GUID_SysKeyboard);
  std::shared_ptr<DirectInputDevice8> mouse = input.CreateDevice(GUID_SysMouse);

  // Leaves both devices acquired. The format has to be set before Acquire, which otherwise fails
  // with DIERR_INVALIDPARAM, as ReadingNeedsAnAcquiredDevice shows.
  void SetUpAsTheSaverDoes() {
    keyboard->SetCommonDataFormat(DIFORMAT_KEYBOARD);
    keyboard->SetCooperativeLevel(1, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    keyboard->Acquire();
    mouse->SetCommonDataFormat(DIFORMAT_MOUSE);
    mouse->SetCooperativeLevel(1, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    mouse->Acquire();
  }
};

TEST_F(DirectInputTest, OnlyTheSystemKeyboardAndMouseExist) {
  EXPECT_EQ(StatusOf([&] { input.CreateDevice("GUID_Joystick"); }), DIERR_DEVICENOTREG);
  // Differs from the accepted name only in case, so names are matched exactly.
  EXPECT_EQ(StatusOf([&] { input.CreateDevice("guid_syskeyboard"); }), DIERR_DEVICENOTREG);
}

TEST_F(DirectInputTest, EachDeviceTakesOnlyItsOwnDataFormat) {
  EXPECT_EQ(StatusOf([&] { keyboard->SetCommonDataFormat(DIFORMAT_MOUSE); }), DIERR_INVALIDPARAM);
  EXPECT_EQ(StatusOf([&] { mouse->SetCommonDataFormat(DIFORMAT_KEYBOARD); }), DIERR_INVALIDPARAM);
  EXPECT_EQ(StatusOf([&] { mouse->SetCommonDataFormat(0); }), DIERR_INVALIDPARAM);
  EXPECT_EQ(StatusOf([&] { keyboard->SetCommonDataFormat(DIFORMAT_KEYBOARD); }), 0);
  EXPECT_EQ(StatusOf([&] { mouse->SetCommonDataFormat(DIFORMAT_MOUSE); }), 0);
}

TEST_F(DirectInputTest, CooperativeLevelNeedsOneAccessAndOneFocusFlag) {
  struct LevelCase {
    std::int32_t flags;
    bool accepted;
  };
  // A valid level has exactly one of exclusive and nonexclusive and exactly one of foreground and
  // background. A missing half, both flags of a pair, or an extra bit such as 0x10 beside a valid
  // pair is refused.
  const LevelCase cases[] = {
      {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, true},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, true},
      {DISCL_EXCLUSIVE | DISCL_FOREGROUND, true},
      {0, false},
      {DISCL_NONEXCLUSIVE, false},
      {DISCL_BACKGROUND, false},
      {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, false},
      {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, false},
      {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND | 0x10, false},
  };
  for (const LevelCase& c : cases) {
    EXPECT_EQ(StatusOf([&] { keyboard->SetCooperativeLevel(1, c.flags); }), c.accepted ? 0 : DIERR_INVALIDPARAM)
        << "flags " << c.flags;
  }
}

TEST_F(DirectInputTest, ReadingNeedsAnAcquiredDevice) {
  DIKEYBOARDSTATE keys;
  DIMOUSESTATE pointer;
  EXPECT_EQ(StatusOf([&] { keyboard->Acquire(); }), DIERR_INVALIDPARAM) << "no data format yet";
  keyboard->SetCommonDataFormat(DIFORMAT_KEYBOARD);
  mouse->SetCommonDataFormat(DIFORMAT_MOUSE);
  // A format alone isn't enough. The error is now DIERR_NOTACQUIRED, unlike the DIERR_INVALIDPARAM
  // for acquiring without a format.
  EXPECT_EQ(StatusOf([&] { keyboard->GetDeviceStateKeyboard(keys); }), DIERR_NOTACQUIRED);
  EXPECT_EQ(StatusOf([&] { mouse->GetDeviceStateMouse(pointer); }), DIERR_NOTACQUIRED);
  keyboard->Acquire();
  mouse->Acquire();
  EXPECT_EQ(StatusOf([&] { keyboard->GetDeviceStateKeyboard(keys); }), 0);
  EXPECT_EQ(StatusOf([&] { mouse->GetDeviceStateMouse(pointer); }), 0);
  keyboard->Unacquire();
  mouse->Unacquire();
  EXPECT_EQ(StatusOf([&] { keyboard->GetDeviceStateKeyboard(keys); }), DIERR_NOTACQUIRED);
  EXPECT_EQ(StatusOf([&] { mouse->GetDeviceStateMouse(pointer); }), DIERR_NOTACQUIRED);
  EXPECT_EQ(StatusOf([&] { mouse->Unacquire(); }), 0) << "unacquiring twice does nothing";
}

TEST_F(DirectInputTest, TheStateAskedForMustSuitTheDevice) {
  // Both devices are acquired first, so the refusals below come from the wrong kind of record and
  // not from a missing Acquire.
  SetUpAsTheSaverDoes();
  DIKEYBOARDSTATE keys;
  DIMOUSESTATE pointer;
  EXPECT_EQ(StatusOf([&] { mouse->GetDeviceStateKeyboard(keys); }), DIERR_INVALIDPARAM);
  EXPECT_EQ(StatusOf([&] { keyboard->GetDeviceStateMouse(pointer); }), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, TheFormatIsFixedWhileAcquired) {
  SetUpAsTheSaverDoes();
  // Even setting the same format again is refused while the device is acquired.
  EXPECT_EQ(StatusOf([&] { keyboard->SetCommonDataFormat(DIFORMAT_KEYBOARD); }), DIERR_ACQUIRED);
  keyboard->Unacquire();
  EXPECT_EQ(StatusOf([&] { keyboard->SetCommonDataFormat(DIFORMAT_KEYBOARD); }), 0);
}

TEST_F(DirectInputTest, AcquiringStartsTheCountAfreshOnlyWhenNotYetAcquired) {
  SetUpAsTheSaverDoes();
  // The setup acquires each device once, so both counters stand at 1 before the steps below.
  EXPECT_EQ(source->keyboardStarts, 1);
  EXPECT_EQ(source->pointerStarts, 1);
  mouse->Acquire();  // already acquired: the running count is kept
  EXPECT_EQ(source->pointerStarts, 1);
  mouse->Unacquire();
  mouse->Acquire();
  // One start from the setup and one from acquiring again after Unacquire; the repeated Acquire in
  // between added none. The keyboard's counter stays at 1 because the devices start separately.
  EXPECT_EQ(source->pointerStarts, 2);
  EXPECT_EQ(source->keyboardStarts, 1);
}

TEST_F(DirectInputTest, ReadingsFillTheDirectInputRecords) {
  SetUpAsTheSaverDoes();
  // Two different non-zero values, 1 and 7, must both come out as 0x80: the source's byte only
  // says whether a key is down.
  source->keys[0x1E] = 1;
  source->keys[0xC8] = 7;
  source->pointer = PointerReading{-3, 4, 240, {false, true, false, true}};
  DIKEYBOARDSTATE keys;
  keys.key.fill(0x55);  // stale content must be overwritten
  keyboard->GetDeviceStateKeyboard(keys);
  // Walks the whole record, so a key that kept its stale 0x55 or was set by mistake is caught as
  // well.
  for (std::size_t index = 0; index < keys.key.size(); ++index) {
    const bool down = index == 0x1E || index == 0xC8;
    EXPECT_EQ(keys.key[index], down ? 0x80 : 0) << "key " << index;
  }
  DIMOUSESTATE pointer;
  mouse->GetDeviceStateMouse(pointer);
  // Movement and wheel pass through unchanged, sign included, while each button's bool becomes
  // 0x80 or 0.
  EXPECT_EQ(pointer.lX, -3);
  EXPECT_EQ(pointer.lY, 4);
  EXPECT_EQ(pointer.lZ, 240);
  EXPECT_EQ(pointer.buttons, (std::array<std::uint8_t, 4>{0, 0x80, 0, 0x80}));
}

}  // namespace
}  // namespace vintrel::linux_backend
