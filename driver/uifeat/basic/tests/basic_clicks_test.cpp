// The Basic page's states that its review snapshots show, reached by clicks:
// the demo printer's defaults, landscape rotated with short-edge duplex, a
// manual-duplex model, and the mirrored page of a Hebrew UI.
#include "basic_fixture.h"

using namespace basictab;
using namespace basic;

namespace {

TEST(BasicClicks, DemoDefaults) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.Checked(kPortraitRadio));
  EXPECT_TRUE(w.Checked(kDuplexOffRadio));
}

TEST(BasicClicks, LandscapeRotatedWithShortEdgeDuplex) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kLandscapeRotatedRadio);
  w.Click(kShortEdgeRadio);
  EXPECT_EQ(w.Dev()->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_NE(w.Main()->dwFlags & 4u, 0u);
  EXPECT_EQ(GetDuplexMode(*w.Main()), 3);
  EXPECT_TRUE(w.Checked(kBindingShortRadio));
  EXPECT_EQ(w.Text(kOrientationLabel), "Rotated Landscape");
  EXPECT_EQ(w.Text(kDuplexLabel), "Short Edge");
}

TEST(BasicClicks, ManualDuplex) {
  World w;
  w.pd.SetHeaderBit(190, 16, false);
  w.pd.SetHeaderBit(198, 9, true);
  ASSERT_TRUE(w.Open());
  // Manual duplex where duplex is available for the current settings.
  w.Main()->Duplex.wFlags |= 8u;
  w.tab->RefreshDuplexControls();
  w.tab->OnDuplex(1);
  w.tab->UpdateDuplexPictures();
  EXPECT_NE(w.Main()->Duplex.wFlags & 2u, 0u);
  EXPECT_TRUE(w.Visible(kInstructionSheetCheck));
  EXPECT_TRUE(w.Enabled(kInstructionSheetCheck));
}

TEST(BasicClicks, HebrewMirrored) {
  World w;
  w.pd.wLanguage = 0x040D;
  ASSERT_TRUE(w.Open());
  EXPECT_NE(GetWindowLongW(w.Page(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
}

}  // namespace
