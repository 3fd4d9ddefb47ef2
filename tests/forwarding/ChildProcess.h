// Test helper: runs a scenario in a child process, so each scenario meets the
// library's process-wide state fresh, and returns the child's exit code (or -1
// when it died). On Linux the child is forked. On Windows the test program
// starts itself again for the running test only; in that child the test runs
// up to the same call and the scenario's result ends the process there (the
// calls before it answer 0 at once without running their scenarios).
#pragma once

#include <functional>
#include <string>

namespace morvex {

int runInChild(const std::function<int()>& scenario);

// A name for a scratch file or folder of the running test, unique in this
// process, that the test's child computes the same way (so both use the
// same folder).
std::string scratchName();

}  // namespace morvex
