#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // A child started by zvtest::RunSelfInChild must run the test it was
  // started for: a filter that selects nothing is a failure, not a pass.
  const char* inherit = std::getenv("ZV_TEST_STATE_INHERIT");
  if (inherit && std::strcmp(inherit, "1") == 0 && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "child process: the filter selected no test\n");
    return 1;
  }
  return result;
}
