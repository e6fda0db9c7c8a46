// Points that code asks whether to fail: the in-process switch, the "fail"
// action of the setting, and points asked nothing.
#include <gtest/gtest.h>

#include <optional>

#include "platform/settings.h"
#include "platform/testpoint.h"

namespace {

TEST(TestPointFails, InProcessSwitchAndSettingAction) {
  struct Case {
    const char* setting;  // the "TestPoint" setting, null for none
    bool inProcess;       // SetFailingForTests(point, true)
    bool fails;
  };
  const Case cases[] = {
      {nullptr, false, false},
      {nullptr, true, true},
      {"fail-probe=fail", false, true},
      {"other=fail;fail-probe=fail", false, true},
      {"other=fail", false, false},
      {"fail-probe=stall:1", false, false},  // any other action is no failure
      {"fail-probe=failing", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(none)");
    std::optional<zv::settings::ScopedSetting> setting;
    if (c.setting) setting.emplace("TestPoint", c.setting);
    zv::testpoint::SetFailingForTests("fail-probe", c.inProcess);
    EXPECT_EQ(zv::testpoint::Fails("fail-probe"), c.fails);
    zv::testpoint::SetFailingForTests("fail-probe", false);
    EXPECT_EQ(zv::testpoint::Fails("fail-probe"), c.setting && !c.inProcess && c.fails);
    // Reach never fails and ignores the action.
    zv::testpoint::Reach("fail-probe");
  }
}

TEST(TestPointFails, RunsTheActionOfAPointNotFailing) {
  int reached = 0;
  zv::testpoint::SetForTests("fail-probe-action", [&] { ++reached; });
  EXPECT_FALSE(zv::testpoint::Fails("fail-probe-action"));
  EXPECT_EQ(reached, 1);
  zv::testpoint::SetFailingForTests("fail-probe-action", true);
  EXPECT_TRUE(zv::testpoint::Fails("fail-probe-action"));
  zv::testpoint::SetFailingForTests("fail-probe-action", false);
  zv::testpoint::SetForTests("fail-probe-action", nullptr);
  EXPECT_FALSE(zv::testpoint::Fails("fail-probe-action"));
  EXPECT_EQ(reached, 1);
}

}  // namespace
