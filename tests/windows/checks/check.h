#pragma once
// The Windows backend's own checks run under Wine in a program of ours
// (GoogleTest has no mingw build here), on the one harness the contract's
// cases use too. Each group is one CTest test.

#include <iostream>

#include "tests/support/findings.h"
