#pragma once
// What every per-user settings store takes, the same on every backend. The
// names are the program's own constants; the value is whatever the user
// typed into the setup dialog.
//
// - An application name becomes one folder or registry key of its own: it
//   is not empty, ".", or "..", and holds no '/', '\' or control character.
// - A section or key name is not empty, holds no control character and none
//   of '[', ']', '\' (and a key no '='), and a key neither starts with '#'
//   nor has a blank at either end: what a key file or the registry could not
//   give back as the same name.
// - A value is any UTF-8 text without NUL.
// Names and values are UTF-8.

#include <string_view>

namespace vintrel {

// Raises 5 "Invalid procedure call or argument" for an application name no
// store may use.
void CheckSettingsApplication(std::string_view application);

[[nodiscard]] bool IsStorableSection(std::string_view section);
[[nodiscard]] bool IsStorableKey(std::string_view key);
[[nodiscard]] bool IsStorableValue(std::string_view value);

// Raises 5 unless the application, section, key and value can all be stored.
void CheckStorable(std::string_view application, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace vintrel
