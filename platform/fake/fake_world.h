#pragma once
// Everything the test backend knows and a test can script or inspect: the
// call log with its chosen failures, the input readings to play, the picture
// files that exist, and what the display device was told.

#include <deque>
#include <map>
#include <set>
#include <string>

#include "platform/directx.h"
#include "platform/fake/call_log.h"

namespace vintrel::fake {

struct FakeWorld {
  CallLog log;

  // Played one per reading; once used up, readings show no key and no movement.
  std::deque<DIKEYBOARDSTATE> keyboardReadings;
  std::deque<DIMOUSESTATE> mouseReadings;

  // Paths the texture loader can open, exactly as the program builds them.
  std::set<std::string, std::less<>> files;

  // The display device's state, as the program left it.
  std::int32_t vertexShader = 0;
  std::map<std::int32_t, std::int32_t> renderStates;
  std::string boundTexture;
  int framesPresented = 0;
  bool cursorHidden = false;
};

// A keyboard reading with the given keys down.
DIKEYBOARDSTATE KeysDown(std::initializer_list<int> keys);
// A pointer reading with the given relative movement.
DIMOUSESTATE Movement(std::int32_t x, std::int32_t y, std::int32_t wheel = 0, std::uint8_t button0 = 0);

}  // namespace vintrel::fake
