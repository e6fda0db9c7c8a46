// The Render tab hosted as the device sheet hosts it, over the stand-in
// resource module, with "Render%d" module records of the test's own.
// Snapshots go to <build>/snapshots/render/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/module_record.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "tests/recording_ui_manager.h"
#include "render/render_tab.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/main_tabs.h"
#include "tests/tab_test_support.h"
#include "tests/tab_world.h"

using namespace render;

namespace {

class RenderPrinterData : public tabtest::TabPrinterData {
 public:
  unsigned nRecords = 0;  // Render1 .. RenderN
  int nSaves = 0;
  bool bNoMain = false;
  bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) override {
    unsigned n = 0;
    if (std::sscanf(pszValueName, "Render%u", &n) != 1 || n == 0 || n > nRecords) return false;
    *pRecord = ModuleRecord{};
    pRecord->dwSize = sizeof(ModuleRecord);
    pRecord->dwKind = kModuleKindRenderer;
    return true;
  }
  bool SavePrinterSetup() override {
    ++nSaves;
    return true;
  }
  PrivateBlockHeader* GetMainPrivateData() override {
    return bNoMain ? nullptr : tabtest::TabPrinterData::GetMainPrivateData();
  }
};

class RenderUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 0;
  int nWaits = 0;
  bool WaitBusy() override {
    ++nWaits;
    return true;
  }
};

struct World : tabtest::TabWorld<RenderPrinterData, RenderUIManager, CControlSetRender> {
  World()
      : TabWorld({u"ZvRenderTestSheet", u"ZvRenderTestPage", 520, 360, 300, 320, false, kSheetDevice}, kTabIdRender) {
    SetMainTabFactoryForTest(kTabIdRender, &CreateRenderTab);
    pd.LoadStandinTexts(ZV_STANDIN_STRINGS);
  }
  PRINTER_SETUP& Setup() { return *pd.GetPrinterSetup(); }
  LRESULT Selected(INT id) const { return SendMessageW(Item(id), CB_GETCURSEL, 0, 0); }
  std::u16string ItemText(INT id, INT i) const {
    WCHAR text[64] = {};
    SendMessageW(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
  void Snapshot(const std::string& name) {
    zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
    paths.outputDir = std::string(ZV_PLUGINS_SNAPSHOT_DIR);
    WriteSnapshot("render", name, paths);
  }
};

const INT kRenderControls[] = {kMemoryLabel, kTextLabel, kMemoryList, kFirstSwitch, kSecondSwitch, kTextEdit};

TEST(RenderTab, IdsSlotsAndThePlaceInTheDeviceSheet) {
  World w;
  ASSERT_TRUE(w.Make());
  EXPECT_EQ(w.tab->GetTabId(), 20u);
  EXPECT_EQ(w.tab->GetPrivateDataId(), 0u);
  EXPECT_EQ(w.tab->GetPageOrder(), 2000);
  SIZE extent{};
  w.tab->GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 240);
  EXPECT_EQ(extent.cy, 150);
  EXPECT_EQ(w.tab->GetSettingNodes(), nullptr);
  // Not a tab of the document sheet.
  for (INT i = 0; i < w.sets->GetCount(kSheetDocument); ++i)
    EXPECT_NE(w.sets->GetControlSet(i, kSheetDocument)->GetTabId(), 20u);
  // GetSize makes the page before it is shown.
  SIZE size{};
  w.tab->GetSize(&size);
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  EXPECT_NE(w.Page(), nullptr);
}

// No "Render%d" record: the module list and its label are hidden, and
// leaving the tab stores 255 as the module number; render flags 0 hide the
// six render controls; the memory list shows 256 K first.
TEST(RenderTab, WithoutRecordsAndFlagsTheListsAndSwitchesAreHidden) {
  World w;
  ASSERT_TRUE(w.Make());
  w.Setup().dwRasterFlags = 0;
  w.Setup().bRenderModuleNo = 3;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->Initialized());
  EXPECT_FALSE(w.Visible(kModuleList));
  EXPECT_FALSE(w.Visible(kModuleLabel));
  for (INT id : kRenderControls) EXPECT_FALSE(w.Visible(id)) << id;
  EXPECT_EQ(SendMessageW(w.Item(kMemoryList), CB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(w.Selected(kMemoryList), 0);
  EXPECT_EQ(w.ItemText(kMemoryList, 0), u"256 K");
  EXPECT_EQ(w.ItemText(kMemoryList, 5), u"8192 K");
  EXPECT_EQ(zv::ui::Text(w.Item(kModuleLabel)), u"&Render module:");
  EXPECT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.pd.nSaves, 1);
  EXPECT_EQ(w.Setup().bRenderModuleNo, kNoModule);
  EXPECT_EQ(w.manager.nWaits, 1);
}

// Records 1 and 2 with the stored number 2: the second entry is chosen;
// choosing the first and leaving the tab stores 1. A stored number that
// matches no record leaves the list without a choice, and leaving the tab
// without one keeps that number.
TEST(RenderTab, TheStoredModuleIsChosenAndTheChoiceStoredOnLeaving) {
  struct Case {
    BYTE stored;
    LRESULT shown;
  } cases[] = {{2, 1}, {1, 0}, {7, CB_ERR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    World w;
    w.pd.nRecords = 2;
    ASSERT_TRUE(w.Make());
    w.Setup().dwRasterFlags = kShowControls;
    w.Setup().bRenderModuleNo = c.stored;
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Visible(kModuleList));
    EXPECT_TRUE(w.Visible(kModuleLabel));
    ASSERT_EQ(SendMessageW(w.Item(kModuleList), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(w.ItemText(kModuleList, 0), u"Raster render module");
    EXPECT_EQ(SendMessageW(w.Item(kModuleList), CB_GETITEMDATA, 1, 0), 2);
    EXPECT_EQ(w.Selected(kModuleList), c.shown);
    if (c.stored == 2) w.Snapshot("render_tab_records");
    // Leaving without a choice keeps the stored number, also one that
    // matches no record.
    EXPECT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Setup().bRenderModuleNo, c.stored);
    ASSERT_TRUE(zv::ui::SelectListItem(w.Item(kModuleList), 0));
    EXPECT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Setup().bRenderModuleNo, 1);
  }
}

// Flags 7 show the six controls with both boxes checked and the text box
// enabled; the boxes toggle their bits straight in the setup record.
TEST(RenderTab, TheSwitchesFollowAndWriteTheSetupFlags) {
  World w;
  ASSERT_TRUE(w.Make());
  w.Setup().dwRasterFlags = 7;
  ASSERT_TRUE(w.Open());
  for (INT id : kRenderControls) EXPECT_TRUE(w.Visible(id)) << id;
  EXPECT_EQ(IsDlgButtonChecked(w.Page(), kFirstSwitch), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(w.Page(), kSecondSwitch), BST_CHECKED);
  EXPECT_TRUE(w.Enabled(kTextEdit));
  zv::ui::Click(w.Item(kSecondSwitch));
  EXPECT_EQ(w.Setup().dwRasterFlags, 3u);
  EXPECT_FALSE(w.Enabled(kTextEdit));
  zv::ui::Click(w.Item(kFirstSwitch));
  EXPECT_EQ(w.Setup().dwRasterFlags, 1u);
  zv::ui::Click(w.Item(kSecondSwitch));
  EXPECT_EQ(w.Setup().dwRasterFlags, 5u);
  EXPECT_TRUE(w.Enabled(kTextEdit));
  w.Snapshot("render_tab");

  // Bit 2 clear at the start: the text box is disabled.
  World off;
  ASSERT_TRUE(off.Make());
  off.Setup().dwRasterFlags = 1;
  ASSERT_TRUE(off.Open());
  EXPECT_EQ(IsDlgButtonChecked(off.Page(), kSecondSwitch), BST_UNCHECKED);
  EXPECT_FALSE(off.Enabled(kTextEdit));
}

// The text box writes the setup's field when it loses the focus, and only
// its first 39 characters.
TEST(RenderTab, TheTextIsStoredWhenTheBoxLosesTheFocus) {
  World w;
  ASSERT_TRUE(w.Make());
  w.Setup().dwRasterFlags = 7;
  std::memcpy(w.Setup().abPdlSettings52, "C:\\old", 7);
  ASSERT_TRUE(w.Open());
  const std::string typed(45, 'x');
  SetFocus(w.Item(kTextEdit));
  zv::ui::Type(zv::Utf8ToUtf16(typed));
  EXPECT_STREQ(reinterpret_cast<const char*>(w.Setup().abPdlSettings52), "C:\\old") << "no write before the focus goes";
  SetFocus(w.Item(kFirstSwitch));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.Setup().abPdlSettings52)), typed.substr(0, 39));
  EXPECT_EQ(w.Setup().abPdlSettings52[39], 0);
}

// Without pdMain the page is not set up: Show does not show it, Activate
// and IsChanged answer false, leaving stores nothing.
TEST(RenderTab, WithoutTheMainBlockThePageIsNotSetUp) {
  World w;
  w.pd.bNoMain = true;
  ASSERT_TRUE(w.Make());
  EXPECT_FALSE(w.tab->Show(w.hPage));
  EXPECT_FALSE(w.tab->Activate(0));
  EXPECT_FALSE(w.tab->IsChanged());
  EXPECT_FALSE(w.tab->DeActivate(0));
  EXPECT_EQ(w.pd.nSaves, 0);
}

// Button 1017 opens the colour correction values dialog over the page.
TEST(RenderTab, TheCorrectionButtonOpensTheValuesDialog) {
  World w;
  ASSERT_TRUE(w.Make());
  ASSERT_TRUE(w.Open());
  std::u16string caption;
  HWND owner = nullptr;
  zvtest::ModalScript script;
  script.Then([&](HWND h) {
    caption = zv::ui::Text(h);
    owner = GetWindow(h, GW_OWNER);
    PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
  });
  zv::ui::Click(w.Item(kCorrectionButton));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_FALSE(caption.empty());
  EXPECT_EQ(owner, GetAncestor(w.Page(), GA_ROOT)) << "over the sheet the page is on";
}

}  // namespace
