#pragma once
// The Windows clock and sleep the frame pacer (platform/frame_pacer.h) runs
// on: the performance counter, and a waitable timer of sub-millisecond
// precision where the system has one.

#include <cstdint>

#include "platform/frame_pacer.h"

namespace vintrel::windows_backend {

FramePacer::Timing WindowsFrameTiming();

// The refresh rate to pace frames by, from the one a display mode reports:
// 0 (unknown) where it reports none, or 1, GDI's "the hardware's default",
// or anything slower (or faster) than displays refresh: a rate of 1 would
// hold the saver to one frame a second.
[[nodiscard]] int RefreshRateToPaceBy(std::uint32_t reportedHz);

}  // namespace vintrel::windows_backend
