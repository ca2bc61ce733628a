/*
 * A state machine without clock or I/O: each event updates the flags and returns a step for the
 * caller to carry out. The caller must report SaverEnded, even for a saver that failed to start,
 * or MayShow stays false.
 */
#include "platform/linux/idle/idle_decision.h"

namespace vintrel::linux_backend::idle {

IdleStep IdleDecision::Show() {
  shownThisIdle_ = true;
  saverShowing_ = true;
  return {true, IdleStep::Timer::Leave};
}

IdleStep IdleDecision::UserIdle() {
  if (idle_) {
    return {};  // the same idle time, told again
  }
  idle_ = true;
  return MayShow() ? Show() : IdleStep{};
}

IdleStep IdleDecision::UserActive() {
  idle_ = false;
  shownThisIdle_ = false;
  if (timing_) {
    timing_ = false;
    return {false, IdleStep::Timer::Stop};
  }
  return {};
}

IdleStep IdleDecision::InhibitorsHeld(bool held) {
  if (held == inhibited_) {
    return {};
  }
  inhibited_ = held;
  if (held && timing_) {
    timing_ = false;
    return {false, IdleStep::Timer::Stop};
  }
  // With 300 seconds set and an inhibitor released after 1000 idle seconds, the saver comes at
  // 1300.
  if (!held && MayShow()) {
    timing_ = true;
    return {false, IdleStep::Timer::Start};
  }
  return {};
}

IdleStep IdleDecision::TimerRanOut() {
  if (!timing_) {
    return {};  // stopped as it ran out
  }
  timing_ = false;
  return MayShow() ? Show() : IdleStep{};
}

}  // namespace vintrel::linux_backend::idle
