#pragma once
// vintrel --idle-autostart SECONDS | off: the idle watcher started at login,
// or no longer, for this user, on every desktop that starts the XDG
// autostart entries of $XDG_CONFIG_HOME/autostart (default ~/.config):
// GNOME, KDE Plasma, Xfce, MATE, Cinnamon, LXQt. One file of Vintrel's own,
// vintrel-idle.desktop, written atomically; "off" removes it. The package
// installs no such entry: nothing starts the watcher unless the user asks.

#include <chrono>
#include <filesystem>
#include <string>

namespace vintrel::linux_backend::idle {

// The folder the entry goes in, from the environment.
std::filesystem::path AutostartFolder(const char* xdgConfigHome, const char* home);

// The entry that starts `program --idle SECONDS`.
std::string AutostartEntry(const std::filesystem::path& program, std::chrono::seconds idleTime);

// The program's path as one word of a desktop entry's Exec line.
std::string ExecWord(const std::string& path);

inline constexpr const char* kAutostartFile = "vintrel-idle.desktop";

// Writes or removes the entry, says what it did on standard output (or why
// not on standard error); the process's status.
int SetIdleAutostart(const std::filesystem::path& program, const std::string& request);

}  // namespace vintrel::linux_backend::idle
