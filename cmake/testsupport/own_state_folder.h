// A test fixture whose tests each run on a state folder of their own (a
// sub-folder of the program's temporary one named after the test), for tests
// that damage or fill the store. The store is closed on each switch, and the
// test's folder is removed when the test ends (a driver install in it holds
// hundreds of megabytes, and a program runs many such tests):
// ZV_TEST_KEEP_STATE=1 keeps it, as it keeps the program's folder. The
// test's temporary files go to a folder of its own beside it (TMPDIR), so
// that two runs side by side never share a file of the system's temporary
// folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/state.h"
#include "test_state_dir.h"

namespace zvtest {

class OwnStateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(StateDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    temp_ = folder_;
    temp_ += ".tmp";
    std::filesystem::remove_all(temp_);
    std::filesystem::create_directories(temp_);
    if (const char* t = std::getenv("TMPDIR")) tmpdir_ = t;
    setenv("TMPDIR", temp_.c_str(), 1);
    Use(folder_);
  }
  void TearDown() override {
    zv::state::SetStoreWriteFaultForTests(0);
    if (tmpdir_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", tmpdir_.c_str(), 1);
    Use(StateDir());
    if (!std::getenv("ZV_TEST_KEEP_STATE")) {
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
      std::filesystem::remove_all(temp_, ec);
    }
  }
  // Points the store at another folder from the next call on.
  static void Use(const std::filesystem::path& folder) {
    zv::state::ResetForTests();
    setenv("ZV_STATE_DIR", folder.c_str(), 1);
  }

  std::filesystem::path folder_;

 private:
  std::filesystem::path temp_;
  std::string tmpdir_;
};

}  // namespace zvtest
