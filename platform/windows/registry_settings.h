#pragma once
// The per-user settings store in the registry:
// HKEY_CURRENT_USER\Software\<application>\<section>, one string value per key.
// Texts are kept exactly as given, empty and non-ASCII texts included.

#include <optional>
#include <string>
#include <string_view>

namespace vintrel::windows_backend {

// Names and values are checked as every store checks them
// (platform/setting_names.h): an application name no store may use, and a
// section, key or value no store can hold, raise 5 "Invalid procedure call or
// argument"; a registry that can't be read or written raises 75 "Path/File
// access error".

// The stored text, or nothing when the key (or its section) is absent.
std::optional<std::string> ReadSetting(std::string_view application, std::string_view section,
                                       std::string_view key);

// Creates the section as needed.
void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                  std::string_view value);

}  // namespace vintrel::windows_backend
