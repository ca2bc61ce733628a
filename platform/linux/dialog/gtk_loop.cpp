#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/linux/dialog/gtk_dialog.h"
#include "platform/linux/dialog/gtk_loop_internal.h"

namespace vintrel::linux_backend {
namespace {

// GTK's main loop is one per process, and so is the failure waiting for it.
std::exception_ptr& PendingFailure() noexcept {
  static std::exception_ptr pending;
  return pending;
}

void RethrowPendingFailure() {
  if (std::exception_ptr failure = std::exchange(PendingFailure(), nullptr)) {
    std::rethrow_exception(failure);
  }
}

// The variables naming the displays GTK tried: its Wayland one when it was
// told to take Wayland, X11's otherwise.
std::string DisplaysTried() {
  const auto described = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(name) + " is " +
           (value != nullptr && *value != '\0' ? "\"" + std::string(value) + "\"" : std::string("not set"));
  };
  const char* backend = std::getenv("GDK_BACKEND");
  return backend != nullptr && std::string_view(backend) == "wayland" ? described("WAYLAND_DISPLAY")
                                                                       : described("DISPLAY");
}

}  // namespace

void KeepCallbackFailure(std::exception_ptr failure) noexcept {
  if (!PendingFailure()) {
    PendingFailure() = std::move(failure);
  }
}

void EnsureGtkStarted() {
  static bool started = false;
  if (started) {
    return;
  }
  // The program's number conversions must not start reading a comma as the
  // decimal point because GTK switched the process to the user's locale.
  static bool localeKept = false;
  if (!localeKept) {
    gtk_disable_setlocale();
    localeKept = true;
  }
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    throw RuntimeError(kErrDeviceUnavailable,
                       "can't open the setup dialog: no display to show it on (" + DisplaysTried() + ")");
  }
  started = true;
}

void RunGtkIteration() {
  RethrowPendingFailure();
  gtk_main_iteration_do(TRUE);
  RethrowPendingFailure();
}

void RunWaitingGtkEvents() {
  RethrowPendingFailure();
  while (gtk_events_pending() != FALSE) {
    gtk_main_iteration_do(FALSE);
    RethrowPendingFailure();
  }
}

void RunGtkLoop(const std::function<bool()>& keepRunning) {
  RethrowPendingFailure();
  while (keepRunning()) {
    RunGtkIteration();
  }
}

}  // namespace vintrel::linux_backend
