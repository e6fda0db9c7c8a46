// The sheet skin: the owner-drawn tabs of the vertical strip (fill rows,
// text placement, right-to-left titles), the background painted once, the
// tooltip of the main tabs, and a snapshot of a document sheet with the
// strip, its caption and the About picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "page_sheet_fixture.h"
#include "platform/commctrl_tab.h"
#include "platform/commctrl_tooltip.h"
#include "platform/prsht.h"
#include "platform/screen.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_controls.h"
#include "ui/ui_manager.h"

namespace {

using namespace zvtest::ui;

constexpr COLORREF kGround = RGB(1, 2, 3);

// A memory DC of w x h filled with kGround. Its pixels are read from the
// bitmap's memory: what a tab excluded from the DC's clipping still shows.
struct Canvas {
  Canvas(int w, int h) : w_(w), h_(h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<const uint32_t*>(memory);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    HBRUSH b = CreateSolidBrush(kGround);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const {
    const uint32_t v = bits[static_cast<size_t>(y) * w_ + x];  // 0x00RRGGBB
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // The leftmost and rightmost columns in rows [top, bottom) whose pixels
  // are neither the ground nor `fill`.
  std::pair<int, int> InkColumns(int top, int bottom, COLORREF fill) const {
    int lo = w_, hi = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < w_; ++x) {
        const COLORREF c = At(x, y);
        if (c != kGround && c != fill) lo = std::min(lo, x), hi = std::max(hi, x);
      }
    return {lo, hi};
  }
  int w_, h_;
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  const uint32_t* bits = nullptr;
};

class SheetSkinTest : public PageSheetTest {
 protected:
  DRAWITEMSTRUCT Item(HWND tab, HDC dc, RECT rc, UINT state, UINT id = 0) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_TAB;
    d.itemID = id;
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = state;
    d.hwndItem = tab;
    d.hDC = dc;
    d.rcItem = rc;
    return d;
  }
};

TEST_F(SheetSkinTest, ASelectedTabIsFilledRowByRowAndAnUnselectedOneGetsASeparator) {
  AddTabs({6000, 6001});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    {
      Canvas c(140, 60);
      DRAWITEMSTRUCT d = Item(tab, c.dc, RECT{4, 0, 126, 40}, ODS_SELECTED);
      EXPECT_TRUE(ui->DrawTabItem(sheet, &d));
      // A 40 pixel tab: rows 0 to 36 blue, row 37 white, 38 and 39 untouched,
      // each row from x = 0 to right - 2.
      for (int y = 0; y <= 36; ++y) ASSERT_EQ(c.At(1, y), RGB(10, 155, 205)) << y;
      EXPECT_EQ(c.At(1, 37), RGB(255, 255, 255));
      EXPECT_EQ(c.At(1, 38), kGround);
      EXPECT_EQ(c.At(1, 39), kGround);
      EXPECT_EQ(c.At(123, 10), RGB(10, 155, 205));
      EXPECT_EQ(c.At(124, 10), kGround);
      // The title is white and starts 14 pixels in (no picture).
      const auto ink = c.InkColumns(0, 37, RGB(10, 155, 205));
      EXPECT_GE(ink.first, 14);
      EXPECT_LT(ink.first, 30);
    }
    {
      Canvas c(140, 60);
      DRAWITEMSTRUCT d = Item(tab, c.dc, RECT{4, 40, 126, 50}, 0, 1);
      EXPECT_TRUE(ui->DrawTabItem(sheet, &d));
      // The separator runs from 0 to right + 2, one row below the item.
      EXPECT_EQ(c.At(0, 51), RGB(255, 255, 255));
      EXPECT_EQ(c.At(127, 51), RGB(255, 255, 255));
      EXPECT_EQ(c.At(128, 51), kGround);
      EXPECT_EQ(c.At(0, 50), kGround);
    }
    // What is not a tab of this sheet is not drawn.
    Canvas c(20, 20);
    DRAWITEMSTRUCT d = Item(tab, c.dc, RECT{0, 0, 20, 20}, ODS_SELECTED, static_cast<UINT>(-1));
    EXPECT_FALSE(ui->DrawTabItem(sheet, &d));
    d = Item(sheet, c.dc, RECT{0, 0, 20, 20}, ODS_SELECTED);
    EXPECT_TRUE(ui->DrawTabItem(sheet, &d));
    d.CtlType = ODT_BUTTON;
    d.hwndItem = tab;
    EXPECT_TRUE(ui->DrawTabItem(sheet, &d));
    EXPECT_EQ(c.At(5, 5), kGround);
  });
}

TEST_F(SheetSkinTest, AFocusedTabShowsItsFocusFrameAndLaterPaintingLeavesTheTabAlone) {
  // Drawn: the item rectangle as the tab is drawn (an unselected tab
  // starts at 0 and reaches 2 pixels further right).
  struct Case {
    UINT state;
    RECT drawn;
  } cases[] = {
      {ODS_SELECTED | ODS_FOCUS, RECT{4, 10, 126, 40}},
      {ODS_FOCUS, RECT{0, 10, 128, 40}},
      {ODS_SELECTED, RECT{4, 10, 126, 40}},
  };
  AddTabs({6000, 6001});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    for (const Case& k : cases) {
      SCOPED_TRACE(k.state);
      Canvas plain(140, 60), c(140, 60);
      DRAWITEMSTRUCT d = Item(tab, plain.dc, RECT{4, 10, 126, 40}, k.state & ~ODS_FOCUS);
      ASSERT_TRUE(ui->DrawTabItem(sheet, &d));
      d = Item(tab, c.dc, RECT{4, 10, 126, 40}, k.state);
      ASSERT_TRUE(ui->DrawTabItem(sheet, &d));
      // The frame's pixels on the even checkerboard are inverted.
      const RECT& r = k.drawn;
      const auto inverted = [](COLORREF v) {
        return RGB(255 - GetRValue(v), 255 - GetGValue(v), 255 - GetBValue(v));
      };
      int shown = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          const bool frame = y == r.top || y == r.bottom - 1 || x == r.left || x == r.right - 1;
          const bool focused = (k.state & ODS_FOCUS) && frame && (x + y) % 2 == 0;
          ASSERT_EQ(c.At(x, y), focused ? inverted(plain.At(x, y)) : plain.At(x, y)) << x << "," << y;
          shown += focused;
        }
      if (k.state & ODS_FOCUS) {
        EXPECT_GT(shown, 100);
      }
      // The strip paints the whole DC afterwards: the item and two rows
      // above and below keep what the item drew.
      std::vector<COLORREF> before;
      for (int y = r.top - 2; y < r.bottom + 2; ++y)
        for (int x = r.left; x < r.right; ++x) before.push_back(c.At(x, y));
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      RECT all{0, 0, 140, 60};
      FillRect(c.dc, &all, red);
      DeleteObject(red);
      size_t i = 0;
      for (int y = r.top - 2; y < r.bottom + 2; ++y)
        for (int x = r.left; x < r.right; ++x) ASSERT_EQ(c.At(x, y), before[i++]) << x << "," << y;
      EXPECT_EQ(c.At(r.left + 5, r.top - 3), RGB(255, 0, 0));
      EXPECT_EQ(c.At(r.left + 5, r.bottom + 2), RGB(255, 0, 0));
      EXPECT_EQ(c.At(r.right, r.top + 5), RGB(255, 0, 0));
    }
  });
}

TEST_F(SheetSkinTest, TitlesOfAnArabicUiAreRightAligned) {
  struct Case {
    WORD lang;
    bool right;
  } cases[] = {{0x0409, false}, {0x0401, true}, {0x040D, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    Renew();
    AddTabs({6000, 6001});
    pd->language = c.lang;
    RunSheet(true, 1, [&](HWND sheet) {
      Canvas canvas(160, 50);
      DRAWITEMSTRUCT d = Item(PropSheet_GetTabControl(sheet), canvas.dc, RECT{0, 0, 150, 40}, 0, 1);
      ASSERT_TRUE(ui->DrawTabItem(sheet, &d));
      const auto ink = canvas.InkColumns(0, 40, RGB(255, 255, 255));
      ASSERT_GE(ink.second, 0) << "a title was drawn";
      if (c.right) {
        // Right-aligned inside the text rectangle (right edge 150 + 2 - 2).
        EXPECT_GT(ink.first, 60);
        EXPECT_GE(ink.second, 140);
      } else {
        EXPECT_LT(ink.first, 30);
        EXPECT_LT(ink.second, 100);
      }
    });
  }
}

TEST_F(SheetSkinTest, ATitleThatCannotBeLoadedLeavesTheTabWithoutText) {
  AddTabs({6000, 6001});
  RunSheet(true, 1, [&](HWND sheet) {
    pd->strings.erase(6000);
    Canvas c(140, 50);
    DRAWITEMSTRUCT d = Item(PropSheet_GetTabControl(sheet), c.dc, RECT{0, 0, 122, 40}, ODS_SELECTED);
    EXPECT_FALSE(ui->DrawTabItem(sheet, &d));
    EXPECT_EQ(c.InkColumns(0, 37, RGB(10, 155, 205)).second, -1);
  });
}

TEST_F(SheetSkinTest, TheTooltipNamesTheMainTabUnderThePointer) {
  AddTabs({6000, 6001});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    zv::ui::PumpUntilIdle();
    const RECT r0 = ui->MainTabRect(6000);
    const RECT r1 = ui->MainTabRect(6001);
    ASSERT_GT(r0.bottom, r0.top) << "the strip was drawn";
    ASSERT_GT(r1.bottom, r1.top);
    EXPECT_EQ(ui->MainTabRect(6005).bottom, 0) << "never drawn";
    auto tip = [&]() -> std::u16string {
      if (!ui->TooltipWindow()) return u"(none)";
      char16_t text[400] = {};
      TOOLINFOW ti{};
      ti.cbSize = sizeof ti;
      ti.hwnd = tab;
      ti.uId = reinterpret_cast<UINT_PTR>(tab);
      ti.lpszText = text;
      if (!SendMessageW(ui->TooltipWindow(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) return u"(no tool)";
      return text;
    };
    EXPECT_EQ(tip(), u"(none)");
    ASSERT_TRUE(zv::ui::HoverTab(tab, 0));
    EXPECT_EQ(tip(), u"The basics");
    ASSERT_TRUE(zv::ui::HoverTab(tab, 1));
    EXPECT_EQ(tip(), u"Page layout");
    // Below the last main tab nothing changes.
    zv::ui::Hover(tab, POINT{5, static_cast<LONG>(r1.bottom + 20)});
    EXPECT_EQ(tip(), u"Page layout");
  });
}

TEST_F(SheetSkinTest, TheBackgroundIsPaintedOnceAfterTheStripIsMade) {
  AddTabs({6000, 6001});
  RunSheet(true, 1, [&](HWND sheet) {
    zv::ui::PumpUntilIdle();
    EXPECT_FALSE(ui->IsBackgroundPending());
    // Another page's first showing does not ask for the pictures again.
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    EXPECT_FALSE(ui->IsBackgroundPending());
  });
}

TEST_F(SheetSkinTest, ADocumentSheetLooksAsRecorded) {
  AddTabs({6000, 6000, 6001});
  pd->language = 0x0409;
  caption = u"Page Test Printer Printing Preferences";
  RunSheet(true, 1, [&](HWND sheet) {
    zv::ui::PumpUntilIdle();
    ExpectSheetLooksAsRecorded(sheet, "document_basic");
  });
}

}  // namespace
