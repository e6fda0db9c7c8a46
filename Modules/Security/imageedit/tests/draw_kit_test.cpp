// The drawing toolkit: fill brushes, the 3-D frame, turned bounds, the
// monochrome dither and the font maker.
#include <gtest/gtest.h>

#include <vector>

#include "editor_fixture.h"
#include "imageedit/draw_kit.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"

namespace {

// A memory DC with a 24-bit bitmap of w x h (or a monochrome one).
class Surface {
 public:
  Surface(int w, int h, bool mono = false) : w_(w), h_(h) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // One character a pixel: '#' black, '.' white, '?' anything else.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < h_; ++y) {
      std::string row;
      for (int x = 0; x < w_; ++x) {
        const COLORREF c = GetPixel(dc_, x, y);
        row += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 255, 255) ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
  void Fill(HBRUSH brush) { CCPEDrawKit::FillBox(dc_, 0, 0, w_, h_, brush); }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

class DrawKitTest : public imageedit_test::EditorTest {};

TEST_F(DrawKitTest, FillBrushesByTypeAndFraction) {
  CCPEDrawKit kit;
  // Below fraction 1: the pattern of bitmap 153 + type, repeating every 32.
  int repeat = 0;
  HBRUSH pattern = CCPEDrawKit::CreateFillBrush(3, 0.5, &repeat);
  EXPECT_EQ(repeat, 32);
  Surface filled(64, 64);
  filled.Fill(pattern);
  DeleteObject(pattern);
  HBITMAP cell = CCPEResLib::LoadBitmap(156);
  ASSERT_NE(cell, nullptr);
  Surface reference(64, 64);
  HDC from = CreateCompatibleDC(reference.dc());
  HGDIOBJ old = SelectObject(from, cell);
  BitBlt(reference.dc(), 0, 0, 64, 64, from, 0, 0, SRCCOPY);
  SelectObject(from, old);
  DeleteDC(from);
  DeleteObject(cell);
  EXPECT_EQ(filled.Rows(), reference.Rows());

  // From fraction 1: a dot screen, pitch 8 with 3-pixel squares for type 3,
  // black on white, repeating every 16.
  HBRUSH dots = CCPEDrawKit::CreateFillBrush(3, 1.0, &repeat);
  EXPECT_EQ(repeat, 16);
  Surface screen(16, 16);
  screen.Fill(dots);
  DeleteObject(dots);
  const std::vector<std::string> expected = {
      "###.....###.....", "###.....###.....", "###.....###.....", "................",
      "....###.....###.", "....###.....###.", "....###.....###.", "................",
      "###.....###.....", "###.....###.....", "###.....###.....", "................",
      "....###.....###.", "....###.....###.", "....###.....###.", "................",
  };
  EXPECT_EQ(screen.Rows(), expected);

  // Type 4 is the same screen in white on black.
  HBRUSH inverse = CCPEDrawKit::CreateFillBrush(4, 1.0, &repeat);
  Surface white(16, 16);
  white.Fill(inverse);
  DeleteObject(inverse);
  EXPECT_EQ(white.Rows()[0], "...#####...#####");

  // Fraction 7 is fraction 5: pitch 18, repeat 36.
  HBRUSH at7 = CCPEDrawKit::CreateFillBrush(2, 7.0, &repeat);
  EXPECT_EQ(repeat, 36);
  HBRUSH at5 = CCPEDrawKit::CreateFillBrush(2, 5.0, &repeat);
  Surface seven(72, 72), five(72, 72);
  seven.Fill(at7);
  five.Fill(at5);
  DeleteObject(at7);
  DeleteObject(at5);
  EXPECT_EQ(seven.Rows(), five.Rows());

  // Solid black and white; type 8 the null brush at every fraction.
  for (double f : {0.5, 1.0, 7.0}) {
    EXPECT_EQ(CCPEDrawKit::CreateFillBrush(8, f), GetStockObject(NULL_BRUSH)) << f;
  }
  Surface solid(4, 4);
  HBRUSH black = CCPEDrawKit::CreateFillBrush(7, 1.0);
  solid.Fill(black);
  DeleteObject(black);
  EXPECT_EQ(solid.Rows()[3], "####");
}

TEST_F(DrawKitTest, DotSizesByPitch) {
  CCPEDrawKit kit;
  // The widest run of dot pixels in the first row for types 1 to 3; type 1
  // at pitch 14 and up has 2 x 2 squares, from 4 on the dot is an ellipse.
  const struct {
    double fraction;
    int sizes[3];
  } rows[] = {{1.0, {1, 2, 3}}, {2.0, {1, 3, 5}}, {3.0, {2, 4, 6}}, {4.0, {2, 4, 7}}, {5.0, {2, 5, 8}}};
  for (const auto& row : rows) {
    for (int type = 1; type <= 3; ++type) {
      int repeat = 0;
      HBRUSH brush = CCPEDrawKit::CreateFillBrush(type, row.fraction, &repeat);
      Surface s(repeat, repeat);
      s.Fill(brush);
      DeleteObject(brush);
      int widest = 0;
      for (const std::string& r : s.Rows()) {
        int run = 0;
        for (char c : r.substr(0, static_cast<size_t>(repeat / 2))) {
          run = c == '#' ? run + 1 : 0;
          widest = std::max(widest, run);
        }
      }
      EXPECT_EQ(widest, row.sizes[type - 1]) << row.fraction << " type " << type;
    }
  }
}

TEST_F(DrawKitTest, Frame3DPaintsItsEdges) {
  Surface s(32, 32);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  s.Fill(white);
  HBRUSH light = CreateSolidBrush(RGB(0, 0, 255));
  HBRUSH dark = CreateSolidBrush(RGB(255, 0, 0));
  CCPEDrawKit::DrawFrame3D(s.dc(), 0, 0, 32, 32, light, dark);
  EXPECT_EQ(GetPixel(s.dc(), 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(s.dc(), 30, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(s.dc(), 0, 30), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(s.dc(), 31, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc(), 0, 31), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc(), 31, 31), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc(), 1, 1), RGB(255, 255, 255));
  DeleteObject(white);
  DeleteObject(light);
  DeleteObject(dark);
}

TEST_F(DrawKitTest, RotatedBounds) {
  const struct {
    RECT in;
    double angle;
    RECT out;
  } rows[] = {
      {{0, 0, 100, 50}, 90, {25, -25, 75, 75}},
      {{0, 0, 100, 50}, 360, {0, 0, 100, 50}},
      {{0, 0, 100, 50}, 0, {0, 0, 100, 50}},
  };
  for (const auto& row : rows) {
    RECT r = row.in;
    CCPEDrawKit::RotateBounds(&r, row.angle);
    EXPECT_EQ(r.left, row.out.left) << row.angle;
    EXPECT_EQ(r.top, row.out.top) << row.angle;
    EXPECT_EQ(r.right, row.out.right) << row.angle;
    EXPECT_EQ(r.bottom, row.out.bottom) << row.angle;
  }
  // Turned about a pivot by a whole turn: unchanged.
  RECT handle{95, 20, 105, 30};
  CCPEDrawKit::RotateRectAbout(&handle, 360, POINT{50, 25});
  EXPECT_EQ(handle.left, 95);
  EXPECT_EQ(handle.top, 20);
  EXPECT_EQ(handle.right, 105);
  EXPECT_EQ(handle.bottom, 30);
}

TEST_F(DrawKitTest, DitherOfMidGreyTakesCellFour) {
  CCPEDrawKit kit;
  HDC screen = GetDC(nullptr);
  for (const auto& [grey, expectAll] : std::vector<std::pair<int, char>>{{128, '?'}, {0, '#'}, {255, '.'}}) {
    Surface source(32, 32);
    HBRUSH brush = CreateSolidBrush(RGB(grey, grey, grey));
    source.Fill(brush);
    DeleteObject(brush);
    HGDIOBJ none = CreateBitmap(1, 1, 1, 1, nullptr);
    HBITMAP picture = static_cast<HBITMAP>(SelectObject(source.dc(), none));
    HBITMAP mono = CCPEDrawKit::DitherToMono(screen, picture, 1.0);
    SelectObject(source.dc(), picture);
    DeleteObject(none);
    ASSERT_NE(mono, nullptr);
    BITMAP info{};
    GetObjectW(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    HDC view = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(view, mono);
    const auto& cell = CCPEDrawKit::ShadeCell(4);
    const int repeat = CCPEDrawKit::ShadeRepeat();
    EXPECT_EQ(repeat, 16);
    EXPECT_EQ(CCPEDrawKit::ShadeScale(), 1.0);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool white = GetPixel(view, x, y) == RGB(255, 255, 255);
        // Rows count from the bottom line (the first in memory); the source
        // is padded to 64 lines, so its bottom line is memory row 32.
        const int memoryRow = 64 - 1 - y;
        bool expected = cell[static_cast<size_t>((memoryRow % repeat) * 64 + x % repeat)] != 0;
        if (expectAll == '#') expected = false;
        if (expectAll == '.') expected = true;
        if (white != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << grey;
    SelectObject(view, old);
    DeleteDC(view);
    DeleteObject(mono);
  }
  // Cell 4 at fraction 1 is the fill of type 3: black 3 x 3 squares from
  // the top-left corner, which is the cell's last row in memory.
  const auto& cell = CCPEDrawKit::ShadeCell(4);
  EXPECT_EQ(cell[63 * 64 + 0], 0);
  EXPECT_EQ(cell[63 * 64 + 2], 0);
  EXPECT_EQ(cell[63 * 64 + 3], 1);
  EXPECT_EQ(cell[60 * 64 + 0], 1);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(CCPEDrawKit::DitherToMono(nullptr, nullptr, 1.0), nullptr);
}

TEST_F(DrawKitTest, FontHeightAndWeight) {
  CCPEDrawKit kit;
  HFONT font = CCPEDrawKit::CreateFont("Arial", 100, true, false, true, 0.5);
  ASSERT_NE(font, nullptr);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -13);  // 10 points at 96 dpi
  EXPECT_EQ(lf.lfWeight, 350);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
  DeleteObject(font);
  // A face longer than the field is cut.
  HFONT longFace = CCPEDrawKit::CreateFont("A very long face name that does not fit", 95, false, true, false, 1.0);
  ASSERT_EQ(GetObjectW(longFace, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(std::u16string(lf.lfFaceName).size(), 31u);
  EXPECT_EQ(lf.lfHeight, -13);  // 9.5 points: 12.67 rounds to 13
  EXPECT_EQ(lf.lfWeight, 400);
  DeleteObject(longFace);
}

TEST_F(DrawKitTest, TextBoxRectangleInCallerUnits) {
  CCPEDrawKit kit;
  Surface s(200, 100);
  RECT r{0, 0, 400, 100};
  CCPEDrawKit::DrawTextBox(s.dc(), &r, "Hi", DT_CALCRECT, false, 0.5);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_GT(r.right, 8);
  EXPECT_LT(r.right, 100);
  EXPECT_GT(r.bottom, 10);
  // Nothing for an empty text, an empty rectangle or no DC.
  RECT same{0, 0, 50, 50};
  CCPEDrawKit::DrawTextBox(s.dc(), &same, "", DT_CALCRECT, false, 1.0);
  CCPEDrawKit::DrawTextBox(nullptr, &same, "x", DT_CALCRECT, false, 1.0);
  EXPECT_EQ(same.right, 50);
  EXPECT_EQ(same.bottom, 50);
}

TEST_F(DrawKitTest, CanRotateOnThisSystem) {
  CCPEDrawKit kit;
  EXPECT_TRUE(CCPEDrawKit::CanRotate());
}

}  // namespace
