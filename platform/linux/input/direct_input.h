#pragma once
// DirectInput 8 on the Linux backend: the system keyboard and mouse, read
// from an InputSource, with DirectInput's rules for data formats,
// cooperative levels and acquisition.

#include <memory>
#include <string_view>

#include "platform/directx.h"
#include "platform/linux/input/input_source.h"

namespace vintrel::linux_backend {

class LinuxDirectInput final : public DirectInput8 {
 public:
  explicit LinuxDirectInput(std::shared_ptr<InputSource> source);

  // "GUID_SysKeyboard" or "GUID_SysMouse"; any other name is no device.
  std::shared_ptr<DirectInputDevice8> CreateDevice(std::string_view guid) override;

 private:
  std::shared_ptr<InputSource> source_;
};

}  // namespace vintrel::linux_backend
