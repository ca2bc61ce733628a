// The exit-status rule every backend's entry point applies
// (platform/run_outcome.h), from what the runtime noted and the program's
// result.

#include <gtest/gtest.h>

#include "platform/run_outcome.h"

namespace vintrel {
namespace {

// One run as a series of notes, with the status expected from it.
struct OutcomeCase {
  const char* what;
  bool windowOpened;
  bool windowRefused;
  int pumpPassesBeforeEnd;  // -1: the process was not ended (the program returned)
  int programResult;
  int status;
};

TEST(RunOutcome, TheStatusFollowsWhatTheRunSaw) {
  // Read together, the rows give the order of the rules: a program result other than 0 wins, then
  // an end before any pass of the pump, then a refused window with none opened; anything else is
  // normal.
  const OutcomeCase cases[] = {
      {"a saver run ended after its frames", true, false, 3, 0, kExitNormal},
      {"a dialog closed without the process being ended", true, false, -1, 0, kExitNormal},
      {"the modes that open nothing", false, false, -1, 0, kExitNormal},
      {"ended before any pass of the pump: the set-up failed", true, false, 0, 0, kExitSetUpFailed},
      {"no window could be opened", false, true, -1, 0, kExitNoWindow},
      {"a refused window, then one that opened", true, true, 2, 0, kExitNormal},
      {"an error nothing handled", true, false, 4, kExitUnhandledError, kExitUnhandledError},
      {"the program's own result wins over the notes", false, true, 0, kExitUnhandledError, kExitUnhandledError},
      {"ended before any pass, no window either", false, true, 0, 0, kExitSetUpFailed},
  };
  for (const OutcomeCase& c : cases) {
    RunOutcome outcome;
    // The refusal is noted first, as in the case where a later window opens.
    if (c.windowRefused) outcome.NoteWindowRefused();
    if (c.windowOpened) outcome.NoteWindowOpened();
    // With -1 neither the loop nor NoteEnd runs; with 0 the end is noted without a pass.
    for (int pass = 0; pass < c.pumpPassesBeforeEnd; ++pass) outcome.NoteEventPumpPass();
    if (c.pumpPassesBeforeEnd >= 0) outcome.NoteEnd();
    EXPECT_EQ(outcome.ExitStatus(c.programResult), c.status) << c.what;
  }
}

TEST(RunOutcome, CutShortWhileTheFirstWindowOpensIsNoWindowOpened) {
  // The same outcome goes through all three stages, so each check builds on the notes before it
  // and their order counts.
  RunOutcome outcome;
  EXPECT_EQ(outcome.StatusIfCutShortWhileOpening(false), kExitNoWindow) << "the display never answered";
  outcome.NoteWindowOpened();
  EXPECT_EQ(outcome.StatusIfCutShortWhileOpening(true), kExitSetUpFailed) << "a second window, before any frame";
  outcome.NoteEventPumpPass();
  EXPECT_EQ(outcome.StatusIfCutShortWhileOpening(true), kExitNormal) << "during a run";
}

}  // namespace
}  // namespace vintrel
