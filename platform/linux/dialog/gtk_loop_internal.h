#pragma once
// What the GTK callbacks of this backend share with RunGtkLoop: no exception
// may cross a C callback frame, so a callback keeps it here and the loop
// rethrows it once the callback has returned.

#include <exception>
#include <utility>

namespace vintrel::linux_backend {

// Keeps the first failure until RunGtkLoop rethrows it; later ones are
// dropped, as the loop stops at the first.
void KeepCallbackFailure(std::exception_ptr failure) noexcept;

// Runs a callback's body; whatever it throws (ProcessEnd included) is kept
// for the loop instead of unwinding into GTK.
template <typename Body>
void GuardCallback(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    KeepCallbackFailure(std::current_exception());
  }
}

// Opens GTK on first use. Throws vintrel::Error when there is no display.
void EnsureGtkStarted();

}  // namespace vintrel::linux_backend
