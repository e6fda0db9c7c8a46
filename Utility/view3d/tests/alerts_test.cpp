// Alerts, motions and cameras on the demo device without drawing: status
// codes normalised and looked up, the fallbacks, motions started, chained
// and sent back, the cursor, motions and cameras by id, alert tables with
// their remapping, and the error-table object.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "rx3d.h"

namespace view3dtest {
namespace {

using zv::rx3d::CRX3D;
using zv::rx3d::CRX3DErrorTable;

// The demo device laid out for its options, as a view has it.
template <class View = CRX3D>
struct Demo : View {
  explicit Demo(uint32_t opts = 0x03, uint32_t version = 0x00040100u, uint32_t viewOptions = 0x12) {
    const std::vector<uint8_t> bytes = DemoModel().File(version);
    zv::rx3d::LoadModel(bytes.data(), bytes.size(), &this->data);
    this->family = 1;
    this->model = 5;
    this->options = opts;
    this->Layout();
    this->viewOptions = viewOptions;
  }
  int Entry(uint16_t object) const {
    for (int i = 0; i < this->drawCount; ++i)
      if (this->drawList[i] == object) return i;
    return -1;
  }
};

TEST(Alerts, StatusCodesAreNormalised) {
  struct {
    uint16_t in, out;
  } cases[] = {{10213, 10201}, {10200, 10200}, {10212, 10204}, {10208, 10208}, {31112, 31104}, {31110, 31102},
               {31109, 31101}, {31108, 31108}, {31100, 31100}, {41077, 41000}, {11999, 11999}, {45102, 45102},
               {46116, 46116}, {46117, 46101}, {40034, 40034}};
  for (const auto& c : cases) EXPECT_EQ(zv::rx3d::NormaliseStatus(c.in), c.out) << c.in;
}

TEST(Alerts, ACodeActivatesItsEntryAndStartsItsMotion) {
  Demo<> d(0x03, 0x00040100u, 0x01);  // animated: motions run forward
  EXPECT_EQ(d.SetAlert(40034), 1);
  EXPECT_EQ(d.active[0], 3);
  const int cover = d.Entry(2);
  ASSERT_GE(cover, 0);
  EXPECT_EQ(d.motionState[cover], 1);
  EXPECT_EQ(d.motionIndex[cover], 0);
  EXPECT_EQ(d.GetTroubleTipID(), 501);
  // The same code again keeps the alert and restarts the motion where it is.
  d.motionStep[cover] = 12;
  d.motionState[cover] = -1;
  EXPECT_EQ(d.SetAlert(40034), 1);
  EXPECT_EQ(d.motionState[cover], 1);
  EXPECT_EQ(d.motionStep[cover], 12);
  // Fallbacks.
  EXPECT_EQ(d.SetAlert(25000), 1);
  EXPECT_EQ(d.active[0], 0);
  EXPECT_EQ(d.motionState[cover], -1);  // the cover goes back
  EXPECT_EQ(d.SetAlert(15000), 1);
  EXPECT_EQ(d.active[0], 2);
  EXPECT_EQ(d.SetAlert(5000), 0);
  EXPECT_EQ(d.GetTroubleTipID(), 0xFFFF);
  EXPECT_EQ(d.SetAlert(0), 0);
  // The entries of older files all hold status code 0: code 0 (no state)
  // still ends the alerts instead of finding the general warning entry.
  Demo<> old(0x03, 0x00030100u, 0x01);
  EXPECT_EQ(old.SetAlert(0), 0);
  EXPECT_EQ(old.SetAlert(40034), 1);  // no entry holds it: the general error entry
  EXPECT_EQ(old.active[0], 0);
  EXPECT_EQ(old.SetAlert(0), 0);
  // Other families: nothing.
  d.family = 3;
  EXPECT_EQ(d.SetAlert(40034), 0);
}

TEST(Alerts, AConditionNeedsItsUnitAndAChainMovesTheNextDrawer) {
  Demo<> none(0x00, 0x00040100u, 0x01);  // no trays: entry 4 needs unit 110
  EXPECT_EQ(none.SetAlert(10201), 1);
  EXPECT_EQ(none.active[0], 2);  // falls back to the general warning
  Demo<> d(0x03, 0x00040100u, 0x01);
  EXPECT_EQ(d.SetAlert(10213), 1);  // normalised to 10201
  EXPECT_EQ(d.active[0], 4);
  EXPECT_EQ(d.motionState[d.Entry(5)], 1);
  EXPECT_EQ(d.motionState[d.Entry(7)], 1);  // the chained second drawer
  EXPECT_EQ(d.motionIndex[d.Entry(7)], 2);
  // Instant mode: motions jump to their end.
  Demo<> i(0x03);
  EXPECT_EQ(i.SetAlert(10201), 1);
  EXPECT_EQ(i.motionStep[i.Entry(5)], 30);
  EXPECT_EQ(i.motionState[i.Entry(5)], 0);
  EXPECT_FLOAT_EQ(i.currentDistance, 1.9f);  // the alert's camera at once
  EXPECT_FLOAT_EQ(i.currentAngleY, -50.0f);
}

TEST(Alerts, TheCursorGoesRoundTheActiveAlerts) {
  Demo<> d;
  const int32_t list[3] = {3, 4, 5};
  EXPECT_EQ(d.ApplyAlertList(list, 3), 3);
  EXPECT_EQ(d.activeCount, 3);
  EXPECT_EQ(d.GoNextError(), 502);
  EXPECT_EQ(d.GoNextError(), 503);
  EXPECT_EQ(d.GoNextError(), 501);
  EXPECT_EQ(d.GoPrevError(), 503);
  const int32_t none[1] = {0};
  d.ApplyAlertList(none, 0);
  EXPECT_EQ(d.GoNextError(), 0);
  EXPECT_EQ(d.GoPrevError(), 0);
  // Entries past the file's are never made active.
  const int32_t wild[2] = {4, 77};
  EXPECT_EQ(d.ApplyAlertList(wild, 2), 2);
  EXPECT_EQ(d.activeCount, 1);
}

TEST(Alerts, MotionsAndCamerasById) {
  Demo<> d(0x03, 0x00040100u, 0x01);
  EXPECT_EQ(d.GetMotionID(), 0);
  EXPECT_EQ(d.SetMotionID(27), 27);
  EXPECT_EQ(d.GetMotionID(), 27);
  EXPECT_EQ(d.motionState[d.Entry(2)], 1);
  EXPECT_EQ(d.SetMotionID(99), 0x8000);
  // Three ids, the second unknown: the first started, 0x8000.
  d.motionStep[d.Entry(2)] = 5;
  const uint16_t ids[3] = {18, 77, 27};
  EXPECT_EQ(d.SetMotionIDS(ids, 3), 0x8000);
  EXPECT_EQ(d.motionState[d.Entry(5)], 1);
  EXPECT_EQ(d.motionState[d.Entry(2)], -1);  // sent back first, not started again
  EXPECT_EQ(d.GetMotionID(), 18);
  EXPECT_EQ(d.SetCameraID(12), 12);
  EXPECT_EQ(d.GetCameraID(), 12);
  EXPECT_EQ(d.SetCameraID(13), 0x8000);
  // Instant mode takes the camera at once.
  Demo<> i;
  EXPECT_EQ(i.SetCameraID(5), 5);
  EXPECT_FLOAT_EQ(i.currentDistance, 1.7f);
  // Older files have no ids.
  Demo<> old(0x03, 0x00040000u);
  EXPECT_EQ(old.SetMotionID(27), 0x8000);
  EXPECT_EQ(old.SetCameraID(5), 0x8000);
  EXPECT_EQ(old.GetMotionID(), 0);
  EXPECT_EQ(old.GetCameraID(), 0);
}

TEST(Alerts, AlertTablesAreRemappedAndMatched) {
  Demo<> d(0x03);
  zv::view3d::AlertItem items[3] = {{0, 5, 8, 4, 0}, {0, 5, 8, 1, 0}, {0, 5, 8, 9, -1}};
  EXPECT_EQ(d.SetAlertTable(items, 3), 2);
  EXPECT_EQ(d.active[0], 3);
  EXPECT_EQ(d.active[1], 4);
  EXPECT_EQ(d.SetAlertTable(nullptr, 3), 0);
  EXPECT_EQ(d.SetAlertTable(items, -1), 0);
  // Family 1 model 18: options whose AND 0x1137F is 0x01341 turn type 8,
  // category 5, number 4 into 9 before matching.
  Demo<> m18(0x01341);
  m18.model = 18;
  zv::view3d::AlertItem item{0, 5, 8, 4, 0};
  m18.SetAlertTable(&item, 1);
  EXPECT_EQ(item.nNumber, 9);
  EXPECT_EQ(m18.sourceCount, 3);  // two bits of 0x7F, and 0x1000
  // Family 1 model 15: type 9 with option 0x200000 and n 2 becomes 7.
  Demo<> m15(0x200000);
  m15.model = 15;
  zv::view3d::AlertItem nine{0, 903, 9, 2, 0};
  m15.SetAlertTable(&nine, 1);
  EXPECT_EQ(nine.nNumber, 7);
}

TEST(Alerts, TheErrorTableObjectKeepsACursorWithoutDrawing) {
  Demo<CRX3DErrorTable> t;
  t.drawCount = 0;  // it has no draw list
  EXPECT_EQ(t.GetTroubleTipID(), 0xFFFF);
  EXPECT_EQ(t.GoNextError(), 900);  // no alert: the entry at the cursor, 0
  EXPECT_EQ(t.SetAlert(40034), 1);
  EXPECT_EQ(t.GetTroubleTipID(), 501);
  EXPECT_EQ(t.GoNextError(), 501);
  CRX3DErrorTable empty;
  EXPECT_EQ(empty.GetTroubleTipID(), 0);
  EXPECT_EQ(empty.GoNextError(), 0);
  EXPECT_EQ(empty.GoPrevError(), 0);
}

}  // namespace
}  // namespace view3dtest
