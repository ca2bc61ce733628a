/*
 * Turns SIGTERM and SIGINT into a flag that the program polls. The constructor installs a handler
 * that only sets the flag, TakeRequest reads and clears it, and the destructor puts the saved
 * actions back. All of that state is global, so gActive lets one object at a time own it.
 */
#include "platform/linux/signals/close_request_signals.h"

#include <signal.h>

#include <array>
#include <csignal>

namespace vintrel::linux_backend {
namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};

// A signal handler reaches only what is global.
volatile std::sig_atomic_t gRequested = 0;
bool gActive = false;
std::array<struct sigaction, kSignals.size()> gPrevious{};
std::array<bool, kSignals.size()> gInstalled{};

extern "C" void OnCloseRequest(int) { gRequested = 1; }

}  // namespace

CloseRequestSignals::CloseRequestSignals() {
  if (gActive) {
    return;
  }
  gActive = active_ = true;
  gRequested = 0;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction current {};
    gInstalled[i] = false;
    // With a null new action this only asks for the current one, so an ignored signal is never
    // touched and the destructor skips it.
    if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction request {};
    request.sa_handler = OnCloseRequest;
    sigemptyset(&request.sa_mask);
    // No SA_RESTART: a wait for the compositor ends at once (EINTR).
    gInstalled[i] = ::sigaction(kSignals[i], &request, &gPrevious[i]) == 0;
  }
}

CloseRequestSignals::~CloseRequestSignals() {
  if (!active_) {
    return;
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (gInstalled[i]) {
      ::sigaction(kSignals[i], &gPrevious[i], nullptr);
      gInstalled[i] = false;
    }
  }
  gActive = false;
}

// Several signals between two calls count as one request.
bool CloseRequestSignals::TakeRequest() noexcept {
  const bool requested = gRequested != 0;
  gRequested = 0;
  return requested;
}

}  // namespace vintrel::linux_backend
