// The frame pacer's cases under Wine: the rule the Windows device paces
// Present with, built by mingw, on the same simulated clock as on Linux.
#include "groups.h"
#include "platform/windows/frame_timing.h"
#include "tests/pacing/frame_pacer_cases.h"

namespace vintrel::windows_checks {

void CheckFramePacer(Findings& check, const Arguments&) {
  // The rate a display mode reports, as the device paces by it: 0 is
  // unknown, which the pacer takes as 60.
  const std::pair<std::uint32_t, int> kReportedRates[] = {
      {0, 0}, {1, 0}, {2, 0}, {22, 0}, {23, 23}, {60, 60}, {85, 85}, {240, 240}, {100000, 0}};
  for (const auto& [reported, paced] : kReportedRates) {
    check.Equal(windows_backend::RefreshRateToPaceBy(reported), paced,
                "a display mode reporting " + std::to_string(reported) + " Hz");
  }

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
