/*
 * Builds the desktop entry that starts the watcher at login and puts it in the user's autostart
 * folder, or removes it. SetIdleAutostart works out the folder from the environment, checks the
 * request, composes the text through AutostartEntry and ExecWord, and replaces the file through a
 * temporary one. Failures on the way are exceptions, turned into one line on standard error and
 * status 1.
 */
#include "platform/linux/idle/idle_autostart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/linux/idle/idle_seconds.h"
#include "platform/linux/idle/idle_source.h"
#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend::idle {
namespace {

// The file in full, durable, then in place of the old one.
void WriteAtomically(const std::filesystem::path& file, const std::string& text) {
  // Beside the target, because rename replaces a file in one step only within one filesystem. The
  // process id keeps two processes saving at once from sharing a temporary file.
  const std::filesystem::path temporary = file.string() + ".saving-" + std::to_string(::getpid());
  OwnedFd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  const auto fail = [&](const char* what) {
    // Kept before unlink, which may set errno itself.
    const int error = errno;
    ::unlink(temporary.c_str());
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + temporary.string());
  };
  if (out.Get() < 0) fail("can't make");
  if (::write(out.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) fail("can't write");
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // an empty or partial file.
  if (::fsync(out.Get()) != 0) fail("can't write");
  if (out.Close() != 0) fail("can't write");
  if (::rename(temporary.c_str(), file.c_str()) != 0) fail("can't put in place");
}

}  // namespace

std::filesystem::path AutostartFolder(const char* xdgConfigHome, const char* home) {
  // A relative or empty XDG_CONFIG_HOME counts as unset, and the folder is then looked for under
  // the home directory.
  if (xdgConfigHome != nullptr && *xdgConfigHome == '/') {
    return std::filesystem::path(xdgConfigHome) / "autostart";
  }
  return std::filesystem::path(home != nullptr ? home : "") / ".config" / "autostart";
}

std::string ExecWord(const std::string& path) {
  // The Exec key's own quoting, then the key file's escapes over it.
  const bool plain = path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos;
  std::string word;
  if (plain) {
    word = path;
  } else {
    word = "\"";
    // Two layers, in this order. For /opt/my $app/vintrel the space and the $ call for quotes,
    // giving "/opt/my \$app/vintrel"; the second pass doubles the backslash, giving "/opt/my
    // \\$app/vintrel". A reader undoes the key file's escapes first and the quoting after.
    for (const char c : path) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') word += '\\';
      word += c;
    }
    word += "\"";
  }
  std::string escaped;
  // A percent sign starts a field code in Exec even in an unquoted word, so a plain path goes
  // through this pass too: /opt/50%/vintrel becomes /opt/50%%/vintrel.
  for (const char c : word) {
    if (c == '\\')
      escaped += "\\\\";
    else if (c == '%')
      escaped += "%%";
    else if (c == '\n')
      escaped += "\\n";
    else if (c == '\t')
      escaped += "\\t";
    else
      escaped += c;
  }
  return escaped;
}

std::string AutostartEntry(const std::filesystem::path& program, std::chrono::seconds idleTime) {
  const std::string seconds = std::to_string(idleTime.count());
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vintrel on idle\n"
         "Comment=Shows the Vintrel snowfall after " +
         seconds +
         " idle seconds\n"
         "Exec=" +
         ExecWord(program.string()) + " --idle " + seconds +
         "\n"
         "Icon=vintrel\n"
         "NoDisplay=true\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

int SetIdleAutostart(const std::filesystem::path& program, const std::string& request) {
  const std::filesystem::path folder = AutostartFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  const std::filesystem::path file = folder / kAutostartFile;
  try {
    if (request == "off") {
      // False means there was no such file, which is a success as well: asking for "off" twice
      // gives 0 both times.
      if (std::filesystem::remove(file)) {
        std::printf("vintrel: the idle watcher no longer starts at login (%s is gone)\n", file.c_str());
      } else {
        std::printf("vintrel: the idle watcher was not set to start at login (no %s)\n", file.c_str());
      }
      return 0;
    }
    // Parsed before the folder is made, so a refused time leaves the disk as it was.
    const IdleSeconds seconds = ParseIdleSeconds(request);
    if (!seconds.seconds) {
      std::fprintf(stderr, "vintrel: %s, or \"off\"\n", seconds.refusal.c_str());
      return kStatusBadRequest;
    }
    std::filesystem::create_directories(folder);
    WriteAtomically(file, AutostartEntry(program, *seconds.seconds));
    std::printf(
        "vintrel: the idle watcher starts at login, after %lld idle seconds (%s); "
        "\"vintrel --idle-autostart off\" turns it off\n",
        static_cast<long long>(seconds.seconds->count()), file.c_str());
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vintrel: %s\n", failure.what());
    return 1;
  }
}

}  // namespace vintrel::linux_backend::idle
