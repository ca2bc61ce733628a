#include "platform/directx.h"
#include "platform/error.h"

// Xlib's macros (None, True, ...) would clash with the names above: its
// headers, this file's own among them, come last.
#include "platform/linux/x11/x11_frame_presenter.h"

namespace vintrel::linux_backend {

X11FramePresenter::X11FramePresenter(std::shared_ptr<SaverXWindow> window)
    : window_(std::move(window)), outputs_(window_->Outputs()) {
  server_ = ServerScaledPresenter::IfTheServerScales(window_->Id(), outputs_);
  if (!server_) processor_ = std::make_unique<X11WindowPresenter>(window_->Id(), outputs_);
}

void X11FramePresenter::FollowOutputs() {
  if (window_->Outputs() == outputs_) return;
  outputs_ = window_->Outputs();
  if (server_) server_->SetOutputs(outputs_);
  if (processor_) processor_->SetOutputs(outputs_);
}

void X11FramePresenter::PresentFrame(const software_device::Frame& frame) {
  FollowOutputs();
  EndingTheRunWithoutMemory([&] {
    if (server_) {
      server_->PresentFrame(frame);
    } else {
      processor_->PresentFrame(frame);
    }
  });
}

void X11FramePresenter::PresentChanges(const software_device::Frame& frame,
                                       std::span<const software_device::FrameRect> changed) {
  FollowOutputs();
  EndingTheRunWithoutMemory([&] {
    if (server_) {
      server_->PresentChanges(frame, changed);
    } else {
      processor_->PresentChanges(frame, changed);
    }
  });
}

template <typename Present>
void X11FramePresenter::EndingTheRunWithoutMemory(Present&& present) {
  try {
    present();
  } catch (const Error& error) {
    // Reported once, as any failed Present is; the run then ends.
    if (error.Number() == D3DERR_OUTOFVIDEOMEMORY) window_->NoteCannotPresent();
    throw;
  }
}

}  // namespace vintrel::linux_backend
