#pragma once
// DirectInput 8 and its keyboard and mouse devices behind the program's
// interfaces. The mouse's readings leave out what the system reports for a
// resting pointer (pointer_stillness.h), the keyboard's the keys already
// held as it was acquired (keys_held_at_start.h). A change of the display
// (display_changes.h) lets the pointer settle anew.

#include <memory>

#include "platform/directx.h"
#include "platform/windows/com_ptr.h"
#include "platform/windows/display_changes.h"
#include "platform/windows/keys_held_at_start.h"
#include "platform/windows/pointer_stillness.h"

struct IDirectInput8W;
struct IDirectInputDevice8W;

namespace vintrel::windows_backend {

class WindowsInputDevice final : public DirectInputDevice8 {
 public:
  WindowsInputDevice(ComPtr<IDirectInputDevice8W> device, std::shared_ptr<const DisplayChanges> displayChanges);
  ~WindowsInputDevice() override;

  void SetCommonDataFormat(std::int32_t format) override;
  void SetCooperativeLevel(WindowHandle window, std::int32_t flags) override;
  void Acquire() override;
  void Unacquire() override;
  void GetDeviceStateKeyboard(DIKEYBOARDSTATE& state) override;
  void GetDeviceStateMouse(DIMOUSESTATE& state) override;

 private:
  ComPtr<IDirectInputDevice8W> device_;
  std::shared_ptr<const DisplayChanges> displayChanges_;
  std::uint64_t displayChangesSeen_ = 0;
  PointerStillness stillness_;
  KeysHeldAtStart keysHeld_;
  bool keyboard_ = false;  // its data format is the keyboard's
};

class WindowsDirectInput8 final : public DirectInput8 {
 public:
  // Throws vintrel::Error when DirectInput 8 can't be created.
  explicit WindowsDirectInput8(std::shared_ptr<const DisplayChanges> displayChanges);
  ~WindowsDirectInput8() override;

  // "GUID_SysKeyboard" or "GUID_SysMouse"; any other name is no device.
  std::shared_ptr<DirectInputDevice8> CreateDevice(std::string_view guid) override;

 private:
  ComPtr<IDirectInput8W> input_;
  std::shared_ptr<const DisplayChanges> displayChanges_;
};

}  // namespace vintrel::windows_backend
