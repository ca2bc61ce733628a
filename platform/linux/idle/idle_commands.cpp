/*
 * Checks the watcher's command line and sends it on: --idle to WatchForIdle, which runs until the
 * watcher ends, and --idle-autostart to SetIdleAutostart, which returns once the entry is written
 * or removed. Both are given the path of the running program.
 */
#include "platform/linux/idle/idle_commands.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/linux/idle/idle_autostart.h"
#include "platform/linux/idle/idle_seconds.h"
#include "platform/linux/idle/idle_source.h"
#include "platform/linux/idle/idle_watcher.h"

namespace vintrel::linux_backend::idle {
namespace {

// This program's own file, which the runs start and the autostart entry names.
std::filesystem::path ThisProgram(const char* argv0) {
  std::error_code error;
  // The link gives an absolute path however the program was called; argv[0] may be a bare name
  // found through PATH, so it serves only when the link can't be read.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) {
    program = std::filesystem::absolute(argv0 != nullptr ? argv0 : "vintrel", error);
  }
  return program;
}

int Refuse(const char* line) {
  std::fprintf(stderr, "vintrel: %s\n", line);
  return kStatusBadRequest;
}

}  // namespace

std::optional<int> RunIdleCommand(int argc, const char* const* argv) {
  if (argc < 2) {
    return std::nullopt;
  }
  const std::string_view command = argv[1];
  if (command != "--idle" && command != "--idle-autostart") {
    return std::nullopt;
  }
  const bool watch = command == "--idle";
  // The program, the command and its one argument make three.
  if (argc != 3) {
    return Refuse(watch ? "--idle takes one idle time in seconds, 1 to 86400: vintrel --idle SECONDS"
                        : "--idle-autostart takes an idle time in seconds or \"off\": "
                          "vintrel --idle-autostart SECONDS|off");
  }
  if (!watch) {
    // Passed on unparsed, because "off" is valid here besides a number.
    return SetIdleAutostart(ThisProgram(argv[0]), argv[2]);
  }
  const IdleSeconds seconds = ParseIdleSeconds(argv[2]);
  if (!seconds.seconds) {
    return Refuse(seconds.refusal.c_str());
  }
  return WatchForIdle(ThisProgram(argv[0]), *seconds.seconds);
}

}  // namespace vintrel::linux_backend::idle
