// When the watcher shows the saver, from what the session tells it: each
// sequence of events is a case, with what each event makes it do.

#include "platform/linux/idle/idle_decision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vintrel::linux_backend::idle {
namespace {

// Idle is the session's report, TimerOut the end of the watcher's own count after a release. Held
// and Released are one call, with true and false.
enum class Event { Idle, Active, Held, Released, TimerOut, SaverEnds };

// What an event made the watcher do, as a word: "show", "start" or "stop"
// (its own timer), "-" for nothing.
std::string Did(const IdleStep& step) {
  // Tested before the timer, so a step that shows the saver reads "show" whatever its timer field
  // says.
  if (step.showSaver) return "show";
  if (step.timer == IdleStep::Timer::Start) return "start";
  if (step.timer == IdleStep::Timer::Stop) return "stop";
  return "-";
}

// Feeds the events in order to one fresh decision, so state carries over within a case but not
// between cases. The result has one word for each event.
std::vector<std::string> Play(const std::vector<Event>& events) {
  IdleDecision decision;
  std::vector<std::string> done;
  for (const Event event : events) {
    switch (event) {
      case Event::Idle:
        done.push_back(Did(decision.UserIdle()));
        break;
      case Event::Active:
        done.push_back(Did(decision.UserActive()));
        break;
      case Event::Held:
        done.push_back(Did(decision.InhibitorsHeld(true)));
        break;
      case Event::Released:
        done.push_back(Did(decision.InhibitorsHeld(false)));
        break;
      case Event::TimerOut:
        done.push_back(Did(decision.TimerRanOut()));
        break;
      case Event::SaverEnds:
        decision.SaverEnded();
        // SaverEnded gives no step to translate; the dash keeps the words lined up with the
        // events.
        done.emplace_back("-");
        break;
    }
  }
  return done;
}

struct Case {
  const char* what;
  std::vector<Event> events;
  std::vector<std::string> done;
};

using enum Event;

// A count starts only when a release finds the user idle with no run since they went idle: Held,
// Idle, Released, TimerOut gives "-", "-", "start", "show". After a run, only Active followed by
// Idle shows the saver again. A TimerOut after a "stop" must do nothing, as the timer may already
// have fired.
const Case kCases[] = {
    {"idle shows it; input ends it; idle again shows it again",
     {Idle, Active, SaverEnds, Idle},
     {"show", "-", "-", "show"}},
    {"the run ends before the user is back: the next idle time shows it",
     {Idle, SaverEnds, Active, Idle},
     {"show", "-", "-", "show"}},
    {"a failed run, the user still idle: nothing until back and idle again",
     {Idle, SaverEnds, Idle, TimerOut, Active, Idle},
     {"show", "-", "-", "-", "-", "show"}},
    {"idle told twice while showing shows one saver", {Idle, Idle}, {"show", "-"}},
    {"held: idle shows nothing; released: a whole idle time from then",
     {Held, Idle, Released, TimerOut},
     {"-", "-", "start", "show"}},
    {"released while the user is active: nothing to count", {Held, Released, Idle}, {"-", "-", "show"}},
    {"input after the release stops the count; the source's next idle shows it",
     {Held, Idle, Released, Active, TimerOut, Idle},
     {"-", "-", "start", "stop", "-", "show"}},
    {"held again during the count stops it",
     {Held, Idle, Released, Held, TimerOut},
     {"-", "-", "start", "stop", "-"}},
    {"held while showing leaves the run alone; released after it ends counts nothing",
     {Idle, Held, SaverEnds, Released},
     {"show", "-", "-", "-"}},
    {"released while a run shows counts nothing", {Idle, Held, Released}, {"show", "-", "-"}},
};

TEST(IdleDecisionTest, ShowsTheSaverOnceAnIdleTimeWhileNothingHoldsItOff) {
  for (const Case& c : kCases) {
    // EXPECT lets the remaining cases run after a mismatch, and the case's description tells which
    // sequence failed.
    EXPECT_EQ(Play(c.events), c.done) << c.what;
  }
}

}  // namespace
}  // namespace vintrel::linux_backend::idle
