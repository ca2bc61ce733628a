// The frame pacer's cases as GoogleTest tests: one test a case and schedule.
#include <gtest/gtest.h>

#include <string>

#include "tests/pacing/frame_pacer_cases.h"

namespace vintrel::pacing {
namespace {

struct CaseOnSchedule {
  // Points into the table behind Cases(), which lasts until the program ends, so copies of this
  // struct may share it and nothing here frees it.
  const Case* pacerCase;
  FramePacer::Schedule schedule;
};

// Serves as the test name, such as Ahead_FollowsTheDisplaysOwnRate. GoogleTest accepts letters,
// digits and underscores there and wants each name to be unique.
std::string CaseName(const CaseOnSchedule& c) { return std::string(NameOf(c.schedule)) + "_" + c.pacerCase->Name; }
void PrintTo(const CaseOnSchedule& c, std::ostream* out) { *out << CaseName(c); }

std::vector<CaseOnSchedule> EveryCaseOnEachSchedule() {
  std::vector<CaseOnSchedule> all;
  for (const Case& pacerCase : Cases()) {
    for (const FramePacer::Schedule schedule : pacerCase.Schedules) all.push_back({&pacerCase, schedule});
  }
  return all;
}

class FramePacerTest : public testing::TestWithParam<CaseOnSchedule> {};

TEST_P(FramePacerTest, Holds) {
  Findings findings;
  GetParam().pacerCase->Run(GetParam().schedule, findings);
  // Added one by one without stopping, so a case that finds several faults shows them together.
  for (const std::string& failure : findings.Failures()) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePacerTest, testing::ValuesIn(EveryCaseOnEachSchedule()),
                         [](const testing::TestParamInfo<CaseOnSchedule>& named) { return CaseName(named.param); });

}  // namespace
}  // namespace vintrel::pacing
