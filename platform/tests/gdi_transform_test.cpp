// World transforms: setting, changing and combining them, and what each
// drawing call puts where through them (known pixels of a table of
// transforms, turned fills, shapes, text and block transfers), and the
// identity drawing exactly as a DC without one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gdi_canvas.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"

namespace {

using gditest::Canvas;

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr double kPi = 3.141592653589793;

// The turn by degrees clockwise on the device (y down) about (cx, cy).
XFORM Turn(double degrees, double cx = 0, double cy = 0) {
  const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
  return XFORM{static_cast<FLOAT>(c),  static_cast<FLOAT>(s),  static_cast<FLOAT>(-s), static_cast<FLOAT>(c),
               static_cast<FLOAT>(cx - c * cx + s * cy), static_cast<FLOAT>(cy - s * cx - c * cy)};
}

bool Same(const XFORM& a, const XFORM& b) {
  const FLOAT x[6] = {a.eM11, a.eM12, a.eM21, a.eM22, a.eDx, a.eDy};
  const FLOAT y[6] = {b.eM11, b.eM12, b.eM21, b.eM22, b.eDx, b.eDy};
  for (int i = 0; i < 6; ++i)
    if (std::fabs(x[i] - y[i]) > 1e-5) return false;
  return true;
}

void Advanced(HDC dc, const XFORM& xf) {
  ASSERT_NE(SetGraphicsMode(dc, GM_ADVANCED), 0);
  ASSERT_TRUE(SetWorldTransform(dc, &xf));
}

// A solid pen and brush of one colour selected into a DC for a scope.
class Ink {
 public:
  Ink(HDC dc, COLORREF colour, int penWidth = 1) : dc_(dc) {
    pen_ = CreatePen(PS_SOLID, penWidth, colour);
    brush_ = CreateSolidBrush(colour);
    oldPen_ = SelectObject(dc, pen_);
    oldBrush_ = SelectObject(dc, brush_);
  }
  ~Ink() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    DeleteObject(pen_);
    DeleteObject(brush_);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_, oldBrush_;
};

TEST(GdiTransformTest, SettingChangingAndCombiningFollowTheGraphicsMode) {
  Canvas canvas(8, 8);
  HDC dc = canvas.dc();
  const XFORM identity{1, 0, 0, 1, 0, 0};
  const XFORM shift{1, 0, 0, 1, 5, 7};
  const XFORM twice{2, 0, 0, 2, 0, 0};
  XFORM got{};
  ASSERT_TRUE(GetWorldTransform(dc, &got));
  EXPECT_TRUE(Same(got, identity));
  // The compatible mode takes no transform.
  SetLastError(0);
  EXPECT_FALSE(SetWorldTransform(dc, &shift));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
  ASSERT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
  // One that cannot be inverted is refused and the old one stays.
  const XFORM flat{1, 2, 2, 4, 0, 0};
  EXPECT_TRUE(SetWorldTransform(dc, &shift));
  EXPECT_FALSE(SetWorldTransform(dc, &flat));
  EXPECT_FALSE(SetWorldTransform(dc, nullptr));
  ASSERT_TRUE(GetWorldTransform(dc, &got));
  EXPECT_TRUE(Same(got, shift));
  // Left: the new transform first (scale, then shift); right: after it.
  ASSERT_TRUE(ModifyWorldTransform(dc, &twice, MWT_LEFTMULTIPLY));
  ASSERT_TRUE(GetWorldTransform(dc, &got));
  EXPECT_TRUE(Same(got, XFORM{2, 0, 0, 2, 5, 7}));
  ASSERT_TRUE(SetWorldTransform(dc, &shift));
  ASSERT_TRUE(ModifyWorldTransform(dc, &twice, MWT_RIGHTMULTIPLY));
  ASSERT_TRUE(GetWorldTransform(dc, &got));
  EXPECT_TRUE(Same(got, XFORM{2, 0, 0, 2, 10, 14}));
  EXPECT_FALSE(ModifyWorldTransform(dc, nullptr, MWT_LEFTMULTIPLY));
  EXPECT_FALSE(ModifyWorldTransform(dc, &twice, 9));
  // Back to the compatible mode only through the identity.
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0);
  EXPECT_EQ(GetGraphicsMode(dc), GM_ADVANCED);
  ASSERT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
  ASSERT_TRUE(GetWorldTransform(dc, &got));
  EXPECT_TRUE(Same(got, identity));
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);

  // CombineTransform applies the first, then the second; a turn by 90
  // after a shift moves the shift with it.
  XFORM combined{};
  ASSERT_TRUE(CombineTransform(&combined, &shift, &twice));
  EXPECT_TRUE(Same(combined, XFORM{2, 0, 0, 2, 10, 14}));
  ASSERT_TRUE(CombineTransform(&combined, &twice, &shift));
  EXPECT_TRUE(Same(combined, XFORM{2, 0, 0, 2, 5, 7}));
  const XFORM quarter = Turn(90);
  ASSERT_TRUE(CombineTransform(&combined, &shift, &quarter));
  EXPECT_TRUE(Same(combined, XFORM{0, 1, -1, 0, -7, 5}));
  EXPECT_FALSE(CombineTransform(nullptr, &shift, &quarter));
}

TEST(GdiTransformTest, SaveAndRestoreKeepTheTransform) {
  Canvas canvas(8, 8);
  HDC dc = canvas.dc();
  const XFORM shift{1, 0, 0, 1, 3, 4};
  Advanced(dc, shift);
  const int level = SaveDC(dc);
  ASSERT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
  ASSERT_TRUE(RestoreDC(dc, level));
  XFORM got{};
  ASSERT_TRUE(GetWorldTransform(dc, &got));
  EXPECT_TRUE(Same(got, shift));
}

// Where logical points land: SetPixel, GetPixel and LPtoDP through a table
// of transforms, against the device pixels worked out by hand.
TEST(GdiTransformTest, PointsLandWhereTheTransformSends) {
  struct Row {
    const char* name;
    XFORM xf;
    POINT logical;
    POINT device;
  };
  const Row rows[] = {
      {"identity", {1, 0, 0, 1, 0, 0}, {3, 2}, {3, 2}},
      {"shift", {1, 0, 0, 1, 10, 5}, {3, 2}, {13, 7}},
      {"scale 2, 3", {2, 0, 0, 3, 0, 0}, {3, 2}, {6, 6}},
      {"mirror left for right", {-1, 0, 0, 1, 19, 0}, {3, 2}, {16, 2}},
      {"turn 90 about (10, 10)", Turn(90, 10, 10), {13, 10}, {10, 13}},
      {"turn 90, a second point", Turn(90, 10, 10), {10, 4}, {16, 10}},
      {"turn 180 about (10, 10)", Turn(180, 10, 10), {13, 12}, {7, 8}},
      {"turn -90 about (10, 10)", Turn(-90, 10, 10), {13, 10}, {10, 7}},
      {"turn 45 about (10, 10)", Turn(45, 10, 10), {18, 10}, {16, 16}},  // 10 + 8 cos 45 = 15.66
      {"shear", {1, 0, 1, 1, 0, 0}, {3, 2}, {5, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Canvas canvas(20, 20);
    HDC dc = canvas.dc();
    Advanced(dc, row.xf);
    SetPixel(dc, row.logical.x, row.logical.y, kRed);
    EXPECT_EQ(canvas.At(row.device.x, row.device.y), kRed);
    EXPECT_EQ(canvas.Count(kRed), 1);
    EXPECT_EQ(GetPixel(dc, row.logical.x, row.logical.y), kRed);
    POINT p = row.logical;
    ASSERT_TRUE(LPtoDP(dc, &p, 1));
    EXPECT_EQ(p.x, row.device.x);
    EXPECT_EQ(p.y, row.device.y);
  }
}

// Every drawing call under GM_ADVANCED with the identity, and under a
// whole-pixel shift, draws exactly what the same call draws without a
// transform at the shifted place.
TEST(GdiTransformTest, IdentityAndShiftsDrawAsWithoutATransform) {
  using Draw = std::function<void(HDC, int dx, int dy)>;
  Canvas source(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) SetPixel(source.dc(), x, y, RGB(40 * x, 60 * y, 200));
  struct Case {
    const char* name;
    Draw draw;
  };
  const Case cases[] = {
      {"Rectangle", [](HDC dc, int dx, int dy) { Ink ink(dc, kRed); Rectangle(dc, 3 + dx, 4 + dy, 17 + dx, 11 + dy); }},
      {"Ellipse", [](HDC dc, int dx, int dy) { Ink ink(dc, kRed); Ellipse(dc, 2 + dx, 3 + dy, 21 + dx, 14 + dy); }},
      {"RoundRect",
       [](HDC dc, int dx, int dy) { Ink ink(dc, kRed); RoundRect(dc, 2 + dx, 3 + dy, 21 + dx, 14 + dy, 6, 4); }},
      {"FillRect",
       [](HDC dc, int dx, int dy) {
         const LOGBRUSH hatch{BS_HATCHED, kRed, HS_DIAGCROSS};
         HBRUSH b = CreateBrushIndirect(&hatch);
         const RECT r{1 + dx, 2 + dy, 15 + dx, 12 + dy};
         FillRect(dc, &r, b);
         DeleteObject(b);
       }},
      {"Polygon",
       [](HDC dc, int dx, int dy) {
         Ink ink(dc, kRed);
         const POINT p[4] = {{2 + dx, 2 + dy}, {18 + dx, 5 + dy}, {12 + dx, 14 + dy}, {4 + dx, 10 + dy}};
         Polygon(dc, p, 4);
       }},
      {"LineTo with a wide pen",
       [](HDC dc, int dx, int dy) {
         Ink ink(dc, kRed, 3);
         MoveToEx(dc, 1 + dx, 1 + dy, nullptr);
         LineTo(dc, 19 + dx, 12 + dy);
       }},
      {"TextOut",
       [](HDC dc, int dx, int dy) {
         SetTextColor(dc, kBlack);
         SetBkColor(dc, kRed);
         SetBkMode(dc, OPAQUE);
         TextOutW(dc, 1 + dx, 1 + dy, u"Ag", 2);
       }},
      {"BitBlt and StretchBlt",
       [&source](HDC dc, int dx, int dy) {
         BitBlt(dc, 1 + dx, 1 + dy, 6, 4, source.dc(), 0, 0, SRCCOPY);
         StretchBlt(dc, 9 + dx, 2 + dy, 12, 8, source.dc(), 0, 0, 6, 4, SRCCOPY);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas plain(28, 20), identity(28, 20), shifted(28, 20), moved(28, 20);
    c.draw(plain.dc(), 0, 0);
    Advanced(identity.dc(), XFORM{1, 0, 0, 1, 0, 0});
    c.draw(identity.dc(), 0, 0);
    EXPECT_TRUE(identity.SameAs(plain));
    EXPECT_NE(plain.Count(kWhite), 28 * 20);
    Advanced(shifted.dc(), XFORM{1, 0, 0, 1, 4, 3});
    c.draw(shifted.dc(), 0, 0);
    c.draw(moved.dc(), 4, 3);
    EXPECT_TRUE(shifted.SameAs(moved));
  }
}

// A quarter turn maps pixel centres onto pixel centres, so the turned
// drawing is the unturned one turned pixel for pixel: fills, text and
// copied bitmaps cover the turned pixels; lines run through the turned
// points (a point is a pixel's top-left corner, so they come out one
// pixel over from the turned pixels).
TEST(GdiTransformTest, AQuarterTurnTurnsEveryPixel) {
  using Draw = std::function<void(HDC)>;
  Canvas source(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(source.dc(), x, y, RGB(50 * x, 100 * y, 30));
  struct Case {
    const char* name;
    Draw draw;
    bool throughPoints = false;
  };
  const Case cases[] = {
      {"FillRect",
       [](HDC dc) {
         HBRUSH b = CreateSolidBrush(kRed);
         const RECT r{2, 3, 14, 9};
         FillRect(dc, &r, b);
         DeleteObject(b);
       }},
      {"Rectangle",
       [](HDC dc) {
         Ink ink(dc, kRed);
         HBRUSH b = CreateSolidBrush(kBlack);
         HGDIOBJ old = SelectObject(dc, b);
         Rectangle(dc, 3, 2, 15, 11);
         SelectObject(dc, old);
         DeleteObject(b);
       }},
      {"Polyline",
       [](HDC dc) {
         Ink ink(dc, kRed);
         const POINT p[3] = {{1, 1}, {15, 4}, {6, 12}};
         Polyline(dc, p, 3);
       },
       true},
      {"TextOut",
       [](HDC dc) {
         SetTextColor(dc, kBlack);
         SetBkMode(dc, TRANSPARENT);
         TextOutW(dc, 2, 1, u"Tk", 2);
       }},
      {"ExtTextOut, opaque and clipped",
       [](HDC dc) {
         SetTextColor(dc, kBlack);
         SetBkColor(dc, kRed);
         const RECT box{3, 2, 15, 11};
         ExtTextOutW(dc, 1, 0, ETO_OPAQUE | ETO_CLIPPED, &box, u"Wq", 2, nullptr);
       }},
      {"StretchBlt", [&source](HDC dc) { StretchBlt(dc, 3, 2, 10, 9, source.dc(), 0, 0, 5, 3, SRCCOPY); }},
      {"PatBlt", [](HDC dc) { PatBlt(dc, 2, 2, 9, 5, BLACKNESS); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas plain(24, 24), turned(24, 24);
    c.draw(plain.dc());
    // Device (x, y) = (24 - y, x): logical pixel (x, y) lands on (23 - y, x)
    // and point (x, y) on (24 - y, x).
    Advanced(turned.dc(), XFORM{0, 1, -1, 0, 24, 0});
    c.draw(turned.dc());
    const int over = c.throughPoints ? 24 : 23;
    int ink = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        ink += plain.At(x, y) != kWhite;
        if (over - y > 23) {
          ASSERT_EQ(plain.At(x, y), kWhite);
          continue;
        }
        ASSERT_EQ(turned.At(over - y, x), plain.At(x, y)) << "logical pixel " << x << ", " << y;
      }
    EXPECT_GT(ink, 0);
  }
}

// Pens widen with the transform's scale: a width in logical units, but a
// width of 0 stays one pixel.
TEST(GdiTransformTest, PensAreAsWideAsTheTransformMakesThem) {
  const struct {
    int width;
    int rows;  // device rows of a level line at scale 3
  } rows[] = {{0, 1}, {1, 3}, {2, 6}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    Canvas canvas(40, 30);
    HDC dc = canvas.dc();
    Advanced(dc, XFORM{3, 0, 0, 3, 0, 0});
    HPEN pen = CreatePen(PS_SOLID, row.width, kRed);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 1, 4, nullptr);
    LineTo(dc, 11, 4);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);  // the DC's own pen again
    SelectObject(dc, old);
    DeleteObject(pen);
    int ink = 0;
    for (int y = 0; y < 30; ++y) ink += canvas.At(18, y) == kRed;
    EXPECT_EQ(ink, row.rows);
  }
}

// A rectangle, a fill and an ellipse turned by 30 degrees about their
// centre become polygons: the turned corners are inside, the unturned
// corners outside, and the area stays what it was.
TEST(GdiTransformTest, TurnedShapesBecomePolygons) {
  Canvas canvas(80, 80);
  HDC dc = canvas.dc();
  Advanced(dc, Turn(30, 40, 40));
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT r{20, 30, 60, 50};  // 40 x 20
  FillRect(dc, &r, red);
  DeleteObject(red);
  EXPECT_NEAR(canvas.Count(kRed), 800, 30);
  // The corner (60, 50) turned by 30 degrees about (40, 40): (52.3, 58.7);
  // a pixel just inside it is red, the unturned corner's pixel white.
  const double t = 30 * kPi / 180;
  const auto turned = [&](double x, double y) {
    return POINT{static_cast<LONG>(std::floor(40 + (x - 40) * std::cos(t) - (y - 40) * std::sin(t))),
                 static_cast<LONG>(std::floor(40 + (x - 40) * std::sin(t) + (y - 40) * std::cos(t)))};
  };
  const POINT inside = turned(58, 48);
  EXPECT_EQ(canvas.At(inside.x, inside.y), kRed);
  EXPECT_EQ(canvas.At(59, 49), kWhite);
  EXPECT_EQ(canvas.At(20, 30), kWhite);

  Canvas ellipse(80, 80);
  Advanced(ellipse.dc(), Turn(90, 40, 40));
  {
    Ink ink(ellipse.dc(), kRed);
    Ellipse(ellipse.dc(), 20, 30, 60, 50);
  }
  // Turned a quarter, the 40 x 20 ellipse stands 20 wide and 40 high.
  const RECT box = ellipse.Ink();
  EXPECT_NEAR(box.left, 30, 1);
  EXPECT_NEAR(box.right, 50, 1);
  EXPECT_NEAR(box.top, 20, 1);
  EXPECT_NEAR(box.bottom, 60, 1);
  // As many pixels as the ellipse drawn standing (outline included).
  Canvas standing(80, 80);
  {
    Ink ink(standing.dc(), kRed);
    Ellipse(standing.dc(), 30, 20, 50, 60);
  }
  EXPECT_NEAR(ellipse.Count(kRed), standing.Count(kRed), standing.Count(kRed) / 25);
}

// A turned stretch through the white-painting operation marks exactly the
// turned rectangle in a monochrome mask; PlgBlt's points go through the
// transform too.
TEST(GdiTransformTest, TurnedTransfersCoverTheTurnedRectangle) {
  BITMAPINFO bi{};
  bi.bmiHeader = {40, 60, -60, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  auto* mono = reinterpret_cast<BITMAPINFO*>(info.data());
  mono->bmiHeader = bi.bmiHeader;
  mono->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateDIBSection(dc, mono, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(mask);
  HGDIOBJ old = SelectObject(dc, mask);
  PatBlt(dc, 0, 0, 60, 60, BLACKNESS);
  Canvas source(10, 10);
  Advanced(dc, Turn(45, 30, 30));
  ASSERT_TRUE(StretchBlt(dc, 15, 20, 30, 20, source.dc(), 0, 0, 10, 10, WHITENESS));
  int white = 0;
  ASSERT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) white += GetPixel(dc, x, y) == kWhite;
  // Pixel centres inside the turned 30 x 20 rectangle, counted here.
  int inside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
      const double px = x + 0.5 - 30, py = y + 0.5 - 30;
      const double u = c * px + s * py + 30, v = -s * px + c * py + 30;
      inside += u >= 15 && u < 45 && v >= 20 && v < 40;
    }
  EXPECT_NEAR(white, inside, 2);
  EXPECT_NEAR(white, 600, 30);
  EXPECT_EQ(GetPixel(dc, 30, 30), kWhite);  // the centre
  EXPECT_EQ(GetPixel(dc, 16, 21), 0u);      // the unturned corner
  SelectObject(dc, old);
  DeleteObject(mask);
  DeleteDC(dc);

  // PlgBlt: three logical points shifted by the transform.
  Canvas plain(30, 30), shifted(30, 30);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetPixel(source.dc(), x, y, RGB(20 * x, 20 * y, 0));
  const POINT at[3] = {{2, 3}, {12, 5}, {0, 13}};
  const POINT moved[3] = {{7, 9}, {17, 11}, {5, 19}};
  ASSERT_TRUE(PlgBlt(plain.dc(), moved, source.dc(), 0, 0, 10, 10, nullptr, 0, 0));
  Advanced(shifted.dc(), XFORM{1, 0, 0, 1, 5, 6});
  ASSERT_TRUE(PlgBlt(shifted.dc(), at, source.dc(), 0, 0, 10, 10, nullptr, 0, 0));
  EXPECT_TRUE(shifted.SameAs(plain));
}

}  // namespace
