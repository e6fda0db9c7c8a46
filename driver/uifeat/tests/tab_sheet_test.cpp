// The test tab in the platform's property sheet, hosted as the UI manager
// hosts tabs: the sheet page's procedure shows and activates the tab on
// PSN_SETACTIVE, asks DeActivate on PSN_KILLACTIVE and CanApply and OnApply
// on PSN_APPLY.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "tab_test_support.h"

namespace {

using tabtest::CTestTab;
using tabtest::RecordingUIManager;
using tabtest::TabPrinterData;

std::string Hex(const void* p) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  return text;
}

// The sheet page: an empty child template 252 x 160 dialog units.
std::vector<WORD> PageTemplate() {
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / 2 + 3, 0);
  DLGTEMPLATE t{};
  t.style = WS_CHILD | DS_CONTROL | DS_3DLOOK;
  t.cx = 252;
  t.cy = 160;
  std::memcpy(words.data(), &t, sizeof t);
  return words;  // no menu, no class, no title
}

struct SheetPage {
  CApiControlSet* pSet;
  RecordingUIManager* pManager;
  std::vector<std::string> notes;
};

INT_PTR SheetPageProc(HWND hWnd, UINT uMsg, WPARAM, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  auto* page = reinterpret_cast<SheetPage*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (!page || uMsg != WM_NOTIFY) return FALSE;
  LRESULT result = 0;
  switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case PSN_SETACTIVE:
      page->pManager->hActivePage = hWnd;
      page->notes.push_back(page->pSet->Show(hWnd) && page->pSet->Activate(0) ? "shown" : "not shown");
      break;
    case PSN_KILLACTIVE:
      result = page->pSet->DeActivate(0) ? FALSE : TRUE;
      page->notes.push_back(result ? "kept" : "left");
      break;
    case PSN_APPLY:
      result = page->pSet->CanApply() && page->pSet->OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      page->notes.push_back(result == PSNRET_NOERROR ? "applied" : "refused");
      break;
    default:
      return FALSE;
  }
  SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
  return TRUE;
}

CApiControlSet* MakeTestTab(CMainControlSets*) { return new CTestTab; }

TEST(TestTabInPropertySheet, EditedRefusedHelpedAppliedAndDestroyedWithTheSheet) {
  // Only the test tab: the Layout tab is not built meanwhile.
  const MainTabFactory layoutFactory = FindMainTab(6001)->pfnCreate;
  SetMainTabFactoryForTest(6001, nullptr);
  SetMainTabFactoryForTest(6000, MakeTestTab);
  TabPrinterData pd;
  pd.Main()->dwFlags &= ~tabtest::kCollateBit;
  pd.Main()->Scale.wScalePercent = 100;
  RecordingUIManager manager;
  auto sets = std::make_unique<CMainControlSets>(nullptr);
  sets->SetPrinterData(&pd);
  sets->SetUIManager(&manager);
  ASSERT_EQ(sets->GetCount(kSheetDocument), 1);
  auto* tab = static_cast<CTestTab*>(sets->GetControlSet(0, kSheetDocument));
  ASSERT_NE(tab, nullptr);
  tab->SetPosition(5, 5);

  SheetPage page{tab, &manager, {}};
  const std::vector<WORD> pageTemplate = PageTemplate();
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  psp.pResource = reinterpret_cast<LPCDLGTEMPLATE>(pageTemplate.data());
  psp.pszTitle = u"Basic";
  psp.pfnDlgProc = SheetPageProc;
  psp.lParam = reinterpret_cast<LPARAM>(&page);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.pszCaption = u"Printing Preferences";
  header.nPages = 1;
  header.ppsp = &psp;

  HWND tabWindow = nullptr;
  bool bScriptRan = false;
  zv::ui::WhenSheetShown([&](HWND sheet) {
    bScriptRan = true;
    HWND sheetPage = zv::ui::SheetCurrentPage(sheet);
    tabWindow = tab->GetPageWindow();
    ASSERT_NE(tabWindow, nullptr);
    EXPECT_EQ(GetParent(tabWindow), sheetPage);
    EXPECT_TRUE(IsWindowVisible(tabWindow));
    HWND apply = GetDlgItem(sheet, 0x3021);
    EXPECT_FALSE(IsWindowEnabled(apply));

    zv::ui::Click(GetDlgItem(tabWindow, tabtest::kCollateBox));
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(IsWindowEnabled(apply));  // the UI manager told the sheet

    HWND edit = GetDlgItem(tabWindow, tabtest::kScaleEdit);
    zv::ui::Click(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    zv::ui::Type(u"600");
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDOK));
    EXPECT_NE(zv::ui::SheetCurrentPage(sheet), nullptr);  // refused: still open
    EXPECT_EQ(pd.Main()->Scale.wScalePercent, 100);

    zv::ui::Click(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    zv::ui::Type(u"250");
    zv::ui::ClearCallLog();
    SetFocus(GetDlgItem(tabWindow, tabtest::kCollateBox));
    zv::ui::PressSheetKey(sheet, VK_F1);
    const std::vector<zv::ui::LoggedCall> help = zv::ui::ReadCallLog();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0], (zv::ui::LoggedCall{"CallBigHelp", Hex(tabWindow) + ", 1071, 32110, " + Hex(sets.get())}));

    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDOK));
  });
  const INT_PTR result = PropertySheetW(&header);
  EXPECT_TRUE(bScriptRan);
  EXPECT_GE(result, 0);
  const std::vector<std::string> want = {"shown", "kept", "left", "applied"};
  EXPECT_EQ(page.notes, want);
  EXPECT_NE(pd.Main()->dwFlags & tabtest::kCollateBit, 0u);
  EXPECT_EQ(pd.Main()->Scale.wScalePercent, 250);
  // The tab's window went with the sheet; the tab forgot it.
  EXPECT_FALSE(IsWindow(tabWindow));
  EXPECT_EQ(tab->GetPageWindow(), nullptr);
  sets.reset();
  SetMainTabFactoryForTest(6000, nullptr);
  SetMainTabFactoryForTest(6001, layoutFactory);
}

}  // namespace
