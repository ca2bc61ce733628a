#include "platform/windows/frame_pacer.h"

#include <algorithm>

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

constexpr std::uint32_t kRateWithoutReport = 60;
// Windows 10's timers of sub-millisecond precision; older systems refuse
// the flag and get an ordinary timer.
constexpr DWORD kHighResolutionTimer = 0x00000002;

std::int64_t Now() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

std::int64_t TicksPerSecond() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart > 0 ? frequency.QuadPart : 1000;
}

}  // namespace

struct FramePacer::Timer {
  Timer() {
    handle = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (handle == nullptr) {
      handle = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
  }
  ~Timer() {
    if (handle != nullptr) {
      CloseHandle(handle);
    }
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  HANDLE handle = nullptr;
};

FramePacer::FramePacer(std::uint32_t refreshRateHz)
    : ticksPerSecond_(TicksPerSecond()),
      periodTicks_(ticksPerSecond_ / (refreshRateHz != 0 ? refreshRateHz : kRateWithoutReport)),
      timer_(std::make_unique<Timer>()) {}

FramePacer::~FramePacer() = default;

void FramePacer::FramePresented() {
  const std::int64_t end = Now();
  const std::int64_t wanted = previousEnd_ ? *previousEnd_ + periodTicks_ : end;
  // A timer wakes a little late; asking for that much less keeps the pace.
  if (wanted - lateness_ > end) {
    WaitTicks(wanted - lateness_ - end);
    const std::int64_t woke = Now();
    lateness_ = std::clamp<std::int64_t>(lateness_ + woke - wanted, 0, periodTicks_ / 4);
    previousEnd_ = woke;
  } else {
    previousEnd_ = end;
  }
}

void FramePacer::WaitTicks(std::int64_t ticks) {
  // In 100 ns units; negative: relative to now.
  const std::int64_t hundredNanoseconds = ticks * 10'000'000 / ticksPerSecond_;
  if (timer_->handle != nullptr) {
    LARGE_INTEGER due{};
    due.QuadPart = -hundredNanoseconds;
    if (SetWaitableTimer(timer_->handle, &due, 0, nullptr, nullptr, FALSE) != FALSE) {
      WaitForSingleObject(timer_->handle, INFINITE);
      return;
    }
  }
  // No timer: the system's sleep, which is coarser but still no spin.
  ::Sleep(static_cast<DWORD>((hundredNanoseconds + 9'999) / 10'000));
}

}  // namespace vintrel::windows_backend
