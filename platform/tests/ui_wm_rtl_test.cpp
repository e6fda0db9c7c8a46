// Right-to-left windows: their DCs carry LAYOUT_RTL and show what is drawn
// mirrored (shapes, bitmaps, clip of the update) with texts reading left to
// right; children inherit the layout; a mirrored dialog is its
// left-to-right twin turned round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"
#include "ui/present/present_port.h"
#include "ui_dialog_test_util.h"
#include "ui_wm_test_util.h"
#include "ximage_fixtures.h"

namespace {

using uiwm_test::Make;

class WmRtl : public ::testing::Test {
 protected:
  void SetUp() override { uiwm_test::RegisterLogClass(); }
  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
  }
  HWND Keep(HWND h) {
    made_.push_back(h);
    return h;
  }
  // A plain popup, white, without frames.
  HWND Popup(DWORD ex, int cx = 100, int cy = 40) {
    HWND h = Keep(Make(u"R", WS_POPUP | WS_VISIBLE, nullptr, 50, 50, cx, cy, ex));
    HDC dc = GetDC(h);
    RECT r{0, 0, cx, cy};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(h, dc);
    return h;
  }
  // Expects the two windows' pixels equal, with some ink on white.
  static void ExpectSameInkedPixels(HWND first, HWND second) {
    int w = 0, h = 0;
    const std::vector<uint32_t> a = Pixels(first, &w, &h);
    EXPECT_EQ(a, Pixels(second, &w, &h));
    int ink = 0;
    for (uint32_t p : a) ink += p != 0xFFFFFFu;
    EXPECT_GT(ink, 10);
  }
  static std::vector<uint32_t> Pixels(HWND h, int* w, int* hgt) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(zv::ui::SnapshotPixels(h, false, &px, w, hgt));
    for (uint32_t& p : px) p &= 0xFFFFFFu;
    return px;
  }
  std::vector<HWND> made_;
};

TEST_F(WmRtl, SetLayoutAndTheLayoutOfWindowDcs) {
  HDC mem = CreateCompatibleDC(nullptr);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GetLayout(mem), 0u);
  EXPECT_EQ(SetLayout(mem, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED), 0u);
  EXPECT_EQ(GetLayout(mem), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  EXPECT_EQ(SetLayout(mem, 0), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  DeleteDC(mem);
  EXPECT_EQ(SetLayout(nullptr, LAYOUT_RTL), GDI_ERROR);
  EXPECT_EQ(GetLayout(nullptr), GDI_ERROR);

  HWND rtl = Popup(WS_EX_LAYOUTRTL);
  HWND ltr = Popup(0);
  HWND kid = Keep(Make(u"K", WS_CHILD | WS_VISIBLE, rtl, 0, 0, 20, 20));
  HWND noInherit = Keep(Make(u"N", WS_POPUP, nullptr, 0, 0, 50, 50, WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT));
  HWND plainKid = Keep(Make(u"P", WS_CHILD, noInherit, 0, 0, 20, 20));
  EXPECT_TRUE(GetWindowLongPtrW(kid, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  EXPECT_FALSE(GetWindowLongPtrW(plainKid, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  struct Case {
    const char* name;
    HWND h;
    DWORD layout;
  };
  for (const Case& c : {Case{"rtl", rtl, LAYOUT_RTL}, Case{"ltr", ltr, 0u}, Case{"inheriting child", kid, LAYOUT_RTL},
                        Case{"child of no-inherit", plainKid, 0u}}) {
    HDC dc = GetDC(c.h);
    EXPECT_EQ(GetLayout(dc), c.layout) << c.name;
    ReleaseDC(c.h, dc);
    // The window DC too, of children as of top-level windows.
    dc = GetWindowDC(c.h);
    EXPECT_EQ(GetLayout(dc), c.layout) << c.name << " GetWindowDC";
    ReleaseDC(c.h, dc);
    InvalidateRect(c.h, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC pdc = BeginPaint(c.h, &ps);
    EXPECT_EQ(GetLayout(pdc), c.layout) << c.name << " BeginPaint";
    EndPaint(c.h, &ps);
  }
}

TEST_F(WmRtl, ShapesAndBitmapsComeOutMirroredAndPointsCountFromTheRight) {
  HWND h = Popup(WS_EX_LAYOUTRTL);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  EXPECT_EQ(origin.x, 50 + 100);  // client x counts leftwards from the right edge
  HDC dc = GetDC(h);
  RECT r{0, 0, 10, 40};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &r, red);
  DeleteObject(red);
  // A 3 x 1 bitmap blue, green, black comes out turned round (no
  // LAYOUT_BITMAPORIENTATIONPRESERVED).
  const uint32_t row[3] = {0x0000FFu, 0x00FF00u, 0x000000u};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = -1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  EXPECT_EQ(SetDIBitsToDevice(dc, 20, 5, 3, 1, 0, 0, 0, 1, row, &bi, DIB_RGB_COLORS), 1);
  // With LAYOUT_BITMAPORIENTATIONPRESERVED a blit keeps the bitmap's
  // orientation, at the mirrored place.
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bm, nullptr);
  std::memcpy(bits, row, sizeof row);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  EXPECT_EQ(SetLayout(dc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED), LAYOUT_RTL);
  EXPECT_TRUE(BitBlt(dc, 20, 10, 3, 1, mem, 0, 0, SRCCOPY));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
  ReleaseDC(h, dc);
  int w = 0, hgt = 0;
  std::vector<uint32_t> px = Pixels(h, &w, &hgt);
  ASSERT_EQ(w, 100);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
  EXPECT_EQ(at(99, 0), 0xFF0000u);
  EXPECT_EQ(at(90, 39), 0xFF0000u);
  EXPECT_EQ(at(89, 20), 0xFFFFFFu);
  EXPECT_EQ(at(0, 20), 0xFFFFFFu);
  // Logical x 20, 21, 22 are device x 79, 78, 77.
  EXPECT_EQ(at(79, 5), 0x0000FFu);
  EXPECT_EQ(at(78, 5), 0x00FF00u);
  EXPECT_EQ(at(77, 5), 0x000000u);
  EXPECT_EQ(at(20, 5), 0xFFFFFFu);
  // Preserved: blue, green, black from left to right over device x 77 to 79.
  EXPECT_EQ(at(77, 10), 0x0000FFu);
  EXPECT_EQ(at(78, 10), 0x00FF00u);
  EXPECT_EQ(at(79, 10), 0x000000u);
}

TEST_F(WmRtl, TextAtTheRightEdgeReadsLeftToRight) {
  HWND rtl = Popup(WS_EX_LAYOUTRTL, 120, 30);
  HWND ltr = Popup(0, 120, 30);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  {
    HDC dc = GetDC(ltr);
    SelectObject(dc, font);
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Ab1", 3, &size));
    SetBkMode(dc, TRANSPARENT);
    // The left-to-right twin: the same text ending at the right edge.
    TextOutW(dc, 120 - size.cx, 5, u"Ab1", 3);
    ReleaseDC(ltr, dc);
  }
  {
    HDC dc = GetDC(rtl);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 0, 5, u"Ab1", 3);
    ReleaseDC(rtl, dc);
  }
  ExpectSameInkedPixels(rtl, ltr);
  int w = 0, h = 0;
  // DrawText's right alignment in a right-to-left DC puts the text at the left.
  {
    HDC dc = GetDC(rtl);
    RECT all{0, 0, 120, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, u"Ab1", 3, &all, DT_RIGHT | DT_TOP | DT_SINGLELINE);
    ReleaseDC(rtl, dc);
  }
  const std::vector<uint32_t> c = Pixels(rtl, &w, &h);
  // An opaque rectangle is filled mirrored, its text reading left to right.
  {
    HDC dc = GetDC(ltr);
    RECT all{0, 0, 120, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, font);
    SetBkColor(dc, RGB(255, 255, 0));
    RECT box{120 - 40, 2, 120 - 2, 20};
    ExtTextOutW(dc, 120 - 40, 2, ETO_OPAQUE | ETO_CLIPPED, &box, u"Ab", 2, nullptr);
    ReleaseDC(ltr, dc);
    dc = GetDC(rtl);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, font);
    SetBkColor(dc, RGB(255, 255, 0));
    RECT mirrored{2, 2, 40, 20};
    // The right-to-left twin's text starts at the box's right edge (its
    // logical left, mirrored): drawn right-aligned from logical x 40 - 2.
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    ExtTextOutW(dc, 40, 2, ETO_OPAQUE | ETO_CLIPPED, &mirrored, u"Ab", 2, nullptr);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    ReleaseDC(rtl, dc);
  }
  EXPECT_EQ(Pixels(rtl, &w, &h), Pixels(ltr, &w, &h));
  int leftInk = 0, rightInk = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (c[static_cast<size_t>(y) * w + x] != 0xFFFFFFu) (x < w / 2 ? leftInk : rightInk)++;
  EXPECT_GT(leftInk, 10);
  EXPECT_EQ(rightInk, 0);
}

using MemoryDc = ximage_test::Surface;

// SetLayout(LAYOUT_RTL) on a plain memory DC: logical x lands at
// width - 1 - x of the bitmap, whose own bits stay as the device shows them
// (read straight from the DIB section). Fills, pixels, clip regions and
// blits mirror, LAYOUT_BITMAPORIENTATIONPRESERVED keeps a bitmap's
// orientation, and text reads left to right at the mirrored place.
TEST_F(WmRtl, AMemoryDcWithARightToLeftLayoutMirrorsWhatItDraws) {
  MemoryDc m(20, 6, RGB(255, 255, 255));
  ASSERT_NE(m.dc(), nullptr);
  ASSERT_EQ(SetLayout(m.dc(), LAYOUT_RTL), 0u);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT fill{0, 0, 3, 1};
  EXPECT_TRUE(FillRect(m.dc(), &fill, red));
  DeleteObject(red);
  EXPECT_NE(SetPixel(m.dc(), 0, 1, RGB(0, 0, 255)), CLR_INVALID);
  EXPECT_EQ(GetPixel(m.dc(), 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc(), 19, 1), RGB(255, 255, 255));
  // Blue, green, black: turned round, then kept as they are.
  MemoryDc src(3, 1, RGB(0, 0, 0));
  SetPixel(src.dc(), 0, 0, RGB(0, 0, 255));
  SetPixel(src.dc(), 1, 0, RGB(0, 255, 0));
  EXPECT_TRUE(BitBlt(m.dc(), 5, 2, 3, 1, src.dc(), 0, 0, SRCCOPY));
  ASSERT_EQ(SetLayout(m.dc(), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED), LAYOUT_RTL);
  EXPECT_TRUE(BitBlt(m.dc(), 5, 3, 3, 1, src.dc(), 0, 0, SRCCOPY));
  ASSERT_EQ(SetLayout(m.dc(), LAYOUT_RTL), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  // A clip region of logical x 0 to 4 on row 4.
  HRGN clip = CreateRectRgn(0, 4, 4, 5);
  ASSERT_NE(SelectClipRgn(m.dc(), clip), ERROR);
  DeleteObject(clip);
  const RECT line{0, 4, 20, 5};
  EXPECT_TRUE(FillRect(m.dc(), &line, black));
  SelectClipRgn(m.dc(), nullptr);
  struct Pixel {
    int x, y;
    COLORREF value;
  };
  const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kWhite = RGB(255, 255, 255);
  const Pixel expected[] = {{19, 0, kRed},   {17, 0, kRed},   {16, 0, kWhite}, {0, 0, kWhite}, {19, 1, kBlue},
                            {0, 1, kWhite},  {14, 2, kBlue},  {13, 2, kGreen}, {12, 2, 0},     {11, 2, kWhite},
                            {5, 2, kWhite},  {12, 3, kBlue},  {13, 3, kGreen}, {14, 3, 0},     {19, 4, 0},
                            {16, 4, 0},      {15, 4, kWhite}, {0, 4, kWhite}};
  for (const Pixel& p : expected) EXPECT_EQ(m.At(p.x, p.y), p.value) << p.x << "," << p.y;

  // Text at the mirrored place reads as on a plain DC, with the bitmaps'
  // orientation kept or not, in right-to-left reading order too.
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  struct TextCase {
    DWORD layout;
    UINT align;
  };
  for (const TextCase& c : {TextCase{LAYOUT_RTL, TA_LEFT}, TextCase{LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED, TA_LEFT},
                            TextCase{LAYOUT_RTL, TA_LEFT | TA_RTLREADING}}) {
    MemoryDc ltr(120, 30, RGB(255, 255, 255)), rtl(120, 30, RGB(255, 255, 255));
    SetLayout(rtl.dc(), c.layout);
    SIZE size{};
    for (HDC dc : {ltr.dc(), rtl.dc()}) {
      SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextAlign(dc, c.align);
      ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Ab1", 3, &size));
    }
    EXPECT_TRUE(TextOutW(ltr.dc(), 120 - 3 - size.cx, 5, u"Ab1", 3));
    EXPECT_TRUE(TextOutW(rtl.dc(), 3, 5, u"Ab1", 3));
    size_t differ = 0, ink = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x) differ += rtl.At(x, y) != ltr.At(x, y), ink += ltr.At(x, y) != RGB(255, 255, 255);
    EXPECT_EQ(differ, 0u) << c.layout << " " << c.align;
    EXPECT_GT(ink, 10u);
  }
  // Reading order counts: read right to left, the "!" after the Latin run
  // stands before it, and the text differs from the plain one.
  MemoryDc plain(120, 30, RGB(255, 255, 255)), reversed(120, 30, RGB(255, 255, 255));
  for (HDC dc : {plain.dc(), reversed.dc()}) {
    SelectObject(dc, font);
    SetLayout(dc, LAYOUT_RTL);
    SetTextAlign(dc, dc == reversed.dc() ? TA_RTLREADING : TA_LEFT);
    EXPECT_TRUE(TextOutW(dc, 3, 5, u"Ab!", 3));
  }
  size_t apart = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) apart += plain.At(x, y) != reversed.At(x, y);
  EXPECT_GT(apart, 0u);
}

// A right-to-left window's DC with its layout taken off draws as a plain
// one; a plain window's DC given LAYOUT_RTL draws mirrored.
TEST_F(WmRtl, SetLayoutOnAWindowDcTurnsItsDrawing) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT r{0, 0, 10, 40};
  HWND rtl = Popup(WS_EX_LAYOUTRTL);
  HWND ltr = Popup(0);
  for (HWND h : {rtl, ltr}) {
    HDC dc = GetDC(h);
    EXPECT_EQ(SetLayout(dc, h == rtl ? 0u : LAYOUT_RTL), h == rtl ? LAYOUT_RTL : 0u);
    FillRect(dc, &r, red);
    ReleaseDC(h, dc);
  }
  DeleteObject(red);
  int w = 0, hgt = 0;
  const std::vector<uint32_t> a = Pixels(rtl, &w, &hgt), b = Pixels(ltr, &w, &hgt);
  EXPECT_EQ(a[5], 0xFF0000u);
  EXPECT_EQ(a[95], 0xFFFFFFu);
  EXPECT_EQ(b[5], 0xFFFFFFu);
  EXPECT_EQ(b[95], 0xFF0000u);
}

// Text at the current position (TA_UPDATECP) on a mirrored DC reads left to
// right and moves the position on by its width in logical units, so that
// the next text follows it leftwards on the window.
TEST_F(WmRtl, TextAtTheCurrentPositionMovesItLeftwards) {
  HWND rtl = Popup(WS_EX_LAYOUTRTL, 120, 30);
  HWND ltr = Popup(0, 120, 30);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SIZE ab{}, one{};
  {
    HDC dc = GetDC(ltr);
    SelectObject(dc, font);
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Ab", 2, &ab));
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"1", 1, &one));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 120 - 4 - ab.cx, 5, u"Ab", 2);
    TextOutW(dc, 120 - 4 - ab.cx - one.cx, 5, u"1", 1);
    ReleaseDC(ltr, dc);
  }
  HDC dc = GetDC(rtl);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_UPDATECP);
  ASSERT_TRUE(MoveToEx(dc, 4, 5, nullptr));
  EXPECT_TRUE(TextOutW(dc, 0, 0, u"Ab", 2));
  EXPECT_TRUE(TextOutW(dc, 0, 0, u"1", 1));
  POINT cp{};
  ASSERT_TRUE(GetCurrentPositionEx(dc, &cp));
  EXPECT_EQ(cp.x, 4 + ab.cx + one.cx);
  EXPECT_EQ(cp.y, 5);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  ReleaseDC(rtl, dc);
  // Each alignment moves the position as on a plain DC.
  for (UINT align : {TA_LEFT, TA_RIGHT, TA_CENTER}) {
    POINT ends[2] = {};
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
      MemoryDc m(120, 30, RGB(255, 255, 255));
      SetLayout(m.dc(), mirrored ? LAYOUT_RTL : 0u);
      SelectObject(m.dc(), font);
      SetTextAlign(m.dc(), align | TA_UPDATECP);
      MoveToEx(m.dc(), 60, 5, nullptr);
      EXPECT_TRUE(TextOutW(m.dc(), 0, 0, u"Ab1", 3));
      EXPECT_TRUE(GetCurrentPositionEx(m.dc(), &ends[mirrored]));
    }
    EXPECT_EQ(ends[1].x, ends[0].x) << align;
    EXPECT_EQ(ends[1].y, ends[0].y) << align;
  }
  ExpectSameInkedPixels(rtl, ltr);
}

const char kTwins[] =
    "DIALOGEX 320 0, 0, 120, 60\n"
    "STYLE DS_SETFONT | WS_POPUP | WS_BORDER\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n"
    "  CONTROL \"\", 1, \"Static\", SS_BLACKRECT, 4, 4, 30, 10\n"
    "  CONTROL \"\", 2, \"Static\", SS_GRAYRECT, 40, 20, 20, 30\n"
    "  CONTROL \"\", 3, \"Static\", SS_ETCHEDFRAME, 70, 8, 44, 20\n"
    "  CONTROL \"\", 4, \"Static\", SS_WHITERECT, 6, 40, 50, 12\n"
    "END\n"
    "DIALOGEX 321 0, 0, 120, 60\n"
    "STYLE DS_SETFONT | WS_POPUP | WS_BORDER\n"
    "EXSTYLE WS_EX_LAYOUTRTL\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n"
    "  CONTROL \"\", 1, \"Static\", SS_BLACKRECT, 4, 4, 30, 10\n"
    "  CONTROL \"\", 2, \"Static\", SS_GRAYRECT, 40, 20, 20, 30\n"
    "  CONTROL \"\", 3, \"Static\", SS_ETCHEDFRAME, 70, 8, 44, 20\n"
    "  CONTROL \"\", 4, \"Static\", SS_WHITERECT, 6, 40, 50, 12\n"
    "END\n";

INT_PTR TwinProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG ? TRUE : FALSE; }

TEST_F(WmRtl, AMirroredDialogIsItsLeftToRightTwinTurnedRound) {
  const std::vector<uint8_t> ltrTpl = uidlg_test::CompileDialog(kTwins, 320);
  const std::vector<uint8_t> rtlTpl = uidlg_test::CompileDialog(kTwins, 321);
  HWND ltr = CreateDialogIndirectParamSizedW(nullptr, ltrTpl.data(), ltrTpl.size(), nullptr, TwinProc, 0);
  HWND rtl = CreateDialogIndirectParamSizedW(nullptr, rtlTpl.data(), rtlTpl.size(), nullptr, TwinProc, 0);
  ASSERT_NE(ltr, nullptr);
  ASSERT_NE(rtl, nullptr);
  Keep(ltr);
  Keep(rtl);
  EXPECT_TRUE(GetWindowLongPtrW(GetDlgItem(rtl, 1), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  ShowWindow(ltr, SW_SHOWNA);
  ShowWindow(rtl, SW_SHOWNA);
  UpdateWindow(ltr);
  UpdateWindow(rtl);
  zv::ui::PumpUntilIdle();
  int w = 0, h = 0, w2 = 0, h2 = 0;
  const std::vector<uint32_t> a = Pixels(ltr, &w, &h);
  const std::vector<uint32_t> b = Pixels(rtl, &w2, &h2);
  ASSERT_EQ(w, w2);
  ASSERT_EQ(h, h2);
  size_t differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      differ += a[static_cast<size_t>(y) * w + x] != b[static_cast<size_t>(y) * w + (w - 1 - x)];
  EXPECT_EQ(differ, 0u);
  // Not symmetric itself: the comparison means something.
  size_t asymmetric = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) asymmetric += a[static_cast<size_t>(y) * w + x] != a[static_cast<size_t>(y) * w + (w - 1 - x)];
  EXPECT_GT(asymmetric, 100u);
}

}  // namespace
