#pragma once
// The contract's cases as GoogleTest tests: one test a case, each on a host
// of its own.

#include <gtest/gtest.h>

#include "runtime_contract.h"

namespace vintrel::contract {

class ContractTest : public testing::TestWithParam<Case> {};

inline std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.Name; }
inline void PrintTo(const Case& contractCase, std::ostream* out) { *out << contractCase.Name; }

template <typename HostType>
void RunOnHost(const Case& contractCase) {
  HostType host;
  Findings findings;
  contractCase.Run(host, findings);
  for (const std::string& failure : findings.Failures()) {
    ADD_FAILURE() << failure;
  }
}

}  // namespace vintrel::contract
