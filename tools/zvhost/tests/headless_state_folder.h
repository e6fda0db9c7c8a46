// A state folder of the test's own, without a display: the sheets and
// dialogs a command shows stay headless (DISPLAY is put back afterwards).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "own_state_folder.h"

namespace hosttest {

class HeadlessStateFolder : public zvtest::OwnStateFolder {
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
  std::optional<std::string> display_;
};

}  // namespace hosttest
