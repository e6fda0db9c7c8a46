// The index-tab preview geometry: the tab sizes and zoom at 96 dpi, the
// rectangle in a larger control, the four turns and the stack of 5.
#include "indextab/tab_preview_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace zv::indextab;

TabSettings Settings(LONG type) {
  TabSettings s;
  std::memset(&s, 0, sizeof s);
  s.nStock = type;
  return s;
}

TEST(TabPreviewGeometry, TabSizesAndZoomAt96Dpi) {
  struct Case {
    LONG type;
    INT width;
    INT length;
  };
  // Type 2: the length fills 143 pixels; type 11: the width fills 63.
  const Case cases[] = {{2, 35, 143}, {11, 63, 125}, {3, 57, 143}, {6, 33, 143}};
  for (const Case& c : cases) {
    const TabSize size = GetTabSize(Settings(c.type));
    ASSERT_TRUE(size.bValid) << c.type;
    const float zoom = GetZoom(size, 96);
    const RECT rc = GetTabRect(size, zoom, 96, 83, 163);
    EXPECT_EQ(rc.right - rc.left, c.width) << c.type;
    EXPECT_EQ(rc.bottom - rc.top, c.length) << c.type;
    // A larger control: the same zoom, the tab only centred.
    const RECT big = GetTabRect(size, GetZoom(size, 96), 96, 300, 400);
    EXPECT_EQ(big.right - big.left, c.width);
    EXPECT_EQ(big.left, (300 - c.width) / 2);
    EXPECT_EQ(big.top, (400 - c.length) / 2);
  }
  // The text rectangle lies MmToPixels(0.6 x zoom) to the right: 1 pixel.
  const TabSize two = GetTabSize(Settings(2));
  EXPECT_EQ(MmToPixels(0.6f * GetZoom(two, 96), 96), 1);
}

TEST(TabPreviewGeometry, CustomTabsAndSettingsOutsideTheirRange) {
  TabSettings s = Settings(1);
  s.sBase = 1;
  s.fFirstOffset = 10;
  s.fLastOffset = 10;
  s.fGap = 2;
  s.fDepth = 12.7f;
  s.sPositions = 5;
  TabSize size = GetTabSize(s);
  ASSERT_TRUE(size.bValid);
  EXPECT_FLOAT_EQ(size.fLength, (279.4f - 20 - 8) / 5);
  s.fGap = -3;  // overlapping tabs
  EXPECT_FLOAT_EQ(GetTabSize(s).fLength, (279.4f - 20) / 5 + 3 - 3.0f / 5);
  s.fGap = 2;
  s.sPositions = 200;
  EXPECT_FLOAT_EQ(GetTabSize(s).fLength, 2.5f) << "at least 2.5 mm";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf, 3e30f}) {
    TabSettings b = s;
    b.fGap = bad;
    EXPECT_FALSE(GetTabSize(b).bValid);
    EXPECT_TRUE(GetStackSheets(b, 200).empty());
    b = s;
    b.fDepth = bad;
    EXPECT_FALSE(GetTabSize(b).bValid);
  }
  for (SHORT n : {0, -1}) {
    TabSettings b = s;
    b.sPositions = n;
    EXPECT_FALSE(GetTabSize(b).bValid);
    EXPECT_TRUE(GetStackSheets(b, 200).empty()) << "tabs per set below 1: the empty picture";
  }
  for (LONG type : {0, 4, 12, -1}) {
    const TabSize other = GetTabSize(Settings(type));
    EXPECT_FALSE(other.bValid);
    EXPECT_EQ(GetZoom(other, 96), 0.0f) << "no division by zero";
  }
  TabSettings deep = s;
  deep.fDepth = 5798.5f;  // deeper than any sheet
  EXPECT_FALSE(GetTabSize(deep).bValid);
  EXPECT_TRUE(GetStackSheets(deep, 163).empty());
  EXPECT_EQ(MmToPixels(1e30f, 96), 10000);
  EXPECT_EQ(MmToPixels(nan, 96), 0);
}

TEST(TabPreviewGeometry, TheFourTurns) {
  struct Case {
    bool bPortrait;
    bool bRotate;
    WORD wFeed;
    POINT ul, ur, ll;
  };
  const INT W = 83, H = 163;
  const Case cases[] = {
      {true, false, 0, {0, 0}, {W, 0}, {0, H}},
      {true, true, 0, {W, H}, {0, H}, {W, 0}},
      {true, false, 0x201, {W, H}, {0, H}, {W, 0}},
      {true, false, 0x001, {0, 0}, {W, 0}, {0, H}},  // bit 9 clear: no feed edge
      {false, false, 0, {0, H}, {0, 0}, {W, H}},
      {false, true, 0x201, {W, 0}, {W, H}, {0, 0}},
      {false, false, 0x200, {W, 0}, {W, H}, {0, 0}},
  };
  for (const Case& c : cases) {
    const TurnPoints t = GetTurnPoints(c.bPortrait, c.bRotate, c.wFeed, W, H);
    EXPECT_EQ(t.pt[0].x, c.ul.x);
    EXPECT_EQ(t.pt[0].y, c.ul.y);
    EXPECT_EQ(t.pt[1].x, c.ur.x);
    EXPECT_EQ(t.pt[1].y, c.ur.y);
    EXPECT_EQ(t.pt[2].x, c.ll.x);
    EXPECT_EQ(t.pt[2].y, c.ll.y);
  }
}

TEST(TabPreviewGeometry, AStackOfFiveOn279mmPaper) {
  TabSettings s = Settings(1);
  s.sBase = 1;
  s.fFirstOffset = 10;
  s.fLastOffset = 10;
  s.fGap = 1;
  s.fDepth = 12.7f;
  s.sPositions = 5;
  const std::vector<StackSheet> sheets = GetStackSheets(s, 163);
  ASSERT_EQ(sheets.size(), 5u);
  const INT right[] = {80, 78, 76, 74, 72};
  const BYTE grey[] = {191, 207, 223, 239, 255};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sheets[i].nTab, static_cast<INT>(5 - i)) << "back to front";
    EXPECT_EQ(sheets[i].nHeight, 139);
    EXPECT_EQ(sheets[i].xRight, right[i]);
    EXPECT_EQ(sheets[i].bGrey, grey[i]);
    EXPECT_EQ(sheets[i].nTabDepth, 6);
  }
  EXPECT_EQ(sheets[0].y, (163 - 139 - 8) / 2);
  EXPECT_EQ(sheets[4].y, sheets[0].y + 8) << "each sheet 2 pixels below the one behind it";
  EXPECT_EQ(sheets[4].nTabStart, 5);
  // Tabs too short: 2.5 mm and a gap that spreads them over the edge.
  s.sPositions = 40;
  s.fGap = 20;
  const std::vector<StackSheet> many = GetStackSheets(s, 163);
  ASSERT_EQ(many.size(), 40u);
  EXPECT_EQ(many.back().nTabLength, 1);
  EXPECT_EQ(many.front().nTabStart, static_cast<INT>((10 + 39 * (2.5f + static_cast<float>((259.4 - 100.0) / 39))) / 2));
}

}  // namespace
