// The custom tab media dialog over a real printer: the tab width as the
// lengths and counts change, the measurement boxes' typing, leaving and
// spin rules in both units, the stored values it opens with, and what OK
// and Cancel leave in the settings block.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/tab_print.h"
#include "index_tab_test_support.h"
#include "modal_script.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "ui/ui_test_support.h"
#include "uifeat/index_tab_dialogs.h"
#include "vtable_slots.h"

namespace {

using D = CCustomMediaTabSettingsDlg;
using zvtest::ModalScript;

using indextabtest::Snapshot;
using indextabtest::TextOf;
using indextabtest::TypeInto;

class CustomMediaDlgTest : public uitest::PrinterHostTest {
 protected:
  void SetUp() override {
    PrinterHostTest::SetUp();
    pd_ = Bind("0x0409");
    ASSERT_NE(pd_->GetDevModeW(), nullptr);
    main_.assign(sizeof(PDMAIN), 0);
    s_ = reinterpret_cast<TabSettings*>(const_cast<BYTE*>(tabs_.Settings()));
    ASSERT_NE(s_, nullptr);
    s_->nStock = 1;
    s_->sPositions = 5;
    s_->sBase = 1;
    s_->fFirstOffset = 10;
    s_->fGap = 2;
    s_->fLastOffset = 10;
    s_->fDepth = 12.7f;
    pd_->GetPrinterSetup()->sUnits = 1;  // millimetres
  }
  // Runs the dialog; `step` acts on it, then OK or Cancel.
  INT Run(const std::function<void(HWND)>& step, bool ok, float* pWidth = nullptr) {
    D dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      step(h);
      if (pWidth) *pWidth = dlg.GetTabWidth();
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    const INT rc = dlg.DoModal(nullptr, reinterpret_cast<PDMAIN*>(main_.data()), &collection_, &tabs_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  static void Choose(HWND h, INT id, WPARAM index) {
    HWND list = GetDlgItem(h, id);
    SendMessageW(list, CB_SETCURSEL, index, 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  static void Leave(HWND h, INT id) {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  static void Spin(HWND h, INT spin, int delta) {
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = GetDlgItem(h, spin);
    nm.hdr.idFrom = static_cast<UINT_PTR>(spin);
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = static_cast<int>(static_cast<SHORT>(SendMessageW(GetDlgItem(h, spin), UDM_GETPOS, 0, 0)));
    nm.iDelta = delta;
    SendMessageW(h, WM_NOTIFY, static_cast<WPARAM>(spin), reinterpret_cast<LPARAM>(&nm));
  }
  uitest::TestPrinterData* pd_ = nullptr;
  std::vector<BYTE> main_;
  CTabPrint tabs_;
  TabSettings* s_ = nullptr;
};

TEST(CustomMediaDlgSlots, DestructorAndLoadResString) { EXPECT_EQ((ZV_SLOT_OF(D, LoadResString)).entry, 2u); }

TEST(CustomMediaDlgWidth, TheWidthOfOneTab) {
  const struct {
    SHORT paper, tabs;
    float top, gap, bottom, width;
  } cases[] = {
      {1, 5, 10, 2, 10, 50.28f},             // (279.4 - 20 - 8) / 5
      {1, 5, 10, -2, 10, 53.48f},            // (279.4 - 20 + 8) / 5
      {1, 1, 10, 2, 10, 259.4f},             // the paper less both margins
      {2, 15, 50, 20, 50, 2.5f},             // below 2.5
      {2, 5, 0, 0, 0, 59.4f},                // any paper value but 1 is 297 mm
      {1, 0, 10, 2, 10, 2.5f},               // no tabs: no division
      {1, 5, NAN, 2, 10, 2.5f},
      {1, 5, 10, INFINITY, 10, 2.5f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(D::TabWidth(c.paper, c.tabs, c.top, c.gap, c.bottom), c.width, 1e-3)
        << c.paper << " " << c.tabs << " " << c.top << " " << c.gap;
  }
}

TEST_F(CustomMediaDlgTest, OpensWithTheStoredValuesAndShowsTheWidth) {
  std::u16string width, top, gap, depth, tabs, paper;
  const INT rc = Run([&](HWND h) {
    EXPECT_EQ(zv::ui::Text(h), u"Custom Tab Media");
    width = TextOf(h, D::kWidthText);
    top = TextOf(h, D::kTopEdit);
    gap = TextOf(h, D::kGapEdit);
    depth = TextOf(h, D::kDepthEdit);
    tabs = TextOf(h, D::kTabsPerSet);
    paper = TextOf(h, D::kPaper);
    Snapshot(h, "custom-tab-media");
  }, false);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(width, u"Tab width: 50.3 millimetres");
  EXPECT_EQ(top, u"10.0");
  EXPECT_EQ(gap, u"2.0");
  EXPECT_EQ(depth, u"12.7");
  EXPECT_EQ(tabs, u"5");
  EXPECT_EQ(paper, u"Letter (279.4 mm)");
}

// The width follows each change at once; Cancel writes nothing.
TEST_F(CustomMediaDlgTest, TheWidthFollowsTheChangesAndCancelKeepsTheBlock) {
  const std::vector<BYTE> before(tabs_.Settings(), tabs_.Settings() + kTabSettingsSize);
  std::vector<std::u16string> widths;
  const INT rc = Run([&](HWND h) {
    TypeInto(GetDlgItem(h, D::kGapEdit), u"-2");
    widths.push_back(TextOf(h, D::kWidthText));
    Choose(h, D::kTabsPerSet, 0);  // one tab
    widths.push_back(TextOf(h, D::kWidthText));
    Choose(h, D::kPaper, 1);  // A4
    widths.push_back(TextOf(h, D::kWidthText));
    Choose(h, D::kTabsPerSet, 14);
    TypeInto(GetDlgItem(h, D::kTopEdit), u"50");
    TypeInto(GetDlgItem(h, D::kBottomEdit), u"50");
    TypeInto(GetDlgItem(h, D::kGapEdit), u"20");
    widths.push_back(TextOf(h, D::kWidthText));
  }, false);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(widths, (std::vector<std::u16string>{u"Tab width: 53.5 millimetres", u"Tab width: 259.4 millimetres",
                                                 u"Tab width: 277.0 millimetres", u"Tab width: 2.5 millimetres"}));
  EXPECT_EQ(std::vector<BYTE>(tabs_.Settings(), tabs_.Settings() + kTabSettingsSize), before);
}

TEST_F(CustomMediaDlgTest, OkStoresTheLengthsInMillimetresAndTheChoices) {
  const INT rc = Run([&](HWND h) {
    TypeInto(GetDlgItem(h, D::kTopEdit), u"12.5");
    // A comma reads as a point while typing, but not in OK's leave check.
    TypeInto(GetDlgItem(h, D::kGapEdit), u"-1,5");
    TypeInto(GetDlgItem(h, D::kBottomEdit), u"8");
    TypeInto(GetDlgItem(h, D::kDepthEdit), u"99");  // out of range: limited at OK
    Choose(h, D::kTabsPerSet, 7);
    Choose(h, D::kPaper, 1);
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_FLOAT_EQ(s_->fFirstOffset, 12.5f);
  EXPECT_FLOAT_EQ(s_->fGap, -1.0f);
  EXPECT_FLOAT_EQ(s_->fLastOffset, 8.0f);
  EXPECT_FLOAT_EQ(s_->fDepth, 50.0f);
  EXPECT_EQ(s_->sPositions, 8);
  EXPECT_EQ(s_->sBase, 2);
  EXPECT_FLOAT_EQ(s_->fTabLength, 0.0f) << "the width is the dialog's only";
}

// Typing and leaving a box: the filter, the comma, the range, the minus,
// the digit limit.
TEST_F(CustomMediaDlgTest, TypingAndLeavingTheBoxes) {
  const struct {
    INT edit;
    const char16_t* typed;
    const char16_t* shownWhileTyping;
    const char16_t* shownAfterLeaving;
  } cases[] = {
      {D::kGapEdit, u"-", u"-", u"0.0"},            // "-" alone reads 0 in the gap
      {D::kTopEdit, u"-3", u"10.03", u"10.0"},      // no minus in a margin: the last text comes back
      {D::kGapEdit, u"1-", u"1", u"1.0"},           // a minus after a digit is refused
      {D::kTopEdit, u"1,5", u"1,5", u"1.0"},        // taken as 1.5; left, "1" of "1,5"
      {D::kTopEdit, u"60", u"60", u"50.0"},         // above the range: limited when left
      {D::kDepthEdit, u"2", u"2", u"3.0"},          // the depth starts at 3.0 mm
      {D::kTopEdit, u"", u"", u"10.0"},             // empty: the last accepted value
      {D::kGapEdit, u"123456", u"12345", u"50.0"},  // six digits are cut to five
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(zv::Utf16ToUtf8(c.typed)));
    std::u16string typing, left;
    Run([&](HWND h) {
      TypeInto(GetDlgItem(h, c.edit), c.typed);
      typing = TextOf(h, c.edit);
      Leave(h, c.edit);
      left = TextOf(h, c.edit);
    }, false);
    EXPECT_EQ(typing, c.shownWhileTyping);
    EXPECT_EQ(left, c.shownAfterLeaving);
  }
}

// Inches: the lengths in tenths of an inch of 25 mm; the depth goes from
// 0.1 to 2.0 inches, the top margin up to 2.0; a stored depth of 0 opens
// as 0.5 inch; the width is shown in inches. The boxes show one decimal,
// and their text is taken as typed text is: the 2 mm gap opens as 0.1 inch
// (2.5 mm), so the width reads (279.4 - 20 - 10) / 5 mm.
TEST_F(CustomMediaDlgTest, InchesAreTwentyFiveMillimetres) {
  pd_->GetPrinterSetup()->sUnits = 0;
  s_->fDepth = 0;
  std::u16string depth, width, unit;
  const INT rc = Run([&](HWND h) {
    depth = TextOf(h, D::kDepthEdit);
    width = TextOf(h, D::kWidthText);
    unit = TextOf(h, 61205);
    TypeInto(GetDlgItem(h, D::kTopEdit), u"3");
    Leave(h, D::kTopEdit);
    TypeInto(GetDlgItem(h, D::kDepthEdit), u"0");
    Leave(h, D::kDepthEdit);
    Snapshot(h, "custom-tab-media-inches");
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(depth, u"0.5");
  EXPECT_EQ(width, u"Tab width: 1.96 in.");
  EXPECT_EQ(unit, u"in.");
  EXPECT_FLOAT_EQ(s_->fFirstOffset, 50.0f);
  EXPECT_FLOAT_EQ(s_->fDepth, 2.5f);
}

// The spin steps one tenth within the range.
TEST_F(CustomMediaDlgTest, TheSpinStepsOneTenth) {
  std::vector<std::u16string> shown;
  const INT rc = Run([&](HWND h) {
    Spin(h, D::kTopSpin, 1);
    shown.push_back(TextOf(h, D::kTopEdit));
    Spin(h, D::kGapSpin, -1);
    shown.push_back(TextOf(h, D::kGapEdit));
    shown.push_back(TextOf(h, D::kWidthText));
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"10.1", u"1.9", u"Tab width: 50.3 millimetres"}));
  EXPECT_FLOAT_EQ(s_->fFirstOffset, 10.1f);
  EXPECT_FLOAT_EQ(s_->fGap, 1.9f);
}

TEST_F(CustomMediaDlgTest, StoredCountsOutsideTheListsSelectTheFirstEntry) {
  s_->sPositions = 16;
  s_->sBase = 7;
  std::u16string tabs, paper;
  ASSERT_EQ(Run([&](HWND h) {
    tabs = TextOf(h, D::kTabsPerSet);
    paper = TextOf(h, D::kPaper);
  }, true), 1);
  EXPECT_EQ(tabs, u"1");
  EXPECT_EQ(paper, u"Letter (279.4 mm)");
  EXPECT_EQ(s_->sPositions, 1);
  EXPECT_EQ(s_->sBase, 1);
}

TEST_F(CustomMediaDlgTest, TheEntryShownIsTheLastMarkedForPrinting) {
  TabEntry e{};
  e.bPrint = 1;
  e.wPage = 3;
  ASSERT_TRUE(tabs_.AddTab(&e));
  e.wPage = 7;
  ASSERT_TRUE(tabs_.AddTab(&e));
  e.bPrint = 0;
  e.wPage = 9;
  ASSERT_TRUE(tabs_.AddTab(&e));
  D dlg;
  ModalScript script;
  WORD page = 0;
  script.Then([&](HWND h) {
    page = dlg.GetShownEntry() ? dlg.GetShownEntry()->wPage : 0;
    zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
  EXPECT_EQ(dlg.DoModal(nullptr, reinterpret_cast<PDMAIN*>(main_.data()), &collection_, &tabs_), 0);
  EXPECT_EQ(page, 7);
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_, nullptr), -1) << "no CTabPrint";
}

}  // namespace

namespace {

// Lengths from a DEVMODE may be anything: not finite or huge, they open
// without harm and OK limits them to the ranges.
TEST_F(CustomMediaDlgTest, LengthsThatAreNotFiniteOrHugeAreLimitedAtOk) {
  s_->fFirstOffset = NAN;
  s_->fGap = 1e30f;
  s_->fLastOffset = -INFINITY;
  s_->fDepth = -7;
  s_->sPositions = -3;
  float width = -1;
  ASSERT_EQ(Run([](HWND) {}, true, &width), 1);
  EXPECT_TRUE(std::isfinite(width));
  EXPECT_GE(width, 2.5f);
  EXPECT_FLOAT_EQ(s_->fFirstOffset, 0.0f);
  EXPECT_FLOAT_EQ(s_->fGap, 50.0f);
  EXPECT_FLOAT_EQ(s_->fLastOffset, 0.0f);
  EXPECT_FLOAT_EQ(s_->fDepth, 3.0f);
  EXPECT_EQ(s_->sPositions, 1);
}

}  // namespace

namespace {

// The grey level of a pixel of control `id` (x, y in the control) in the
// dialog's picture; -1 outside the picture.
int GreyAt(HWND h, INT id, int x, int y) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, hh = 0;
  if (!zv::ui::SnapshotPixels(h, false, &pixels, &w, &hh)) return -1;
  RECT top{}, ctrl{};
  GetWindowRect(h, &top);
  GetWindowRect(GetDlgItem(h, id), &ctrl);
  const int px = ctrl.left - top.left + x, py = ctrl.top - top.top + y;
  if (px < 0 || py < 0 || px >= w || py >= hh) return -1;
  const uint32_t p = pixels[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)];
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r == g && g == b ? g : -2;
}

// The stack of 5 tabs on 279.4 mm paper: sheets 139 pixels high, 2 pixels
// apart, the back one grey 191 and its tab 6 pixels deep at 109 pixels
// below its top, the front one white; the tab-sheet picture shows the
// outline on its light grey ground. A stored count of 0 is taken as the
// list's first entry, one tab: one sheet, nothing above it.
TEST_F(CustomMediaDlgTest, TheStackPictureShowsTheSheetsOfOneSet) {
  for (const SHORT tabs : {5, 0}) {
    SCOPED_TRACE(tabs);
    s_->sPositions = tabs;
    int back = 0, backTab = 0, front = 0, beside = 0, ground = 0;
    Run([&](HWND h) {
      RECT rc{};
      GetWindowRect(GetDlgItem(h, D::kStackPicture), &rc);
      const int H = rc.bottom - rc.top;
      const int y5 = (H - 139 - 8) / 2;
      back = GreyAt(h, D::kStackPicture, 40, y5 + 1);
      backTab = GreyAt(h, D::kStackPicture, 83, y5 + 120);
      front = GreyAt(h, D::kStackPicture, 36, y5 + 8 + 70);
      beside = GreyAt(h, D::kStackPicture, 40, y5 - 3);
      ground = GreyAt(h, D::kSheetPicture, 3, 3);
      if (tabs == 5) Snapshot(h, "custom-tab-media-stack");
    }, false);
    if (tabs == 5) {
      EXPECT_EQ(back, 191);
      EXPECT_EQ(backTab, 191);
      EXPECT_EQ(front, 255);
    }
    EXPECT_EQ(beside, 255);
    EXPECT_TRUE(ground == 245 || ground == 255) << ground;
  }
}

}  // namespace
