#pragma once
// The frame pacer's cases (platform/frame_pacer.h) on a simulated clock and
// display, each for the schedules it holds for. Plain C++ on the one
// harness (tests/support/findings.h): GoogleTest runs them here, and the
// Windows checks program runs them under Wine, where the Windows backend
// paces with the same code.

#include <vector>

#include "platform/frame_pacer.h"
#include "tests/support/findings.h"

namespace vintrel::pacing {

struct Case {
  const char* Name;
  std::vector<FramePacer::Schedule> Schedules;
  void (*Run)(FramePacer::Schedule schedule, Findings& findings);
};

const std::vector<Case>& Cases();

const char* NameOf(FramePacer::Schedule schedule);

}  // namespace vintrel::pacing
