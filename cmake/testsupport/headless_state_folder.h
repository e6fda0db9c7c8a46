// A test fixture of a state folder of its own (own_state_folder.h) whose
// windows are never shown: DISPLAY is unset for the test and put back
// after, so that sheets and dialogs run headless.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "own_state_folder.h"

namespace zvtest {

class HeadlessStateFolder : public OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    if (const char* d = std::getenv("DISPLAY")) display_ = d;
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    if (display_) setenv("DISPLAY", display_->c_str(), 1);
    OwnStateFolder::TearDown();
  }

 private:
  std::optional<std::string> display_;
};

}  // namespace zvtest
