#include "platform/windows/frame_timing.h"

#include <cstdint>
#include <memory>

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

// Windows 10's timers of sub-millisecond precision; older systems refuse
// the flag and get an ordinary timer.
constexpr DWORD kHighResolutionTimer = 0x00000002;

std::int64_t TicksPerSecond() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart > 0 ? frequency.QuadPart : 1000;
}

FramePacer::Clock::time_point Now(std::int64_t ticksPerSecond) {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart, so that the product can't overflow.
  const std::int64_t seconds = counter.QuadPart / ticksPerSecond;
  const std::int64_t rest = counter.QuadPart % ticksPerSecond;
  const auto since = std::chrono::seconds(seconds) + std::chrono::nanoseconds(rest * 1'000'000'000 / ticksPerSecond);
  return FramePacer::Clock::time_point(std::chrono::duration_cast<FramePacer::Duration>(since));
}

class WaitableTimer {
 public:
  WaitableTimer() {
    handle_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (handle_ == nullptr) {
      handle_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
  }
  ~WaitableTimer() {
    if (handle_ != nullptr) {
      CloseHandle(handle_);
    }
  }
  WaitableTimer(const WaitableTimer&) = delete;
  WaitableTimer& operator=(const WaitableTimer&) = delete;

  void SleepFor(FramePacer::Duration duration) const {
    // In 100 ns units; negative: relative to now.
    const std::int64_t hundredNanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count() / 100;
    if (handle_ != nullptr) {
      LARGE_INTEGER due{};
      due.QuadPart = -hundredNanoseconds;
      if (SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE) != FALSE) {
        WaitForSingleObject(handle_, INFINITE);
        return;
      }
    }
    // No timer: the system's sleep, which is coarser but still no spin.
    ::Sleep(static_cast<DWORD>((hundredNanoseconds + 9'999) / 10'000));
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace

int RefreshRateToPaceBy(std::uint32_t reportedHz) {
  // Film's 24 frames a second (23.976, reported as 23) is the slowest mode
  // displays have; none reports more than this.
  constexpr std::uint32_t kSlowest = 23, kFastest = 1000;
  return reportedHz >= kSlowest && reportedHz <= kFastest ? static_cast<int>(reportedHz) : 0;
}

FramePacer::Timing WindowsFrameTiming() {
  const std::int64_t ticksPerSecond = TicksPerSecond();
  auto timer = std::make_shared<WaitableTimer>();
  return FramePacer::Timing{[ticksPerSecond] { return Now(ticksPerSecond); },
                            [timer](FramePacer::Duration duration) { timer->SleepFor(duration); }};
}

}  // namespace vintrel::windows_backend
