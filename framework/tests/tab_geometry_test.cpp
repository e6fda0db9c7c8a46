// Where the tab of a bank position lies for every stock type, orientation
// and half turn, and how up to three text lines are turned, centred and
// arranged on it. Expected values are worked out here from the stock table
// and the placement rules, in device pixels at 600 dpi.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "framework/outline_geometry.h"
#include "tab_print_support.h"

namespace {

using tabtest::Bench;

TEST(OutlineGeometry, RoundCoordinateAndClamps) {
  const struct {
    double x;
    LONG expected;
  } cases[] = {
      {2.5, 2},   {2.501, 3},   {-2.3, -3}, {-2.7, -3}, {0, 0},   {3.0, 3},   {7.9999, 8}, {1e12, 2147483647},
      {-1e12, std::numeric_limits<LONG>::min()}, {std::nan(""), 0}, {2147483646.9, 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundCoordinate(c.x), c.expected) << c.x;
}

// The rounding rule written with the library's floor: every value of a
// sweep over both signs, whole numbers, thousandths near the rounding step
// and large magnitudes rounds as it says.
TEST(OutlineGeometry, RoundCoordinateMatchesTheFloorRule) {
  const auto rule = [](double x) -> LONG {
    const double f = std::floor(x);
    const int64_t t = static_cast<int64_t>(std::floor(x * 1000));
    return static_cast<LONG>((t % 1000) < 501 ? f : f + 1);
  };
  std::vector<double> xs;
  for (double base : {0.0, 1.0, 7.0, 599.0, 4961.0, 65535.0, 1e6, 2147483000.0})
    for (double sign : {1.0, -1.0})
      for (double frac : {0.0, 1e-9, 0.0005, 0.4999, 0.5, 0.5004, 0.50099, 0.501, 0.5011, 0.7, 0.9994, 0.9999999})
        xs.push_back(sign * (base + frac));
  for (int i = -20000; i <= 20000; ++i) xs.push_back(i * 0.000731 * 997);
  for (double x : xs) EXPECT_EQ(RoundCoordinate(x), rule(x)) << std::setprecision(17) << x;
}

TEST(OutlineGeometry, MatricesAndChunks) {
  CMatrix3 m, step;
  m.SetScale(2);
  step.SetRotation(-M_PI / 2);
  m.Multiply(step);  // rotation after the scale
  step.SetTranslation(100, 50);
  m.Multiply(step);
  const CVector3 v = m.Transform(CVector3{3, 1, 1});
  // (3, 1) scaled to (6, 2), turned by -90 degrees to (2, -6), moved.
  EXPECT_NEAR(v.x, 102, 1e-9);
  EXPECT_NEAR(v.y, 44, 1e-9);
  EXPECT_EQ(v.w, 1);
  EXPECT_EQ(CVector3{}.w, 1);

  CChunkList list;
  EXPECT_TRUE(list.Append("ab", 2));
  EXPECT_TRUE(list.Append("cde", 3));
  EXPECT_FALSE(list.Append(nullptr, 4));
  char out[6] = {};
  EXPECT_EQ(list.CopyTo(out, 4), 5u);  // too small: nothing copied
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(list.CopyTo(out, 5), 5u);
  EXPECT_EQ(std::string(out, 5), "abcde");
  list.Free();
  EXPECT_EQ(list.TotalSize(), 0u);
}

// The stock table: length (cm), depth (tenths of a millimetre), offsets (mm).
struct StockRow {
  double len;
  int depth;
  double f, g, l;
};
const StockRow kStockTable[12] = {
    {}, {}, {5.08, 127, 12.7, 0, 12.7}, {3.175, 127, 12.7, 0, 12.7}, {3.9, 120, 33, 9, 33}, {4.0, 120, 32, 8.25, 32},
    {5.91, 140, 0, 0, 0}, {5.94, 300, 0, 0, 0}, {4.95, 300, 0, 0, 0}, {2.97, 300, 0, 0, 0}, {2.475, 300, 0, 0, 0},
    {2.955, 150, 0, 0, 0},
};

struct Geo {
  int stock;
  int orientation;  // 1 or 2
  bool rotated;
  int position;
  int base = 1;           // custom stock's base paper
  int positions = 5;      // custom count
  double f = 10, g = 0, l = 10, depthMm = 12.7;  // custom settings
  int paperW = 2100, paperL = 2970;
  tabtest::Margins m = tabtest::kA4Margins;
};

struct R {
  double left, top, right, bottom;
};

// The rectangle by the placement rules.
R Expected(const Geo& c) {
  const double r = 600;
  const double W = c.paperW * r / 254, L = c.paperL * r / 254;
  double t, f, g, l, d;
  if (c.stock >= 2 && c.stock <= 11) {
    const StockRow& s = kStockTable[c.stock];
    t = s.len * 100 * r / 254;
    f = s.f * 10 * r / 254;
    g = s.g * 10 * r / 254;
    l = s.l * 10 * r / 254;
    d = s.depth;
  } else {
    f = c.f * 10 * r / 254;
    g = c.g * 10 * r / 254;
    l = c.l * 10 * r / 254;
    d = c.depthMm * 10;
    t = std::max((L - (f + l) - (c.positions - 1) * g) / c.positions, 25 * r / 254);
    if (c.stock == 1 && c.base == 2) t -= 3.0 / (2 * c.positions) * 10 * r / 254;
  }
  const bool land = c.orientation == 2;
  const double mx = std::trunc((land ? c.m.landH : c.m.portH) * r / 254);
  double my = std::trunc((land ? c.m.landV : c.m.portV) * r / 254);
  if (c.stock == 6 || c.stock == 11 || (c.stock == 1 && c.base == 2)) my = std::trunc(20 * r / 254);
  const double dd = d * r / 254;
  const double along = (c.position - 1) * (t + g);
  R o{};
  if (!c.rotated && land) {
    o.left = std::trunc(f - mx + along);
    o.right = std::trunc(o.left + t);
    o.top = std::trunc(-(c.m.landV * r / 254));
    o.bottom = std::trunc(o.top + dd);
  } else if (!c.rotated) {
    o.right = std::trunc(W - mx);
    o.left = std::trunc(o.right - dd);
    o.top = std::trunc(f - my + along);
    o.bottom = std::trunc(o.top + t);
  } else if (land) {
    o.left = std::trunc(f + along - mx - std::floor(mx / 2));
    o.right = std::trunc(o.left + t);
    o.bottom = std::trunc(W - my);
    o.top = std::trunc(o.bottom - dd);
  } else {
    o.left = -mx;
    o.right = std::trunc(o.left + dd);
    o.top = std::trunc(f + along - my - std::floor(my / 2));
    o.bottom = std::trunc(o.top + t);
  }
  return o;
}

void Prepare(Bench& b, const Geo& c) {
  auto& s = b.Main().TabPrintSettings;
  s.nPaperKind = c.stock;
  s.sBase = static_cast<SHORT>(c.base);
  s.sPositions = static_cast<SHORT>(c.positions);
  s.fFirstOffset = static_cast<FLOAT>(c.f);
  s.fGap = static_cast<FLOAT>(c.g);
  s.fLastOffset = static_cast<FLOAT>(c.l);
  s.fExtension = static_cast<FLOAT>(c.depthMm);
  b.Main().dwFlags = c.rotated ? 0x4 : 0;
  b.Dm().dmOrientation = static_cast<SHORT>(c.orientation);
  b.Dm().dmPaperWidth = static_cast<SHORT>(c.paperW);
  b.Dm().dmPaperLength = static_cast<SHORT>(c.paperL);
  b.Main().Paper.wDestPaperSizeIdx = c.m.portH == tabtest::kLetterMargins.portH ? 1 : 0;
  b.Attach();
}

void ExpectRect(const RECT& got, const R& want, const std::string& what) {
  EXPECT_NEAR(got.left, want.left, 1) << what;
  EXPECT_NEAR(got.top, want.top, 1) << what;
  EXPECT_NEAR(got.right, want.right, 1) << what;
  EXPECT_NEAR(got.bottom, want.bottom, 1) << what;
}

TEST(TabGeometry, EveryStockInEveryOrientation) {
  for (int stock = 1; stock <= 12; ++stock)
    for (int orientation : {1, 2})
      for (bool rotated : {false, true})
        for (int position : {1, 3}) {
          Geo c{stock, orientation, rotated, position};
          const bool letter = stock == 2 || stock == 3 || stock == 1;
          if (letter) c.paperW = 2159, c.paperL = 2794, c.m = tabtest::kLetterMargins;
          Bench b;
          Prepare(b, c);
          b.tab.ComputeTabRect(position);
          ExpectRect(b.tab.TabRect(), Expected(c),
                     "stock " + std::to_string(stock) + " orientation " + std::to_string(orientation) +
                         (rotated ? " rotated" : "") + " position " + std::to_string(position));
        }
}

TEST(TabGeometry, TheStatedExamples) {
  {
    // Custom, 5 positions on Letter at 600 dpi, offsets 10 mm, gap 0: a tab
    // of about 1225.5 pixels; based on A4 about 7.1 pixels shorter.
    Geo c{1, 1, false, 1};
    c.paperW = 2159, c.paperL = 2794, c.m = tabtest::kLetterMargins;
    Bench b;
    Prepare(b, c);
    b.tab.ComputeTabRect(2);
    const RECT letter = b.tab.TabRect();
    EXPECT_NEAR(letter.top, 236.22 - 103 + 1225.51, 1);  // my = trunc(44 x 600 / 254) = 103
    EXPECT_NEAR(letter.bottom - letter.top, 1225, 1);
    c.base = 2;
    Bench a4;
    Prepare(a4, c);
    a4.tab.ComputeTabRect(1);
    EXPECT_NEAR(a4.tab.TabRect().bottom - a4.tab.TabRect().top, 1225.5 - 7.1, 1);
  }
  {
    // Preset 2: 1200 pixels long, 300 deep, first offset 300; position 3 in
    // portrait starts at 300 - my + 2 x 1200. Its length and offsets go into
    // pdMain.
    Geo c{2, 1, false, 3};
    c.paperW = 2159, c.paperL = 2794, c.m = tabtest::kLetterMargins;
    Bench b;
    Prepare(b, c);
    b.Main().TabPrintSettings.fTabLength = 0;
    b.tab.ComputeTabRect(3);
    const LONG my = 44 * 600 / 254;
    EXPECT_EQ(b.tab.TabRect().top, 300 - my + 2 * 1200);
    EXPECT_EQ(b.tab.TabRect().right - b.tab.TabRect().left, 300);
    EXPECT_EQ(b.tab.TabRect().right, static_cast<LONG>(2159 * 600 / 254.0) - 64 * 600 / 254);
    EXPECT_FLOAT_EQ(b.Main().TabPrintSettings.fTabLength, 5.08f);
    EXPECT_FLOAT_EQ(b.Main().TabPrintSettings.fFirstOffset, 12.7f);
    EXPECT_FLOAT_EQ(b.Main().TabPrintSettings.fLastOffset, 12.7f);
  }
  {
    // A custom tab below 2.5 mm is raised to it; no positions count as one.
    Geo c{1, 1, false, 1};
    c.f = c.l = 140, c.positions = 15;
    Bench b;
    Prepare(b, c);
    b.tab.ComputeTabRect(1);
    EXPECT_EQ(b.tab.TabRect().bottom - b.tab.TabRect().top, 59);
    b.Main().TabPrintSettings.sPositions = 0;
    b.Main().TabPrintSettings.fFirstOffset = 0;
    b.Main().TabPrintSettings.fLastOffset = 0;
    b.Attach();
    b.tab.ComputeTabRect(1);
    EXPECT_NEAR(b.tab.TabRect().bottom - b.tab.TabRect().top, 2970 * 600 / 254.0, 1);
  }
  {
    // Landscape: the top is minus the record's vertical landscape margin,
    // also for stock 6, which uses 2 mm elsewhere.
    Geo c{6, 2, false, 1};
    Bench b;
    Prepare(b, c);
    b.tab.ComputeTabRect(1);
    EXPECT_EQ(b.tab.TabRect().top, -static_cast<LONG>(40 * 600 / 254));
    // Portrait rotated: the left edge is minus the horizontal margin.
    Geo p{4, 1, true, 2};
    Bench pb;
    Prepare(pb, p);
    pb.tab.ComputeTabRect(2);
    EXPECT_EQ(pb.tab.TabRect().left, -static_cast<LONG>(42 * 600 / 254));
  }
  {
    // A paper-size index without a record: the first record of the stock's
    // base paper gives the margins (Letter for stock 3).
    Geo c{3, 1, false, 1};
    c.paperW = 2159, c.paperL = 2794, c.m = tabtest::kLetterMargins;
    Bench b;
    Prepare(b, c);
    b.Main().Paper.wDestPaperSizeIdx = 9;
    b.Attach();
    b.tab.ComputeTabRect(1);
    ExpectRect(b.tab.TabRect(), Expected(c), "fallback record");
  }
  {
    // Settings far out of range give clamped rectangles, not overflow.
    Geo c{1, 1, false, 30000};
    c.f = 1e30, c.g = -1e30, c.positions = 1;
    Bench b;
    Prepare(b, c);
    b.tab.ComputeTabRect(30000);
    const RECT rc = b.tab.TabRect();
    EXPECT_LE(rc.top, rc.bottom + 1);
    b.Dm().dmPrintQuality = 0;
    b.tab.ComputeTabRect(1);
  }
}

// ---- Arrangement ------------------------------------------------------------------

// A closed rectangle outline w x h centred on the origin, as PlaceLine takes it.
std::vector<BYTE> RectOutline(int w, int h) {
  const int32_t pts[4][2] = {{-w / 2, -h / 2}, {w - w / 2, -h / 2}, {w - w / 2, h - h / 2}, {-w / 2, h - h / 2}};
  std::vector<BYTE> out(4 * 9);
  std::memcpy(out.data(), pts, sizeof(pts));
  out[32] = PT_MOVETO;
  out[33] = PT_LINETO;
  out[34] = PT_LINETO;
  out[35] = PT_LINETO | PT_CLOSEFIGURE;
  return out;
}

struct Box {
  LONG minX, minY, maxX, maxY;
};

Box BoxOf(const tabtest::Fill& f) {
  Box b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (const auto& fig : f.figures)
    for (const POINT& p : fig) {
      b.minX = std::min(b.minX, p.x);
      b.maxX = std::max(b.maxX, p.x);
      b.minY = std::min(b.minY, p.y);
      b.maxY = std::max(b.maxY, p.y);
    }
  return b;
}

TEST(TabLayout, TheArrangementTable) {
  const int sizes[3][2] = {{300, 60}, {200, 50}, {260, 70}};  // w x h of lines 1 to 3 before turning
  struct Row {
    const char* what;
    int orientation;
    int direction;
    int align;
  };
  const Row rows[] = {
      {"landscape, direction 3: side by side", 2, 3, 1},
      {"landscape, direction 2: stacked bottom to top", 2, 2, 3},
      {"landscape, direction 4: stacked bottom to top", 2, 4, 2},
      {"landscape, direction 1: stacked top to bottom", 2, 1, 1},
      {"portrait, direction 3: stacked, y only", 1, 3, 3},
      {"portrait, direction 2: side by side", 1, 2, 1},
      {"portrait, direction 4: side by side", 1, 4, 3},
      {"portrait, direction 1: right to left", 1, 1, 2},
  };
  for (const Row& row : rows)
    for (bool blankMiddle : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (blankMiddle ? ", blank middle line" : ""));
      Bench b;
      auto& s = b.Main().TabPrintSettings;
      s.nPaperKind = 7;
      s.sDirection = static_cast<SHORT>(row.direction);
      s.sAlignment = static_cast<SHORT>(row.align);
      s.fLineSpacing = 1.0f;
      s.fTextShift = 0.5f;
      b.Dm().dmOrientation = static_cast<SHORT>(row.orientation);
      b.Attach();
      for (int k = 1; k <= 3; ++k) {
        if (blankMiddle && k == 2) continue;
        const std::vector<BYTE> o = RectOutline(sizes[k - 1][0], sizes[k - 1][1]);
        b.tab.PlaceLine(4, o.data(), k, 2, 3, false);
        if (k < 3) {
          EXPECT_TRUE(b.pdl.fills.empty());  // drawn only with the last line
        }
      }
      ASSERT_EQ(b.pdl.fills.size(), blankMiddle ? 2u : 3u);
      const RECT rc = b.tab.TabRect();
      const bool land = row.orientation == 2;
      // Turned by a quarter (any direction but landscape 1, 2 and portrait 3
      // with these lines) the box's sides swap.
      const bool quarter = land ? row.direction == 3 : row.direction != 3;
      int64_t w[3], h[3];
      for (int k = 0; k < 3; ++k) {
        w[k] = quarter ? sizes[k][1] : sizes[k][0];
        h[k] = quarter ? sizes[k][0] : sizes[k][1];
      }
      if (blankMiddle) {
        const int take = h[2] < h[0] ? 0 : 2;
        w[1] = w[take], h[1] = h[take];
      }
      // The printer data may have brought the resolution in line with pdMain.
      const double r = b.Dm().dmPrintQuality;
      ASSERT_GT(r, 0);
      const int64_t sp = static_cast<int64_t>(1.0 * 10 * r / 254), sh = static_cast<int64_t>(0.5 * 10 * r / 254), G = 2;
      const int64_t Wt = rc.right - rc.left, Ht = rc.bottom - rc.top;
      const int64_t Tw = w[0] + w[1] + w[2] + G * sp, Th = h[0] + h[1] + h[2] + G * sp;
      const auto X = [&](int64_t ww) {
        return row.align == 1 ? rc.left : row.align == 3 ? rc.right - ww : (Wt - ww) / 2 + rc.left;
      };
      const auto Y = [&](int64_t hh) {
        return row.align == 1 ? rc.top : row.align == 3 ? Ht - hh + rc.top : (Ht - hh) / 2 + rc.top;
      };
      // Expected minX / minY of each line (before the shift).
      int64_t ex[3] = {}, ey[3] = {};
      bool checkX = true, checkY = true;
      if (land && row.direction == 3) {
        const int64_t x0 = row.align == 1 ? rc.left : row.align == 3 ? rc.right - Tw : (Wt - Tw) / 2 + rc.left;
        ex[0] = x0, ex[1] = x0 + w[0] + sp, ex[2] = x0 + w[0] + w[1] + 2 * sp;
        checkY = false;
      } else if (land && (row.direction == 2 || row.direction == 4)) {
        const int64_t yb = rc.bottom - (Ht - Th) / 2;
        ey[0] = yb - h[0], ey[1] = yb - (h[0] + sp) - h[1], ey[2] = yb - (h[0] + h[1] + 2 * sp) - h[2];
        for (int k = 0; k < 3; ++k) ex[k] = X(w[k]);
      } else if (land) {
        const int64_t y0 = (Ht - Th) / 2 + rc.top;
        ey[0] = y0, ey[1] = y0 + h[0] + sp, ey[2] = y0 + h[0] + h[1] + 2 * sp;
        for (int k = 0; k < 3; ++k) ex[k] = X(w[k]);
      } else if (row.direction == 3) {
        const int64_t y0 = row.align == 1 ? rc.top : row.align == 3 ? rc.bottom - Th : (Ht - Th) / 2 + rc.top;
        ey[0] = y0, ey[1] = y0 + h[0] + sp, ey[2] = y0 + h[0] + h[1] + 2 * sp;
        checkX = false;
      } else if (row.direction == 2 || row.direction == 4) {
        const int64_t x0 = (Wt - Tw) / 2 + rc.left;
        ex[0] = x0, ex[1] = x0 + w[0] + sp, ex[2] = x0 + w[0] + w[1] + 2 * sp;
        for (int k = 0; k < 3; ++k) ey[k] = Y(h[k]);
      } else {
        const int64_t xe = Tw + (Wt - Tw) / 2 + rc.left;
        ex[0] = xe - w[0], ex[1] = xe - (w[0] + sp) - w[1], ex[2] = xe - (w[0] + w[1] + 2 * sp) - w[2];
        for (int k = 0; k < 3; ++k) ey[k] = Y(h[k]);
      }
      size_t fill = 0;
      for (int k = 0; k < 3; ++k) {
        if (blankMiddle && k == 1) continue;
        const Box got = BoxOf(b.pdl.fills[fill++]);
        EXPECT_EQ(got.maxX - got.minX, w[k]) << "line " << k + 1;
        EXPECT_EQ(got.maxY - got.minY, h[k]) << "line " << k + 1;
        if (checkX) {
          EXPECT_EQ(got.minX, ex[k] + (land ? 0 : sh)) << "line " << k + 1;
        }
        if (checkY) {
          EXPECT_EQ(got.minY, ey[k] - (land ? sh : 0)) << "line " << k + 1;
        }
      }
    }
}

TEST(TabLayout, NothingIsLaidOutWithoutItsObjects) {
  Bench b;
  b.Attach();
  const std::vector<BYTE> o = RectOutline(100, 40);
  // No points, or no job: nothing for that line, so a last line that is
  // missing means no tab at all.
  b.tab.PlaceLine(0, o.data(), 1, 1, 1, false);
  EXPECT_TRUE(b.pdl.fills.empty());
  b.tab.AttachForTest(reinterpret_cast<BYTE*>(b.pd.GetMainPrivateData()), b.pd.GetDevModeW(), &b.pd, nullptr,
                      &b.pdl, 0);
  b.tab.PlaceLine(4, o.data(), 1, 1, 1, false);
  EXPECT_TRUE(b.pdl.fills.empty());
  // Slots outside 1 to 3 are not lines.
  b.Attach();
  b.tab.PlaceLine(4, o.data(), 4, 1, 4, false);
  b.tab.PlaceLine(4, o.data(), 0, 1, 0, false);
  EXPECT_TRUE(b.pdl.fills.empty());
  b.tab.PlaceLine(4, o.data(), 1, 1, 1, false);
  EXPECT_EQ(b.pdl.fills.size(), 1u);
}

}  // namespace
