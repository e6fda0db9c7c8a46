// The index-tab settings dialog over a real printer, driven as a person
// would: the list and its row texts, the control states, the preview, the
// commands (add, delete, text tab or plain insert with the split, insert
// kind, position, document-on-tab mode and its width, text lines, page
// numbers), the automatic positions, the checks and conflicts that keep a
// row current, the merge at OK, and Cancel leaving the caller's data alone.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <algorithm>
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
#include "platform/commctrl_listview.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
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

using D = CTabPrintSettingsDlg;
using zvtest::ModalScript;

constexpr size_t kPagesAt = offsetof(TabEntry, wPage);

std::vector<WORD> PagesOf(const TabEntry& e) {
  WORD pages[50];
  std::memcpy(pages, reinterpret_cast<const BYTE*>(&e) + kPagesAt, sizeof(pages));
  std::vector<WORD> out;
  for (WORD p : pages) {
    if (!p) break;
    out.push_back(p);
  }
  return out;
}

TabEntry TextTab(WORD page, const std::u16string& a = u"", const std::u16string& b = u"",
                 const std::u16string& c = u"", SHORT kind = 1) {
  TabEntry e{};
  const std::u16string* lines[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) std::copy(lines[i]->begin(), lines[i]->end(), e.szLine[i]);
  e.wPage = page;
  e.bPrint = 1;
  e.bAutoPosition = 1;
  e.sInsertMode = kind;
  return e;
}

TabEntry Plain(std::initializer_list<WORD> pages, SHORT kind = 1) {
  TabEntry e{};
  WORD list[50] = {};
  int i = 0;
  for (WORD p : pages) list[i++] = p;
  std::memcpy(reinterpret_cast<BYTE*>(&e) + kPagesAt, list, sizeof(list));
  e.sInsertMode = kind;
  return e;
}

using indextabtest::ChooseData;
using indextabtest::Snapshot;
using indextabtest::TextOf;
using indextabtest::TypeInto;

std::u16string Cell(HWND h, int row, int column) {
  WCHAR buffer[600] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 600;
  SendMessageW(GetDlgItem(h, D::kList), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

int Rows(HWND h) { return static_cast<int>(SendMessageW(GetDlgItem(h, D::kList), LVM_GETITEMCOUNT, 0, 0)); }

bool Enabled(HWND h, INT id) { return IsWindowEnabled(GetDlgItem(h, id)) != 0; }

void ClickRow(HWND h, int row) {
  zv::ui::ClickListViewItem(GetDlgItem(h, D::kList), row);
  zv::ui::PumpUntilIdle();
}

void Press(HWND h, INT id) {
  zv::ui::Click(GetDlgItem(h, id));
  zv::ui::PumpUntilIdle();
}

// The colours (0xRRGGBB) of a rectangle in a control's client coordinates
// (null: the screen's), as the dialog shows them.
std::vector<uint32_t> ControlColours(HWND h, HWND control, RECT rc) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, hh = 0;
  if (!zv::ui::SnapshotPixels(h, false, &pixels, &w, &hh)) return {};
  MapWindowPoints(control, h, reinterpret_cast<POINT*>(&rc), 2);
  // The snapshot holds the whole window: the client area lies at the
  // client origin's offset from the window's corner.
  const RECT win = zv::ui::WindowRect(h);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  const int dx = origin.x - win.left, dy = origin.y - win.top;
  std::vector<uint32_t> out;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < w && py < hh) out.push_back(pixels[static_cast<size_t>(py) * w + px] & 0xFFFFFF);
    }
  return out;
}

// The colours inside the preview control.
std::vector<uint32_t> PreviewColours(HWND h) {
  const RECT rc = zv::ui::WindowRect(GetDlgItem(h, D::kPreview));
  return ControlColours(h, nullptr, RECT{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2});
}

class TabSettingsDlgTest : public uitest::PrinterHostTest {
 protected:
  void SetUp() override {
    PrinterHostTest::SetUp();
    pd_ = Bind("0x0409");
    ASSERT_NE(pd_->GetDevModeW(), nullptr);
    mainBlock_.assign(sizeof(PDMAIN), 0);
    main_ = reinterpret_cast<PDMAIN*>(mainBlock_.data());
    s_ = Settings(&tabs_);
    ASSERT_NE(s_, nullptr);
    s_->nStock = 2;  // 5 tabs per set
    std::strcpy(s_->szFaceName, "Liberation Sans");
    s_->sFontSize = 10;
    s_->sDirection = 1;
    s_->sAlignment = 2;
    s_->fLineSpacing = 1;
    s_->fDocumentShift = 10;
    pd_->GetPrinterSetup()->sUnits = 1;  // millimetres
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    PrinterHostTest::TearDown();
  }
  static TabSettings* Settings(CTabPrint* t) { return reinterpret_cast<TabSettings*>(const_cast<BYTE*>(t->Settings())); }
  void Add(const TabEntry& e) { ASSERT_TRUE(tabs_.AddTab(&e)); }
  // Runs the dialog; `step` acts on it, then OK (which must close it) or Cancel.
  INT Run(const std::function<void(HWND, D&)>& step, bool ok) {
    D dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      step(h, dlg);
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
      zv::ui::PumpUntilIdle();
      // The dialog lets go of its working copy when it ends.
      if (dlg.GetWorkingCopy()) {
        ADD_FAILURE() << "the dialog stayed open";
        EndDialog(h, -2);
      }
    });
    const INT rc = dlg.DoModal(nullptr, main_, &collection_, nullptr, &tabs_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> out;
    for (const auto& r : zv::msgbox::Shown()) out.push_back(r.text);
    return out;
  }
  std::u16string Str(UINT id) {
    WCHAR text[260] = {};
    pd_->GetString(id, text, 260, nullptr, 0);
    return text;
  }

  uitest::TestPrinterData* pd_ = nullptr;
  std::vector<BYTE> mainBlock_;
  PDMAIN* main_ = nullptr;
  CTabPrint tabs_;
  TabSettings* s_ = nullptr;
};

TEST(TabSettingsDlgSlots, DestructorAndLoadResString) { EXPECT_EQ((ZV_SLOT_OF(D, LoadResString)).entry, 2u); }

TEST(TabSettingsDlgNoData, WithoutTabDataNothingOpens) {
  D dlg;
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// An empty list: every editing control disabled, Add enabled, OK disabled,
// the preview grey; Add and Delete of a row, then OK on the empty list ends
// with 1.
TEST_F(TabSettingsDlgTest, AnEmptyListAddAndDelete) {
  const INT rc = Run([&](HWND h, D&) {
    EXPECT_EQ(zv::ui::Text(h), u"Tab Settings");
    for (INT id : {D::kPages, D::kDelete, D::kKind, D::kTextTab, D::kDocumentOnTab, D::kWidth, D::kPosition, D::kText})
      EXPECT_FALSE(Enabled(h, id)) << id;
    EXPECT_TRUE(Enabled(h, D::kAdd));
    EXPECT_FALSE(Enabled(h, IDOK));
    Snapshot(h, "index-tab-settings-empty");
    const std::vector<uint32_t> grey = PreviewColours(h);
    ASSERT_FALSE(grey.empty());
    for (uint32_t c : grey) ASSERT_EQ(c, 0x7F7F7Fu) << "the empty list's preview is grey";
    Press(h, D::kAdd);
    EXPECT_EQ(Rows(h), 1);
    EXPECT_TRUE(Enabled(h, IDOK));
    EXPECT_EQ(IsDlgButtonChecked(h, D::kTextTab), BST_CHECKED);
    zv::msgbox::ScriptAnswers({IDOK});
    Press(h, D::kDelete);
    EXPECT_EQ(Rows(h), 0);
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(tabs_.GetTabCount(), 0);
}

// The row texts, the selected tab's controls and its preview.
TEST_F(TabSettingsDlgTest, TheRowsShowPagesKindPositionAndText) {
  Add(TextTab(3, u"Chapter 1", u"Intro"));
  Add(TextTab(7, u"A", u"", u"C"));
  Add(TextTab(9));
  Add(Plain({4, 8}));
  std::vector<std::vector<std::u16string>> cells;
  const INT rc = Run([&](HWND h, D&) {
    for (int r = 0; r < Rows(h); ++r) cells.push_back({Cell(h, r, 0), Cell(h, r, 1), Cell(h, r, 2), Cell(h, r, 3)});
    EXPECT_EQ(TextOf(h, D::kPages), u"3");
    EXPECT_EQ(TextOf(h, D::kText), u"Chapter 1\r\nIntro");
    EXPECT_EQ(IsDlgButtonChecked(h, D::kTextTab), BST_CHECKED);
    EXPECT_EQ(TextOf(h, D::kPosition), u"Default Order");
    EXPECT_EQ(TextOf(h, D::kFaceLabel), u"Font: Liberation Sans");
    EXPECT_EQ(TextOf(h, D::kSizeLabel), u"Size: 10 points");
    EXPECT_EQ(TextOf(h, D::kSpacingLabel), u"Line spacing: 1.0 millimetres");
    Snapshot(h, "index-tab-settings");
    ClickRow(h, 3);
    EXPECT_EQ(TextOf(h, D::kPages), u"4, 8");
    EXPECT_FALSE(Enabled(h, D::kText));
    EXPECT_TRUE(Enabled(h, D::kKind));
    Snapshot(h, "index-tab-settings-plain");
    // The plain-insert picture on white: its transparent colour shows none.
    const std::vector<uint32_t> plain = PreviewColours(h);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 0x008080u), 0);
    EXPECT_GT(std::count(plain.begin(), plain.end(), 0xFFFFFFu), 0);
    EXPECT_GT(std::count(plain.begin(), plain.end(), 0x000000u), 0);
  }, false);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(cells.size(), 4u);
  const std::u16string blank = u"Blank";
  EXPECT_EQ(cells[0], (std::vector<std::u16string>{u"3", blank, u"1/5 A", u"Chapter 1/Intro"}));
  EXPECT_EQ(cells[1], (std::vector<std::u16string>{u"7", blank, u"2/5 A", u"A//C"}));
  EXPECT_EQ(cells[2], (std::vector<std::u16string>{u"9", blank, u"3/5 A", u"-"}));
  EXPECT_EQ(cells[3], (std::vector<std::u16string>{u"4,8", blank, u"-", u"-"}));
}

// Automatic positions go along the pages, 1 to 5 and round again; a text
// tab without a page is numbered last; a chosen position counts as the one
// before the next.
TEST_F(TabSettingsDlgTest, AutomaticPositionsFollowThePages) {
  for (WORD page : {20, 3, 25, 9, 30, 12}) Add(TextTab(page));
  Add(TextTab(0));
  std::vector<std::u16string> positions;
  Run([&](HWND h, D&) {
    for (int r = 0; r < Rows(h); ++r) positions.push_back(Cell(h, r, 2));
    // Row 1 (page 3) set to position 4 by hand: 9 gets 5, 12 gets 1.
    ClickRow(h, 1);
    ChooseData(h, D::kPosition, 4);
    EXPECT_EQ(Cell(h, 1, 2), u"4/5");
    EXPECT_EQ(Cell(h, 3, 2), u"5/5 A");
    EXPECT_EQ(Cell(h, 5, 2), u"1/5 A");
  }, false);
  EXPECT_EQ(positions, (std::vector<std::u16string>{u"4/5 A", u"1/5 A", u"5/5 A", u"2/5 A", u"1/5 A", u"3/5 A",
                                                      u"2/5 A"}));
}

// A plain insert of pages 5 to 7 turned into a text tab becomes three text
// tabs at 5, 6 and 7 with automatic positions.
TEST_F(TabSettingsDlgTest, APlainInsertOfARangeSplitsIntoTextTabs) {
  Add(Plain({2}));
  const INT rc = Run([&](HWND h, D&) {
    TypeInto(h, D::kPages, u"5-7");
    EXPECT_EQ(Cell(h, 0, 0), u"5-7");
    Press(h, D::kTextTab);
    EXPECT_EQ(Rows(h), 3);
  }, true);
  EXPECT_EQ(rc, 1);
  ASSERT_EQ(tabs_.GetTabCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const TabEntry* e = tabs_.GetTab(i);
    EXPECT_EQ(e->bPrint, 1);
    EXPECT_EQ(PagesOf(*e), std::vector<WORD>{static_cast<WORD>(5 + i)});
    EXPECT_EQ(e->bAutoPosition, 1);
    EXPECT_EQ(e->sPosition, 1 + i);
  }
}

// Text tabs are limited to 50: a plain insert of two pages beside 49 text
// tabs stays a plain insert, with the message. A list holds at most 50
// entries, so Add on a full list adds nothing.
TEST_F(TabSettingsDlgTest, TextTabsAreLimitedToFifty) {
  for (WORD p = 1; p <= 49; ++p) Add(TextTab(p));
  Add(Plain({60, 61}));
  const INT rc = Run([&](HWND h, D&) {
    ClickRow(h, 49);
    Press(h, D::kTextTab);
    EXPECT_EQ(IsDlgButtonChecked(h, D::kTextTab), BST_UNCHECKED);
    EXPECT_EQ(Rows(h), 50);
    Press(h, D::kAdd);
    EXPECT_EQ(Rows(h), 50);
    // One page fits: the row becomes the 50th text tab.
    TypeInto(h, D::kPages, u"60");
    Press(h, D::kTextTab);
    EXPECT_EQ(IsDlgButtonChecked(h, D::kTextTab), BST_CHECKED);
  }, true);
  EXPECT_EQ(rc, 1);
  const std::vector<std::u16string> shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], u"At most 50 text tabs can be set. The row stays a plain tab sheet.");
  ASSERT_EQ(tabs_.GetTabCount(), 50);
  EXPECT_EQ(tabs_.GetTab(49)->bPrint, 1);
  EXPECT_EQ(PagesOf(*tabs_.GetTab(49)), std::vector<WORD>{60});
}

// Leaving a row needs it valid and without conflict: an empty page number
// (message 527), a third text tab at one page (61125); two text tabs of one
// kind at one page are in conflict (the page box turns red, OK is refused).
TEST_F(TabSettingsDlgTest, ARowIsLeftOnlyWhenValidAndWithoutConflict) {
  Add(TextTab(5));
  Add(TextTab(5, u"", u"", u"", 2));
  Add(TextTab(8));
  const INT rc = Run([&](HWND h, D& dlg) {
    TypeInto(h, D::kPages, u"");
    ClickRow(h, 2);
    EXPECT_EQ(dlg.GetCurrentRow(), 0) << "an empty page keeps the row";
    TypeInto(h, D::kPages, u"5");
    ClickRow(h, 2);
    EXPECT_EQ(dlg.GetCurrentRow(), 2) << "kinds 1 and 2 at one page are accepted";
    TypeInto(h, D::kPages, u"5");
    ClickRow(h, 0);
    EXPECT_EQ(dlg.GetCurrentRow(), 2) << "a third text tab at page 5";
    TypeInto(h, D::kPages, u"6");
    ClickRow(h, 1);
    ChooseData(h, D::kKind, 1);
    EXPECT_TRUE(dlg.HasConflictHighlight()) << "two kind-1 tabs at page 5";
    zv::ui::Click(GetDlgItem(h, IDOK));
    zv::ui::PumpUntilIdle();
    EXPECT_NE(dlg.GetWorkingCopy(), nullptr) << "OK refused while the row is in conflict";
    ChooseData(h, D::kKind, 2);
    EXPECT_FALSE(dlg.HasConflictHighlight());
  }, true);
  EXPECT_EQ(rc, 1);
  const std::vector<std::u16string> shown = Messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], Str(527));
  EXPECT_EQ(shown[1], Str(61125));
  EXPECT_EQ(PagesOf(*tabs_.GetTab(2)), std::vector<WORD>{6});
}

// At OK the plain inserts merge into the first (pages sorted); a plain
// insert's page list is checked first (page 1: message 345).
TEST_F(TabSettingsDlgTest, PlainInsertsMergeAtOk) {
  Add(TextTab(2));
  Add(Plain({5, 9}));
  Add(Plain({3, 5}));
  const INT rc = Run([&](HWND h, D& dlg) {
    ClickRow(h, 2);
    TypeInto(h, D::kPages, u"1, 3");
    zv::ui::Click(GetDlgItem(h, IDOK));
    zv::ui::PumpUntilIdle();
    EXPECT_NE(dlg.GetWorkingCopy(), nullptr);
    TypeInto(h, D::kPages, u"3, 5");
  }, true);
  EXPECT_EQ(rc, 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], Str(345));
  ASSERT_EQ(tabs_.GetTabCount(), 2);
  EXPECT_EQ(PagesOf(*tabs_.GetTab(1)), (std::vector<WORD>{3, 5, 9}));
}

// Cancel after changes leaves the caller's data byte for byte.
TEST_F(TabSettingsDlgTest, CancelLeavesTheCallersDataAlone) {
  Add(TextTab(3, u"One"));
  Add(Plain({4}));
  std::vector<BYTE> before(sizeof(TabSettings));
  std::memcpy(before.data(), s_, sizeof(TabSettings));
  std::vector<TabEntry> entries = {*tabs_.GetTab(0), *tabs_.GetTab(1)};
  const INT rc = Run([&](HWND h, D&) {
    TypeInto(h, D::kText, u"Changed");
    Press(h, D::kDocumentOnTab);
    Press(h, D::kAdd);
    zv::ui::PumpUntilIdle();
  }, false);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(std::memcmp(before.data(), s_, sizeof(TabSettings)), 0);
  ASSERT_EQ(tabs_.GetTabCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(&entries[i], tabs_.GetTab(i), sizeof(TabEntry)), 0) << i;
}

// Document-on-tab mode: kind 2 for every text tab while on, the kinds back
// when off; deleting the last text tab switches it off and sets the width
// to 10.0 mm.
TEST_F(TabSettingsDlgTest, DocumentOnTabModeAndItsWidth) {
  Add(TextTab(3, u"A", u"", u"", 1));
  Add(TextTab(5, u"B", u"", u"", 1));
  s_->fDocumentShift = 4;
  const INT rc = Run([&](HWND h, D& dlg) {
    Press(h, D::kDocumentOnTab);
    EXPECT_EQ(Cell(h, 0, 1), u"Print on Front");
    EXPECT_EQ(Cell(h, 0, 2), u"-");
    EXPECT_EQ(TextOf(h, D::kWidth), u"4.0");
    EXPECT_TRUE(Enabled(h, D::kWidth));
    EXPECT_FALSE(Enabled(h, D::kText));
    EXPECT_EQ(dlg.GetWorkingCopy()->GetTab(1)->sInsertMode, 2);
    Snapshot(h, "index-tab-settings-document-on-tab");
    Press(h, D::kDocumentOnTab);
    EXPECT_EQ(dlg.GetWorkingCopy()->GetTab(1)->sInsertMode, 1) << "the kind comes back";
    Press(h, D::kDocumentOnTab);
    TypeInto(h, D::kWidth, u"12,5");
    EXPECT_FLOAT_EQ(dlg.GetWidthValue(), 125) << "a decimal comma reads as a point while typing";
    TypeInto(h, D::kWidth, u"123456");
    EXPECT_EQ(TextOf(h, D::kWidth), u"12345") << "a sixth digit is cut at once";
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(D::kWidth, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(h, D::kWidth)));
    EXPECT_EQ(TextOf(h, D::kWidth), u"30.0");
    zv::msgbox::ScriptAnswers({IDOK, IDOK});
    Press(h, D::kDelete);
    ClickRow(h, 0);
    Press(h, D::kDelete);
    EXPECT_EQ(Rows(h), 0);
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(s_->bNoTabText, 0);
  EXPECT_FLOAT_EQ(s_->fDocumentShift, 10.0f);
}

// Inch display: a stored width of 10 mm shows as 0.4 (the dialogs' inch of
// 25 mm) and is written back as 10 mm.
TEST_F(TabSettingsDlgTest, InchDisplayKeepsTheWidth) {
  pd_->GetPrinterSetup()->sUnits = 0;
  Add(TextTab(3));
  s_->bNoTabText = 1;
  std::u16string shown;
  const INT rc = Run([&](HWND h, D&) {
    shown = TextOf(h, D::kWidth);
    Press(h, D::kDocumentOnTab);
    Press(h, D::kDocumentOnTab);
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(shown, u"0.4");
  EXPECT_FLOAT_EQ(s_->fDocumentShift, 10.0f);
}

// The text box keeps three lines of at most 260 characters.
TEST_F(TabSettingsDlgTest, TheTextBoxKeepsThreeLinesOf260) {
  Add(TextTab(3));
  const INT rc = Run([&](HWND h, D&) {
    // The fourth line is taken away as it begins: what follows joins the third.
    TypeInto(h, D::kText, u"one\rtwo\rthree\rfour");
    EXPECT_EQ(TextOf(h, D::kText), u"one\r\ntwo\r\nthreefour");
    EXPECT_EQ(Cell(h, 0, 3), u"one/two/threefour");
    SetWindowTextW(GetDlgItem(h, D::kText), std::u16string(300, u'x').c_str());
    zv::ui::PumpUntilIdle();
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(std::u16string(tabs_.GetTab(0)->szLine[0]), std::u16string(260, u'x'));
  EXPECT_EQ(tabs_.GetTab(0)->szLine[1][0], 0);
}

// The text colour is put in the palette of the device: black with index 0
// on a grey device becomes index 9, with index 9 on a colour device 0.
TEST_F(TabSettingsDlgTest, TheTextColourFollowsTheDeviceKind) {
  Add(TextTab(3));
  s_->dwTextColor = 0;
  s_->sColorChoice = 0;
  main_->Color.wColorMode = 2;  // black and white
  const auto change = [](HWND h, D&) {
    Press(h, D::kDocumentOnTab);
    Press(h, D::kDocumentOnTab);
  };
  EXPECT_EQ(Run(change, true), 1);
  EXPECT_EQ(s_->sColorChoice, 9);
  EXPECT_EQ(s_->dwTextColor, 0u);
  main_->Color.wColorMode = 0;
  s_->dwTextColor = 0;
  s_->sColorChoice = 9;
  EXPECT_EQ(Run(change, true), 1);
  const bool colour = ModelHeader(pd_->GetMDRecord(1, 0)).IsColorDevice();
  EXPECT_EQ(s_->sColorChoice, colour ? 0 : 9);
  s_->sColorChoice = 2;
  EXPECT_EQ(Run(change, true), 1);
  EXPECT_EQ(s_->dwTextColor, colour ? 0x0000FFu : 0xB3B3B3u);
}

// The list's keys reach it through the dialog's own procedure: a key moves
// the focus as before. Before Vista a pressed key makes the focus rectangle
// of a text-tab row reach back over the text column; from Vista on, and
// before any key, the text cell looks the same.
TEST_F(TabSettingsDlgTest, APressedKeyWidensTheFocusRectangleBeforeVista) {
  Add(TextTab(3, u"One"));
  Add(TextTab(7, u"Two"));
  struct Case {
    const char* os;
    bool key;
  };
  const Case cases[] = {{"10.0.19045", false}, {"10.0.19045", true}, {"5.1.2600", false}, {"5.1.2600", true}};
  std::vector<std::vector<uint32_t>> cells;
  for (const Case& c : cases) {
    zv::settings::Set("OsVersion", c.os);
    Run([&](HWND h, D& dlg) {
      HWND list = GetDlgItem(h, D::kList);
      SetFocus(list);
      zv::ui::PumpUntilIdle();
      EXPECT_FALSE(dlg.WasKeyPressed());
      if (c.key) {
        zv::ui::Press(VK_DOWN);
        zv::ui::PumpUntilIdle();
        EXPECT_TRUE(dlg.WasKeyPressed()) << c.os;
        EXPECT_EQ(zv::ui::ListViewSelection(list), std::vector<int>{1}) << "the list still takes its keys";
        // The same row in every case: back to row 0 by the mouse.
        ClickRow(h, 0);
        SetFocus(list);
      }
      RECT text{};
      text.top = 3;
      text.left = LVIR_BOUNDS;
      ASSERT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&text)));
      InvalidateRect(list, nullptr, TRUE);
      cells.push_back(ControlColours(h, list, text));
      if (c.key && std::string(c.os) == "5.1.2600") Snapshot(h, "index-tab-settings-key-before-vista");
    }, false);
  }
  zv::settings::Clear("OsVersion");
  ASSERT_EQ(cells.size(), 4u);
  ASSERT_FALSE(cells[0].empty());
  EXPECT_EQ(cells[1], cells[0]) << "from Vista on a key changes nothing";
  EXPECT_EQ(cells[2], cells[0]) << "before a key the rectangle is the mark cell's";
  EXPECT_NE(cells[3], cells[0]) << "before Vista a key widens the rectangle over the text";
}

}  // namespace
