#pragma once
// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default
// ends the process without a word: the saver's settings file, or the shared
// memory a Wayland compositor shows the frames from, would kill it. Ignored,
// the write fails with EFBIG instead, and that failure is handled and said
// as any other.

namespace vintrel::linux_backend {

// Before any file is written.
void IgnoreFileSizeLimitSignal() noexcept;

}  // namespace vintrel::linux_backend
