// The frame pacer's cases under Wine: the rule the Windows device paces
// Present with, built by mingw, on the same simulated clock as on Linux.
#include "groups.h"
#include "tests/pacing/frame_pacer_cases.h"

namespace vintrel::windows_checks {

void CheckFramePacer(Findings& check, const Arguments&) {
  for (const pacing::Case& pacerCase : pacing::Cases()) {
    for (const FramePacer::Schedule schedule : pacerCase.Schedules) {
      const std::string name = std::string(pacing::NameOf(schedule)) + "_" + pacerCase.Name;
      Findings findings;
      check.NoThrow([&] { pacerCase.Run(schedule, findings); }, name);
      for (const std::string& failure : findings.Failures()) {
        check.Expect(false, name + ": " + failure);
      }
      std::cout << name << ": " << (findings.Failures().empty() ? "held" : "FAILED") << "\n";
    }
  }
}

}  // namespace vintrel::windows_checks
