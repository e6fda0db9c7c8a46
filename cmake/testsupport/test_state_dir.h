#pragma once
#include <string>

namespace zvtest {

// The temporary state folder of this test process (ZV_STATE_DIR).
const std::string& StateDir();

// Runs this test program again in a child process with the same state folder
// and the given gtest filter; returns the child's exit status (0 = passed).
// Used to prove that stored data survives a process restart.
int RunSelfInChild(const std::string& gtestFilter);

}  // namespace zvtest
