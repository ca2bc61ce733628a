// What the keyboard device reports, reading by reading, for keys already
// held as it was acquired: nothing until they are let go, then every new press.
#include <string>
#include <vector>

#include "groups.h"
#include "platform/windows/keys_held_at_start.h"

namespace vintrel::windows_checks {
namespace {

using windows_backend::KeyStates;
using windows_backend::KeysHeldAtStart;

// Indexes into KeyStates. Failure messages show them in decimal: 31, 29, 184 and 57.
constexpr std::size_t kS = 0x1F, kLeftControl = 0x1D, kRightAlt = 0xB8, kSpace = 0x39;

// Builds a reading with the given keys down. DirectInput marks a key that is down by the high bit,
// 0x80; the rest stay 0. Each index must lie within KeyStates.
KeyStates Down(std::vector<std::size_t> keys) {
  KeyStates states{};
  for (const std::size_t key : keys) states[key] = 0x80;
  return states;
}

// Lists the keys in rising order, so the order in a case's lists doesn't matter: left Control,
// right Alt and S read "29 31 184".
std::string Text(const KeyStates& states) {
  std::string text;
  for (std::size_t key = 0; key < states.size(); ++key) {
    if (states[key] != 0) text += (text.empty() ? "" : " ") + std::to_string(key);
  }
  return text.empty() ? "none" : text;
}

struct Reading {
  std::vector<std::size_t> Read;      // down in DirectInput's reading
  std::vector<std::size_t> Reported;  // what the device reports
};

struct Case {
  const char* Name;
  std::vector<std::size_t> HeldAtStart;
  std::vector<Reading> Readings;
};

}  // namespace

void CheckKeysHeldAtStart(Findings& check, const Arguments&) {
  // In the third case S is held at the start. Reading 1 still has it down and reports nothing,
  // reading 2 has it up, and reading 3 has it down again and reports it.
  const Case kCases[] = {
      {"nothing held: every key down counts", {}, {{{}, {}}, {{kSpace}, {kSpace}}}},
      {"a combination held, its repeats and its release do not count",
       {kLeftControl, kRightAlt, kS},
       {{{kLeftControl, kRightAlt, kS}, {}}, {{kLeftControl, kRightAlt, kS}, {}}, {{kLeftControl, kRightAlt}, {}},
        {{}, {}}}},
      {"a held key let go and pressed again counts",
       {kS},
       {{{kS}, {}}, {{}, {}}, {{kS}, {kS}}}},
      {"another key pressed while one is held counts at once",
       {kS},
       {{{kS, kSpace}, {kSpace}}, {{kS}, {}}}},
      {"held at the start but not in DirectInput's reading: let go", {kS}, {{{}, {}}, {{kS}, {kS}}}},
  };
  for (const Case& testCase : kCases) {
    // A new filter for each case, so that no held key carries over to the next.
    KeysHeldAtStart held;
    held.Start(Down(testCase.HeldAtStart));
    int index = 0;
    for (const Reading& reading : testCase.Readings) {
      ++index;
      KeyStates states = Down(reading.Read);
      // Changes the states in place and remembers between calls which keys were let go, so the
      // readings must go through one filter in order, each once.
      held.Filter(states);
      check.Equal(Text(states), Text(Down(reading.Reported)),
                  std::string(testCase.Name) + ", reading " + std::to_string(index));
    }
  }
}

}  // namespace vintrel::windows_checks
