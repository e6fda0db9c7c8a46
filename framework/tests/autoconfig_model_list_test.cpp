// The supported-model list of the printer selection pages: which lines of
// the driver's list file become entries, their fields, and the colour kind
// of a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/autoconfig.h"
#include "platform/debug.h"
#include "printer_data_model_test_support.h"

namespace {

using zv::autoconfig::FindModelKind;
using zv::autoconfig::LoadModelList;

constexpr char16_t kList[] = u"ZVSEL.DAT";

class ModelList : public ::testing::Test {
 protected:
  void TearDown() override { DeleteFileW((mdtest::DriverFolder() + kList).c_str()); }
  std::vector<ModelListEntry> Load(const std::string& bytes) {
    mdtest::WriteFile(mdtest::DriverFolder() + kList, bytes);
    std::vector<ModelListEntry> list(1);  // replaced by the load
    EXPECT_TRUE(LoadModelList(mdtest::DriverFolder().c_str(), kList, &list));
    return list;
  }
};

TEST_F(ModelList, UsableLinesAndTheirFields) {
  const std::string model29(29, 'M'), model40(40, 'N');
  const std::vector<ModelListEntry> list = Load(
      "S,M4125,Mono,A4,x,ZV-M4125.MDX,y,ZV-M4125J.MDX\r\n"  // a full line
      "S,C4535,Color,LT\r\n"
      "s,C9999,Color,LT\r\n"              // lower-case s: no model line
      "P,C8888,Color,LT\r\n"
      "S,M3000\r\n"                       // ends right after the model name
      "S,,M5000,,Mono,A3\r\n"             // empty fields are left out
      "S,M6000,Color\r\n"                 // the CR stays in the last field
      "S," + model40 + ",Tint,Q\r\n"      // cut to 29 bytes
      "S,C4535,Mono,LT\r\n");             // a second line of a listed name
  struct Expect {
    std::string model, attribute, colour;
  };
  // A line's last field keeps its CR.
  const Expect expect[] = {{"M4125", "A4", "Mono"},           {"C4535", "LT\r", "Color"},
                           {"M5000", "A3\r", "Mono"},         {"M6000", "", "Color\r"},
                           {model40.substr(0, 29), "Q\r", "Tint"}, {"C4535", "LT\r", "Mono"}};
  ASSERT_EQ(list.size(), std::size(expect));
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].szModelName, expect[i].model) << i;
    EXPECT_EQ(list[i].szAttribute, expect[i].attribute) << i;
    EXPECT_EQ(list[i].szColorKind, expect[i].colour) << i;
  }
}

TEST_F(ModelList, ReadingEndsAtALongOrUnfinishedLine) {
  const std::string longLine = "S,L1," + std::string(260, 'x') + "\r\n";
  EXPECT_EQ(Load("S,A1,Mono,X\r\n" + longLine + "S,A2,Mono,X\r\n").size(), 1u);
  EXPECT_EQ(Load("S,A1,Mono,X\r\nS,A2,Mono,X").size(), 1u) << "a last line without CR LF";
  // 255 bytes with the CR LF is the longest line read.
  const std::string fits = "S,A3,Mono," + std::string(255 - 12, 'y') + "\r\n";
  ASSERT_EQ(fits.size(), 255u);
  EXPECT_EQ(Load(fits).size(), 1u);
  EXPECT_TRUE(Load("").empty());
}

TEST_F(ModelList, FileMissingOrNotAPlainName) {
  std::vector<ModelListEntry> list(2);
  EXPECT_FALSE(LoadModelList(mdtest::DriverFolder().c_str(), u"NOSUCH.DAT", &list));
  EXPECT_TRUE(list.empty());
  mdtest::WriteFile(mdtest::DriverFolder() + kList, "S,A1,Mono,X\r\n");
  EXPECT_FALSE(LoadModelList(mdtest::DriverFolder().c_str(), u"..\\ZVSEL.DAT", &list));
  EXPECT_FALSE(LoadModelList(mdtest::DriverFolder().c_str(), u"sub\\ZVSEL.DAT", &list));
  EXPECT_FALSE(LoadModelList(mdtest::DriverFolder().c_str(), kList, nullptr));
  EXPECT_TRUE(LoadModelList(mdtest::DriverFolder().c_str(), kList, &list));
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(ModelList, ModelKinds) {
  zvtest::SetDebugSwitch(true);
  const std::vector<ModelListEntry> list =
      Load("S,C4535,Color,LT\r\nS,M4125,Mono,A4\r\nS,G100,Gray,A4\r\nS,M4125,Color,A4\r\nS,M6000,Color\r\n");
  struct Case {
    const char* model;
    INT kind;
  };
  const Case cases[] = {
      {"C4535", 1}, {"M4125", 2},  // the first line of a name decides
      {"G100", 3},  {"M6000", 3},  // "Color" with the line's CR
      {"c4535", 0}, {"C453", 0},   {"C45355", 0}, {"", 0},
  };
  for (const Case& c : cases) {
    zv::debug::ScopedCapture capture;
    EXPECT_EQ(FindModelKind(list, c.model), c.kind) << c.model;
    const std::vector<std::string> lines = capture.Take();
    const bool logged = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(std::string("UPD model = ") + c.model + "\n") != std::string::npos;
    });
    EXPECT_EQ(logged, c.kind != 0) << c.model;
  }
  EXPECT_EQ(FindModelKind(list, nullptr), 0);
  EXPECT_EQ(FindModelKind({}, "C4535"), 0);
  zvtest::SetDebugSwitch(false);
}

}  // namespace
