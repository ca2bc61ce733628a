#pragma once
// SIGTERM and SIGINT as a request to close the saver's windows, as SDL
// does on the X11 path, for a display path without SDL (Wayland): the run
// then ends through its normal tear-down with its normal status. A signal
// whoever started us chose to ignore stays ignored.

namespace vintrel::linux_backend {

class CloseRequestSignals {
 public:
  // One at a time in the process: a second one installs nothing.
  CloseRequestSignals();
  ~CloseRequestSignals();  // puts the earlier handlers back
  CloseRequestSignals(const CloseRequestSignals&) = delete;
  CloseRequestSignals& operator=(const CloseRequestSignals&) = delete;

  // Whether a signal came since the last call.
  [[nodiscard]] bool TakeRequest() noexcept;

 private:
  bool active_ = false;
};

}  // namespace vintrel::linux_backend
