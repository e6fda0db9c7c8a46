// The tab text dialog over a real printer: what it opens with (the stored
// face, style, size, direction, alignment, the tab's width and depth, the
// colour list of the device), the three measurement boxes' typing and
// leaving, what OK stores in both units and what opening writes even when
// cancelled; and its opening from the index-tab settings dialog.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/tab_print.h"
#include "index_tab_test_support.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "ui/ui_test_support.h"
#include "uifeat/index_tab_dialogs.h"
#include "vtable_slots.h"

namespace {

using D = CCustomizeTabSettingsDlg;
using zvtest::ModalScript;

using indextabtest::ChooseData;
using indextabtest::LeaveBox;
using indextabtest::Snapshot;
using indextabtest::TextOf;
using indextabtest::TypeInto;

LPARAM SelectedData(HWND h, INT id) {
  HWND combo = GetDlgItem(h, id);
  return SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(SendMessageW(combo, CB_GETCURSEL, 0, 0)), 0);
}

class TabTextDlgTest : public uitest::PrinterHostTest {
 protected:
  void SetUp() override {
    PrinterHostTest::SetUp();
    pd_ = Bind("0x0409");
    ASSERT_NE(pd_->GetDevModeW(), nullptr);
    main_.assign(sizeof(PDMAIN), 0);
    s_ = reinterpret_cast<TabSettings*>(const_cast<BYTE*>(tabs_.Settings()));
    s_->nStock = 1;
    s_->sPositions = 5;
    s_->sBase = 1;
    s_->fFirstOffset = 10;
    s_->fGap = 2;
    s_->fLastOffset = 10;
    s_->fDepth = 12.7f;
    std::strcpy(s_->szFaceName, "Liberation Sans");
    s_->lFontStyle = 4;
    s_->sFontSize = 10;
    s_->sDirection = 3;
    s_->sAlignment = 2;
    s_->fLineSpacing = 1;
    s_->dwTextColor = 0x0000FF;
    s_->sColorChoice = 2;
    TabEntry e{};
    const std::u16string line = u"Chapter 1";
    std::copy(line.begin(), line.end(), e.szLine[0]);
    e.wPage = 3;
    e.bPrint = 1;
    ASSERT_TRUE(tabs_.AddTab(&e));
    pd_->GetPrinterSetup()->sUnits = 1;  // millimetres
  }
  INT Run(const std::function<void(HWND)>& step, bool ok) {
    D dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      step(h);
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    const INT rc = dlg.DoModal(nullptr, reinterpret_cast<PDMAIN*>(main_.data()), &collection_, &tabs_, 0);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(main_.data()); }
  uitest::TestPrinterData* pd_ = nullptr;
  std::vector<BYTE> main_;
  CTabPrint tabs_;
  TabSettings* s_ = nullptr;
};

TEST(TabTextDlgSlots, DestructorAndLoadResString) { EXPECT_EQ((ZV_SLOT_OF(D, LoadResString)).entry, 2u); }

// The stored values, the width of one of 5 custom tabs ((279.4 - 20 - 8) / 5
// = 50.28 mm, stored as 5.028 cm) and the depth.
TEST_F(TabTextDlgTest, OpensWithTheStoredValuesAndTheTabsSizes) {
  std::u16string face, size, offset, spacing, width, depth;
  LPARAM style = -1, direction = -1, align = -1;
  const INT rc = Run([&](HWND h) {
    EXPECT_EQ(zv::ui::Text(h), u"Tab Text");
    face = TextOf(h, D::kFace);
    size = TextOf(h, D::kSize);
    offset = TextOf(h, D::kOffset);
    spacing = TextOf(h, D::kSpacing);
    width = TextOf(h, D::kWidthText);
    depth = TextOf(h, D::kDepthText);
    style = SelectedData(h, D::kStyle);
    direction = SelectedData(h, D::kDirection);
    align = SelectedData(h, D::kAlign);
    Snapshot(h, "tab-text-dialog");
  }, false);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(face, u"Liberation Sans");
  EXPECT_EQ(size, u"10");
  EXPECT_EQ(offset, u"0.0");
  EXPECT_EQ(spacing, u"1.0");
  EXPECT_EQ(width, u"Tab width: 50.3 millimetres");
  EXPECT_EQ(depth, u"Tab depth: 12.7 millimetres");
  EXPECT_EQ(style, 4);
  EXPECT_EQ(direction, 3);
  EXPECT_EQ(align, 2);
  EXPECT_NEAR(s_->fTabLength, 5.028f, 1e-4) << "written on opening, kept after Cancel";
}

// Typing and leaving each box; what OK then stores.
TEST_F(TabTextDlgTest, TheMeasurementBoxesTypingAndLeaving) {
  const struct {
    INT edit;
    const char16_t* typed;
    const char16_t* left;
    float stored;  // points or millimetres
  } cases[] = {
      {D::kSize, u"080", u"72", 72},        // 80 when left, then the upper limit
      {D::kSize, u"0", u"1", 1},
      {D::kSize, u"", u"10", 10},           // empty: the last accepted size
      {D::kOffset, u"1,5", u"1.0", 1.0f},   // 1.5 while typing; leaving reads "1" of "1,5"
      {D::kOffset, u"12,5", u"10.0", 10},   // outside the range while typing; limited when left
      {D::kOffset, u"-", u"0.0", 0},        // "-" alone: the last accepted value
      {D::kSpacing, u"123456", u"10.0", 10},  // six digits cut to five, then the limit
      {D::kSpacing, u"0.2", u"0.5", 0.5f},    // below 0.5 mm
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.typed));
    std::u16string left;
    const INT rc = Run([&](HWND h) {
      TypeInto(h, c.edit, c.typed);
      LeaveBox(h, c.edit);
      left = TextOf(h, c.edit);
    }, true);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(left, c.left);
    const float stored = c.edit == D::kSize ? s_->sFontSize : c.edit == D::kOffset ? s_->fTextShift : s_->fLineSpacing;
    EXPECT_NEAR(stored, c.stored, 1e-4);
    s_->sFontSize = 10;
    s_->fTextShift = 0;
    s_->fLineSpacing = 1;
  }
}

// Inches: 25 mm to the inch; a line spacing of 0.0 is stored as 0.5 mm.
TEST_F(TabTextDlgTest, InchesStoreTwentyFiveMillimetresEach) {
  pd_->GetPrinterSetup()->sUnits = 0;
  std::u16string width;
  const INT rc = Run([&](HWND h) {
    width = TextOf(h, D::kWidthText);
    TypeInto(h, D::kOffset, u"0.4");
    TypeInto(h, D::kSpacing, u"0.0");
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(width, u"Tab width: 1.98 in.");
  EXPECT_FLOAT_EQ(s_->fTextShift, 10.0f);
  EXPECT_FLOAT_EQ(s_->fLineSpacing, 0.5f);
}

// The choices reach the block at OK only.
TEST_F(TabTextDlgTest, OkStoresTheChoicesAndCancelKeepsThem) {
  const auto choose = [&](HWND h) {
    ChooseData(h, D::kStyle, 2);
    ChooseData(h, D::kDirection, 1);
    ChooseData(h, D::kAlign, 3);
    ChooseData(h, D::kColour, 6);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
  };
  EXPECT_EQ(Run(choose, false), 0);
  EXPECT_EQ(s_->lFontStyle, 4);
  EXPECT_EQ(s_->sDirection, 3);
  EXPECT_EQ(Run(choose, true), 1);
  EXPECT_EQ(s_->lFontStyle, 2);
  EXPECT_EQ(s_->sDirection, 1);
  EXPECT_EQ(s_->sAlignment, 3);
  EXPECT_EQ(s_->sColorChoice, 6);
  EXPECT_EQ(s_->dwTextColor, 0xFF0000u);
  EXPECT_STREQ(s_->szFaceName, "Liberation Sans");
}

// Black with index 0 where only greys print opens as index 9 (black of the
// grey list) and writes 9 into the block, also when cancelled; index 9
// where colour prints opens as 0.
TEST_F(TabTextDlgTest, TheBlackIndexFollowsTheDevicesList) {
  s_->dwTextColor = 0;
  s_->sColorChoice = 0;
  Main()->Color.wColorMode = 2;
  LRESULT count = 0;
  EXPECT_EQ(Run([&](HWND h) {
    count = SendDlgItemMessageW(h, D::kColour, CB_GETCOUNT, 0, 0);
    Snapshot(h, "tab-text-dialog-grey");
  }, false), 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(s_->sColorChoice, 9);
  EXPECT_EQ(s_->dwTextColor, 0u);
  Main()->Color.wColorMode = 0;
  const bool colour = ModelHeader(pd_->GetMDRecord(1, 0)).IsColorDevice();
  EXPECT_EQ(Run([](HWND) {}, false), 0);
  EXPECT_EQ(s_->sColorChoice, colour ? 0 : 9);
}

// The index-tab settings dialog's Tab Text button opens the dialog on the
// working copy: its OK enables the settings dialog's OK, which hands the
// choice back.
TEST_F(TabTextDlgTest, TheSettingsDialogOpensItOnItsWorkingCopy) {
  CTabPrintSettingsDlg dlg;
  ModalScript script;
  script.Then([&](HWND h) {
    zv::ui::PumpUntilIdle();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    zv::ui::Click(GetDlgItem(h, CTabPrintSettingsDlg::kCustomize));
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    EXPECT_EQ(TextOf(h, CTabPrintSettingsDlg::kSizeLabel), u"Size: 24 points");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  script.Then([&](HWND h) {
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(zv::ui::Text(h), u"Tab Text");
    TypeInto(h, D::kSize, u"24");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(dlg.DoModal(nullptr, reinterpret_cast<PDMAIN*>(main_.data()), &collection_, nullptr, &tabs_), 1);
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(s_->sFontSize, 24);
}

}  // namespace

