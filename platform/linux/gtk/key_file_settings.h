#pragma once
// The per-user settings store on GLib's key file:
// $XDG_CONFIG_HOME/<application>/settings.ini (~/.config when unset), one
// group per section, one key per setting, values kept exactly.

#include <filesystem>
#include <string>
#include <string_view>

namespace vintrel::linux_backend {

class KeyFileSettings {
 public:
  // The file that holds an application's settings.
  [[nodiscard]] static std::filesystem::path FileFor(std::string_view application);

  // The stored text, or defaultValue when the key is absent or the file is
  // missing, unreadable or malformed.
  [[nodiscard]] std::string Get(std::string_view application, std::string_view section, std::string_view key,
                                std::string_view defaultValue) const;

  // Saves atomically, keeping every other group and key of the file. A
  // failure throws vintrel::Error with a description that names the file.
  void Save(std::string_view application, std::string_view section, std::string_view key,
            std::string_view value);
};

}  // namespace vintrel::linux_backend
