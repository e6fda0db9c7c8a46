// The Plug-ins page hosted as the sheet hosts it, over the stand-in
// resource module, with plug-in modules named by "FeatureSet%d" records:
// the watermark module and the stand-in plug-ins (standin/plugin_module).
// Snapshots go to <build>/snapshots/plugins/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/commctrl_tooltip.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "plugins/plugins_tab.h"
#include "plug_fixture.h"
#include "tests/sheet_loop.h"
#include "debug_switch_support.h"
#include "uifeat/plugin_host_dlg.h"

using namespace plugins;

using plugtest::ChildRect;
using plugtest::World;

// The page's slots: the ids and the answers that do not depend on a page.
TEST(PlugInsTabSlots, IdsAndFixedAnswers) {
  CControlSetPlugins tab;
  EXPECT_EQ(tab.GetTabId(), 6006u);
  EXPECT_EQ(tab.GetPrivateDataId(), 60006u);
  EXPECT_EQ(tab.GetPageOrder(), 1000);
  EXPECT_FALSE(tab.IsChanged());
  EXPECT_TRUE(tab.CanApply());
  EXPECT_EQ(tab.SetPluginData(60000, nullptr, 0), -1);
  EXPECT_EQ(tab.GetSettingNodes(), nullptr);
  // Without modules and printer data no query is answered; 20000 never is.
  EXPECT_EQ(tab.GetPluginData(20000, nullptr, 0), -1);
  EXPECT_EQ(tab.GetPluginData(60003, nullptr, 0), -1);
}

TEST(PlugInsStatusMonitor, PortWordsByType) {
  struct Row {
    WORD type;
    bool narrow;
    const char* description;
    bool fits;
  } rows[] = {
      {3, false, "USB Printer Port", false},  {2, false, "USB Printer Port", true},
      {1, false, "Standard TCP/IP Port", true}, {1, true, "Standard TCP/IP Port", false},
      {1, true, "VQprint USB", true},         {4, false, "Lorvet Port", false},
      {3, false, "Lorvet Port", true},        {5, false, "USB", false},
      {2, false, "usb", false},  // the words are case-sensitive
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.description) + " type " + std::to_string(r.type));
    EXPECT_EQ(PortDescriptionFits(r.type, r.narrow, r.description), r.fits);
  }
}

TEST(PlugInsStatusMonitor, MutexNameReplacesBackslashesAndRefusesLongNames) {
  EXPECT_EQ(StatusMonitorMutexName(u"\\\\server\\queue"), "morvade_xnrstm500_monitor___server_queue");
  EXPECT_EQ(StatusMonitorMutexName(u"Local"), "morvade_xnrstm500_monitor_Local");
  const std::u16string longName(260, u'p');
  EXPECT_EQ(StatusMonitorMutexName(longName.c_str()), "");
}

TEST(PlugInHostDialog, ExtraHeightAndFonts) {
  EXPECT_EQ(CPlugInHostDlg::ExtraHeight(96), 38);
  EXPECT_EQ(CPlugInHostDlg::ExtraHeight(120), 48);
  EXPECT_EQ(CPlugInHostDlg::ExtraHeight(144), 56);
  EXPECT_TRUE(CPlugInHostDlg::UsesSegoeUi(0x0409));
  EXPECT_FALSE(CPlugInHostDlg::UsesSegoeUi(3084));
  EXPECT_TRUE(CPlugInHostDlg::UsesSegoeUi(0x040C));
  EXPECT_FALSE(CPlugInHostDlg::UsesSegoeUi(2070));
  PlugInDialogRecord r;
  CPlugInHostDlg::ChooseFont(&r, 0x0411);
  EXPECT_EQ(r.charset, 128);
  EXPECT_EQ(r.pointSize, 9);
  EXPECT_EQ(std::u16string(r.faceName), u"Ms UI Gothic");
  CPlugInHostDlg::ChooseFont(&r, 0x040D);
  EXPECT_EQ(r.charset, 177);
}

// Only a Watermark module: 5057 and its twin 5066 share the first cell; the
// next module's button goes to the right-hand cell of the first row. Levels
// 0 and 100 are listed, 125 is not.
TEST(PlugInsPage, WatermarkTwinSharesItsCellAndLevelsDecideTheListing) {
  World w;
  w.pd.files = {"VQWM84RE.DLL", "ZvPlug125.dll", "ZvPlugDlg.dll", "ZvPlug0.dll", "ZvPlug100.dll"};
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->ModuleCount(), 4);  // the level-125 object was released at once
  EXPECT_EQ(w.ButtonNames(),
            (std::vector<std::string>{"Watermark", "Watermark", "DialogTool", "LevelZero", "LevelHundred"}));
  HWND hMain = w.Item(kWatermarkButton), hTwin = w.Item(kWatermarkTwin);
  ASSERT_TRUE(hMain && hTwin);
  const RECT a = ChildRect(w.Page(), hMain), b = ChildRect(w.Page(), hTwin);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.top, b.top);
  const RECT next = ChildRect(w.Page(), w.tab->ButtonWindow(2));
  EXPECT_EQ(next.top, a.top);
  EXPECT_GT(next.left, a.right);
  const RECT third = ChildRect(w.Page(), w.tab->ButtonWindow(3));
  EXPECT_EQ(third.left, a.left);
  EXPECT_EQ(third.top, a.top + 51);
  // Editable: the main button shows, the twin is hidden; every button got
  // a picture and its title.
  EXPECT_TRUE(w.Visible(kWatermarkButton));
  EXPECT_FALSE(w.Visible(kWatermarkTwin));
  for (INT i = 0; i < w.tab->ButtonCount(); ++i) {
    EXPECT_TRUE(w.tab->Button(i).bHasPicture) << i;
    EXPECT_NE(w.tab->Button(i).szTitle[0], 0) << i;
  }
  w.Snapshot("plugins-buttons");
}

// Read-only user without restore defaults: the twin takes the cell and the
// buttons are disabled.
TEST(PlugInsPage, ReadOnlyShowsTheTwin) {
  World w;
  w.pd.files = {"VQWM84RE.DLL", "ZvPlugDlg.dll"};
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.tab->IsEditable());
  EXPECT_FALSE(w.Visible(kWatermarkButton));
  EXPECT_TRUE(w.Visible(kWatermarkTwin));
  EXPECT_FALSE(w.Enabled(kWatermarkTwin));
  w.Snapshot("plugins-read-only");
}

// A module with its own dialog gets the 48-byte block; after it applied a
// change the page reads "Zv_IsPluginChanged" back.
TEST(PlugInsPage, OwnDialogModuleGetsTheSettingsBlock) {
  World w;
  w.pd.files = {"ZvPlugDlg.dll"};
  ASSERT_TRUE(w.Open());
  ASSERT_EQ(w.tab->ButtonCount(), 1);
  HWND hButton = w.tab->ButtonWindow(0);
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(w.tab->LastRunHostedPage());
  HMODULE h = LoadLibraryA((std::string(ZV_MODULE_DIR) + "/ZvPlugDlg.dll").c_str());
  ASSERT_NE(h, nullptr);
  using Last = int (*)(PlugInSettingsBlock*);
  auto pfn = reinterpret_cast<Last>(GetProcAddress(h, "StandinLastSettings"));
  ASSERT_NE(pfn, nullptr);
  PlugInSettingsBlock block{};
  EXPECT_EQ(pfn(&block), 1);
  EXPECT_EQ(block.hParent, w.Page());
  EXPECT_EQ(block.pDevMode, w.Dev());
  EXPECT_EQ(block.bWritable, 1);
  EXPECT_EQ(block.nRestoreDefaults, 1);
  EXPECT_EQ(std::u16string(block.pszPrinterName), u"Plug-ins Test Printer");
  ASSERT_TRUE(w.pd.user.count(kPluginChangedValue));
  EXPECT_EQ(w.pd.user[kPluginChangedValue], (std::vector<BYTE>{1, 0, 0, 0}));
  FreeLibrary(h);
}

// Without modules the page has no buttons; leaving it writes the options
// it keeps back into pdMain.
TEST(PlugInsPage, OptionsAreWrittenBackOnLeaving) {
  World w;
  w.pd.files = {};
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->ButtonCount(), 0);
  w.Main()->bProfilesPerUser = 1;
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_EQ(w.tab->UserProfilesState(), 1);
  w.Main()->bProfilesPerUser = 0;
  EXPECT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.Main()->bProfilesPerUser, 1);
  EXPECT_TRUE(w.tab->IsChanged());
  w.Snapshot("plugins-no-modules");
}

// Model header +214 bit 8: no fixed Quillcode button (the module still gets
// a button of its own) and "CPrologEpilog" records are skipped; without the
// bit Quillcode takes 5051 and the record is loaded.
TEST(PlugInsPage, PrologEpilogModelsSkipTheirRecordsAndTheFixedQuillcodeButton) {
  for (bool bPrologModel : {false, true}) {
    SCOPED_TRACE(bPrologModel ? "+214 bit 8 set" : "+214 bit 8 clear");
    World w;
    w.pd.files = {"ZvPlugQC.dll", "ZvPlug0.dll", "ZvPlug100.dll"};
    w.pd.classes = {"", "CPrologEpilog", ""};
    w.pd.SetHeaderBit(214, 8, bPrologModel);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->ModuleCount(), bPrologModel ? 2 : 3);
    EXPECT_EQ(w.Item(kQuillcodeButton) != nullptr, !bPrologModel);
    HWND hQuill = w.tab->FindButtonByName(kQuillcode);
    ASSERT_NE(hQuill, nullptr);
    EXPECT_EQ(GetDlgCtrlID(hQuill), bPrologModel ? 0 : kQuillcodeButton);
    EXPECT_EQ(w.tab->FindButtonByName("LevelZero") != nullptr, !bPrologModel);
  }
}

// Painting the buttons leaves the page's font alone: the option boxes keep
// the font the page gave them.
TEST(PlugInsPage, PaintingTheButtonsKeepsThePagesFont) {
  World w;
  w.pd.files = {"ZvPlugDlg.dll", "ZvPlug0.dll"};
  ASSERT_TRUE(w.Open());
  const HFONT hBefore = reinterpret_cast<HFONT>(SendMessageW(w.Item(kEmfSpooling), WM_GETFONT, 0, 0));
  ASSERT_NE(hBefore, nullptr);
  RedrawWindow(w.Page(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  LOGFONTW lf{};
  EXPECT_EQ(GetObjectW(hBefore, sizeof lf, &lf), static_cast<INT>(sizeof lf)) << "the page's font was deleted";
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(w.Item(kEmfSpooling), WM_GETFONT, 0, 0)), hBefore);
}

// The pointer over a known module's button loads that button's tip: the
// watermark's from string 6501, the ColorTuner's from the module itself.
TEST(PlugInsPage, TheTooltipFollowsThePointer) {
  World w;
  w.pd.files = {"VQWM84RE.DLL", "ZvPlugCT.dll"};
  ASSERT_TRUE(w.Open());
  ASSERT_NE(w.tab->ToolTipWindow(), nullptr);
  struct Row {
    INT id;
    std::u16string tip;
  } rows[] = {{kWatermarkButton, w.pd.strings[6501]}, {kColorTunerButton, u"ColorTuner"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    HWND hButton = w.Item(r.id);
    ASSERT_NE(hButton, nullptr);
    zv::ui::Hover(hButton, POINT{20, 20});
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.tab->ToolTipItem(), r.id);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = w.Page();
    ti.uId = reinterpret_cast<UINT_PTR>(hButton);
    WCHAR sz[300] = {};
    ti.lpszText = sz;
    ASSERT_TRUE(SendMessageW(w.tab->ToolTipWindow(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(std::u16string(sz), r.tip);
  }
  // The watermark's tip as it shows after the pointer rests on the button.
  zv::clock::ScopedManualClock clock;
  zv::ui::Hover(w.Item(kWatermarkButton), POINT{30, 20});
  zv::ui::Hover(w.Item(kWatermarkButton), POINT{32, 21});  // the tool now hears the pointer
  zv::ui::AdvanceClock(1000);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(IsWindowVisible(w.tab->ToolTipWindow()));
  RedrawWindow(w.hSheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(IsWindowVisible(w.tab->ToolTipWindow()));
  std::vector<uint32_t> pixels;
  int cx = 0, cy = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, true, &pixels, &cx, &cy));
  zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
  paths.outputDir = ZV_PLUGINS_SNAPSHOT_DIR;
  const zv::ui::SurfaceView view{cx, cy, static_cast<ptrdiff_t>(cx) * 4,
                                 reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("plugins", "plugins-tooltip", view, paths).empty());
}

// Enter on the focused restore button asks to restore the defaults (the
// sheet's OK is not pressed); Enter on a known module's button runs it.
TEST(PlugInsPage, EnterRunsTheFocusedButtonsAction) {
  World w;
  w.pd.files = {"ZvPlugQC.dll"};
  w.pd.SetHeaderBit(206, 24, true);
  w.manager.bPageMode = 1;
  w.pd.KeepDefaultDevMode();
  w.Main()->bPreview = w.Main()->bPreview ? 0 : 1;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Enabled(kDefaultButton));
  SetFocus(w.Item(kDefaultButton));
  zv::msgbox::ScriptAnswers({IDCANCEL});
  zv::ui::Press(VK_RETURN);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u) << "no restore question";

  HMODULE h = LoadLibraryA((std::string(ZV_MODULE_DIR) + "/ZvPlugQC.dll").c_str());
  ASSERT_NE(h, nullptr);
  using Last = int (*)(PlugInSettingsBlock*);
  auto pfn = reinterpret_cast<Last>(GetProcAddress(h, "StandinLastSettings"));
  ASSERT_NE(pfn, nullptr);
  const int before = pfn(nullptr);
  ASSERT_NE(w.Item(kQuillcodeButton), nullptr);
  SetFocus(w.Item(kQuillcodeButton));
  zv::ui::Press(VK_RETURN);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(pfn(nullptr), before + 1) << "Enter ran the Quillcode module once";
  FreeLibrary(h);
}

// A right-to-left page: template 5274 (mirrored), the buttons from the
// right-hand edge inwards on the screen, every button inside the page.
TEST(PlugInsPage, RightToLeftButtonsStayInsideThePage) {
  World w;
  w.pd.files = {"ZvPlugDlg.dll", "ZvPlug0.dll", "ZvPlug100.dll"};
  w.pd.wLanguage = 0x040D;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.tab->GetTemplateId(), 5274u);
  ASSERT_EQ(w.tab->ButtonCount(), 3);
  RECT page{};
  GetClientRect(w.Page(), &page);
  for (INT i = 0; i < w.tab->ButtonCount(); ++i) {
    const RECT rc = ChildRect(w.Page(), w.tab->ButtonWindow(i));
    EXPECT_GE(rc.left, 0) << i;
    EXPECT_LE(rc.right, page.right) << i;
  }
  // On the screen: the first button in the right-hand column.
  RECT first{}, second{};
  GetWindowRect(w.tab->ButtonWindow(0), &first);
  GetWindowRect(w.tab->ButtonWindow(1), &second);
  EXPECT_GT(first.left, second.left) << "the first button sits in the right-hand column";
  w.Snapshot("plugins-right-to-left");
}

// ---- The sheet procedure's nesting bound -----------------------------------------------------

namespace {

constexpr char kSheetDebugChildEnv[] = "ZV_PLUGINS_SHEET_DEBUG_CHILD";

}  // namespace

TEST(PlugInsSheet, AChainLeadingBackToTheSheetEndsAtTheNestingBound) {
  World w;
  ASSERT_TRUE(w.Make());
  ASSERT_TRUE(tabtest::SheetLoop::Install(w.hSheet));
  ASSERT_TRUE(w.Open());
  tabtest::SheetLoop::Run(w.hSheet,
                          "MyPropSheetProc_Plugins(): Stack overflow!!!\n",
                          std::getenv(kSheetDebugChildEnv) != nullptr);
  w.tab->DeActivate(0);
}

TEST(PlugInsSheet, TheNestingBoundWritesItsDebugLine) {
  if (std::getenv(kSheetDebugChildEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kSheetDebugChildEnv, "PlugInsSheet.AChainLeadingBack*"), 0);
}
