// Painting into a memory DC's DIB section: rectangle fills, rectangles with
// wide pens, filled and stroked paths, formatted text and the narrow
// TextOut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_rect.h"
#include "gdi_canvas.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0x696969;

using gditest::Canvas;

TEST(GdiPaintTest, FillRectPaintsTheRectangleWithoutItsRightAndBottomEdges) {
  Canvas c(40, 30);
  HBRUSH black = CreateSolidBrush(kBlack);
  RECT r{5, 6, 15, 20};
  EXPECT_NE(FillRect(c.dc(), &r, black), 0);
  const RECT ink = c.Ink();
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 6);
  EXPECT_EQ(ink.right, 14);
  EXPECT_EQ(ink.bottom, 19);
  EXPECT_EQ(c.Count(kBlack), 10 * 14);
  // A null brush paints nothing and succeeds.
  RECT r2{20, 0, 30, 10};
  EXPECT_NE(FillRect(c.dc(), &r2, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
  EXPECT_EQ(c.Count(kBlack), 10 * 14);
  // The clip region holds the fill.
  HRGN clip = CreateRectRgn(0, 0, 25, 5);
  SelectClipRgn(c.dc(), clip);
  EXPECT_NE(FillRect(c.dc(), &r2, black), 0);
  EXPECT_EQ(c.Count(kBlack), 10 * 14 + 5 * 5);
  SelectClipRgn(c.dc(), nullptr);
  DeleteObject(clip);
  DeleteObject(black);
}

// Pattern and hatch brushes fill with their cells from the brush origin.
TEST(GdiPaintTest, FillRectPaintsPatternAndHatchBrushes) {
  Canvas c(40, 20);
  // A 1-bit 8 x 8 DIB of columns: black, white, black, ... from the left.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
    DWORD rows[8];
  } dib{};
  dib.header = {40, 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  dib.colors[0] = {0, 0, 0, 0};
  dib.colors[1] = {0xFF, 0xFF, 0xFF, 0};
  for (DWORD& row : dib.rows) row = 0x55;  // bits 01010101: column 0 black
  HBRUSH pattern = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
  ASSERT_NE(pattern, nullptr);
  RECT r{0, 0, 16, 10};
  EXPECT_NE(FillRect(c.dc(), &r, pattern), 0);
  EXPECT_EQ(c.Count(kBlack), 8 * 10);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, 3), x % 2 ? kWhite : kBlack) << x;
  EXPECT_EQ(c.At(16, 3), kWhite);  // right edge left out

  LOGBRUSH hatch{BS_HATCHED, kBlack, HS_HORIZONTAL};
  HBRUSH hatched = CreateBrushIndirect(&hatch);
  RECT r2{20, 0, 30, 16};
  EXPECT_NE(FillRect(c.dc(), &r2, hatched), 0);
  int blackRows = 0;
  for (int y = 0; y < 16; ++y) blackRows += c.At(25, y) == kBlack;
  EXPECT_EQ(blackRows, 2);  // one line in each 8-pixel cell
  DeleteObject(hatched);
  DeleteObject(pattern);
}

// Every cell of a pattern is its own, small or large: a 3 x 2 pattern and a
// 12 x 10 one (more cells than an 8 x 8 one), each cell a colour of its own,
// repeat from the DC's origin across a fill by FillRect and by PatBlt, with
// PATCOPY and with PATINVERT over white.
TEST(GdiPaintTest, PatternBrushCellsOfAnySizeRepeatAcrossFills) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{3, 2}, Size{12, 10}}) {
    std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(size.w) * size.h * 4);
    const BITMAPINFOHEADER header{40, size.w, -size.h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(packed.data(), &header, sizeof header);
    const auto cell = [](int x, int y) { return RGB(10 + 20 * x, 15 + 20 * y, 0x40); };
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x) {
        const COLORREF c = cell(x, y);
        const BYTE bgra[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        std::memcpy(packed.data() + sizeof header + (static_cast<size_t>(y) * size.w + x) * 4, bgra, 4);
      }
    HBRUSH brush = CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
    ASSERT_NE(brush, nullptr);
    for (int how = 0; how < 3; ++how) {
      Canvas c(30, 24);
      const RECT r{1, 2, 29, 23};
      HGDIOBJ old = SelectObject(c.dc(), brush);
      if (how == 0) {
        ASSERT_NE(FillRect(c.dc(), &r, brush), 0);
      } else {
        ASSERT_TRUE(PatBlt(c.dc(), r.left, r.top, r.right - r.left, r.bottom - r.top, how == 1 ? PATCOPY : PATINVERT));
      }
      SelectObject(c.dc(), old);
      for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
          const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          // PATINVERT over white: each channel 255 - the cell's.
          const COLORREF want = !inside    ? Canvas::kWhite
                                : how == 2 ? (cell(x % size.w, y % size.h) ^ 0xFFFFFFu)
                                           : cell(x % size.w, y % size.h);
          ASSERT_EQ(c.At(x, y), want) << size.w << "x" << size.h << " way " << how << " at " << x << "," << y;
        }
    }
    DeleteObject(brush);
  }
}

// A right-to-left DC fills from its right edge, with a solid brush by
// FillRect and PatBlt alike, on a 32-bit bitmap.
TEST(GdiPaintTest, SolidFillsOfARightToLeftDcLandFromTheRightEdge) {
  constexpr int kW = 11, kH = 6;
  for (int way = 0; way < 2; ++way) {
    BITMAPINFO bi{};
    bi.bmiHeader = {40, kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bitmap && bits);
    auto* px = static_cast<uint32_t*>(bits);
    std::fill(px, px + kW * kH, 0u);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ASSERT_NE(SetLayout(dc, LAYOUT_RTL), GDI_ERROR);
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    // Logical columns 1 to 3, rows 1 to 4: the bitmap's columns 7 to 9.
    const RECT fill{1, 1, 4, 5};
    if (way == 0) {
      ASSERT_NE(FillRect(dc, &fill, brush), 0);
    } else {
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      ASSERT_TRUE(PatBlt(dc, fill.left, fill.top, fill.right - fill.left, fill.bottom - fill.top, PATCOPY));
      SelectObject(dc, oldBrush);
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= kW - 4 && x < kW - 1 && y >= 1 && y < 5;
        EXPECT_EQ(px[y * kW + x], inside ? 0x00123456u : 0u) << (way ? "PatBlt" : "FillRect") << " at " << x << "," << y;
      }
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

// Outside a path LineTo and PolylineTo draw with the pen from the current
// position and move it, leaving the end points out.
TEST(GdiPaintTest, LineToOutsideAPathDrawsWithThePen) {
  Canvas c(40, 40);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  HGDIOBJ old = SelectObject(c.dc(), pen);
  MoveToEx(c.dc(), 5, 10, nullptr);
  ASSERT_TRUE(LineTo(c.dc(), 25, 10));
  EXPECT_EQ(c.Count(kBlack), 20);
  EXPECT_EQ(c.At(5, 10), kBlack);
  EXPECT_EQ(c.At(24, 10), kBlack);
  EXPECT_EQ(c.At(25, 10), kWhite);
  POINT pos{};
  GetCurrentPositionEx(c.dc(), &pos);
  EXPECT_EQ(pos.x, 25);
  EXPECT_EQ(pos.y, 10);
  ASSERT_TRUE(LineTo(c.dc(), 25, 30));  // on from the new position
  EXPECT_EQ(c.At(25, 10), kBlack);
  EXPECT_EQ(c.At(25, 29), kBlack);
  EXPECT_EQ(c.Count(kBlack), 40);
  const POINT more[] = {{30, 30}, {30, 35}};
  ASSERT_TRUE(PolylineTo(c.dc(), more, 2));
  EXPECT_EQ(c.Count(kBlack), 50);
  GetCurrentPositionEx(c.dc(), &pos);
  EXPECT_EQ(pos.x, 30);
  EXPECT_EQ(pos.y, 35);
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), -1);  // no path made
  // A null pen draws nothing but still moves.
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  ASSERT_TRUE(LineTo(c.dc(), 0, 0));
  EXPECT_EQ(c.Count(kBlack), 50);
  GetCurrentPositionEx(c.dc(), &pos);
  EXPECT_EQ(pos.x, 0);
  SelectObject(c.dc(), old);
  DeleteObject(pen);
}

TEST(GdiPaintTest, ExcludeClipRectTakesTheRectangleOutOfTheClip) {
  Canvas c(40, 40);
  HBRUSH black = CreateSolidBrush(kBlack);
  RECT all{0, 0, 40, 40};
  // Without a clip region the whole surface is the start: a hole in the middle.
  EXPECT_EQ(ExcludeClipRect(c.dc(), 10, 10, 20, 20), COMPLEXREGION);
  ASSERT_NE(FillRect(c.dc(), &all, black), 0);
  EXPECT_EQ(c.Count(kBlack), 40 * 40 - 10 * 10);
  EXPECT_NE(c.At(15, 15), kBlack);
  EXPECT_EQ(c.At(9, 15), kBlack);
  EXPECT_EQ(c.At(20, 15), kBlack);
  SelectClipRgn(c.dc(), nullptr);
  // A clip region loses the part the rectangle covers; a rectangle covering
  // it all leaves nothing; an empty one changes nothing.
  FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HRGN clip = CreateRectRgn(0, 0, 30, 10);
  SelectClipRgn(c.dc(), clip);
  EXPECT_EQ(ExcludeClipRect(c.dc(), 20, 5, 50, 50), COMPLEXREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc(), 5, 5, 5, 50), COMPLEXREGION);
  ASSERT_NE(FillRect(c.dc(), &all, black), 0);
  EXPECT_EQ(c.Count(kBlack), 30 * 10 - 10 * 5);
  EXPECT_EQ(ExcludeClipRect(c.dc(), -5, -5, 45, 45), NULLREGION);
  EXPECT_EQ(ExcludeClipRect(nullptr, 0, 0, 1, 1), ERROR);
  SelectClipRgn(c.dc(), nullptr);
  DeleteObject(clip);
  DeleteObject(black);
}

// Narrow and wide bitmaps: rows of a few pixels and of a few hundred.
TEST(GdiPaintTest, SolidFillsOf32BitBitmapsOfEitherRowOrderStayInsideTheBitmapAndTheClip) {
  constexpr int kH = 9;
  constexpr uint32_t kUntouched = 0xA5A5A5A5u;
  struct Case {
    RECT fill;
    bool clipped;  // a clip region of columns 2 to 6 and rows 1 to 7
  };
  const Case cases[] = {
      {{3, 2, 8, 5}, false},    {{-4, -3, 5, 4}, false},  {{9, 6, 30, 40}, false},  {{-9, -9, 40, 40}, false},
      {{20, 1, 30, 4}, false},  {{4, -8, 6, -1}, false},  {{7, 3, 7, 8}, false},    {{-9, -9, 40, 40}, true},
      {{5, 0, 12, 3}, true},    {{-1, 2, 13, 6}, false},  {{0, 7, 20, 9}, false},   {{-5, 0, 13, 1}, false},
      {{0, 3, 13, 5}, true},    {{1, 2, 200, 6}, false},  {{-3, 0, 299, 9}, false}, {{0, 0, 300, 9}, false},
      {{70, 4, 299, 5}, false}, {{-9, -9, 400, 40}, true},
  };
  // FillRect, and PatBlt copying the DC's brush, on top-down and bottom-up
  // bitmaps of each width.
  for (const int kW : {13, 300})
    for (int mode = 0; mode < 4; ++mode)
      for (const Case& c : cases) {
        const bool patBlt = mode >= 2, topDown = mode % 2 == 0;
        BITMAPINFO bi{};
        bi.bmiHeader = {40, kW, topDown ? -kH : kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(bitmap && bits);
        auto* px = static_cast<uint32_t*>(bits);
        std::fill(px, px + kW * kH, kUntouched);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HRGN clip = CreateRectRgn(2, 1, 7, 8);
        if (c.clipped) SelectClipRgn(dc, clip);
        HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
        if (patBlt) {
          HGDIOBJ oldBrush = SelectObject(dc, brush);
          PatBlt(dc, c.fill.left, c.fill.top, c.fill.right - c.fill.left, c.fill.bottom - c.fill.top, PATCOPY);
          SelectObject(dc, oldBrush);
        } else {
          EXPECT_NE(FillRect(dc, &c.fill, brush), 0);
        }
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            bool inside = x >= c.fill.left && x < c.fill.right && y >= c.fill.top && y < c.fill.bottom;
            if (c.clipped) inside = inside && x >= 2 && x < 7 && y >= 1 && y < 8;
            const uint32_t got = px[(topDown ? y : kH - 1 - y) * kW + x];
            EXPECT_EQ(got, inside ? 0x00123456u : kUntouched)
                << kW << " wide, " << (patBlt ? "PatBlt " : "FillRect ") << (topDown ? "top-down" : "bottom-up")
                << " fill " << c.fill.left << "," << c.fill.top << " " << c.fill.right << "," << c.fill.bottom << " at " << x << ","
                << y;
          }
        SelectObject(dc, old);
        DeleteObject(brush);
        DeleteObject(clip);
        DeleteObject(bitmap);
        DeleteDC(dc);
      }
}

TEST(GdiPaintTest, RectangleDrawsAWidePenOutlineAroundTheBrushFill) {
  Canvas c(60, 60);
  HPEN pen = CreatePen(PS_SOLID, 3, kBlack);
  HBRUSH grey = CreateSolidBrush(kGrey);
  HGDIOBJ oldPen = SelectObject(c.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(c.dc(), grey);
  ASSERT_TRUE(Rectangle(c.dc(), 10, 10, 50, 40));
  // The outline runs through x 10 and 49, y 10 and 39, three pixels wide.
  struct Probe {
    int x, y;
    COLORREF expected;
  } probes[] = {
      {30, 8, kWhite}, {30, 9, kBlack},  {30, 10, kBlack}, {30, 11, kBlack}, {30, 12, kGrey},
      {8, 25, kWhite}, {9, 25, kBlack},  {11, 25, kBlack}, {12, 25, kGrey},  {48, 25, kBlack},
      {50, 25, kBlack}, {51, 25, kWhite}, {30, 38, kBlack}, {30, 40, kBlack}, {30, 41, kWhite},
      {30, 25, kGrey},
  };
  for (const Probe& p : probes) EXPECT_EQ(c.At(p.x, p.y), p.expected) << p.x << "," << p.y;
  // A null pen leaves the fill alone, inside the right and bottom edges.
  Canvas d(20, 20);
  SelectObject(d.dc(), GetStockObject(NULL_PEN));
  SelectObject(d.dc(), grey);
  ASSERT_TRUE(Rectangle(d.dc(), 2, 3, 12, 8));
  const RECT ink = d.Ink();
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 3);
  EXPECT_EQ(ink.right, 10);
  EXPECT_EQ(ink.bottom, 6);
  SelectObject(c.dc(), oldPen);
  SelectObject(c.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(grey);
}

TEST(GdiPaintTest, RectangleInAPathAddsAFigureAndOutsideKeepsThePath) {
  Canvas c(30, 30);
  ASSERT_TRUE(BeginPath(c.dc()));
  ASSERT_TRUE(Rectangle(c.dc(), 1, 1, 5, 5));
  ASSERT_TRUE(EndPath(c.dc()));
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), 4);
  EXPECT_EQ(c.Count(kBlack), 0);  // nothing drawn yet
  ASSERT_TRUE(Rectangle(c.dc(), 10, 10, 20, 20));
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), 4);  // the DC's path is still there
  EXPECT_GT(c.Count(kBlack), 0);
}

TEST(GdiPaintTest, FillPathFillsWithoutOutlineAndStrokePathUsesThePenWidth) {
  Canvas c(80, 80);
  HBRUSH grey = CreateSolidBrush(kGrey);
  HPEN pen = CreatePen(PS_SOLID, 5, kBlack);
  SelectObject(c.dc(), grey);
  HGDIOBJ oldPen = SelectObject(c.dc(), pen);
  // A downward arrow as the instruction page draws it.
  const POINT arrow[] = {{40, 60}, {60, 40}, {50, 40}, {50, 10}, {30, 10}, {30, 40}, {20, 40}};
  ASSERT_TRUE(BeginPath(c.dc()));
  MoveToEx(c.dc(), arrow[0].x, arrow[0].y, nullptr);
  for (int i = 1; i < 7; ++i) LineTo(c.dc(), arrow[i].x, arrow[i].y);
  CloseFigure(c.dc());
  ASSERT_TRUE(EndPath(c.dc()));
  ASSERT_TRUE(FillPath(c.dc()));
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), -1);  // used up
  EXPECT_EQ(c.Count(kBlack), 0);                        // the pen draws nothing
  EXPECT_EQ(c.At(40, 20), kGrey);                       // shaft
  EXPECT_EQ(c.At(40, 55), kGrey);                       // head near the tip
  EXPECT_EQ(c.At(25, 20), kWhite);                      // beside the shaft
  EXPECT_EQ(c.At(40, 62), kWhite);                      // below the tip
  const RECT ink = c.Ink();
  EXPECT_EQ(ink.left, 20);
  EXPECT_NEAR(ink.right, 59, 1);
  EXPECT_EQ(ink.top, 10);
  EXPECT_LE(ink.bottom, 60);
  EXPECT_GE(ink.bottom, 58);
  EXPECT_FALSE(FillPath(c.dc()));  // no path left

  // A stroked horizontal line is as thick as the pen.
  ASSERT_TRUE(BeginPath(c.dc()));
  MoveToEx(c.dc(), 10, 70, nullptr);
  LineTo(c.dc(), 70, 70);
  ASSERT_TRUE(EndPath(c.dc()));
  ASSERT_TRUE(StrokePath(c.dc()));
  int rows = 0;
  for (int y = 62; y < 79; ++y) rows += c.At(40, y) == kBlack;
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(c.At(40, 68), kBlack);
  EXPECT_EQ(c.At(40, 72), kBlack);
  SelectObject(c.dc(), oldPen);
  DeleteObject(pen);
  DeleteObject(grey);
}

// A memory canvas with a font of the given height selected.
struct TextCanvas : Canvas {
  TextCanvas(int w, int h, int height, const char16_t* face = u"Arial", BYTE charset = ANSI_CHARSET) : Canvas(w, h) {
    font = CreateFontW(height, 0, 0, 0, FW_BOLD, 0, 0, 0, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, 0, face);
    old = SelectObject(dc(), font);
    SetBkMode(dc(), TRANSPARENT);
  }
  ~TextCanvas() {
    SelectObject(dc(), old);
    DeleteObject(font);
  }
  HFONT font;
  HGDIOBJ old;
};

TEST(GdiPaintTest, DrawTextPlacesASingleLineByItsFlags) {
  struct Case {
    const char* name;
    UINT format;
    int expectCentreX;  // -1: left edge at the rectangle's left; -2: right edge at its right
  } cases[] = {
      {"centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, 200},
      {"right", DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, -2},
      {"right to left", DT_RIGHT | DT_RTLREADING | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, -2},
      {"left", DT_LEFT | DT_VCENTER | DT_SINGLELINE, -1},
  };
  for (const Case& k : cases) {
    TextCanvas c(400, 100, 30);
    RECT r{20, 20, 380, 80};
    const int h = DrawTextW(c.dc(), u"Manual HH", -1, &r, k.format);
    EXPECT_GT(h, 0) << k.name;
    const RECT ink = c.Ink();
    ASSERT_GE(ink.right, ink.left) << k.name;
    // Vertically centred on the rectangle's middle (50), give or take the
    // difference between the ink and the cell.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 6) << k.name;
    if (k.expectCentreX > 0) {
      EXPECT_NEAR((ink.left + ink.right) / 2.0, k.expectCentreX, 3) << k.name;
    } else if (k.expectCentreX == -1) {
      EXPECT_NEAR(ink.left, 20, 4) << k.name;
    } else {
      EXPECT_NEAR(ink.right, 379, 4) << k.name;
    }
  }
}

TEST(GdiPaintTest, DrawTextClipsMeasuresAndDropsMnemonicMarks) {
  // Clipped to the rectangle unless DT_NOCLIP.
  for (UINT noclip : {0u, DT_NOCLIP}) {
    TextCanvas c(300, 100, 40);
    RECT r{10, 40, 60, 60};  // lower than the line is tall
    DrawTextW(c.dc(), u"WWWWWW", -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | noclip);
    const RECT ink = c.Ink();
    if (noclip) {
      EXPECT_GT(ink.right, 60);
      EXPECT_LT(ink.top, 40);
    } else {
      EXPECT_LE(ink.right, 59);
      EXPECT_GE(ink.top, 40);
      EXPECT_LE(ink.bottom, 59);
    }
  }
  TextCanvas c(300, 100, 20);
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0}, m{5, 5, 5, 5};
  const int height = DrawTextW(c.dc(), u"A&B", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(height, a.bottom);
  DrawTextW(c.dc(), u"AB", 2, &b, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(a.right, b.right);
  EXPECT_GT(a.right, 0);
  EXPECT_EQ(c.Count(kBlack), 0);  // measuring draws nothing
  // Two lines measure twice the height.
  EXPECT_EQ(DrawTextW(c.dc(), u"A\r\nB", -1, &m, DT_CALCRECT), 2 * (b.bottom - b.top));
  EXPECT_EQ(m.bottom - m.top, 2 * (b.bottom - b.top));
}

TEST(GdiPaintTest, NarrowTextCallsDrawTheSamePixelsAsTheWideOnes) {
  TextCanvas wide(300, 60, 30), narrow(300, 60, 30);
  ASSERT_TRUE(TextOutW(wide.dc(), 10, 10, u"D\u00E9j\u00E0", 4));
  ASSERT_TRUE(TextOutA(narrow.dc(), 10, 10, "D\xE9j\xE0", 4));
  EXPECT_GT(wide.Count(kBlack), 50);
  EXPECT_EQ(wide.Count(kBlack), narrow.Count(kBlack));
  RECT r1{0, 0, 300, 60}, r2 = r1;
  TextCanvas wide2(300, 60, 30), narrow2(300, 60, 30);
  DrawTextW(wide2.dc(), u"D\u00E9j\u00E0", -1, &r1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  DrawTextA(narrow2.dc(), "D\xE9j\xE0", -1, &r2, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_GT(wide2.Count(kBlack), 50);
  const RECT i1 = wide2.Ink(), i2 = narrow2.Ink();
  EXPECT_EQ(i1.left, i2.left);
  EXPECT_EQ(i1.top, i2.top);
  EXPECT_EQ(wide2.Count(kBlack), narrow2.Count(kBlack));
  EXPECT_FALSE(TextOutA(narrow.dc(), 0, 0, "x", -1));
}

}  // namespace

namespace {

// The brush origin moves the cells of a pattern; SaveDC keeps it.
TEST(GdiPaintTest, BrushOriginShiftsPatternCells) {
  Canvas c(16, 4);
  LOGBRUSH hatch{BS_HATCHED, kBlack, HS_VERTICAL};
  HBRUSH hatched = CreateBrushIndirect(&hatch);
  auto blackColumns = [&] {
    std::string cols;
    for (int x = 0; x < 16; ++x) cols += c.At(x, 1) == kBlack ? '#' : '.';
    return cols;
  };
  RECT r{0, 0, 16, 4};
  ASSERT_NE(FillRect(c.dc(), &r, hatched), 0);
  const std::string at0 = blackColumns();
  ASSERT_EQ(std::count(at0.begin(), at0.end(), '#'), 2);
  POINT old{-1, -1};
  ASSERT_TRUE(SetBrushOrgEx(c.dc(), 3, 0, &old));
  EXPECT_EQ(old.x, 0);
  EXPECT_EQ(old.y, 0);
  const int saved = SaveDC(c.dc());
  ASSERT_TRUE(SetBrushOrgEx(c.dc(), 0, 0, nullptr));
  ASSERT_TRUE(RestoreDC(c.dc(), saved));
  POINT now{};
  ASSERT_TRUE(GetBrushOrgEx(c.dc(), &now));
  EXPECT_EQ(now.x, 3);
  HBRUSH white = CreateSolidBrush(kWhite);
  FillRect(c.dc(), &r, white);
  ASSERT_NE(FillRect(c.dc(), &r, hatched), 0);
  const std::string at3 = blackColumns();
  for (int x = 0; x < 16; ++x) EXPECT_EQ(at3[static_cast<size_t>(x)], at0[static_cast<size_t>((x + 16 - 3) % 16)]) << x;
  DeleteObject(white);
  DeleteObject(hatched);
}

TEST(GdiPaintTest, OffsetAndInflateRect) {
  RECT r{10, 20, 30, 40};
  ASSERT_TRUE(OffsetRect(&r, -5, 7));
  EXPECT_EQ(static_cast<LONG>(r.left), 5);
  EXPECT_EQ(static_cast<LONG>(r.top), 27);
  EXPECT_EQ(static_cast<LONG>(r.right), 25);
  EXPECT_EQ(static_cast<LONG>(r.bottom), 47);
  ASSERT_TRUE(InflateRect(&r, 2, -3));
  EXPECT_EQ(static_cast<LONG>(r.left), 3);
  EXPECT_EQ(static_cast<LONG>(r.top), 30);
  EXPECT_EQ(static_cast<LONG>(r.right), 27);
  EXPECT_EQ(static_cast<LONG>(r.bottom), 44);
  EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
  EXPECT_FALSE(InflateRect(nullptr, 1, 1));
}

// Solid and hatched fills and the edges of the system's look reach only
// the pixels of a clip region of two pieces, each piece as far as the
// rectangle goes; an empty rectangle fills nothing.
TEST(GdiPaintTest, FillsAndEdgesKeepToAClipOfTwoPieces) {
  HBRUSH black = CreateSolidBrush(kBlack);
  const LOGBRUSH cross{BS_HATCHED, kBlack, HS_CROSS};
  HBRUSH hatched = CreateBrushIndirect(&cross);
  struct Case {
    const char* name;
    RECT rect;
    int draw;  // 0 solid, 1 hatched, 2 raised edge
    int inLeft, inRight;  // the columns drawn in each piece (solid), or whether any (hatched, edge)
  };
  // The clip: columns 0 to 19 and 30 to 39, every row.
  const Case cases[] = {
      {"solid across the gap", {10, 5, 35, 15}, 0, 10, 5},
      {"solid in the gap only", {21, 5, 29, 15}, 0, 0, 0},
      {"solid of no width", {12, 5, 12, 15}, 0, 0, 0},
      {"solid past the canvas", {-5, -5, 60, 60}, 0, 20, 10},
      {"hatched across the gap", {0, 0, 40, 30}, 1, 1, 1},
      {"raised edge across the gap", {10, 5, 35, 15}, 2, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c(40, 30);
    ASSERT_EQ(ExcludeClipRect(c.dc(), 20, 0, 30, 30), COMPLEXREGION);
    RECT r = k.rect;
    if (k.draw == 0) {
      EXPECT_NE(FillRect(c.dc(), &r, black), 0);
    } else if (k.draw == 1) {
      EXPECT_NE(FillRect(c.dc(), &r, hatched), 0);
    } else {
      EXPECT_NE(DrawEdge(c.dc(), &r, EDGE_RAISED, BF_RECT), 0);
    }
    int inGap = 0, inLeft = 0, inRight = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        if (c.At(x, y) == kWhite) continue;
        (x < 20 ? inLeft : x < 30 ? inGap : inRight)++;
      }
    EXPECT_EQ(inGap, 0);
    if (k.draw == 0) {
      const int rows = std::min<LONG>(k.rect.bottom, 30) - std::max<LONG>(k.rect.top, 0);
      EXPECT_EQ(inLeft, k.inLeft * rows);
      EXPECT_EQ(inRight, k.inRight * rows);
      EXPECT_EQ(c.Count(kBlack), inLeft + inRight);
    } else {
      EXPECT_EQ(inLeft > 0, k.inLeft != 0);
      EXPECT_EQ(inRight > 0, k.inRight != 0);
    }
    if (k.draw == 2) {
      // The outer left and top lines start at the rectangle's corner; the
      // bottom line ends inside its right edge.
      EXPECT_NE(c.At(10, 5), kWhite);
      EXPECT_NE(c.At(10, 14), kWhite);
      EXPECT_NE(c.At(34, 14), kWhite);
      EXPECT_EQ(c.At(15, 10), kWhite) << "inside the edge";
    }
    SelectClipRgn(c.dc(), nullptr);
  }
  DeleteObject(hatched);
  DeleteObject(black);
}

}  // namespace
