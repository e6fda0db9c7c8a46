// The tab base's side of the preview panel: the host window below the sheet
// and the sheet's growth, the one panel shared through the sheet's "pPanel"
// property, its destruction with the first page and the settings pushed to
// it on activation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/ui_test.h"
#include "tab_test_support.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_host.h"

namespace {

using tabtest::CTestTab;
using tabtest::RecordingUIManager;
using tabtest::TabPrinterData;

// Puts a value into the platform settings for one scope and clears it at the end, so that a later
// test does not see it. Clearing is not restoring: a value set under the same name before is gone
// too. The name is kept as a pointer and must outlive the object; the tests pass constants.
struct Setting {
  Setting(const char* name, const std::string& value) : name_(name) { zv::settings::Set(name, value); }
  ~Setting() { zv::settings::Clear(name_); }
  const char* name_;
};

// Registering the same class name again fails, and that result is ignored on purpose: the class
// from the first call is still there, so the window can be made in each test that calls this.
HWND MakeWindow(const char16_t* cls, HWND hParent, DWORD style, int x, int y, int cx, int cy) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = cls;
  RegisterClassExW(&wc);
  return CreateWindowExW(WS_EX_CONTROLPARENT, cls, u"", style, x, y, cx, cy, hParent, nullptr, nullptr, nullptr);
}

// Converts the two screen corners one by one into the parent's client coordinates, so the result
// can be compared with the positions given to CreateWindowExW.
RECT ChildRect(HWND hParent, HWND hChild) {
  RECT rc = zv::ui::WindowRect(hChild);
  POINT a{rc.left, rc.top}, b{rc.right, rc.bottom};
  ScreenToClient(hParent, &a);
  ScreenToClient(hParent, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// A sheet with its page window, OK and Cancel at the bottom, and tabs on
// the tab base in the page.
struct PanelSheet {
  // The order of these members matters: sets is given pointers to pd and manager, and members are
  // destroyed in reverse order, so sets goes before the two objects it points to.
  TabPrinterData pd;
  RecordingUIManager manager;
  CMainControlSets sets{nullptr};
  HWND hSheet = nullptr, hPage = nullptr, hOk = nullptr, hCancel = nullptr;
  // Client coordinate of both buttons' top edge, 10 pixels below the page, which is 320 high.
  static constexpr int kOkTop = 330;

  std::vector<BYTE> model;

  explicit PanelSheet(int x = 40, int y = 30, int cx = 420, int cy = 380) {
    // The panel needs the model's paper sources.
    mdtest::CompileFixtureModel(model);
    // The fixture leaves the vector empty when it cannot be built. A constructor cannot use the
    // fatal ASSERT macros, so the test goes on without a model and fails at its own checks.
    if (!model.empty()) {
      EXPECT_TRUE(pd.SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
    pd.strings[8351] = u"Show &preview";
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    sets.SetUIManager(&manager);
    // A popup without caption or border has a client area as large as the window, so growth
    // measured on the window and positions measured in the client area are in the same pixels.
    hSheet = MakeWindow(u"ZvTabPanelSheet", nullptr, WS_POPUP | WS_VISIBLE, x, y, cx, cy);
    hPage = MakeWindow(u"ZvTabPanelPage", hSheet, WS_CHILD | WS_VISIBLE, 0, 0, cx, 320);
    hOk = CreateWindowExW(0, u"Button", u"OK", WS_CHILD | WS_VISIBLE, 240, kOkTop, 80, 24, hSheet,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), nullptr, nullptr);
    hCancel = CreateWindowExW(0, u"Button", u"Cancel", WS_CHILD | WS_VISIBLE, 330, kOkTop, 80, 24, hSheet,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
    manager.hActivePage = hPage;
  }
  // The property comes off before the panel is deleted, so nothing can find a deleted panel
  // through the sheet. After a test that destroyed a page the property is already empty and only
  // the windows are left to destroy.
  ~PanelSheet() {
    if (CPanelDlg* p = static_cast<CPanelDlg*>(GetPropA(hSheet, CPanelDlg::kPanelProperty))) {
      RemovePropA(hSheet, CPanelDlg::kPanelProperty);
      delete p;
    }
    manager.hActivePage = nullptr;
    if (IsWindow(hSheet)) DestroyWindow(hSheet);
  }
  // The tab keeps a pointer to this sheet's sets and lives in its page, so it must go before the
  // sheet. The tests get this by declaring the tab after the sheet.
  std::unique_ptr<CTestTab> Tab() {
    auto tab = std::make_unique<CTestTab>();
    tab->SetUIManager(&sets);
    EXPECT_TRUE(tab->Show(hPage));
    return tab;
  }
  CPanelDlg* Stored() const { return static_cast<CPanelDlg*>(GetPropA(hSheet, CPanelDlg::kPanelProperty)); }
};

TEST(TabPanel, HostTemplateByLanguageAndForm) {
  struct Case {
    WORD wLanguage;
    bool bSmall;
    UINT expected;
  };
  // Languages 0x0407, 0x0403 and 0x041D share one pair of templates, 11221 and its small form
  // 11708; the other languages listed get 11793 and 11794.
  const Case cases[] = {{0x0407, false, 11221}, {0x0407, true, 11708}, {0x0403, false, 11221}, {0x041D, true, 11708},
                        {0x0409, false, 11793}, {0x0409, true, 11794}, {0x0411, false, 11793}, {0x040C, true, 11794}};
  for (const Case& c : cases)
    EXPECT_EQ(zv::uifeat::PanelHostTemplate(c.wLanguage, c.bSmall), c.expected) << c.wLanguage << " " << c.bSmall;
}

TEST(TabPanel, GapFollowsTheScreen) {
  {
    Setting dpi(zv::screen::kDpiSetting, "96");
    EXPECT_EQ(zv::uifeat::PanelHostGap(false, false), 11);
    EXPECT_EQ(zv::uifeat::PanelHostGap(true, false), -1);
  }
  {
    // The second argument decides whether the dpi count. At 144 dpi the gap of 11 becomes 16 (11 *
    // 144 / 96 = 16.5, fraction dropped), while the small form goes from -1 to 7, which is not a
    // scaled value. With false the small form keeps -1.
    Setting dpi(zv::screen::kDpiSetting, "144");
    EXPECT_EQ(zv::uifeat::PanelHostGap(false, true), 16);
    EXPECT_EQ(zv::uifeat::PanelHostGap(true, true), 7);
    EXPECT_EQ(zv::uifeat::PanelHostGap(true, false), -1);
  }
}

TEST(TabPanel, FirstTabMakesTheHostAndThePanelTheSecondFindsIt) {
  PanelSheet s;
  // Must be taken before GetPanel(true), which resizes the sheet.
  const RECT rcSheetBefore = zv::ui::WindowRect(s.hSheet);
  auto first = s.Tab();
  // With false GetPanel only looks the panel up, so nothing is made yet; the call with true makes
  // the host, the panel and the property.
  EXPECT_EQ(first->GetPanel(false), nullptr);
  CPanelDlg* pPanel = first->GetPanel(true);
  ASSERT_NE(pPanel, nullptr);
  EXPECT_EQ(s.Stored(), pPanel);
  EXPECT_TRUE(pPanel->IsCreated());
  EXPECT_TRUE(pPanel->IsShown());
  HWND hPanel = pPanel->GetPanelWindow();
  ASSERT_NE(hPanel, nullptr);
  HWND hHost = GetParent(hPanel);
  ASSERT_NE(hHost, nullptr);
  EXPECT_EQ(GetParent(hHost), s.hSheet);

  // The host lies where the OK button was; the buttons 11 pixels below it;
  // the sheet grew by the host's height and the gap.
  const RECT rcHost = ChildRect(s.hSheet, hHost);
  EXPECT_EQ(rcHost.left, 6);
  EXPECT_EQ(rcHost.top, PanelSheet::kOkTop);
  const LONG hostHeight = rcHost.bottom - rcHost.top;
  const RECT rcOk = ChildRect(s.hSheet, s.hOk), rcCancel = ChildRect(s.hSheet, s.hCancel);
  EXPECT_EQ(rcOk.top, rcHost.bottom + 11);
  EXPECT_EQ(rcCancel.top, rcHost.bottom + 11);
  EXPECT_EQ(rcOk.left, 240);
  EXPECT_EQ(rcCancel.left, 330);
  EXPECT_EQ(rcOk.right - rcOk.left, 80);
  const RECT rcSheet = zv::ui::WindowRect(s.hSheet);
  // With a host of height h the buttons move from 330 to 330 + h + 11 and the sheet grows from 380
  // to 380 + h + 11, all of it downwards.
  EXPECT_EQ(rcSheet.bottom - rcSheet.top, (rcSheetBefore.bottom - rcSheetBefore.top) + hostHeight + 11);
  EXPECT_EQ(rcSheet.top, rcSheetBefore.top);
  EXPECT_EQ(rcSheet.left, rcSheetBefore.left);
  EXPECT_EQ(pPanel->GetTemplateId(), 11792u);

  auto second = s.Tab();
  EXPECT_EQ(second->GetPanel(true), pPanel);
  EXPECT_EQ(GetParent(pPanel->GetPanelWindow()), hHost);
  EXPECT_EQ(zv::ui::WindowRect(s.hSheet).bottom, rcSheet.bottom) << "the sheet grew twice";
}

TEST(TabPanel, GrownSheetStaysInsideTheScreen) {
  Setting width(zv::screen::kWidthSetting, "1280");
  Setting height(zv::screen::kHeightSetting, "1024");
  // The sheet would span 1000 to 1420 across and reach at least 1080 down, beyond 1280 by 1024. It
  // has to move, not shrink: the left edge ends at 860.
  PanelSheet s(1000, 700);
  auto tab = s.Tab();
  ASSERT_NE(tab->GetPanel(true), nullptr);
  const RECT rc = zv::ui::WindowRect(s.hSheet);
  EXPECT_EQ(rc.right, 1280);
  EXPECT_EQ(rc.bottom, 1024);
  EXPECT_EQ(rc.right - rc.left, 420);
}

TEST(TabPanel, LowScreenTakesTheSmallFormWithANegativeGap) {
  Setting height(zv::screen::kHeightSetting, "768");
  PanelSheet s;
  auto tab = s.Tab();
  CPanelDlg* pPanel = tab->GetPanel(true);
  ASSERT_NE(pPanel, nullptr);
  EXPECT_EQ(pPanel->GetTemplateId(), 11795u);
  HWND hHost = GetParent(pPanel->GetPanelWindow());
  const RECT rcHost = ChildRect(s.hSheet, hHost);
  // The small host is as tall as the small panel.
  EXPECT_EQ(rcHost.bottom - rcHost.top, zv::ui::WindowRect(pPanel->GetPanelWindow()).bottom -
                                            zv::ui::WindowRect(pPanel->GetPanelWindow()).top);
  // The gap of -1 lets the buttons overlap the last pixel row of the host.
  EXPECT_EQ(ChildRect(s.hSheet, s.hOk).top, rcHost.bottom - 1);
}

TEST(TabPanel, FirstDestroyedPageDestroysThePanel) {
  PanelSheet s;
  auto first = s.Tab();
  auto second = s.Tab();
  CPanelDlg* pPanel = first->GetPanel(true);
  ASSERT_NE(pPanel, nullptr);
  // The window handle is taken now because pPanel must not be used once a page is destroyed. The
  // page destroyed first is the second tab's, which did not make the panel.
  HWND hPanel = pPanel->GetPanelWindow();
  DestroyWindow(second->GetPageWindow());
  EXPECT_EQ(s.Stored(), nullptr);
  EXPECT_FALSE(IsWindow(hPanel));
  EXPECT_EQ(first->GetPanel(false), nullptr);
  // The other page's destruction finds nothing left to destroy.
  DestroyWindow(first->GetPageWindow());
  EXPECT_EQ(s.Stored(), nullptr);
}

TEST(TabPanel, ActivationPushesTheSettingsToThePanel) {
  PanelSheet s;
  auto tab = s.Tab();
  CPanelDlg* pPanel = tab->GetPanel(true);
  ASSERT_NE(pPanel, nullptr);
  HWND hBox = GetDlgItem(pPanel->GetPanelWindow(), CPanelDlg::kPreviewToggle);
  ASSERT_NE(hBox, nullptr);
  PDMAIN* pMain = tab->GetMainBlock();
  ASSERT_NE(pMain, nullptr);
  // The test writes the block directly, without a click on the box, so the state read after
  // Activate comes from the push. Both directions are tried, since a box that merely stays checked
  // would pass the first.
  pMain->bPreview = 1;
  EXPECT_TRUE(tab->Activate(0));
  EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  pMain->bPreview = 0;
  EXPECT_TRUE(tab->Activate(0));
  EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

}  // namespace
