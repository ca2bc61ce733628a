/*
 * Passes the benchmark's device factory down the chain of objects the saver asks for: NewDirectX8
 * copies it into a BenchDirectX, that into a ChosenDisplay, and CreateDevice there finally calls
 * it. StartSaver and DoEvents share the handBack_ flag, through which the first event pump throws
 * HandBack out of Form_Load and back to StartSaver. Load and Unload keep loaded_, the set that
 * decides whether a form's handlers run.
 */
#include "bench_runtime.h"

#include <algorithm>
#include <utility>

#include "platform/error.h"

namespace vintrel::bench {
namespace {

// Thrown from the event pump to leave the saver's frame loop.
struct HandBack {};

class QuietInputDevice final : public DirectInputDevice8 {
 public:
  void SetCommonDataFormat(std::int32_t) override {}
  void SetCooperativeLevel(WindowHandle, std::int32_t) override {}
  void Acquire() override {}
  void Unacquire() override {}
  // An all-zero state reads as no key held down.
  void GetDeviceStateKeyboard(DIKEYBOARDSTATE& state) override { state = {}; }
  void GetDeviceStateMouse(DIMOUSESTATE& state) override { state = {}; }
};

class QuietInput final : public DirectInput8 {
 public:
  std::shared_ptr<DirectInputDevice8> CreateDevice(std::string_view) override {
    return std::make_shared<QuietInputDevice>();
  }
};

class ChosenDisplay final : public Direct3D8 {
 public:
  explicit ChosenDisplay(DeviceFactory makeDevice) : makeDevice_(std::move(makeDevice)) {}
  std::shared_ptr<Direct3DDevice8> CreateDevice(std::int32_t, std::int32_t, WindowHandle, std::int32_t,
                                                D3DPRESENT_PARAMETERS& parameters) override {
    return makeDevice_(parameters);
  }

 private:
  DeviceFactory makeDevice_;
};

class BenchDirectX final : public DirectX8 {
 public:
  explicit BenchDirectX(DeviceFactory makeDevice) : makeDevice_(std::move(makeDevice)) {}
  std::shared_ptr<Direct3D8> Direct3DCreate() override { return std::make_shared<ChosenDisplay>(makeDevice_); }
  std::shared_ptr<DirectInput8> DirectInputCreate() override { return std::make_shared<QuietInput>(); }

 private:
  DeviceFactory makeDevice_;
};

}  // namespace

std::string NativePath(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

BenchRuntime::BenchRuntime(std::int32_t flakeCount, std::string pictureFolder, DeviceFactory makeDevice,
                           std::function<std::shared_ptr<D3DX8>()> makeTextureLoader)
    : flakeCount_(flakeCount),
      pictureFolder_(std::move(pictureFolder)),
      makeDevice_(std::move(makeDevice)),
      makeTextureLoader_(std::move(makeTextureLoader)) {}

bool BenchRuntime::StartSaver(Form& saverWindow) {
  // Set before Load, because the frame loop runs inside Form_Load and the first DoEvents there
  // must already see it.
  handBack_ = true;
  try {
    Load(saverWindow);
  } catch (const HandBack&) {
    // Reaching the pump is not enough for success: a message box shown during set-up has left its
    // text here.
    return messages_.empty();
  }
  return false;  // the frame loop never started
}

void BenchRuntime::Load(Form& form) {
  // The form is entered before its handler runs, so a nested Load or Show from inside Form_Load
  // doesn't start it again. It also stays loaded when HandBack unwinds through this call.
  if (loaded_.insert(&form).second) {
    form.Form_Load();
  }
}

void BenchRuntime::Show(Form& form) { Load(form); }

void BenchRuntime::Unload(Form& form) {
  if (loaded_.erase(&form) != 0) {
    std::int16_t cancel = 0;
    form.Form_Unload(cancel);
  }
}

WindowHandle BenchRuntime::hWnd(const Form& form) const { return IsLoaded(form) ? 1 : 0; }

std::string BenchRuntime::GetSetting(std::string_view, std::string_view section, std::string_view key,
                                     std::string_view defaultValue) {
  if (section == "Settings" && key == "Number of Snowflakes") {
    return std::to_string(flakeCount_);
  }
  return std::string(defaultValue);
}

void BenchRuntime::DoEvents() {
  if (handBack_) {
    // Cleared before the throw, so event pumps during the measured frames simply return.
    handBack_ = false;
    throw HandBack{};
  }
}

std::shared_ptr<DirectX8> BenchRuntime::NewDirectX8() { return std::make_shared<BenchDirectX>(makeDevice_); }

}  // namespace vintrel::bench
