// What the keyboard device reports, reading by reading, for keys already
// held as it was acquired: nothing until they are let go, then every new press.
// And which key codes the keys the system has down stand for.
#include <windows.h>

#include <string>
#include <vector>

#include "groups.h"
#include "platform/windows/keys_held_at_start.h"

namespace vintrel::windows_checks {
namespace {

using windows_backend::DirectInputKeyCode;
using windows_backend::KeysHeldAtStart;
using windows_backend::KeyStates;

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

std::string Code(std::optional<std::uint8_t> code) {
  return code ? std::to_string(*code) : std::string("none");
}

// A virtual key, and its DirectInput code.
struct KnownKey {
  const char* Name;
  unsigned VirtualKey;
  std::uint8_t Code;
};
constexpr KnownKey kKnownKeys[] = {
    {"A", 'A', 0x1E},
    {"Return", VK_RETURN, 0x1C},
    {"left Ctrl", VK_LCONTROL, 0x1D},
    {"right Ctrl", VK_RCONTROL, 0x9D},
    {"right Alt", VK_RMENU, 0xB8},
    {"Pause", VK_PAUSE, 0xC5},
    {"Num Lock", VK_NUMLOCK, 0x45},
    {"keypad /", VK_DIVIDE, 0xB5},
    {"Delete", VK_DELETE, 0xD3},
    {"left arrow", VK_LEFT, 0xCB},
};

void CheckKeyCodes(Findings& check) {
  // The scan codes as MapVirtualKey gives them on Windows, by rule.
  struct Mapping {
    const char* Name;
    unsigned VirtualKey;
    unsigned ScanCode;
    std::optional<std::uint8_t> Code;
  };
  const Mapping kMappings[] = {
      {"a plain key", 'A', 0x1E, 0x1E},
      {"an extended key", VK_RCONTROL, 0xE01D, 0x9D},
      {"Pause, sent as E1 1D", VK_PAUSE, 0xE11D, 0xC5},
      {"Pause, as Wine may give it", VK_PAUSE, 0x45, 0xC5},
      {"Num Lock, flagged extended", VK_NUMLOCK, 0xE045, 0x45},
      {"Num Lock, plain", VK_NUMLOCK, 0x45, 0x45},
      {"an extended key given without its mark", VK_DELETE, 0x53, 0xD3},
      {"a key with no scan code", VK_LBUTTON, 0, std::nullopt},
  };
  for (const Mapping& mapping : kMappings) {
    check.Equal(Code(DirectInputKeyCode(mapping.VirtualKey, mapping.ScanCode)), Code(mapping.Code),
                mapping.Name);
  }
  // And through the system's own table, as the keyboard device asks it.
  for (const KnownKey& key : kKnownKeys) {
    const UINT scan = MapVirtualKeyW(key.VirtualKey, MAPVK_VK_TO_VSC_EX);
    check.Equal(
        Code(DirectInputKeyCode(key.VirtualKey, scan)), Code(key.Code),
        std::string(key.Name) + " through the system's table (scan code " + std::to_string(scan) + ")");
  }
}

}  // namespace

void CheckKeysHeldAtStart(Findings& check, const Arguments&) {
  const Case kCases[] = {
      {"nothing held: every key down counts", {}, {{{}, {}}, {{kSpace}, {kSpace}}}},
      {"a combination held, its repeats and its release do not count",
       {kLeftControl, kRightAlt, kS},
       {{{kLeftControl, kRightAlt, kS}, {}},
        {{kLeftControl, kRightAlt, kS}, {}},
        {{kLeftControl, kRightAlt}, {}},
        {{}, {}}}},
      {"a held key let go and pressed again counts", {kS}, {{{kS}, {}}, {{}, {}}, {{kS}, {kS}}}},
      {"another key pressed while one is held counts at once", {kS}, {{{kS, kSpace}, {kSpace}}, {{kS}, {}}}},
      {"held at the start but not in DirectInput's reading: let go", {kS}, {{{}, {}}, {{kS}, {kS}}}},
  };
  CheckKeyCodes(check);
  for (const Case& testCase : kCases) {
    KeysHeldAtStart held;
    held.Start(Down(testCase.HeldAtStart));
    int index = 0;
    for (const Reading& reading : testCase.Readings) {
      ++index;
      KeyStates states = Down(reading.Read);
      held.Filter(states);
      check.Equal(Text(states), Text(Down(reading.Reported)),
                  std::string(testCase.Name) + ", reading " + std::to_string(index));
    }
  }
}

}  // namespace vintrel::windows_checks
