#include "platform/linux/settings/key_file_settings.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/setting_names.h"
#include "platform/linux/settings/glib_handles.h"
#include "platform/linux/settings/settings_file.h"

namespace vintrel::linux_backend {
namespace {

constexpr GKeyFileFlags kKeepEverything =
    static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// The home folder of the account, for when HOME does not name one.
std::filesystem::path AccountHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384U);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  throw RuntimeError(kErrPathFileAccess,
                     "no home folder to keep the settings in (HOME is not set and the account has none)");
}

std::filesystem::path ConfigHome() {
  // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
  if (const std::filesystem::path xdg{Environment("XDG_CONFIG_HOME")}; xdg.is_absolute()) {
    return xdg;
  }
  if (const std::filesystem::path home{Environment("HOME")}; home.is_absolute()) {
    return home / ".config";
  }
  return AccountHome() / ".config";
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class LoadOutcome { Loaded, Missing, Malformed, Unreadable };

struct Loaded {
  LoadOutcome Outcome = LoadOutcome::Missing;
  bool ByteOrderMark = false;  // the file began with one, as some editors write
  std::string Reason;          // Unreadable: why
};

// Loads the file into keyFile only when GLib's parser takes all of it: a
// NUL byte would make it drop the rest of that line and read what follows
// into the group before, so such a file is malformed, not reinterpreted.
Loaded Load(GKeyFile* keyFile, const std::filesystem::path& file) {
  FileContents contents = ReadWholeFile(file);
  Loaded loaded;
  switch (contents.Outcome) {
    case FileContents::State::Missing:
      return loaded;
    case FileContents::State::TooLarge:
      // Larger than any store writes: not ours to parse, nor to hand GLib,
      // which ends the process when memory runs out.
      loaded.Outcome = LoadOutcome::Malformed;
      return loaded;
    case FileContents::State::Unreadable:
      loaded.Outcome = LoadOutcome::Unreadable;
      loaded.Reason = std::move(contents.Reason);
      return loaded;
    case FileContents::State::Read:
      break;
  }
  std::string_view text = contents.Bytes;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    loaded.ByteOrderMark = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  if (text.find('\0') != std::string_view::npos ||
      g_key_file_load_from_data(keyFile, text.data(), text.size(), kKeepEverything, nullptr) == FALSE) {
    loaded.Outcome = LoadOutcome::Malformed;
    return loaded;
  }
  loaded.Outcome = LoadOutcome::Loaded;
  return loaded;
}

}  // namespace

std::filesystem::path KeyFileSettings::FileFor(std::string_view application) {
  CheckSettingsApplication(application);
  return ConfigHome() / std::filesystem::path(application) / "settings.ini";
}

std::string KeyFileSettings::Get(std::string_view application, std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  const std::filesystem::path file = FileFor(application);
  if (!IsStorableSection(section) || !IsStorableKey(key)) {
    return std::string(defaultValue);  // nothing can have been stored there
  }
  const KeyFile keyFile{g_key_file_new()};
  const Loaded loaded = Load(keyFile.get(), file);
  if (loaded.Outcome == LoadOutcome::Unreadable) {
    // Something is stored that can't be read: not the same as nothing stored.
    RaiseAccessError(file, "read", loaded.Reason);
  }
  if (loaded.Outcome != LoadOutcome::Loaded) {
    return std::string(defaultValue);
  }
  GErrorSlot error;
  const OwnedChars value{
      g_key_file_get_string(keyFile.get(), std::string(section).c_str(), std::string(key).c_str(), error.Out())};
  return value != nullptr ? std::string(value.get()) : std::string(defaultValue);
}

void KeyFileSettings::Save(std::string_view application, std::string_view section, std::string_view key,
                           std::string_view value) {
  CheckStorable(application, section, key, value);
  const std::filesystem::path link = FileFor(application);
  if (g_mkdir_with_parents(link.parent_path().c_str(), 0700) != 0) {
    RaiseAccessError(link, "create the folder of", std::strerror(errno));
  }
  // A link (into a folder of dotfiles, say) stays; what it points at is saved.
  const std::filesystem::path file = FollowLinks(link);
  // Saves one at a time, each over what the one before wrote.
  const SaveLock lock(file);

  // Load first so that every other group, key and comment survives.
  KeyFile keyFile{g_key_file_new()};
  const Loaded loaded = Load(keyFile.get(), file);
  bool byteOrderMark = loaded.ByteOrderMark;
  switch (loaded.Outcome) {
    case LoadOutcome::Loaded:
    case LoadOutcome::Missing:
      break;
    case LoadOutcome::Unreadable:
      // Writing now would throw away what could not be read.
      RaiseAccessError(file, "read", loaded.Reason);
    case LoadOutcome::Malformed:
      // Not ours to destroy or to guess at: the user's file is kept, byte for
      // byte, beside the new one, which holds only this value. Gone already,
      // another save has kept it.
      static_cast<void>(MoveAside(file));
      keyFile.reset(g_key_file_new());
      byteOrderMark = false;
      break;
  }

  g_key_file_set_string(keyFile.get(), std::string(section).c_str(), std::string(key).c_str(),
                        std::string(value).c_str());
  gsize length = 0;
  const OwnedChars contents{g_key_file_to_data(keyFile.get(), &length, nullptr)};
  std::string bytes(byteOrderMark ? kByteOrderMark : std::string_view());
  bytes.append(contents.get(), length);
  ReplaceAtomically(file, bytes);
}

}  // namespace vintrel::linux_backend
