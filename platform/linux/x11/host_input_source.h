#pragma once
// The keyboard and pointer of a hosted run, as the saver reads them: never
// touched. The host watches the real ones and ends the run itself;
// XScreenSaver shows its unlock dialog over the saver while the user types,
// and a key must not end the saver under it.

#include "platform/linux/input/input_source.h"

namespace vintrel::linux_backend {

class HostInputSource final : public InputSource {
 public:
  KeyBytes ReadKeyboard() override { return {}; }
  void StartKeyboard() override {}
  PointerReading ReadPointer() override { return {}; }
  void StartPointer() override {}
};

}  // namespace vintrel::linux_backend
