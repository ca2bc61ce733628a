/*
 * Sets the signal's disposition process-wide, so one call covers every thread.
 */
#include "platform/linux/process/file_size_limit.h"

#include <csignal>

namespace vintrel::linux_backend {

void IgnoreFileSizeLimitSignal() noexcept { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace vintrel::linux_backend
