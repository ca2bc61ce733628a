#pragma once
// The groups of backend checks (groups.def); each runs as its own test.

#include <string>
#include <vector>

#include "check.h"

namespace vintrel::windows_checks {

using Arguments = std::vector<std::string>;

#define VINTREL_CHECK_GROUP(name, function, display) void function(Findings& check, const Arguments& arguments);
#include "groups.def"
#undef VINTREL_CHECK_GROUP

}  // namespace vintrel::windows_checks
