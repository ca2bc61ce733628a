#pragma once
// The per-user settings store in the registry:
// HKEY_CURRENT_USER\Software\<application>\<section>, one string value per key.
// Texts are kept exactly as given, empty and non-ASCII texts included.

#include <optional>
#include <string>
#include <string_view>

namespace vintrel::windows_backend {

// The stored text, or nothing when the key (or its section) is absent.
// A failure of the store other than absence throws vintrel::Error.
std::optional<std::string> ReadSetting(std::string_view application, std::string_view section,
                                       std::string_view key);

// Creates the section as needed; throws vintrel::Error on failure.
void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                  std::string_view value);

}  // namespace vintrel::windows_backend
