// The Basic page's duplex radios and pictures for each duplex mode: long
// edge (mode 2) checks the long-edge radio and binding radio and reads
// "Long Edge", short edge (mode 3) the short-edge ones and "Short Edge",
// whether the mode was stored before the page opened or chosen on it.
#include "basic_fixture.h"

using namespace basictab;
using namespace basic;

namespace {

struct ModeCase {
  WORD mode;
  INT radio, otherRadio, binding, otherBinding;
  const char* label;
};

const ModeCase kModes[] = {
    {2, kLongEdgeRadio, kShortEdgeRadio, kBindingLongRadio, kBindingShortRadio, "Long Edge"},
    {3, kShortEdgeRadio, kLongEdgeRadio, kBindingShortRadio, kBindingLongRadio, "Short Edge"},
};

void ExpectShows(World& w, const ModeCase& c) {
  EXPECT_EQ(GetDuplexMode(*w.Main()), c.mode);
  EXPECT_TRUE(w.Checked(c.radio));
  EXPECT_FALSE(w.Checked(c.otherRadio));
  EXPECT_FALSE(w.Checked(kDuplexOffRadio));
  EXPECT_TRUE(w.Checked(c.binding));
  EXPECT_FALSE(w.Checked(c.otherBinding));
  EXPECT_FALSE(w.Checked(kBindingNoneRadio));
  EXPECT_EQ(w.Text(kDuplexLabel), c.label);
}

TEST(BasicDuplexModes, AStoredModeShowsWhenThePageOpens) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.label);
    World w;
    w.Main()->Duplex.wFlags |= 1u;  // duplex on
    SetDuplexMode(*w.Main(), c.mode);
    w.Dev()->dmDuplex = c.mode == 2 ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
    ASSERT_TRUE(w.Open());
    ExpectShows(w, c);
  }
}

TEST(BasicDuplexModes, EachRadioAndPictureChoosesItsMode) {
  const struct {
    INT click;
    size_t mode;  // index into kModes
  } clicks[] = {
      {kLongEdgeRadio, 0}, {kShortEdgeRadio, 1}, {kPicLongEdge, 0}, {kPicShortEdge, 1},
      {kBindingLongRadio, 0}, {kBindingShortRadio, 1},
  };
  for (const auto& k : clicks) {
    SCOPED_TRACE(testing::Message() << "click " << k.click);
    World w;
    ASSERT_TRUE(w.Open());
    // From the other mode, so that the click changes it.
    w.Click(k.mode == 0 ? kShortEdgeRadio : kLongEdgeRadio);
    w.Click(k.click);
    ExpectShows(w, kModes[k.mode]);
  }
}

}  // namespace
