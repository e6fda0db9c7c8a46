// CUIManager over stand-in modules: the module-record walk with its repair
// rounds and skips, the sorting and layout of the control sets into pages,
// the sheet record, and the operations the control sets call back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/module_mgr_impl.h"
#include "framework/plugin_api.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/ui_calllog.h"
#include "platform/winuser_metrics.h"
#include "ui/ui_manager.h"
#include "ui_fakes.h"
#include "vtable_slots.h"

namespace {

using zv::ui::CUIManager;
using zv::ui::SheetRecord;

using namespace zvtest::ui;

// Takes CUIManager from loading to destruction over the fakes, with made-up module handles and no
// real waiting. UIManagerTest connects the fakes' global log and module table to its own members
// and attaches a TestPrinterData. A test first fills pd->records and gives each file a factory
// through AddModule, because LoadControlSets walks both at once. It then calls LayoutPages with
// the result of SortControlSets and checks positions, counters or the log. Resetting ui deletes
// the collections, so pointers to fake control sets must not be used after that.
class TestUIManager final : public CUIManager {
 public:
  // The instance is a made-up non-null number. 2 is the platform code: GetPlatform returns it, and
  // with it the manager registers its overlay class.
  TestUIManager() : CUIManager(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x20000)), 2) {
    auto loader = std::make_unique<TestLoader>();
    // Taken before the move: the manager owns the loader from then on, and this pointer is good as
    // long as the manager lives.
    loader_ = loader.get();
    SetModuleLoader(std::move(loader));
  }
  // Counts the wait instead of spending it, so the retry rounds take no time and their number can
  // be checked.
  void WaitBeforeRetry() override { ++waits; }

  TestLoader* loader_;
  int waits = 0;
};

ModuleRecord Record(const char* file, const char* cls, DWORD flags = kModuleFlagActive) {
  ModuleRecord r{};
  r.dwSize = kModuleRecordSize;
  std::strncpy(r.szModuleFile, file, sizeof r.szModuleFile - 1);
  std::strncpy(r.szControlSetClass, cls, sizeof r.szControlSetClass - 1);
  r.dwFlags = flags;
  r.ullFileVersion = 0x0003000000000000ull;
  return r;
}

class UIManagerTest : public ::testing::Test {
 protected:
  // The globals are set before the manager exists, since the fakes reach for them as soon as a
  // module is loaded.
  void SetUp() override {
    g_log = &log;
    g_modules = &modules;
    ui = std::make_unique<TestUIManager>();
    pd = new TestPrinterData;
    ui->AttachPrinterData(pd);
  }
  void TearDown() override {
    // The manager goes first: its destructor deletes the collections and frees the modules, which
    // still writes to the log. pd is only lent to the manager, so it is deleted here and after it.
    ui.reset();
    delete pd;
    g_log = nullptr;
    g_modules = nullptr;
  }
  // A module file in the driver folder whose class `cls` is a collection
  // made by `make`.
  HMODULE AddModule(const std::string& file, const std::string& cls, std::function<FakeCollection*()> make) {
    // Handles follow the number of modules known so far: 0x1000 for the first, 0x2000 for the
    // second. They stay distinct because each call adds its module to the table right away.
    HMODULE h = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1000 * (modules.size() + 1)));
    // The key has to equal the manager's path exactly: the directory TestPrinterData reports,
    // followed by the file name.
    ui->loader_->paths["C:\\Drivers\\" + file] = h;
    modules[h].classes[cls] = [make] { return static_cast<void*>(make()); };
    return h;
  }
  static std::function<FakeCollection*()> Tabs(const std::string& name, std::vector<DWORD> tabs) {
    // Captures by value because the factory runs later, during LoadControlSets, and makes a fresh
    // collection on each call so that a test may load twice. Tabs("main", {6000, 6001}) names its
    // control sets main0 and main1.
    return [name, tabs] {
      auto* c = new FakeCollection(name);
      int i = 0;
      for (DWORD t : tabs) c->Add(std::make_unique<FakeControlSet>(name + std::to_string(i++), t));
      return c;
    };
  }

  std::vector<std::string> log;
  std::map<HMODULE, FakeModule> modules;
  std::unique_ptr<TestUIManager> ui;
  TestPrinterData* pd = nullptr;
};

TEST(UIManagerSlots, EveryOperationSitsInItsInterfaceSlot) {
  // The list must stand in the order of the interface's virtual functions. Callers built against
  // the interface reach an operation by its slot, so an insertion or a swap would send them to the
  // wrong one.
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CUIManager, InitPropertyPage),     ZV_SLOT_OF(CUIManager, PostRefresh),
          ZV_SLOT_OF(CUIManager, DevModeChanged),       ZV_SLOT_OF(CUIManager, PrivateDataChanged),
          ZV_SLOT_OF(CUIManager, InvalidateDevMode),    ZV_SLOT_OF(CUIManager, WaitBusy),
          ZV_SLOT_OF(CUIManager, LayoutDynamicPage),    ZV_SLOT_OF(CUIManager, GetPrinterData),
          ZV_SLOT_OF(CUIManager, GetPageIcon),          ZV_SLOT_OF(CUIManager, GetSheetWindow),
          ZV_SLOT_OF(CUIManager, GetReservedWindow),    ZV_SLOT_OF(CUIManager, GetActivePageWindow),
          ZV_SLOT_OF(CUIManager, GetReservedWindow2),   ZV_SLOT_OF(CUIManager, GetTabFlag),
          ZV_SLOT_OF(CUIManager, SetTabFlag),           ZV_SLOT_OF(CUIManager, GetHelpPageId),
          ZV_SLOT_OF(CUIManager, GetHelpTopicId),       ZV_SLOT_OF(CUIManager, GetExtraButtonWindow),
          ZV_SLOT_OF(CUIManager, GetAboutWindow),       ZV_SLOT_OF(CUIManager, GetPageExtraWindow),
          ZV_SLOT_OF(CUIManager, GetPageAboutWindow),   ZV_SLOT_OF(CUIManager, IsAboutRunning),
          ZV_SLOT_OF(CUIManager, GetPrinterHandle),     ZV_SLOT_OF(CUIManager, GetPlatform),
          ZV_SLOT_OF(CUIManager, SetSheetOption),       ZV_SLOT_OF(CUIManager, GetPageMode),
          ZV_SLOT_OF(CUIManager, GetSheetFlags),        ZV_SLOT_OF(CUIManager, GetGroupValue),
          ZV_SLOT_OF(CUIManager, GetPluginData),        ZV_SLOT_OF(CUIManager, SetPluginData),
          ZV_SLOT_OF(CUIManager, EnableGroup),          ZV_SLOT_OF(CUIManager, GetCollectionCount),
          ZV_SLOT_OF(CUIManager, GetCollections),       ZV_SLOT_OF(CUIManager, OwnsPrinterData),
          ZV_SLOT_OF(CUIManager, GetDialogState),       ZV_SLOT_OF(CUIManager, SetDialogState),
      },
      2);
  // Ties the operation count to the last slot: an operation inserted further up pushes
  // SetDialogState on and fails here until the constant follows.
  EXPECT_EQ(zv::test::SlotOf(&CUIManager::SetDialogState), static_cast<size_t>(kApiUIManagerOperationCount));
}

// Records 2 to 9 are each passed over without ending the walk; the missing FeatureSet11 ends it.
// That leaves 1 and 10, followed by the PDL and the render record.
TEST_F(UIManagerTest, TheWalkLoadsActiveFeatureSetsThenThePdlAndRenderModules) {
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  pd->records["FeatureSet2"] = Record("VQOFF84.DLL", "COff", 0);                // inactive
  pd->records["FeatureSet3"] = Record("", "CNone");                             // no file
  pd->records["FeatureSet4"] = Record("vqsw84re.dll", "CSecWm");                // old watermark module
  pd->records["FeatureSet5"] = Record("..\\VQEV84RE.DLL", "CEvil");            // not a plain file name
  pd->records["FeatureSet6"] = Record("C:VQEV84RE.DLL", "CEvil");
  pd->records["FeatureSet7"] = Record("VQPL84RE.DLL", "CPlug");                // a plug-in module
  pd->records["FeatureSet8"] = Record("VQPO84RE.DLL", "CControlSetPoster");    // a poster
  pd->records["FeatureSet9"] = Record("VQNG84RE.DLL", "CNoGetClass");
  pd->records["FeatureSet10"] = Record("VQWM84RE.DLL", "CWmControlSets");
  pd->records["FeatureSet12"] = Record("VQGAP84.DLL", "CAfterGap");            // after a gap
  pd->records["PDL2"] = Record("VQXL84RE.DLL", "CPclXlControlSets", 0);         // inactive does not matter
  pd->records["Render1"] = Record("VQRF84RE.DLL", "CRndrFControlSets");
  // FindPdlModuleNumber returns this, which selects PDL2; bRenderModuleNo selects Render1 in the
  // same way.
  pd->pdlNumber = 2;
  pd->setup_.bRenderModuleNo = 1;
  AddModule("VQFS84RE.DLL", "CMainControlSets", Tabs("main", {6000, 6001}));
  // Files of skipped records are registered too. If such a collection is absent afterwards, the
  // record was turned down and it was not just a failed load.
  AddModule("VQOFF84.DLL", "COff", Tabs("off", {6002}));
  AddModule("VQSW84RE.DLL", "CSecWm", Tabs("sw", {6003}));
  AddModule("VQEV84RE.DLL", "CEvil", Tabs("evil", {6003}));
  bool pluginFreed = false;
  // The free routine is a plain function without access to the test's locals, so it reports
  // through this pointer. It is assigned in a separate statement because a static's initialiser
  // runs only once, even if the test is repeated in the same process.
  static bool* s_freed = nullptr;
  s_freed = &pluginFreed;
  struct PlugIn final : CApiPlugInModule_110 {
    static void Free(CApiPlugInModule_110* p) {
      *s_freed = true;
      delete static_cast<PlugIn*>(p);
    }
    DWORD GetSDKVersion() override { return 110; }
    // The manager gets the routine from the object itself, so the code that made the descriptor
    // also deletes it.
    PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return Free; }
    INT GetString(DWORD, LPVOID) override { return 0; }
    HBITMAP GetBitmap() override { return nullptr; }
    void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
    bool GetPrivateDataId(PlugInPrivateDataId*) override { return false; }
    HBITMAP GetPicture() override { return nullptr; }
  };
  HMODULE hPlug = AddModule("VQPL84RE.DLL", "CPlug", Tabs("plug", {6004}));
  // Answering for this class is what marks the library as a plug-in. Its CPlug class could supply
  // a collection as well, so the skip must come from the plug-in check.
  modules[hPlug].classes["CApiPlugInModule"] = [] { return static_cast<void*>(new PlugIn); };
  AddModule("VQPO84RE.DLL", "CControlSetPoster", Tabs("poster", {6004}));
  HMODULE hNo = AddModule("VQNG84RE.DLL", "CNoGetClass", Tabs("none", {6005}));
  modules[hNo].hasGetClass = false;
  AddModule("VQWM84RE.DLL", "CWmControlSets", Tabs("wm", {6006}));
  AddModule("VQGAP84.DLL", "CAfterGap", Tabs("gap", {6005}));
  AddModule("VQXL84RE.DLL", "CPclXlControlSets", Tabs("pdl", {6002}));
  AddModule("VQRF84RE.DLL", "CRndrFControlSets", Tabs("render", {20}));

  ASSERT_TRUE(ui->LoadControlSets(2));
  std::vector<std::string> names;
  // With no collections ppItems may be null; the list is then empty and the comparison below fails
  // in a readable way.
  for (auto* c : ui->GetCollections()->ppItems ? std::vector<CApiCtrlSetCollection*>(
                                                     ui->GetCollections()->ppItems,
                                                     ui->GetCollections()->ppItems + ui->GetCollections()->nCount)
                                               : std::vector<CApiCtrlSetCollection*>{})
    names.push_back(static_cast<FakeCollection*>(c)->name_);
  EXPECT_EQ(names, (std::vector<std::string>{"main", "wm", "pdl", "render"}));
  EXPECT_EQ(ui->GetCollectionCount(), 4);
  // Two control sets from main and one each from wm, pdl and render.
  EXPECT_EQ(ui->ControlSets().size(), 5u);
  EXPECT_TRUE(pluginFreed) << "the plug-in's descriptor is freed at once";
  ASSERT_NE(ui->MainCollection(), nullptr);
  EXPECT_EQ(static_cast<FakeCollection*>(ui->MainCollection())->name_, "main");
  // The index is the number in the record's name, not the place in the list: the second collection
  // came from FeatureSet10, so it is 10.
  EXPECT_EQ(static_cast<FakeCollection*>(ui->GetCollections()->ppItems[1])->index_, 10);
  EXPECT_EQ(static_cast<FakeCollection*>(ui->GetCollections()->ppItems[2])->index_, 2) << "the PDL record number";
  EXPECT_EQ(static_cast<FakeCollection*>(ui->GetCollections()->ppItems[0])->flags_, 2u);
  for (const std::string& path : ui->loader_->loaded) {
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
    EXPECT_EQ(path.find("OFF"), std::string::npos) << path;
    EXPECT_EQ(path.find("GAP"), std::string::npos) << "the walk ends at the gap";
    EXPECT_EQ(path.find("C:VQEV"), std::string::npos) << path;
  }
  // The poster's factory did run, so only its deletion brings the count down to the four
  // collections that were kept.
  EXPECT_EQ(FakeCollection::alive, 4) << "the poster was deleted at once";
}

TEST_F(UIManagerTest, LiteModeTakesOnlyTheLiteCollectionsControlSets) {
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  pd->records["FeatureSet2"] = Record("VQLT84RE.DLL", "CLiteControlSets");
  AddModule("VQFS84RE.DLL", "CMainControlSets", Tabs("main", {6000, 6001}));
  AddModule("VQLT84RE.DLL", "CLiteControlSets", Tabs("lite", {5999}));
  // The same manager loads twice, first normally and then lite. Both collections are kept either
  // way; the flag decides whose control sets are used and whether there is a main collection.
  for (bool lite : {false, true}) {
    pd->setup_.dwOptionFlags = lite ? (1u << 14) : 0;
    ASSERT_TRUE(ui->LoadControlSets(2));
    EXPECT_EQ(ui->GetCollectionCount(), 2) << lite;
    EXPECT_EQ(ui->IsLite(), lite);
    ASSERT_EQ(ui->ControlSets().size(), lite ? 1u : 2u);
    EXPECT_EQ(ui->ControlSets()[0]->GetTabId(), lite ? 5999u : 6000u);
    EXPECT_EQ(ui->MainCollection() != nullptr, !lite);
  }
  // Two loads made four collections in all.
  EXPECT_EQ(FakeCollection::alive, 2) << "the second walk deleted the first one's collections";
}

// The faked repairs only count calls and mend nothing, so a bad record stays bad and the case runs
// into its limit. An upgrade that reports failure stops the rounds after the first.
TEST_F(UIManagerTest, RepairRoundsAndWaitsEndAsTheRulesSay) {
  struct Case {
    const char* what;
    bool recordMissing, wrongSize, staleMain, local, upgradeOk;
    bool result;
    int collections, installs, upgrades, waits;
  } cases[] = {
      {"no record 1: six repair rounds, then the walk ends", true, false, false, true, true, true, 0, 6, 0, 0},
      {"wrong size, local: six upgrades, the seventh pass gives up", false, true, false, true, true, false, 0, 0, 6,
       0},
      {"wrong size, the upgrade fails: loaded anyway", false, true, false, true, false, true, 1, 0, 1, 0},
      {"stale pdMain, remote: four waits, then forced", false, false, true, false, true, true, 1, 0, 0, 4},
      {"wrong size, remote: five waits, one upgrade, then gives up", false, true, false, false, true, false, 0, 0, 1,
       5},
      {"stale pdMain, local: four upgrades, then forced", false, false, true, true, true, true, 1, 0, 4, 0},
  };
  for (const Case& c : cases) {
    // Rebuilds the fixture by hand so that the counters, records and modules of one case do not
    // reach the next. The test framework's own TearDown then clears up after the last case.
    TearDown();
    SetUp();
    ModuleRecord r = Record("VQFS84RE.DLL", "CMainControlSets");
    // Any size other than kModuleRecordSize would do; the manager compares it before it trusts the
    // rest of the record.
    if (c.wrongSize) r.dwSize = 120;
    r.ullFileVersion = 0x0002000000000000ull;  // not the UI file's: pdMain's version counts
    if (!c.recordMissing) pd->records["FeatureSet1"] = r;
    pd->main_.wVersion = c.staleMain ? 300 : 346;
    pd->local = c.local;
    pd->upgradeResult = c.upgradeOk;
    AddModule("VQFS84RE.DLL", "CMainControlSets", Tabs("main", {6000}));
    EXPECT_EQ(ui->LoadControlSets(2), c.result) << c.what;
    EXPECT_EQ(ui->GetCollectionCount(), c.collections) << c.what;
    EXPECT_EQ(pd->installs, c.installs) << c.what;
    EXPECT_EQ(pd->upgrades, c.upgrades) << c.what;
    EXPECT_EQ(ui->waits, c.waits) << c.what;
  }
}

// The sets are added out of order on purpose. The tab id outranks the page order, so layout with
// order 1 still follows basic2 with order 2000; the order decides within a tab only. Sets with tab
// id 200 go to the end, by private id first (3 before 7) and then by order.
TEST_F(UIManagerTest, SortingGivesOnePagePerTabInPageOrderAndDynamicGroupsLast) {
  auto* c = new FakeCollection("c");
  auto add = [&](const char* n, DWORD tab, INT order, DWORD priv = 0) {
    auto* s = c->Add(std::make_unique<FakeControlSet>(n, tab, order));
    s->privateId_ = priv;
  };
  add("dynB", 200, 2, 7);
  add("basic2", 6000, 2000);
  add("device", 15, 1);
  add("layout", 6001, 1);
  add("basic1", 6000, 1000);
  add("dynA", 200, 1, 7);
  add("dynOther", 200, 1, 3);
  // Returns the one collection made above and not a new one. The manager owns it after loading, so
  // a second LoadControlSets would be handed a deleted object.
  AddModule("VQFS84RE.DLL", "CMainControlSets", [c] { return c; });
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  ASSERT_TRUE(ui->LoadControlSets(3));
  // Tabs 15, 6000 and 6001 make the three pages; the dynamic groups are not counted.
  EXPECT_EQ(ui->SortControlSets(), 3);
  std::vector<std::string> order;
  for (auto* s : ui->ControlSets()) order.push_back(static_cast<FakeControlSet*>(s)->name_);
  EXPECT_EQ(order, (std::vector<std::string>{"device", "basic1", "basic2", "layout", "dynOther", "dynA", "dynB"}));
}

TEST_F(UIManagerTest, CreateUiFillsTheSheetRecordBoundedTo16PagesAnd63Characters) {
  std::vector<DWORD> tabs;
  // One tab more than a sheet record holds, the ids running from 6000 to 6016.
  for (DWORD t = 6000; t < 6017; ++t) tabs.push_back(t);  // 17 tab ids
  AddModule("VQFS84RE.DLL", "CMainControlSets", [tabs] {
    auto* c = new FakeCollection("main");
    for (DWORD t : tabs) {
      auto* s = c->Add(std::make_unique<FakeControlSet>("t", t));
      // Each tab gets 70 copies of its own letter, "a" for 6000 and "b" for 6001, so a title shows
      // which tab it came from and how far it was cut.
      s->tabName_ = std::u16string(70, u'a' + static_cast<char16_t>(t - 6000));
    }
    return c;
  });
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  // Tab 6001 has both a string and a tab name, which shows that the string wins. Tab 6000 has no
  // string and falls back to its name.
  pd->strings[6001] = u"Layout";
  auto record = std::make_unique<SheetRecord>();
  std::memset(record.get(), 0, sizeof(SheetRecord));
  ASSERT_TRUE(ui->CreateUI(record.get(), 2));
  EXPECT_EQ(record->dwPageCount, 16u);
  EXPECT_EQ(record->wLayoutKind, 2);
  EXPECT_EQ(ui->GetSheetFlags(), 2);
  EXPECT_EQ(record->dwTabIds[0], 6000u);
  EXPECT_EQ(record->dwTabIds[15], 6015u);
  EXPECT_EQ(std::u16string(record->szTitles[1]), u"Layout") << "the string of the tab id first";
  EXPECT_EQ(std::u16string(record->szTitles[0]), std::u16string(63, u'a')) << "the tab name, cut";
  // Only the record is limited to 16; the manager itself keeps all 17 pages.
  EXPECT_EQ(ui->Pages().size(), 17u);
}

TEST_F(UIManagerTest, LayoutPlacesRowsWrapsAndSpillsOntoSubPages) {
  // Sizes are worked out from the dialog base units, as the manager does, so the test holds for
  // any system font. A horizontal unit is a quarter of the low word and a vertical unit an eighth
  // of the high word.
  const LONG units = GetDialogBaseUnits();
  const INT bx = LOWORD(units), by = HIWORD(units);
  const INT pageW = bx * 336 / 4, pageH = by * 237 / 8;
  const INT gap = bx, rowGap = by * 3 / 8, reserve = by * 40 / 8;
  // With base units of 8 by 16 the page is 672 by 474, the gaps are 8 and 6 and the reserve is 80,
  // so w is 328 and h is 193. Two sets take 664 of 672 across, and two rows take 392 of the 394
  // left after the reserve. The second set lands at x 336, the third at y 199 and the fifth on the
  // next sub-page.
  const INT w = (pageW - 2 * gap) / 2;      // two fit in a row, three do not
  const INT h = (pageH - reserve - rowGap) / 2 - 1;  // two rows fit, a third does not
  std::vector<FakeControlSet*> sets;
  // Capturing by reference works because the factory runs inside LoadControlSets below, while
  // these locals exist. It also fills sets, which is empty until then.
  AddModule("VQFS84RE.DLL", "CMainControlSets", [&] {
    auto* c = new FakeCollection("main");
    for (int i = 0; i < 5; ++i) sets.push_back(c->Add(std::make_unique<FakeControlSet>("s", 6000, i, SIZE{w, h})));
    // One stackable set among five is enough to mark its whole page, as the check on bStackable
    // shows.
    sets[3]->stackable_ = true;
    sets.push_back(c->Add(std::make_unique<FakeControlSet>("n", 6001, 0, SIZE{w, h})));
    return c;
  });
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  ASSERT_TRUE(ui->LoadControlSets(2));
  ui->LayoutPages(ui->SortControlSets());
  struct Expect {
    INT x, y, page, sub;
  } expected[] = {
      {0, 0, 0, 0}, {w + gap, 0, 0, 0}, {0, h + rowGap, 0, 0}, {w + gap, h + rowGap, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0},
  };
  // Sets were given ascending orders, so sorting keeps them in the order of this vector and the
  // expected rows match by index.
  for (size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(sets[i]->x_, expected[i].x) << i;
    EXPECT_EQ(sets[i]->y_, expected[i].y) << i;
    EXPECT_EQ(sets[i]->page_, expected[i].page) << i;
    EXPECT_EQ(sets[i]->sub_, expected[i].sub) << i;
  }
  ASSERT_EQ(ui->Pages().size(), 2u);
  EXPECT_EQ(ui->Pages()[0].nSubPageCount, 2);
  EXPECT_TRUE(ui->Pages()[0].bStackable);
  EXPECT_EQ(ui->Pages()[1].nSubPageCount, 1);
  EXPECT_FALSE(ui->Pages()[1].bStackable);
  EXPECT_EQ(ui->Pages()[1].dwTabId, 6001u);
}

TEST_F(UIManagerTest, BroadcastsSkipTheSenderAndFinishEachCollectionFirst) {
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  pd->records["FeatureSet2"] = Record("VQWM84RE.DLL", "CWm");
  AddModule("VQFS84RE.DLL", "CMainControlSets", Tabs("a", {6000}));
  AddModule("VQWM84RE.DLL", "CWm", Tabs("b", {6001}));
  ASSERT_TRUE(ui->LoadControlSets(2));
  CApiUIManager* api = ui.get();
  log.clear();
  // The return value is the number of collections told. Each gets its After call before the next
  // one hears of the change, so a collection has settled before others react.
  EXPECT_EQ(api->DevModeChanged(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"a.DevModeChanged", "a.AfterDevModeChanged", "b.DevModeChanged",
                                           "b.AfterDevModeChanged"}));
  log.clear();
  // Naming collection a as the sender leaves only b to be told, hence 1.
  EXPECT_EQ(api->PrivateDataChanged(42, api->GetCollections()->ppItems[0]), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"b.PrivateDataChanged(42)"}));
  log.clear();
  EXPECT_EQ(api->InvalidateDevMode(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"a.InvalidateDevMode", "b.InvalidateDevMode"}));
}

// The output-bin query (5/1001) reaches the tabs in the sheet's page order,
// whatever order the collection made them in: the Quick Print page (5999)
// answers before the Basic page (6000), and its answer is taken unless it
// is -1; its -2 (no tray of the type) ends the query as well.
TEST_F(UIManagerTest, ThePluginQueryAsksQuickPrintBeforeBasic) {
  auto* c = new FakeCollection("c");
  FakeControlSet* basic = c->Add(std::make_unique<FakeControlSet>("basic", 6000));
  FakeControlSet* quick = c->Add(std::make_unique<FakeControlSet>("quick", kTabIdQuickPrint));
  // Both sets claim the same id, so nothing but the page order decides which is asked first. Basic
  // is added first to make the two orders differ.
  basic->pluginId_ = quick->pluginId_ = 5;
  AddModule("VQFS84RE.DLL", "CMainControlSets", [c] { return c; });
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  ASSERT_TRUE(ui->LoadControlSets(3));
  ui->LayoutPages(ui->SortControlSets());
  CApiUIManager* api = ui.get();
  const struct {
    INT quick, basic, answer;
  } cases[] = {{2, 1, 2}, {-1, 1, 1}, {-2, 1, -2}, {-1, -2, -2}, {-1, -1, -1}};
  for (const auto& k : cases) {
    quick->pluginAnswer_ = k.quick;
    basic->pluginAnswer_ = k.basic;
    DWORD type = 1;
    EXPECT_EQ(api->GetPluginData(5, &type, 1001), k.answer) << k.quick << " " << k.basic;
  }
}

TEST_F(UIManagerTest, OperationsThatLookForOneControlSet) {
  auto* c = new FakeCollection("c");
  FakeControlSet* dev = c->Add(std::make_unique<FakeControlSet>("dev", 15));
  FakeControlSet* tab3 = c->Add(std::make_unique<FakeControlSet>("tab3", 3));
  FakeControlSet* other = c->Add(std::make_unique<FakeControlSet>("other", 7000));
  FakeControlSet* page3 = c->Add(std::make_unique<FakeControlSet>("page3", 7001));
  other->pluginId_ = 9;
  other->pluginAnswer_ = 5;
  dev->icon_ = 77;
  dev->iconIsHandle_ = true;
  AddModule("VQFS84RE.DLL", "CMainControlSets", [c] { return c; });
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  ASSERT_TRUE(ui->LoadControlSets(3));
  ui->LayoutPages(ui->SortControlSets());  // pages: 3, 15, 7000, 7001
  // The ids 3, 15, 7000 and 7001 make pages 0 to 3, which puts page3 on page 3 while tab3 has tab
  // id 3. EnableGroup(3) further down thus meets one match of each kind.
  ASSERT_EQ(page3->page_, 3);
  CApiUIManager* api = ui.get();
  EXPECT_EQ(api->GetGroupValue(15), 1);
  EXPECT_EQ(api->GetGroupValue(12345), -1);
  // Starts at 9 so that both answers can be told from an untouched byte. The set on page 2 writes
  // nothing, so the later 0 comes from the manager.
  BYTE handle = 9;
  EXPECT_EQ(api->GetPageIcon(1, 0, &handle), 77u);
  EXPECT_EQ(handle, 1);
  EXPECT_EQ(api->GetPageIcon(2, 0, &handle), 0u);
  EXPECT_EQ(handle, 0) << "cleared first";
  // A page that does not exist, with no byte to write to, gives 0.
  EXPECT_EQ(api->GetPageIcon(99, 0, nullptr), 0u);
  EXPECT_EQ(api->GetPluginData(9, nullptr, 0), 5);
  EXPECT_EQ(api->SetPluginData(9, nullptr, 0), 6);
  EXPECT_EQ(api->GetPluginData(10, nullptr, 0), -1);
  log.clear();
  EXPECT_EQ(api->EnableGroup(3, false), 2) << "page 3 and tab id 3";
  EXPECT_EQ(log, (std::vector<std::string>{"tab3.Lock", "page3.Lock"}));
  log.clear();
  api->EnableGroup(3, true);
  EXPECT_EQ(log, (std::vector<std::string>{"tab3.Unlock", "page3.Unlock"}));
  // Only page 3 holds this set, so the refusal must not spread to page 1.
  page3->canApply_ = false;
  EXPECT_FALSE(ui->CanApplyPage(3));
  EXPECT_TRUE(ui->CanApplyPage(1));
  (void)tab3;
}

TEST_F(UIManagerTest, HelpIdsFollowTheCurrentPagesTab) {
  // No control sets are loaded, so this makes three empty page records whose tab ids the test
  // fills in.
  ui->LayoutPages(3);
  ui->Pages()[0].dwTabId = 15;
  ui->Pages()[1].dwTabId = 6003;
  ui->Pages()[2].dwTabId = 20;
  struct Case {
    INT page, helpPage, helpTopic;
  } cases[] = {{0, 15, 9999}, {1, 6003, 6003}, {2, 6002, 9999}};
  for (const Case& c : cases) {
    ui->SetCurrentPage(c.page);
    EXPECT_EQ(ui->GetHelpPageId(), c.helpPage) << c.page;
    EXPECT_EQ(ui->GetHelpTopicId(), c.helpTopic) << c.page;
  }
}

TEST_F(UIManagerTest, SubPageNavigationWalksTheSubPages) {
  auto* c = new FakeCollection("c");
  std::vector<FakeControlSet*> s;
  for (int i = 0; i < 3; ++i) s.push_back(c->Add(std::make_unique<FakeControlSet>("s" + std::to_string(i), 6000, i)));
  AddModule("VQFS84RE.DLL", "CMainControlSets", [c] { return c; });
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  ASSERT_TRUE(ui->LoadControlSets(2));
  ui->LayoutPages(ui->SortControlSets());
  // Spreads the sets over three sub-pages by hand, so the test does not depend on sizes and
  // spilling. The page's count has to be raised to match.
  for (int i = 0; i < 3; ++i) s[i]->SetPageIndex(0, i);
  ui->Pages()[0].nSubPageCount = 3;
  // A non-null number is enough, since the fakes only tell a window from none: null logs Hide,
  // anything else Show.
  ui->Pages()[0].hOverlay = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x6000));
  ui->SetCurrentPage(0);
  ui->OnNextSubPage();
  EXPECT_EQ(ui->Pages()[0].nCurrentSubPage, 1);
  log.clear();
  ui->OnNextSubPage();
  EXPECT_EQ(ui->Pages()[0].nCurrentSubPage, 2);
  // Every set of the page is told, in page order, not just the two that change; s0 is hidden again
  // although it was hidden already.
  EXPECT_EQ(log, (std::vector<std::string>{"s0.Hide", "s1.Hide", "s2.Show"}));
  ui->OnPrevSubPage();
  EXPECT_EQ(ui->Pages()[0].nCurrentSubPage, 1);
  ui->OnPrevSubPage();
  EXPECT_EQ(ui->Pages()[0].nCurrentSubPage, 0);
}

TEST_F(UIManagerTest, DynamicGroupStacksItsControlSetsAndLearnsHowTheDialogClosed) {
  auto* c = new FakeCollection("c");
  FakeControlSet* a = c->Add(std::make_unique<FakeControlSet>("a", 200, 1, SIZE{80, 30}));
  FakeControlSet* b = c->Add(std::make_unique<FakeControlSet>("b", 200, 2, SIZE{80, 20}));
  FakeControlSet* x = c->Add(std::make_unique<FakeControlSet>("x", 200, 1, SIZE{80, 20}));
  a->privateId_ = b->privateId_ = 7;
  x->privateId_ = 8;
  AddModule("VQFS84RE.DLL", "CMainControlSets", [c] { return c; });
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  ASSERT_TRUE(ui->LoadControlSets(2));
  ui->LayoutPages(ui->SortControlSets());
  EXPECT_FALSE(ui->LayoutDynamicPage(nullptr, 9)) << "an empty group";
  // The group is laid out before the dialog is tried. The call fails, yet a and b have their
  // places: b starts below a's 30 plus the row gap, at 36 for a base height of 16. x belongs to
  // group 8 and keeps its -1.
  EXPECT_FALSE(ui->LayoutDynamicPage(nullptr, 7)) << "the library has no dialog template";
  EXPECT_EQ(a->y_, 0);
  EXPECT_EQ(b->y_, 30 + HIWORD(GetDialogBaseUnits()) * 3 / 8);
  EXPECT_EQ(x->y_, -1);
  log.clear();
  // No dialog can run here, so the test makes the dialog's calls itself in their order: init,
  // result, close. The result must be set before the close, which passes it on to the sets.
  ui->OnDynamicPageInit(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5000)));
  EXPECT_EQ(ui->GetActivePageWindow(), reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5000)));
  ui->SetDynamicResult(false);
  ui->OnDynamicPageClose();
  EXPECT_EQ(log, (std::vector<std::string>{"a.Show", "b.Show", "a.SetExpanded(0)", "b.SetExpanded(0)"}));
  EXPECT_EQ(ui->GetActivePageWindow(), nullptr);
}

TEST_F(UIManagerTest, KeptValuesAndTheWesternLanguageTest) {
  CApiUIManager* api = ui.get();
  api->SetTabFlag(true);
  EXPECT_TRUE(api->GetTabFlag());
  api->SetDialogState(true);
  EXPECT_TRUE(api->GetDialogState());
  EXPECT_EQ(api->GetPlatform(), 2);
  EXPECT_TRUE(api->WaitBusy());
  EXPECT_EQ(api->GetPrinterData(), pd);
  EXPECT_FALSE(api->OwnsPrinterData());
  EXPECT_EQ(api->GetReservedWindow(), nullptr);
  EXPECT_EQ(api->GetPrinterHandle(), nullptr);
  // The mode is kept even though the call fails; the next line reads it back.
  EXPECT_FALSE(api->InitPropertyPage(nullptr, 0, 5)) << "no page window, no page";
  EXPECT_EQ(api->GetPageMode(), 5);
  struct Case {
    WORD lang;
    bool western;
  } cases[] = {{0x0407, true}, {0x0409, true}, {0x040C, true}, {0x0C0C, false}, {0x0416, true},
               {0x0816, false}, {0x0411, false}, {0x0413, true}, {0x0410, true}, {0x040A, true}};
  for (const Case& c : cases) {
    pd->language = c.lang;
    EXPECT_EQ(ui->IsWesternUILanguage(), c.western) << std::hex << c.lang;
  }
}

TEST_F(UIManagerTest, TheDestructorDeletesTheCollectionsBeforeFreeingTheirLibraries) {
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  pd->records["FeatureSet2"] = Record("VQWM84RE.DLL", "CWm");
  HMODULE h1 = AddModule("VQFS84RE.DLL", "CMainControlSets", Tabs("a", {6000}));
  HMODULE h2 = AddModule("VQWM84RE.DLL", "CWm", Tabs("b", {6001}));
  ASSERT_TRUE(ui->LoadControlSets(2));
  log.clear();
  ui.reset();
  // A collection's destructor is code in its library, so every collection must be gone before a
  // library is freed. Both steps go backwards: b before a, then handle 0x2000 ("Free 8192") before
  // 0x1000 ("Free 4096").
  EXPECT_EQ(log, (std::vector<std::string>{"b.~", "a.~", "Free " + std::to_string(reinterpret_cast<uintptr_t>(h2)),
                                           "Free " + std::to_string(reinterpret_cast<uintptr_t>(h1))}));
  EXPECT_EQ(FakeCollection::alive, 0);
}

TEST(UIManagerClass, TheOverlayClassIsRegisteredWhileAManagerLives) {
  // Compared with the count at the start, not with 0, so the test does not depend on managers that
  // exist elsewhere in the process.
  const int before = CUIManager::WndClassUseCount();
  {
    CUIManager a(nullptr, 2);
    CUIManager b(nullptr, 2);
    EXPECT_EQ(CUIManager::WndClassUseCount(), before + 2);
  }
  EXPECT_EQ(CUIManager::WndClassUseCount(), before);
  CUIManager none(nullptr, 7);
  EXPECT_EQ(CUIManager::WndClassUseCount(), before) << "other platform codes register nothing";
}

}  // namespace

// The help call a page's help request makes, as the help stand-in logs it.
std::string HelpCallOf(CUIManager& ui, DWORD dwTabId) {
  zv::ui::PageRecord page{};
  page.dwTabId = dwTabId;
  // Replaces all pages with this one, so page index 0 in OnHelp is the tab under test.
  ui.Pages().assign(1, page);
  zv::ui::ClearCallLog();
  EXPECT_EQ(ui.OnHelp(0), 0);
  std::string calls;
  // Joins every help call in the log, so a second call or none at all also fails the comparison;
  // other logged calls are left out.
  for (const auto& c : zv::ui::ReadCallLog())
    if (c.name == "HtmlHelpW" || c.name == "WinHelpW") calls += c.name + "(" + c.args + ")";
  return calls;
}

TEST_F(UIManagerTest, PageHelpOpensTheTabsTopicInTheModelsOrTheLiteHelpFile) {
  pd->records["FeatureSet1"] = Record("VQFS84RE.DLL", "CMainControlSets");
  pd->records["FeatureSet2"] = Record("VQLT84RE.DLL", "CLiteControlSets");
  AddModule("VQFS84RE.DLL", "CMainControlSets", Tabs("main", {6000}));
  AddModule("VQLT84RE.DLL", "CLiteControlSets", Tabs("lite", {5999}));
  ASSERT_TRUE(ui->LoadControlSets(2));
  // Each row compares the whole call: function, file and topic. Lite mode turns VQWTEN84.CHM into
  // VQLHEN84.CHM and keeps the rest of the name. The topic depends on the file as well: tab 3 gets
  // 14 there but 576 in VQiTJA84.CHM.
  const struct {
    bool lite;
    const char16_t* helpFile;
    WORD language;
    DWORD tab;
    std::string expected;
  } cases[] = {
      {false, u"VQWTEN84.CHM", 0x0409, 6000, "HtmlHelpW(caller 0x0, file \"C:\\Drivers\\VQWTEN84.CHM\", command 0xf, id 1)"},
      {false, u"VQWTEN84.CHM", 0x0409, 4, "HtmlHelpW(caller 0x0, file \"C:\\Drivers\\VQWTEN84.CHM\", command 0xf, id 300)"},
      {false, u"VQWTEN84.CHM", 0x0409, 11, "HtmlHelpW(caller 0x0, file \"C:\\Drivers\\VQWTEN84.CHM\", command 0xf, id 513)"},
      // Tab 14 takes 576 only when the name holds both spellings.
      {false, u"VQWTEN84.CHM", 0x0409, 14, "HtmlHelpW(caller 0x0, file \"C:\\Drivers\\VQWTEN84.CHM\", command 0xf, id 39)"},
      {false, u"VQEnEN84.chm", 0x0409, 14, "HtmlHelpW(caller 0x0, file \"C:\\Drivers\\VQEnEN84.chm\", command 0xf, id 576)"},
      // An older help file goes to WinHelp by its bare name, lite or not.
      {false, u"VQWTEN84.HLP", 0x0409, 2, "WinHelpW(window 0x0, file \"VQWTEN84.HLP\", command 0x1, id 10)"},
      {true, u"VQWTEN84.HLP", 0x0409, 2, "WinHelpW(window 0x0, file \"VQWTEN84.HLP\", command 0x1, id 10)"},
      {true, u"VQWTEN84.CHM", 0x0409, 3, "HtmlHelpW(caller 0x0, file \"C:\\Drivers\\VQLHEN84.CHM\", command 0xf, id 14)"},
      // Japanese without an English name: the third character becomes "i".
      {true, u"VQWTJA84.CHM", 0x0411, 3, "HtmlHelpW(caller 0x0, file \"C:\\Drivers\\VQiTJA84.CHM\", command 0xf, id 576)"},
      {true, u"VQWTEN84.CHM", 0x0411, 3, "HtmlHelpW(caller 0x0, file \"C:\\Drivers\\VQLHEN84.CHM\", command 0xf, id 14)"},
  };
  for (const auto& c : cases) {
    pd->setup_.dwOptionFlags = c.lite ? (1u << 14) : 0;
    // Loads again for each row because the lite flag takes effect only while loading. This is
    // possible here because Tabs makes new collections every time.
    ASSERT_TRUE(ui->LoadControlSets(2));
    ASSERT_EQ(ui->IsLite(), c.lite);
    pd->helpFile = c.helpFile;
    pd->language = c.language;
    EXPECT_EQ(HelpCallOf(*ui, c.tab), c.expected) << c.tab;
  }
}
