#pragma once
// The groups of backend checks; each runs as its own test.

#include <string>
#include <vector>

#include "check.h"

namespace vintrel::windows_checks {

using Arguments = std::vector<std::string>;

void CheckProcessFacts(Checker& check, const Arguments& arguments);
void CheckSettings(Checker& check, const Arguments& arguments);
void CheckTriangleBatch(Checker& check, const Arguments& arguments);
void CheckPointerStillness(Checker& check, const Arguments& arguments);
void CheckKeysHeldAtStart(Checker& check, const Arguments& arguments);
void CheckDevice(Checker& check, const Arguments& arguments);
void CheckTextures(Checker& check, const Arguments& arguments);
void CheckForms(Checker& check, const Arguments& arguments);
void CheckContract(Checker& check, const Arguments& arguments);

}  // namespace vintrel::windows_checks
