/*
 * Gives each group the same signature, so that main.cpp can hold them in one table and call the
 * one named on the command line. A group reports through the Findings it's handed; the arguments
 * are the words after the group's name, and may be empty.
 */
#pragma once
// The groups of backend checks; each runs as its own test.

#include <string>
#include <vector>

#include "check.h"

namespace vintrel::windows_checks {

using Arguments = std::vector<std::string>;

void CheckProcessFacts(Findings& check, const Arguments& arguments);
void CheckSettings(Findings& check, const Arguments& arguments);
void CheckTriangleBatch(Findings& check, const Arguments& arguments);
void CheckPointerStillness(Findings& check, const Arguments& arguments);
void CheckKeysHeldAtStart(Findings& check, const Arguments& arguments);
void CheckDevice(Findings& check, const Arguments& arguments);
void CheckTextures(Findings& check, const Arguments& arguments);
void CheckForms(Findings& check, const Arguments& arguments);
void CheckContract(Findings& check, const Arguments& arguments);
void CheckFramePacer(Findings& check, const Arguments& arguments);

}  // namespace vintrel::windows_checks
