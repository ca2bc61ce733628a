#include "platform/linux/gtk/key_file_settings.h"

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
#include "platform/linux/gtk/glib_handles.h"

namespace vintrel::linux_backend {
namespace {

constexpr GKeyFileFlags kKeepEverything =
    static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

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

enum class LoadOutcome { Loaded, Missing, Malformed, Unreadable };

LoadOutcome Load(GKeyFile* keyFile, const std::filesystem::path& file, GErrorSlot& error) {
  // GKeyFile reports a folder or a device as malformed; it is not ours to move.
  struct stat status {};
  if (::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    g_set_error_literal(error.Out(), G_FILE_ERROR, G_FILE_ERROR_FAILED, "not a regular file");
    return LoadOutcome::Unreadable;
  }
  if (g_key_file_load_from_file(keyFile, file.c_str(), kKeepEverything, error.Out()) != FALSE) {
    return LoadOutcome::Loaded;
  }
  if (error.Matches(G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
    return LoadOutcome::Missing;
  }
  if (error.Get()->domain == G_KEY_FILE_ERROR) {
    return LoadOutcome::Malformed;
  }
  return LoadOutcome::Unreadable;
}

[[noreturn]] void RaiseAccessError(const std::filesystem::path& file, std::string_view what,
                                   std::string_view reason) {
  throw RuntimeError(kErrPathFileAccess,
                     "can't " + std::string(what) + " " + Quoted(file.string()) + ": " + std::string(reason));
}

// Keeps the permissions the user gave an existing file; a new one gets the
// usual 0666 less the umask.
int ModeFor(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) == 0) {
    return static_cast<int>(status.st_mode & 07777);
  }
  return 0666;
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
  GErrorSlot error;
  if (Load(keyFile.get(), file, error) != LoadOutcome::Loaded) {
    return std::string(defaultValue);
  }
  const OwnedChars value{
      g_key_file_get_string(keyFile.get(), std::string(section).c_str(), std::string(key).c_str(), error.Out())};
  return value != nullptr ? std::string(value.get()) : std::string(defaultValue);
}

void KeyFileSettings::Save(std::string_view application, std::string_view section, std::string_view key,
                           std::string_view value) {
  CheckStorable(application, section, key, value);
  const std::filesystem::path file = FileFor(application);

  const std::filesystem::path folder = file.parent_path();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    RaiseAccessError(file, "create the folder of", std::strerror(errno));
  }

  // Load first so that every other group, key and comment survives.
  KeyFile keyFile{g_key_file_new()};
  GErrorSlot error;
  switch (Load(keyFile.get(), file, error)) {
    case LoadOutcome::Loaded:
    case LoadOutcome::Missing:
      break;
    case LoadOutcome::Unreadable:
      // Writing now would throw away what could not be read.
      RaiseAccessError(file, "read", error.Message());
    case LoadOutcome::Malformed: {
      // Not ours to destroy: the user's file is kept beside the new one.
      std::filesystem::path aside = file;
      aside += ".bad";
      if (g_rename(file.c_str(), aside.c_str()) != 0) {
        RaiseAccessError(file, "move aside the unreadable", std::strerror(errno));
      }
      keyFile.reset(g_key_file_new());  // drop whatever the failed parse left
      break;
    }
  }

  g_key_file_set_string(keyFile.get(), std::string(section).c_str(), std::string(key).c_str(),
                        std::string(value).c_str());
  gsize length = 0;
  const OwnedChars contents{g_key_file_to_data(keyFile.get(), &length, nullptr)};
  // Written to a temporary file in the same folder, flushed, then renamed over
  // the old one: a crash or a full disk leaves the old file or the new, never
  // half of one.
  const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
  if (g_file_set_contents_full(file.c_str(), contents.get(), static_cast<gssize>(length), flags, ModeFor(file),
                               error.Out()) == FALSE) {
    RaiseAccessError(file, "write", error.Message());
  }
}

}  // namespace vintrel::linux_backend
