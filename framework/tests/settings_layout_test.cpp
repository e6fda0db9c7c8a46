// Scaling, duplex, booklet, gutter, poster and full bleed of the settings
// object (features 21 to 26).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "settings_accessor_fixture.h"

namespace {

using accessortest::AccessorFixture;

struct PosterRecord {
  WORD wColumns, wRows;
  DWORD dwOptions;
  DWORD dwMode;
  DWORD dwOverlap;
};
static_assert(sizeof(PosterRecord) == 16);

class LayoutSettings : public AccessorFixture {
 protected:
  void SetUp() override {
    AccessorFixture::SetUp();
    DriverControlTestAccess::SetDeviceCaps(dc_, 1 | 4);  // booklet capable
  }
  void TurnCoversAndInsertsOn() {
    DWORD cover[3] = {1 | 2, 0, 1};
    BYTE inserts[112] = {};
    inserts[0] = 1;
    inserts[4] = 4;  // page 4
    ASSERT_TRUE(dc_.SetCoverMode(cover));
    ASSERT_TRUE(dc_.SetPageInsert(inserts));
  }
  void ExpectGutter(float longEdge, float shortEdge, BOOL on) {
    float a = -1, b = -1;
    BOOL sw = 7;
    ASSERT_TRUE(dc_.GetGutter(&a, &b, &sw));
    EXPECT_FLOAT_EQ(a, longEdge);
    EXPECT_FLOAT_EQ(b, shortEdge);
    EXPECT_EQ(sw, on);
  }
};

TEST_F(LayoutSettings, ScalingRange) {
  struct Case {
    INT percent;
    bool ok;
  } cases[] = {{19, false}, {20, true}, {500, true}, {501, false}, {100, true}};
  for (auto c : cases) {
    Main().dwFlags |= 1u << 28;  // poster active
    Mark();
    EXPECT_EQ(dc_.SetScaling(c.percent), c.ok ? TRUE : FALSE) << c.percent;
    if (!c.ok) {
      ExpectUnrecorded();
      continue;
    }
    ExpectRecorded("SetScaling", 0);
    EXPECT_EQ(Main().dwFlags & (1u << 28), 0u);
    EXPECT_EQ(Slot0(&CDriverControl::GetScaling), c.percent);
  }
  Main().fEffectiveScale = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Slot0(&CDriverControl::GetScaling), 0) << "a factor no percentage gives";
}

TEST_F(LayoutSettings, DuplexCodesReachTheDevModeAndMainBlock) {
  struct Case {
    INT code;
    bool ok;
    WORD duplexOn;  // pdMain +64 bit 0
    WORD mode;      // pdMain +66 bits 0-13
  } cases[] = {{0, false, 0, 0}, {4, false, 0, 0}, {-1, false, 0, 0},
               {2, true, 1, 2},  {3, true, 1, 3},  {1, true, 0, 2}};
  Main().Duplex.wDuplex = 0xC000;  // the two kept bits
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Dev()->dmDuplex = 1;
    Main().Duplex.wFlags = 0;
    Mark();
    EXPECT_EQ(dc_.SetDuplex(c.code), c.ok ? TRUE : FALSE);
    if (!c.ok) {
      ExpectUnrecorded();
      EXPECT_EQ(Dev()->dmDuplex, 1) << "a refused code changes nothing";
      continue;
    }
    ExpectRecorded("SetDuplex", 0);
    EXPECT_EQ(Dev()->dmDuplex, c.code);
    EXPECT_NE(Dev()->dmFields & DM_DUPLEX, 0u);
    EXPECT_EQ(Main().Duplex.wFlags & 1u, c.duplexOn);
    EXPECT_EQ((Main().Duplex.wFlags >> 3) & 1u, c.duplexOn) << "bit 3 marks duplex switched on here";
    EXPECT_EQ(Main().Duplex.wDuplex & 0x3FFF, c.mode);
    EXPECT_EQ(Main().Duplex.wDuplex & 0xC000, 0xC000) << "bits 14-15 kept";
    EXPECT_EQ(Slot0(&CDriverControl::GetDuplex), c.code);
  }
}

TEST_F(LayoutSettings, DuplexResetsCoversInsertsAndGutterAndHonoursItsLock) {
  TurnCoversAndInsertsOn();
  ASSERT_TRUE(dc_.SetGutter(0.5f, 0.25f, FALSE));
  ASSERT_TRUE(dc_.SetDuplex(2));
  ExpectRecorded("SetDuplex", 0);
  EXPECT_EQ(Main().Cover.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().Insert.dwFlags & 1u, 0u);
  ExpectGutter(0.0f, 0.0f, TRUE);

  LockGroup(0x08);
  Dev()->dmDuplex = 1;
  EXPECT_FALSE(dc_.SetDuplex(2));
  ExpectRecorded("SetDuplex", 103);
  EXPECT_EQ(Dev()->dmDuplex, 1) << "a locked duplex changes nothing";
  setup_.sAdminFlags.dwFlags = 0;
  setup_.sAdminFlags3.dwFlags = 0;

  DriverControlTestAccess::SetDevMode(dc_, nullptr);
  EXPECT_FALSE(dc_.SetDuplex(2));
  ExpectRecorded("SetDuplex", 5);
  INT record = 0;
  EXPECT_FALSE(dc_.GetDuplex(&record));
  ExpectRecorded("GetDuplex", 5);
}

TEST_F(LayoutSettings, BookletOnAndOffResetsCoversInsertsAndGutter) {
  TurnCoversAndInsertsOn();
  ASSERT_TRUE(dc_.SetGutter(0.5f, 0.25f, FALSE));
  ASSERT_TRUE(dc_.SetBooklet(2));
  ExpectRecorded("SetBooklet", 0, "recorded after its callees");
  EXPECT_EQ(Slot0(&CDriverControl::GetBooklet), 2);
  EXPECT_EQ(Main().Cover.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().Insert.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().Nup.wPagesPerSheet, 2);
  EXPECT_EQ(Main().Nup.wOrder, 12);
  EXPECT_EQ(Main().Nup.dwFlags & 9u, 8u) << "rotated, no border";
  EXPECT_EQ(Main().Duplex.wFlags & 1u, 1u);
  ExpectGutter(0, 0, TRUE);

  Mark();
  EXPECT_FALSE(dc_.SetGutter(0.1f, 0.1f, TRUE)) << "no gutter with a booklet";
  ExpectUnrecorded();

  ASSERT_TRUE(dc_.SetBooklet(1));
  EXPECT_EQ(Slot0(&CDriverControl::GetBooklet), 1);

  TurnCoversAndInsertsOn();
  ASSERT_TRUE(dc_.SetBooklet(0));
  ExpectRecorded("SetBooklet", 0);
  EXPECT_EQ(Slot0(&CDriverControl::GetBooklet), 0);
  EXPECT_EQ(Main().Cover.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().Insert.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().Nup.wPagesPerSheet, 1);
  EXPECT_EQ(Main().Duplex.wFlags & 1u, 0u);
  ExpectGutter(0, 0, TRUE);
  ASSERT_TRUE(dc_.SetGutter(0.1f, 0.1f, TRUE)) << "the booklet is off";

  // Off again, or a mode that does not exist: nothing recorded.
  for (INT mode : {0, 3, -1}) {
    Mark();
    EXPECT_EQ(dc_.SetBooklet(mode), mode == 0 ? TRUE : FALSE) << mode;
    ExpectUnrecorded();
  }
}

TEST_F(LayoutSettings, BookletNeedsTheCapability) {
  DriverControlTestAccess::SetDeviceCaps(dc_, 1);
  TurnCoversAndInsertsOn();
  Mark();
  EXPECT_FALSE(dc_.SetBooklet(1));
  ExpectUnrecorded();
  EXPECT_EQ(Main().Cover.dwFlags & 1u, 1u) << "covers untouched";
}

TEST_F(LayoutSettings, GutterLimits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float a, b;
    bool ok;
  } cases[] = {{0.80315f, 0, true}, {0.81f, 0, false}, {0, -0.01f, false}, {nan, 0, false},
               {0, std::numeric_limits<float>::infinity(), false}};
  for (auto c : cases) {
    Mark();
    EXPECT_EQ(dc_.SetGutter(c.a, c.b, FALSE), c.ok ? TRUE : FALSE) << c.a << "," << c.b;
    if (!c.ok) ExpectUnrecorded();
  }
  ExpectGutter(0.80315f, 0, FALSE);
  EXPECT_NE(Main().dwFlags & (1u << 17), 0u) << "switch 0 sets the inverted bit";
}

TEST_F(LayoutSettings, PosterTilesAndOptions) {
  PosterRecord bad{2, 3, 0, 0, 0};
  Mark();
  EXPECT_FALSE(dc_.SetPoster(&bad));
  ExpectUnrecorded();
  PosterRecord r{3, 3, 3, 2, 250};
  ASSERT_TRUE(dc_.SetPoster(&r));
  ExpectRecorded("SetPoster", 0);
  EXPECT_EQ(Poster()->dwTileCount, 9u);
  EXPECT_EQ(Poster()->dwTiling, 0x00030003u);
  EXPECT_EQ(Poster()->bOverlap, 1u);
  EXPECT_NE(Main().dwFlags & (1u << 28), 0u);
  PosterRecord out{};
  ASSERT_TRUE(dc_.GetPoster(&out));
  EXPECT_EQ(out.wColumns, 3);
  EXPECT_EQ(out.wRows, 3);
  EXPECT_EQ(out.dwOptions, 3u);
  EXPECT_EQ(out.dwMode, 2u);
  EXPECT_EQ(out.dwOverlap, 250u);

  PosterRecord one{1, 1, 0, 0, 0};
  ASSERT_TRUE(dc_.SetPoster(&one));
  EXPECT_EQ(Main().dwFlags & (1u << 28), 0u);
  EXPECT_EQ(Poster()->bOverlap, 0u);

  RemovePosterBlock();
  Mark();
  EXPECT_FALSE(dc_.SetPoster(&one));
  EXPECT_FALSE(dc_.GetPoster(&out));
  ExpectUnrecorded("without the poster block");
}

TEST_F(LayoutSettings, FullBleed) {
  Main().TabPrintSettings.bTabInsert = 1;
  Main().ChapterInsert.dwFlags = 1;
  Main().dwDeviceCover = 3;
  struct Case {
    const char* what;
    BYTE pdl;
    WORD pages;
    WORD scale;
    DWORD tiles;
    INT mode;
    DWORD code;
  } cases[] = {
      {"mode 4", 0, 1, 100, kPosterNoTiling, 4, 4},
      {"PDF", 7, 1, 100, kPosterNoTiling, 1, 135},
      {"XPS", 11, 1, 100, kPosterNoTiling, 1, 135},
      {"2 pages per sheet", 0, 2, 100, kPosterNoTiling, 1, 13},
      {"scaled", 0, 1, 90, kPosterNoTiling, 1, 13},
      {"poster 3 x 3", 0, 1, 100, 0x00030003, 1, 13},
      {"PCL XL", 0, 1, 100, kPosterNoTiling, 1, 0},
  };
  for (const Case& c : cases) {
    setup_.bPdlId = c.pdl;
    Main().Nup.wPagesPerSheet = c.pages;
    Main().Scale.wScalePercent = c.scale;
    Poster()->dwTiling = c.tiles;
    EXPECT_EQ(dc_.SetFullBleed(c.mode), c.code == 0 ? TRUE : FALSE) << c.what;
    ExpectRecorded("SetFullBleed", c.code, c.what);
  }
  EXPECT_EQ(Main().TabPrintSettings.bTabInsert, 0);
  EXPECT_EQ(Main().ChapterInsert.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().dwDeviceCover, 2u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Slot0(&CDriverControl::GetFullBleed), 1) << "read " << i;
    ExpectRecorded("GetFullBleed", 0);
  }
  ASSERT_TRUE(dc_.SetFullBleed(3));
  EXPECT_EQ(Slot0(&CDriverControl::GetFullBleed), 3);
  Main().Nup.wPagesPerSheet = 4;
  EXPECT_EQ(Slot0(&CDriverControl::GetFullBleed), 0);

}

TEST_F(LayoutSettings, FullBleedWithoutThePosterBlockCountsAsNoPoster) {
  // The block is removed where no poster module is installed; full bleed
  // stays available there and reads back.
  Main().Nup.wPagesPerSheet = 1;
  Main().Scale.wScalePercent = 100;
  RemovePosterBlock();
  struct Case {
    INT mode;
    WORD stored;  // the full-bleed word's on bit and mode
    INT read;
  } cases[] = {{1, 0x1, 1}, {3, 0x1 | (2 << 1), 3}, {2, 0x1 | (1 << 1), 2}, {0, 0x0, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(dc_.SetFullBleed(c.mode)) << c.mode;
    ExpectRecorded("SetFullBleed", 0);
    EXPECT_EQ(Main().wFullBleed & 0x1F, c.stored) << c.mode;
    EXPECT_EQ(Slot0(&CDriverControl::GetFullBleed), c.read) << c.mode;
    ExpectRecorded("GetFullBleed", 0);
  }
  // The other refusals stay.
  Main().Scale.wScalePercent = 90;
  EXPECT_FALSE(dc_.SetFullBleed(1));
  ExpectRecorded("SetFullBleed", 13);
}

TEST_F(LayoutSettings, PosterThenFullBleedIsNotApplicable) {
  PosterRecord r{3, 3, 0, 0, 0};
  ASSERT_TRUE(dc_.SetPoster(&r));
  EXPECT_FALSE(dc_.SetFullBleed(1));
  ExpectRecorded("SetFullBleed", 13);
}

}  // namespace
