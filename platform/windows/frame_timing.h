#pragma once
// The Windows clock and sleep the frame pacer (platform/frame_pacer.h) runs
// on: the performance counter, and a waitable timer of sub-millisecond
// precision where the system has one.

#include "platform/frame_pacer.h"

namespace vintrel::windows_backend {

FramePacer::Timing WindowsFrameTiming();

}  // namespace vintrel::windows_backend
