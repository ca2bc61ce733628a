#pragma once
// The process's exit status, decided alike by every backend. The program's
// calls stay as they are: the runtime notes what it sees (windows opened or
// refused, passes of the event pump, the end of the process) and the
// backend's entry point turns the notes and the program's own result into
// the status.
//
// Why a set-up failure can be told from a normal end: the saver run's frame
// loop tests before each pass and ends every pass with one pass of the event
// pump, and nothing before the loop pumps events. A run whose set-up
// succeeded has therefore pumped at least once before its tear-down ends
// the process (or ends it from inside the pump, for a window closed from
// outside); only a run whose loop never started ends without one.

namespace vintrel {

inline constexpr int kExitNormal = 0;
// An error that no procedure handled ended the program after the runtime's
// own box, or the platform itself failed.
inline constexpr int kExitUnhandledError = 1;
// The saver ended because its set-up failed: after the set-up failure box,
// or with a pointer that could not be read.
inline constexpr int kExitSetUpFailed = 2;
// No window could be opened (no display), so nothing ran.
inline constexpr int kExitNoWindow = 3;

class RunOutcome {
 public:
  void NoteWindowOpened() noexcept { windowOpened_ = true; }
  void NoteWindowRefused() noexcept { windowRefused_ = true; }
  void NoteEventPumpPass() noexcept { pumped_ = true; }
  // Runtime::End: the process is being ended.
  void NoteEnd() noexcept {
    if (!pumped_) {
      endedBeforeAnyPump_ = true;
    }
  }

  // `programResult` is what the program's entry gave (RunVintrel): kept
  // when it is not 0.
  [[nodiscard]] int ExitStatus(int programResult) const noexcept {
    if (programResult != kExitNormal) {
      return programResult;
    }
    if (endedBeforeAnyPump_) {
      return kExitSetUpFailed;
    }
    if (windowRefused_ && !windowOpened_) {
      return kExitNoWindow;
    }
    return kExitNormal;
  }

  // The status should the process be ended now, before its tear-down could
  // run: what the tear-down would have given. A saver window open and no
  // pass of the event pump yet is a set-up that did not finish.
  [[nodiscard]] int StatusIfCutShort(bool saverWindowOpen) const noexcept {
    if (saverWindowOpen && !pumped_) {
      return kExitSetUpFailed;
    }
    return ExitStatus(kExitNormal);
  }
  // The same while a window is being opened (its display may never answer):
  // where none has opened yet, none could be.
  [[nodiscard]] int StatusIfCutShortWhileOpening(bool saverWindowOpen) const noexcept {
    return windowOpened_ ? StatusIfCutShort(saverWindowOpen) : kExitNoWindow;
  }

 private:
  bool windowOpened_ = false;
  bool windowRefused_ = false;
  bool pumped_ = false;
  bool endedBeforeAnyPump_ = false;
};

}  // namespace vintrel
