// Sheets with pages (the test tabs of ZvTestTabs.DLL beside the driver's own
// modules): the page and item records compstui gets for each page, and the
// whole sheet as the spooler shows it (DocumentPropertiesW with a prompt):
// the start page, OK that hands the sheet's DEVMODE back and Cancel that
// leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/ui_test.h"
#include "sheet_test_support.h"
#include "ui/ui_manager.h"

namespace {

using sheettest::Compstui;
using sheettest::DevModeBuffer;

constexpr char16_t kPrinter[] = u"Tabs Printer";

class SheetPages : public sheettest::SheetTest {
 protected:
  HANDLE TabsPrinter() {
    HANDLE h = AddPrinter(kPrinter);
    AddTestTabs(h, kPrinter);
    return h;
  }
};

TEST_F(SheetPages, EveryPageGetsItsPageAndItemRecord) {
  HANDLE h = TabsPrinter();
  Compstui c;
  DevModeBuffer out;
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_PROMPT | DM_OUT_BUFFER, nullptr, out.get());
  PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
  ASSERT_EQ(s_doc(&info, reinterpret_cast<LPARAM>(&hdr)), 1);
  auto* pRecord = reinterpret_cast<zv::ui::SheetRecord*>(info.UserData);
  ASSERT_NE(pRecord, nullptr);
  ASSERT_GE(c.pages.size(), 2u) << "the test tabs offer pages 6000 and 6001";
  EXPECT_EQ(c.Sheet().cDlgPage, pRecord->dwPageCount);
  EXPECT_EQ(c.Sheet().cOptItem, pRecord->dwPageCount);
  EXPECT_EQ(info.Result, pRecord->dwPageCount);
  std::vector<DWORD> tabs(pRecord->dwTabIds, pRecord->dwTabIds + pRecord->dwPageCount);
  EXPECT_NE(std::find(tabs.begin(), tabs.end(), 6000u), tabs.end());
  EXPECT_NE(std::find(tabs.begin(), tabs.end(), 6001u), tabs.end());
  for (size_t i = 0; i < c.pages.size(); ++i) {
    SCOPED_TRACE(i);
    const DLGPAGE& p = c.pages[i];
    EXPECT_EQ(p.cbSize, 40);
    EXPECT_EQ(p.DlgProc, c.pages[0].DlgProc);
    EXPECT_NE(p.DlgProc, nullptr);
    EXPECT_EQ(p.pTabName, pRecord->szTitles[i]);
    EXPECT_EQ(c.titles[i], std::u16string(pRecord->szTitles[i]));
    EXPECT_EQ(p.Flags & ~DPF_ICONID_AS_HICON, 0);
    EXPECT_EQ(p.DlgTemplateID, 1153);
    const OPTITEM& o = c.items[i];
    EXPECT_EQ(o.cbSize, 88);
    EXPECT_EQ(o.DlgPageIdx, i);
    EXPECT_EQ(o.Flags, static_cast<DWORD>(OPTIF_CHANGED));
    EXPECT_EQ(o.pExtChkBox, nullptr);
    EXPECT_EQ(o.pOIExt, nullptr);
  }
  EXPECT_EQ(c.itemName, u"Test Button");
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(s_doc(&info, TRUE), 1);
}

// The spooler's sheet: DocumentPropertiesW runs the library's sheet through
// compstui; the start page is the second with "ZvTabOptions" 1 and
// "ZvQPDefault" 0, the first otherwise; OK copies the sheet's DEVMODE into
// the output, Cancel writes nothing.
TEST_F(SheetPages, TheSpoolersSheetStartsWhereTheOptionsSayAndOkHandsTheDevModeBack) {
  HANDLE h = TabsPrinter();
  struct Case {
    const char* name;
    int tabOptions;
    int button;
    int startPage;
    LONG answer;
  } cases[] = {{"first page, Cancel", 0, IDCANCEL, 0, IDCANCEL},
               {"second page, OK", 1, IDOK, 1, IDOK}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(SetDword(h, u"ZvTabOptions", static_cast<DWORD>(k.tabOptions)));
    ASSERT_TRUE(SetDword(h, u"ZvQPDefault", 0));
    DevModeBuffer out;
    std::memset(out.bytes.data(), 0xCD, out.bytes.size());
    const std::vector<BYTE> before = out.bytes;
    int shownPage = -1;
    bool pressed = false;
    zv::ui::WhenSheetShown([&](HWND sheet) {
      shownPage = zv::ui::SheetPageIndex(sheet);
      pressed = zv::ui::PressSheetButton(sheet, k.button);
    });
    const LONG answer =
        DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(kPrinter), out.get(), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(answer, k.answer);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(shownPage, k.startPage);
    if (k.button == IDOK) {
      EXPECT_EQ(out.get()->dmSize, 220);
      EXPECT_EQ(out.get()->dmDriverExtra, 10172);
    } else {
      EXPECT_EQ(out.bytes, before);
    }
  }
}

}  // namespace
