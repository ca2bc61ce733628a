#pragma once
// The idle watcher's source on X11, from the X11 path's module beside the
// program (vintrel-x11.so): the display is probed first, as the saver's X11
// row does, so that one that takes the connection and never answers is
// given up instead of waited for.

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/linux/idle/idle_source.h"

namespace vintrel::linux_backend::idle {

// Throws IdleWatchFailure: 3 with no display, one that doesn't answer, or a
// module that can't be loaded.
std::unique_ptr<IdleSource> OpenX11IdleSource(const std::filesystem::path& programFolder,
                                              std::chrono::seconds idleTime, IdleListener& listener);

}  // namespace vintrel::linux_backend::idle
