/*
 * Opens the system keyboard or mouse through DirectInput 8 and filters what they report. The data
 * format is set first, as it decides how the device's state is laid out and whether Acquire
 * records held keys. Acquire then takes the starting point: cursor position, display-change count
 * and, for a keyboard, the keys already down. Later readings are filtered against that starting
 * point before they reach the caller, and failed DirectInput calls go through ThrowIfFailed.
 */
#include "platform/windows/direct_input8.h"

#include "platform/windows/status.h"

// Has to come before dinput.h, which picks the interface version it declares from this value.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>

#include <dinput.h>

namespace vintrel::windows_backend {
namespace {

// Where the cursor is; nothing when the system won't say (a desktop that
// isn't ours, for example).
std::optional<CursorPoint> CursorPosition() {
  POINT point{};
  if (GetCursorPos(&point) == FALSE) {
    return std::nullopt;
  }
  return CursorPoint{point.x, point.y};
}

// The keys the system has down now, by DirectInput key code, as DirectInput
// may not know of keys pressed before it was acquired.
KeyStates KeysDownNow() {
  KeyStates down{};
  // Virtual keys run from 1 to 254; 0 and 255 name no key.
  for (UINT key = 1; key < 255; ++key) {
    // The high bit means the key is down at this moment. The low bit, a press since an earlier
    // call, is masked out.
    if ((GetAsyncKeyState(static_cast<int>(key)) & 0x8000) == 0) continue;
    if (const auto code = DirectInputKeyCode(key, MapVirtualKeyW(key, MAPVK_VK_TO_VSC_EX))) down[*code] = 1;
  }
  return down;
}

}  // namespace

WindowsInputDevice::WindowsInputDevice(ComPtr<IDirectInputDevice8W> device,
                                       std::shared_ptr<const DisplayChanges> displayChanges)
    : device_(std::move(device)), displayChanges_(std::move(displayChanges)) {}

WindowsInputDevice::~WindowsInputDevice() = default;

void WindowsInputDevice::SetCommonDataFormat(std::int32_t format) {
  // 1 is the keyboard's 256 key bytes, 2 the mouse's axes and buttons.
  switch (format) {
    case 1:
      ThrowIfFailed(device_->SetDataFormat(&c_dfDIKeyboard));
      // Set only once the format is accepted; Acquire relies on it before reading 256 key bytes.
      keyboard_ = true;
      return;
    case 2:
      ThrowIfFailed(device_->SetDataFormat(&c_dfDIMouse));
      return;
    default:
      ThrowIfFailed(DIERR_INVALIDPARAM);
  }
}

void WindowsInputDevice::SetCooperativeLevel(WindowHandle window, std::int32_t flags) {
  ThrowIfFailed(device_->SetCooperativeLevel(reinterpret_cast<HWND>(window), static_cast<DWORD>(flags)));
}

void WindowsInputDevice::Acquire() {
  ThrowIfFailed(device_->Acquire());
  stillness_.Rest(CursorPosition());
  displayChangesSeen_ = displayChanges_->Count();
  if (!keyboard_) return;
  // What this device reads as down now, and what the system has down.
  KeyStates down = KeysDownNow();
  KeyStates read{};
  // A failed read is tolerated here: the system's own view of the keys still stands. When it
  // succeeds the two are merged, so a key counts as held if either source has it down.
  if (SUCCEEDED(device_->GetDeviceState(static_cast<DWORD>(read.size()), read.data()))) {
    for (std::size_t key = 0; key < read.size(); ++key) down[key] = down[key] | read[key];
  }
  keysHeld_.Start(down);
}

void WindowsInputDevice::Unacquire() { ThrowIfFailed(device_->Unacquire()); }

void WindowsInputDevice::GetDeviceStateKeyboard(vintrel::DIKEYBOARDSTATE& state) {
  KeyStates reading{};
  ThrowIfFailed(device_->GetDeviceState(static_cast<DWORD>(reading.size()), reading.data()));
  // Must run on every reading, since it is also how a held key is seen to be released.
  keysHeld_.Filter(reading);
  for (std::size_t key = 0; key < reading.size(); ++key) state.key[key] = reading[key];
}

void WindowsInputDevice::GetDeviceStateMouse(vintrel::DIMOUSESTATE& state) {
  ::DIMOUSESTATE native{};
  ThrowIfFailed(device_->GetDeviceState(sizeof native, &native));
  const auto now = PointerStillness::Clock::now();
  // Several changes since the last reading are handled as one. This comes before Filter, so that
  // the movement read now is already judged with the display change known.
  if (const std::uint64_t changes = displayChanges_->Count(); changes != displayChangesSeen_) {
    displayChangesSeen_ = changes;
    stillness_.DisplayChanged(now);
  }
  const PointerMovement movement = stillness_.Filter({native.lX, native.lY}, CursorPosition(), now);
  state.lX = movement.X;
  state.lY = movement.Y;
  // Wheel and buttons pass through unfiltered; only X and Y can come from a resting pointer.
  state.lZ = native.lZ;
  for (std::size_t i = 0; i < state.buttons.size(); ++i) {
    state.buttons[i] = native.rgbButtons[i];
  }
}

WindowsDirectInput8::WindowsDirectInput8(std::shared_ptr<const DisplayChanges> displayChanges)
    : displayChanges_(std::move(displayChanges)) {
  ThrowIfFailed(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                   reinterpret_cast<void**>(input_.Receive()), nullptr));
}

WindowsDirectInput8::~WindowsDirectInput8() = default;

std::shared_ptr<DirectInputDevice8> WindowsDirectInput8::CreateDevice(std::string_view guid) {
  const GUID* device = nullptr;
  if (guid == "GUID_SysKeyboard") {
    device = &::GUID_SysKeyboard;
  } else if (guid == "GUID_SysMouse") {
    device = &::GUID_SysMouse;
  } else {
    // Throws for an unknown name, so `device` is not null when it is dereferenced below.
    ThrowIfFailed(DIERR_DEVICENOTREG);
  }
  ComPtr<IDirectInputDevice8W> created;
  ThrowIfFailed(input_->CreateDevice(*device, created.Receive(), nullptr));
  return std::make_shared<WindowsInputDevice>(std::move(created), displayChanges_);
}

}  // namespace vintrel::windows_backend
