// The dialog code writes debug lines the tests read: the machine-wide debug
// switch is on for the whole program (each source file reads it once).
#include <gtest/gtest.h>

#include "../debug_switch_support.h"

namespace {

class DebugSwitchOn : public ::testing::Environment {
 public:
  void SetUp() override { zvtest::SetDebugSwitch(true); }
  void TearDown() override { zvtest::SetDebugSwitch(false); }
};

[[maybe_unused]] ::testing::Environment* const g_debugOn = ::testing::AddGlobalTestEnvironment(new DebugSwitchOn);

}  // namespace
