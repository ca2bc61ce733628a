/*
 * Keeps libwayland's last log line in a process-wide record while a capture is alive, and writes
 * lines to standard error otherwise. Constructing a LogCapture clears the record and installs the
 * handler. The handler stays installed after destruction, which only flips the flag KeepOrWrite
 * tests, so captures share one state and shouldn't overlap.
 */
#include "platform/linux/wayland/wayland_log.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include <wayland-client.h>

namespace vintrel::linux_backend::wayland {
namespace {

// libwayland's handler takes no pointer of the caller's: what it keeps has
// to be the process's own.
struct Kept {
  bool capturing = false;
  std::string last;
};
Kept& TheKept() {
  static Kept kept;
  return kept;
}

std::string Formatted(const char* format, va_list arguments) {
  va_list measure;
  // vsnprintf uses up the list it reads, so measuring works on a copy and leaves `arguments` for
  // the second pass.
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) {
    return {};
  }
  // The extra byte takes vsnprintf's terminating null; resize then cuts it off.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void KeepOrWrite(const char* format, va_list arguments) {
  Kept& kept = TheKept();
  if (!kept.capturing) {
    std::vfprintf(stderr, format, arguments);
    return;
  }
  std::string line = Formatted(format, arguments);
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) {
    line.pop_back();
  }
  constexpr std::string_view kError = "error: ";
  if (line.starts_with(kError)) {
    line.erase(0, kError.size());
  }
  // A line with nothing left after trimming doesn't replace the one kept before.
  if (!line.empty()) {
    kept.last = std::move(line);
  }
}

}  // namespace

LogCapture::LogCapture() {
  TheKept() = Kept{true, {}};
  wl_log_set_handler_client(KeepOrWrite);
}

LogCapture::~LogCapture() { TheKept().capturing = false; }

std::string LogCapture::Last() const { return TheKept().last; }

}  // namespace vintrel::linux_backend::wayland
