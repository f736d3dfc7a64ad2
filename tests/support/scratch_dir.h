// One fresh directory per test process, made before any test runs and removed
// when the process exits. It is also handed to GoogleTest as TEST_TMPDIR, so
// ::testing::TempDir() names it: nothing a test writes outlives its run, and
// no run can read what an earlier one left (a cached navigation mesh, a save).
// XDG_DATA_HOME points inside it as well, for the game and simulator the tests
// start as child processes.
#pragma once

#include <string>

namespace testsupport {

// The process's scratch directory, with no trailing slash.
const std::string& ScratchDir();

// A sub-directory of the scratch directory, made on first use.
std::string ScratchSubdir(const std::string& name);

}  // namespace testsupport
