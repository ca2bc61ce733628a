/*
 * Hands out keyboard and mouse devices that enforce DirectInput's call order over a shared
 * InputSource. A device needs its data format set before Acquire, and must be acquired before its
 * state can be read; a broken rule throws Error with a DIERR status. Each read goes straight to
 * the source and is reshaped into DirectInput's record, with no copy kept in the device.
 */
#include "platform/linux/input/direct_input.h"

#include <string>
#include <utility>

#include "platform/error.h"

namespace vintrel::linux_backend {
namespace {

enum class DeviceKind { Keyboard, Mouse };

[[noreturn]] void Fail(std::int32_t status, const std::string& description) { throw Error(status, description); }

class LinuxInputDevice final : public DirectInputDevice8 {
 public:
  LinuxInputDevice(DeviceKind kind, std::shared_ptr<InputSource> source) : kind_(kind), source_(std::move(source)) {}

  void SetCommonDataFormat(std::int32_t format) override {
    if (acquired_) {
      Fail(DIERR_ACQUIRED, "The data format cannot be changed while the device is acquired");
    }
    const std::int32_t expected = kind_ == DeviceKind::Keyboard ? DIFORMAT_KEYBOARD : DIFORMAT_MOUSE;
    if (format != expected) {
      Fail(DIERR_INVALIDPARAM, std::string("The data format does not suit the ") + Name());
    }
    formatSet_ = true;
  }

  void SetCooperativeLevel(WindowHandle window, std::int32_t flags) override {
    // The flags are only checked, not stored, so the level chosen changes nothing in later reads.
    static_cast<void>(window);  // the whole display is read, whichever window has the focus
    // Each pair is masked out on its own: with both flags of a pair set, or neither, the result
    // equals neither single flag and is refused.
    const std::int32_t access = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const std::int32_t focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    const std::int32_t known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND;
    // Exactly one of each pair, and nothing else.
    if ((flags & ~known) != 0 || (access != DISCL_EXCLUSIVE && access != DISCL_NONEXCLUSIVE) ||
        (focus != DISCL_FOREGROUND && focus != DISCL_BACKGROUND)) {
      Fail(DIERR_INVALIDPARAM, "Invalid cooperative level " + std::to_string(flags));
    }
  }

  void Acquire() override {
    if (!formatSet_) {
      Fail(DIERR_INVALIDPARAM, std::string("The ") + Name() + " has no data format");
    }
    if (acquired_) {
      return;  // already acquired: nothing changes
    }
    if (kind_ == DeviceKind::Keyboard) {
      // Starting the source drops earlier presses and movement, so the first read after Acquire
      // reports none of them. acquired_ is set last: if the start throws, the device stays
      // unacquired.
      source_->StartKeyboard();
    } else {
      source_->StartPointer();
    }
    acquired_ = true;
  }

  // The source is not told, and the data format stays set, so a later Acquire works at once and
  // starts the source afresh.
  void Unacquire() override { acquired_ = false; }

  void GetDeviceStateKeyboard(DIKEYBOARDSTATE& state) override {
    RequireReadable(DeviceKind::Keyboard);
    // Reading consumes the presses gathered since the last reading, so a second call straight
    // after may no longer show a key that was tapped and released.
    const KeyBytes keys = source_->ReadKeyboard();
    for (std::size_t index = 0; index < keys.size(); ++index) {
      // DirectInput marks a key that is down with the high bit, so any non-zero source byte
      // becomes 0x80.
      state.key[index] = keys[index] != 0 ? std::uint8_t{0x80} : std::uint8_t{0};
    }
  }

  void GetDeviceStateMouse(DIMOUSESTATE& state) override {
    RequireReadable(DeviceKind::Mouse);
    const PointerReading reading = source_->ReadPointer();
    state.lX = reading.MoveX;
    state.lY = reading.MoveY;
    state.lZ = reading.Wheel;
    for (std::size_t index = 0; index < state.buttons.size(); ++index) {
      state.buttons[index] = reading.Buttons[index] ? std::uint8_t{0x80} : std::uint8_t{0};
    }
  }

 private:
  [[nodiscard]] const char* Name() const { return kind_ == DeviceKind::Keyboard ? "keyboard" : "mouse"; }

  // The kind is checked before acquisition, so asking a mouse for keyboard state gives
  // DIERR_INVALIDPARAM even when it is not acquired.
  void RequireReadable(DeviceKind formatAsked) const {
    // The record asked for must be the one the data format gives.
    if (formatAsked != kind_) {
      Fail(DIERR_INVALIDPARAM, std::string("The state asked for does not suit the ") + Name());
    }
    if (!acquired_) {
      Fail(DIERR_NOTACQUIRED, std::string("The ") + Name() + " is not acquired");
    }
  }

  DeviceKind kind_;
  std::shared_ptr<InputSource> source_;
  bool formatSet_ = false;
  bool acquired_ = false;
};

}  // namespace

LinuxDirectInput::LinuxDirectInput(std::shared_ptr<InputSource> source) : source_(std::move(source)) {}

// Every call makes a new device with its own format and acquisition state, but all share source_,
// so two keyboards would take presses from each other.
std::shared_ptr<DirectInputDevice8> LinuxDirectInput::CreateDevice(std::string_view guid) {
  if (guid == GUID_SysKeyboard) {
    return std::make_shared<LinuxInputDevice>(DeviceKind::Keyboard, source_);
  }
  if (guid == GUID_SysMouse) {
    return std::make_shared<LinuxInputDevice>(DeviceKind::Mouse, source_);
  }
  throw Error(DIERR_DEVICENOTREG, "No input device " + std::string(guid));
}

}  // namespace vintrel::linux_backend
