#pragma once
// The per-user settings store on GLib's key file:
// $XDG_CONFIG_HOME/<application>/settings.ini (~/.config when that is unset,
// empty or relative), one group per section, one key per setting, values
// kept exactly. A byte-order mark at the start is taken and kept. A file
// that GLib's parser can't take whole (a syntax error, a NUL byte) reads as
// nothing stored and is never reinterpreted: the next save moves it aside,
// byte for byte, to settings.ini.bad (or .bad.2, .bad.3, ... when that is
// taken) and starts a new file with the one value. A symbolic link stays a
// link: the file it points at is the one replaced.

#include <filesystem>
#include <string>
#include <string_view>

namespace vintrel::linux_backend {

class KeyFileSettings {
 public:
  // The file that holds an application's settings. Names are checked as
  // every store checks them (platform/setting_names.h): an application name
  // no store may use raises 5.
  [[nodiscard]] static std::filesystem::path FileFor(std::string_view application);

  // The stored text, or defaultValue when the key is absent or the file is
  // missing, unreadable or malformed.
  [[nodiscard]] std::string Get(std::string_view application, std::string_view section, std::string_view key,
                                std::string_view defaultValue) const;

  // Saves atomically (settings_file.h), keeping every other group, key and
  // comment of the file. A file that can't be read or written raises error 75 ("Path/File
  // access error") naming the file and the reason; a section, key or value
  // no store can hold (brackets, '=', not UTF-8, ...) raises error 5.
  void Save(std::string_view application, std::string_view section, std::string_view key,
            std::string_view value);
};

}  // namespace vintrel::linux_backend
