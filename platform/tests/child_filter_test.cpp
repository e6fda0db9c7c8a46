// The shared test main: a child process whose filter selects no test fails,
// so a misspelt filter cannot make a test that reruns itself pass.
#include <gtest/gtest.h>

#include "test_state_dir.h"

TEST(ChildFilter, AChildThatRunsNothingFails) {
  EXPECT_NE(zvtest::RunSelfInChild("NoSuchSuite.NoSuchTest"), 0);
  EXPECT_EQ(zvtest::RunSelfInChild("ChildFilter.ChildBody"), 0);
}

TEST(ChildFilter, ChildBody) { SUCCEED(); }
