// The preview panel window, hosted over the stand-in resource module and
// driven through the platform's test driver: template choice, creation and
// its failure, the picture tab and its pages, the PDL picture with hover and
// click, the preview toggle, the commands, the panel switch and the entry
// order of the virtual operations. PNG snapshots go to
// <build>/snapshots/panel/window-*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/printer_setup.h"
#include "framework/ui/draw_log.h"
#include "framework/ui/picture_draw_log.h"
#include "platform/commctrl_tab.h"
#include "platform/loader.h"
#include "platform/prsht.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "devmode_merge_support.h"
#include "platform/commctrl_listview.h"
#include "platform/registry.h"
#include "panel_fixture.h"
#include "tests/tab_test_support.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"
#include "uifeat/panel_3d.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"
#include "uifeat/pdl_setting_dlg.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "vtable_slots.h"

namespace {

using tabtest::RecordingUIManager;
using tabtest::TabPrinterData;

// A printer whose driver name, connection, permissions, printer values and
// loaded setup the test chooses; the model is the framework's fixture model.
class PanelPrinterData : public TabPrinterData {
 public:
  std::u16string driverName = u"Morvade C4535 PCL";
  bool bLocal = true;
  bool bWrite = true;
  bool bUniversal = false;
  bool bNoDevMode = false;
  bool bHasHideValue = false;
  DWORD dwHideValue = 0;
  bool bHasLoadedSetup = true;
  alignas(8) PRINTER_SETUP loaded{};

  PanelPrinterData() {
    std::vector<BYTE> image;
    mdtest::CompileFixtureModel(image);
    model = image;
    if (!model.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
  }
  LPCWSTR GetDriverName() override { return driverName.c_str(); }
  // The settings list keeps its expand state under the printer's name.
  LPCWSTR GetPrinterName() override { return u"Panel Window Printer"; }
  bool IsLocalConnection() override { return bLocal; }
  bool HasWritePermission() override { return bWrite; }
  BYTE GetUniversalDriverFlag() override { return bUniversal ? 1 : 0; }
  DEVMODEW* GetDevModeW() override { return bNoDevMode ? nullptr : TabPrinterData::GetDevModeW(); }
  PRINTER_SETUP* GetLoadedPrinterSetup() override { return bHasLoadedSetup ? &loaded : nullptr; }
  // Printer values the test gives (the custom paper list).
  std::map<std::string, std::vector<BYTE>> values;
  // The module names asked for by IsModuleInstalled.
  std::vector<std::string> modulesAsked;
  // The profile module: installed when the test puts it in the driver
  // folder under its pattern's name (no module manager resolves it here).
  bool bProfileModule = false;
  std::u16string driverFolder;
  bool bClient = false;
  bool IsModuleInstalled(LPCSTR pszName) override {
    modulesAsked.push_back(pszName ? pszName : "");
    return bProfileModule && pszName && std::strcmp(pszName, "VQPF60_%s.dll") == 0;
  }
  LPCWSTR GetDriverDirectory() override {
    return driverFolder.empty() ? TabPrinterData::GetDriverDirectory() : driverFolder.c_str();
  }
  bool IsThisClient() override { return bClient; }
  int pdlSaves = 0;
  void SavePrinterSetupPDLToPrivateData() override {
    ++pdlSaves;
    TabPrinterData::SavePrinterSetupPDLToPrivateData();
  }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (auto it = values.find(pszName); it != values.end()) {
      if (!pcb) return false;
      const DWORD n = static_cast<DWORD>(it->second.size());
      if (pData) std::memcpy(pData, it->second.data(), std::min(n, *pcb));
      const bool ok = !pData || *pcb >= n;
      *pcb = n;
      return ok;
    }
    if (std::strcmp(pszName, "ZvHideLowerPanel") == 0) {
      if (!bHasHideValue || !pData || !pcb || *pcb < sizeof(DWORD)) return false;
      std::memcpy(pData, &dwHideValue, sizeof(DWORD));
      *pcb = sizeof(DWORD);
      return true;
    }
    return TabPrinterData::GetPrinterRegData(pszName, pData, pcb);
  }
  DWORD HeaderDword(DWORD offset) {
    DWORD v = 0;
    if (ModelDataRecord* h = GetModelHeader()) std::memcpy(&v, reinterpret_cast<BYTE*>(h) + offset, 4);
    return v;
  }
  void SetHeaderDword(DWORD offset, DWORD v) {
    ModelDataRecord* h = GetModelHeader();
    ASSERT_NE(h, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(h) + offset, &v, 4);
  }
  // Sets a flag of the model header by its name.
  void SetHeaderFlag(ModelHeaderFlag flag) { SetHeaderDword(flag.offset, HeaderDword(flag.offset) | (1u << flag.bit)); }
  DWORD& SetupFlags() { return *reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(&setup) + 16); }

 private:
  std::vector<BYTE> model;
};

// The sheet's active page: it notes every page notification it receives
// with the toggle byte of pdMain at that moment.
struct PageNote {
  UINT_PTR idFrom;
  INT code;
  LPARAM lParam;
  BYTE bPreview;
};
std::vector<PageNote> g_notes;
PDMAIN* g_pNotedMain = nullptr;

// Set: the page refuses to be left (it answers PSN_KILLACTIVE with TRUE).
bool g_bRefuseLeave = false;

LRESULT ActivePageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_NOTIFY && lParam) {
    const auto* p = reinterpret_cast<const PSHNOTIFY*>(lParam);
    g_notes.push_back({p->hdr.idFrom, static_cast<INT>(p->hdr.code), p->lParam,
                       g_pNotedMain ? g_pNotedMain->bPreview : BYTE{0xFF}});
    if (g_bRefuseLeave && p->hdr.code == static_cast<UINT>(PSN_KILLACTIVE)) SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, TRUE);
    return 0;
  }
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

HWND MakeWindow(const char16_t* cls, WNDPROC proc, HWND hParent, DWORD style, int x, int y, int cx, int cy) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  wc.cbWndExtra = DLGWINDOWEXTRA;  // the page answers notifications in its message result
  RegisterClassExW(&wc);
  return CreateWindowExW(0, cls, u"", style, x, y, cx, cy, hParent, nullptr, nullptr, nullptr);
}

// A sheet window with an active page and a host for the panel.
struct World {
  PanelPrinterData pd;
  RecordingUIManager manager;
  CMainControlSets sets{nullptr};
  HWND hSheet = nullptr, hActive = nullptr, hHost = nullptr;

  World() {
    pd.strings[8351] = u"Show &preview";
    pd.strings[8522] = u"Save &As...";
    pd.strings[8523] = u"&Profiles...";
    // The two lines the device page shows without a 3-D picture.
    pd.strings[25] = u"The device picture";
    pd.strings[26] = u"cannot be shown.";
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    sets.SetUIManager(&manager);
    hSheet = MakeWindow(u"ZvPanelTestSheet", DefWindowProcW, nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 640, 800);
    hActive = MakeWindow(u"ZvPanelTestPage", ActivePageProc, hSheet, WS_CHILD | WS_VISIBLE, 0, 0, 600, 300);
    hHost = MakeWindow(u"ZvPanelTestHost", DefWindowProcW, hSheet, WS_CHILD | WS_VISIBLE, 6, 310, 620, 480);
    manager.hActivePage = hActive;
    g_notes.clear();
    g_pNotedMain = pd.Main();
  }
  ~World() {
    g_pNotedMain = nullptr;
    manager.hActivePage = nullptr;
    if (IsWindow(hSheet)) DestroyWindow(hSheet);
  }
  std::unique_ptr<CPanelDlg> Make() { return std::make_unique<CPanelDlg>(hHost, pd.Main(), &sets); }
  INT Create(CPanelDlg& panel) { return panel.Create(hHost, pd.Main(), &sets); }
};

struct Setting {
  Setting(const char* name, const std::string& value) : name_(name) { zv::settings::Set(name, value); }
  ~Setting() { zv::settings::Clear(name_); }
  const char* name_;
};

std::vector<LPARAM> TabItems(HWND hTab) {
  std::vector<LPARAM> items;
  const INT n = static_cast<INT>(SendMessageW(hTab, TCM_GETITEMCOUNT, 0, 0));
  for (INT i = 0; i < n; ++i) {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    SendMessageW(hTab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    items.push_back(item.lParam);
  }
  return items;
}

void Snapshot(HWND hWnd, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(hWnd, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("panel", "window-" + name, view).empty()) << name;
}

// The PDL pictures drawn into control 1009 since the log was cleared.
std::vector<UINT> PdlPicturesDrawn() {
  std::vector<UINT> ids;
  for (const zv::ui::PictureDrawNote& n : zv::ui::ReadPictureDrawLog())
    if (n.nCtrlId == CPanelDlg::kPdlPicture) ids.push_back(n.nPictureId);
  return ids;
}

POINT CentreOf(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// ---- Template choice -------------------------------------------------------------


// The PDL setting dialog the PDL picture opens is cancelled as soon as it
// is up (a message box of a failed module binding may come up first).
struct CancelPdlDialog {
  zvtest::ModalScript script;
  CancelPdlDialog() {
    for (int i = 0; i < 2; ++i)
      script.Then([](HWND h) {
        if (GetDlgItem(h, PDLSettingDlg::kPdlList)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
      });
  }
};

TEST(PanelWindow, TemplateFollowsLanguageDriverScreenAndLowerPanelValue) {
  struct Case {
    const char* what;
    WORD wLanguage;
    WORD wOverride;  // 0: no setup override
    const char16_t* driver;
    int height, dpi;
    int hideValue;  // -1: absent
    bool bSetupBit25;
    UINT expected;
  };
  const Case cases[] = {
      {"German", 7, 0, u"Morvade C4535 PCL", 1080, 96, -1, false, 11220},
      {"English", 9, 0, u"Morvade C4535 PCL", 1080, 96, -1, false, 11792},
      {"Dutch by the setup override", 9, 0x0413, u"Morvade C4535 PCL", 1080, 96, -1, false, 11220},
      {"Japanese", 17, 0, u"Morvade C4535 PCL", 1080, 96, -1, false, 11792},
      {"German generic", 7, 0, u"Morvade Generic PCL6", 1080, 96, -1, false, 11709},
      {"English generic in capitals", 9, 0, u"Morvade GENERIC", 1080, 96, -1, false, 11795},
      {"screen 768 high", 9, 0, u"Morvade C4535 PCL", 768, 96, -1, false, 11795},
      {"1296 pixels at 144 dpi are 864", 9, 0, u"Morvade C4535 PCL", 1296, 144, -1, false, 11792},
      {"1294 pixels at 144 dpi are 863", 9, 0, u"Morvade C4535 PCL", 1294, 144, -1, false, 11795},
      {"value absent, setup bit 25", 9, 0, u"Morvade C4535 PCL", 1080, 96, -1, true, 11795},
      {"value 0 over setup bit 25", 9, 0, u"Morvade C4535 PCL", 1080, 96, 0, true, 11792},
      {"value 1", 7, 0, u"Morvade C4535 PCL", 1080, 96, 1, false, 11709},
  };
  for (const Case& c : cases) {
    Setting height(zv::screen::kHeightSetting, std::to_string(c.height));
    Setting dpi(zv::screen::kDpiSetting, std::to_string(c.dpi));
    World w;
    w.pd.wLanguage = c.wLanguage;
    if (c.wOverride) {
      w.pd.setup.bUserSetChange = 1;
      w.pd.setup.dwUserLangID = c.wOverride;
    }
    w.pd.driverName = c.driver;
    w.pd.bHasHideValue = c.hideValue >= 0;
    w.pd.dwHideValue = static_cast<DWORD>(c.hideValue < 0 ? 0 : c.hideValue);
    if (c.bSetupBit25) w.pd.SetupFlags() |= 1u << 25;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0) << c.what;
    EXPECT_EQ(panel->GetTemplateId(), c.expected) << c.what;
    const bool bSmall = CPanelDlg::IsSmallTemplate(c.expected);
    HWND hPanel = panel->GetPanelWindow();
    // The small form has no tab, no list and no picture page; its PDL
    // picture lies on the panel.
    EXPECT_EQ(GetDlgItem(hPanel, CPanelDlg::kPictureTab) == nullptr, bSmall) << c.what;
    EXPECT_EQ(GetDlgItem(hPanel, CPanelDlg::kSettingsList) == nullptr, bSmall) << c.what;
    EXPECT_EQ(panel->GetPicturePageWindow() == nullptr, bSmall) << c.what;
    EXPECT_EQ(GetDlgItem(hPanel, CPanelDlg::kPdlPicture) != nullptr, bSmall) << c.what;
    EXPECT_EQ(panel->IsLowerPanelHiddenFlag(), c.hideValue > 0 || (c.hideValue < 0 && c.bSetupBit25)) << c.what;
  }
}

// ---- Creation ----------------------------------------------------------------------

TEST(PanelWindow, CreateShowsThePanelOnceAndASecondCreateMakesNothing) {
  World w;
  auto panel = w.Make();
  EXPECT_FALSE(panel->IsCreated());
  EXPECT_EQ(w.Create(*panel), 0);
  EXPECT_TRUE(panel->IsCreated());
  EXPECT_TRUE(panel->IsShown());
  HWND hPanel = panel->GetPanelWindow();
  ASSERT_NE(hPanel, nullptr);
  EXPECT_EQ(GetParent(hPanel), w.hHost);
  EXPECT_TRUE(IsWindowVisible(hPanel));
  EXPECT_EQ(w.Create(*panel), 1);
  EXPECT_EQ(panel->GetPanelWindow(), hPanel);
  EXPECT_EQ(GetWindow(hPanel, GW_HWNDNEXT), nullptr) << "a second panel window was made";
  // The captions come from the resource module's strings.
  EXPECT_EQ(zv::ui::Text(GetDlgItem(hPanel, CPanelDlg::kPreviewToggle)), u"Show &preview");
  Snapshot(w.hSheet, "full");
}

TEST(PanelWindow, FailedInitialisationLeavesNoWindowAndNoCreatedPanel) {
  World w;
  w.pd.bNoDevMode = true;
  auto panel = w.Make();
  EXPECT_EQ(w.Create(*panel), 1);
  EXPECT_FALSE(panel->IsCreated());
  EXPECT_EQ(panel->GetPanelWindow(), nullptr);
  EXPECT_EQ(GetWindow(w.hHost, GW_CHILD), nullptr);
  panel->Show();
  EXPECT_FALSE(panel->IsShown());
}

TEST(PanelWindow, ShowHideAndDestroy) {
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hPanel = panel->GetPanelWindow();
  panel->Hide();
  EXPECT_FALSE(panel->IsShown());
  EXPECT_FALSE(IsWindowVisible(hPanel));
  panel->Show();
  EXPECT_TRUE(panel->IsShown());
  EXPECT_TRUE(IsWindowVisible(hPanel));
  EXPECT_EQ(panel->OnDestroy(nullptr, 0, 0), 1);
  EXPECT_EQ(panel->GetPanelWindow(), nullptr);
  EXPECT_FALSE(IsWindow(hPanel));
  EXPECT_TRUE(panel->IsCreated());
}

TEST(PanelWindow, DeletingThePanelTakesItsWindowAlong) {
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hPanel = panel->GetPanelWindow();
  HWND hArea = GetDlgItem(panel->GetPicturePageWindow(), CPanelDlg::kPictureArea);
  ASSERT_NE(hArea, nullptr);
  panel.reset();
  EXPECT_FALSE(IsWindow(hPanel));
  EXPECT_FALSE(IsWindow(hArea));
}

TEST(PanelWindow, CloseCommandDestroysTheWindowButKeepsTheObject) {
  for (WORD id : {WORD{1}, WORD{2}}) {
    World w;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    HWND hPanel = panel->GetPanelWindow();
    SendMessageW(hPanel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(hPanel)) << id;
    EXPECT_TRUE(panel->IsCreated()) << id;
  }
}

// ---- Picture tab -------------------------------------------------------------------

TEST(PanelWindow, TabItemsAndFirstPageFollowTheDriverAndTheModel) {
  struct Case {
    const char* what;
    bool bUniversal;
    bool bNoImagePreview;
    std::vector<LPARAM> items;
    INT firstPage;
  };
  const Case cases[] = {
      {"named driver", false, false, {0, 1, 2}, 0},
      {"universal driver", true, false, {1, 2}, 1},
      {"no image preview", false, true, {0, 1}, 0},
      {"universal without image preview", true, true, {1}, 1},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.bUniversal = c.bUniversal;
    constexpr ModelHeaderBits kUiType = model_header::kColourUiTypeBits;
    if (c.bNoImagePreview) w.pd.SetHeaderDword(kUiType.offset, kUiType.In(w.pd.HeaderDword(kUiType.offset), 1));
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0) << c.what;
    HWND hTab = panel->GetTabWindow();
    ASSERT_NE(hTab, nullptr) << c.what;
    EXPECT_EQ(TabItems(hTab), c.items) << c.what;
    EXPECT_EQ(panel->GetPicturePage(), c.firstPage) << c.what;
    EXPECT_EQ(SendMessageW(hTab, TCM_GETCURSEL, 0, 0), 0) << c.what;
    // The page opens one pixel right of the first item.
    RECT rcItem{};
    SendMessageW(hTab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rcItem));
    RECT rcPage = zv::ui::WindowRect(panel->GetPicturePageWindow());
    POINT ptPage{rcPage.left, rcPage.top};
    ScreenToClient(panel->GetPanelWindow(), &ptPage);
    rcPage.left = ptPage.x;
    rcPage.top = ptPage.y;
    EXPECT_EQ(rcPage.left, rcItem.right + 1) << c.what;
    EXPECT_EQ(rcPage.top, rcItem.top) << c.what;

    // Switching by operation: the device page only for a named driver, the
    // image page only with an image preview.
    panel->ShowDevicePage();
    EXPECT_EQ(panel->GetPicturePage(), c.bUniversal ? 1 : 0) << c.what;
    panel->ShowImagePage();
    EXPECT_EQ(panel->GetPicturePage(), c.bNoImagePreview ? (c.bUniversal ? 1 : 0) : 2) << c.what;
    panel->ShowLayoutPage();
    EXPECT_EQ(panel->GetPicturePage(), 1) << c.what;
    EXPECT_TRUE(panel->IsPosterMode()) << c.what;
    EXPECT_EQ(TabItems(hTab)[static_cast<size_t>(SendMessageW(hTab, TCM_GETCURSEL, 0, 0))], 1) << c.what;
    EXPECT_EQ(panel->FindTabIndex(7), -1) << c.what;
  }
}

TEST(PanelWindow, ClickingATabItemSwitchesThePicture) {
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hTab = panel->GetTabWindow();
  ASSERT_NE(hTab, nullptr);
  Snapshot(w.hSheet, "device");
  ASSERT_TRUE(zv::ui::ClickTab(hTab, 1));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(panel->GetPicturePage(), 1);
  Snapshot(w.hSheet, "layout");
  ASSERT_TRUE(zv::ui::ClickTab(hTab, 2));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(panel->GetPicturePage(), 2);
  ASSERT_TRUE(zv::ui::ClickTab(hTab, 0));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(panel->GetPicturePage(), 0);
}

TEST(PanelWindow, LayoutImageInPosterModeSwitchesOnlyWhenTheTilingChanged) {
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  EXPECT_EQ(panel->GetShownPosterTiling(), 0u);
  panel->ShowLayoutImage(true);  // 0x00010001 against 0: switches
  EXPECT_EQ(panel->GetPicturePage(), 1);
  EXPECT_EQ(panel->GetShownPosterTiling(), 0x00010001u);
  panel->ShowDevicePage();
  panel->ShowLayoutImage(true);  // the same tiling: stays
  EXPECT_EQ(panel->GetPicturePage(), 0);
  panel->SetPosterTiling(0x00020002);
  panel->ShowLayoutImage(true);
  EXPECT_EQ(panel->GetPicturePage(), 1);
  EXPECT_EQ(panel->GetShownPosterTiling(), 0x00020002u);
  panel->ShowDevicePage();
  EXPECT_FALSE(panel->IsPosterMode());
  panel->ShowLayoutImage(false);
  EXPECT_EQ(panel->GetPicturePage(), 1);
  EXPECT_FALSE(panel->IsPosterMode());
}

// The layout page of the panel window in its special modes: the poster's
// sample picture cut into tiles on the page itself, and the booklet sheet
// with its fold.
TEST(PanelWindow, LayoutPageShowsPosterTilesAndTheBookletFold) {
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  panel->SetPosterTiling(0x00020002);
  panel->ShowLayoutPage();
  ASSERT_TRUE(panel->IsPosterMode());
  Snapshot(w.hSheet, "layout-poster-2x2");
  std::vector<uint32_t> pixels;
  int cx = 0, cy = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &pixels, &cx, &cy));
  // The sample's sky blue somewhere on the page: the tiles were drawn.
  auto skyish = [](uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b > 200 && r < 160 && g > 140 && g < 220;
  };
  size_t sky = 0;
  for (uint32_t p : pixels)
    if (skyish(p)) ++sky;
  EXPECT_GT(sky, 1000u);
  // Booklet wins over the poster: the sheet is folded, no tile is shown.
  w.pd.Main()->Booklet.wFlags = 1;
  w.pd.Main()->Nup.wPagesPerSheet = 1;
  w.pd.Main()->Scale.wScalePercent = 100;
  panel->UpdateDocumentView();
  Snapshot(w.hSheet, "layout-booklet");
  ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &pixels, &cx, &cy));
  size_t red = 0;
  sky = 0;
  for (uint32_t p : pixels) {
    if ((p & 0xFFFFFF) == 0xC71F30) ++red;
    if (skyish(p)) ++sky;
  }
  EXPECT_GT(red, 20u);
  EXPECT_EQ(sky, 0u);
}

// The layout picture painted after other pictures (and the device page
// without 3-D after itself) shows what a panel painting it first shows.
TEST(PanelWindow, ALayoutPaintedAfterOthersShowsWhatAFirstPaintShows) {
  auto duplex = [](World& w) {
    w.pd.Main()->Duplex.wFlags = 1;
    w.pd.Main()->Nup.wPagesPerSheet = 1;
    w.pd.Main()->Scale.wScalePercent = 100;
  };
  std::vector<uint32_t> first, after;
  int cx = 0, cy = 0;
  {
    World w;
    duplex(w);
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    panel->ShowLayoutPage();
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &first, &cx, &cy));
  }
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  // The device page twice, then the booklet's wider sheet, then duplex.
  panel->ShowDevicePage();
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> device;
  ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &device, &cx, &cy));
  InvalidateRect(panel->GetPicturePageWindow(), nullptr, TRUE);
  zv::ui::PumpUntilIdle();
  ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &after, &cx, &cy));
  EXPECT_TRUE(after == device) << "the device page painted again";
  duplex(w);
  w.pd.Main()->Booklet.wFlags = 1;
  panel->ShowLayoutPage();
  zv::ui::PumpUntilIdle();
  w.pd.Main()->Booklet.wFlags = 0;
  panel->UpdateDocumentView();
  zv::ui::PumpUntilIdle();
  ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &after, &cx, &cy));
  ASSERT_EQ(after.size(), first.size());
  size_t differ = 0;
  for (size_t i = 0; i < first.size(); ++i)
    if (first[i] != after[i]) ++differ;
  EXPECT_EQ(differ, 0u);
}

// A layout picture painted again shows what a first paint of its settings
// shows: the same settings again, other settings, and the first ones back.
TEST(PanelWindow, ALayoutPaintedAgainShowsWhatAFirstPaintOfItsSettingsShows) {
  struct Settings {
    const char* what;
    WORD wPagesPerSheet, wDuplex, wBooklet;
  };
  const Settings steps[] = {
      {"plain", 1, 0, 0},     {"plain again", 1, 0, 0}, {"four up", 4, 0, 0},
      {"plain back", 1, 0, 0}, {"duplex", 1, 1, 0},     {"two up duplex", 2, 1, 0},
      {"booklet", 1, 0, 1},   {"plain at last", 1, 0, 0},
  };
  auto apply = [](World& w, const Settings& st) {
    w.pd.Main()->Nup.wPagesPerSheet = st.wPagesPerSheet;
    w.pd.Main()->Duplex.wFlags = st.wDuplex;
    w.pd.Main()->Booklet.wFlags = st.wBooklet;
    w.pd.Main()->Scale.wScalePercent = 100;
  };
  World kept;
  auto keptPanel = kept.Make();
  ASSERT_EQ(kept.Create(*keptPanel), 0);
  keptPanel->ShowLayoutPage();
  zv::ui::PumpUntilIdle();
  for (const Settings& st : steps) {
    std::vector<uint32_t> first, again;
    int cx = 0, cy = 0;
    {
      World w;
      apply(w, st);
      auto panel = w.Make();
      ASSERT_EQ(w.Create(*panel), 0);
      panel->ShowLayoutPage();
      zv::ui::PumpUntilIdle();
      ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &first, &cx, &cy));
    }
    apply(kept, st);
    keptPanel->UpdateDocumentView();
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(zv::ui::SnapshotPixels(kept.hSheet, false, &again, &cx, &cy));
    ASSERT_EQ(again.size(), first.size()) << st.what;
    size_t differ = 0;
    for (size_t i = 0; i < first.size(); ++i)
      if (first[i] != again[i]) ++differ;
    EXPECT_EQ(differ, 0u) << st.what;
  }
}

// ---- The profile buttons --------------------------------------------------------------

// The profile module of the build, put in a driver folder of its own under
// the name its pattern gives when no module manager resolves it.
class ProfileFolder {
 public:
  ProfileFolder() {
    char tmpl[] = "/tmp/zvtest.panelprofile.XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    std::ifstream in(std::string(ZV_MODULE_DIR) + "/VQPF84RE.DLL", std::ios::binary);
    std::ofstream out(dir_ + "/VQPF60_%s.dll", std::ios::binary);
    out << in.rdbuf();
    ok_ = in.good() && out.good();
  }
  ~ProfileFolder() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool ok() const { return ok_; }
  std::u16string Folder() const { return zv::Utf8ToUtf16(dir_ + "/"); }
  // The printer of the world has the module installed in this folder.
  void Install(PanelPrinterData& pd) const {
    pd.bProfileModule = true;
    pd.driverFolder = Folder();
  }

 private:
  std::string dir_;
  bool ok_ = false;
};

// Closes a dialog of the profile module that a run opens (the module's
// dialogs are answered: Cancel).
void CancelProfileDialogs(zv::ui::InLoop& loop, HWND hSheet) {
  loop.Then([hSheet] {
    HWND h = GetActiveWindow();
    if (h && h != hSheet && GetParent(h) != hSheet) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST(PanelWindow, SaveButtonFollowsTheProfileCountAndTheUsersStore) {
  ProfileFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* what;
    DWORD count;
    bool client, perUser, write;
    bool enabled;
  };
  const Case cases[] = {
      {"25 profiles", 25, false, false, true, true},
      {"26 profiles", 26, false, false, true, false},
      {"none yet", 0, false, false, true, true},
      {"a client without per-user profiles", 3, true, false, true, false},
      {"a client with per-user profiles", 3, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    folder.Install(w.pd);
    w.pd.bClient = c.client;
    w.pd.Main()->bProfilesPerUser = c.perUser ? 1 : 0;
    const DWORD count = c.count;
    w.pd.values["ZvProfileCount"].assign(reinterpret_cast<const BYTE*>(&count),
                                         reinterpret_cast<const BYTE*>(&count) + sizeof(count));
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    HWND hPanel = panel->GetPanelWindow();
    ASSERT_NE(panel->GetProfileLinks(), nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(hPanel, CPanelDlg::kProfileButton)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hPanel, CPanelDlg::kProfileButton)));
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(hPanel, CPanelDlg::kSaveAsProfileButton)) != 0, c.enabled);
    if (&c == cases) Snapshot(w.hSheet, "profile-buttons");
  }
  // Without write permission the update leaves the button as it is.
  World w;
  folder.Install(w.pd);
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hSave = GetDlgItem(panel->GetPanelWindow(), CPanelDlg::kSaveAsProfileButton);
  EnableWindow(hSave, FALSE);
  w.pd.bWrite = false;
  panel->UpdateProfileButtons();
  EXPECT_FALSE(IsWindowEnabled(hSave));
  EnableWindow(hSave, TRUE);
  const DWORD many = 30;
  w.pd.values["ZvProfileCount"].assign(reinterpret_cast<const BYTE*>(&many),
                                       reinterpret_cast<const BYTE*>(&many) + sizeof(many));
  panel->UpdateProfileButtons();
  EXPECT_TRUE(IsWindowEnabled(hSave));
}

TEST(PanelWindow, ProfileButtonsWithoutTheModuleAreDisabled) {
  World w;
  w.pd.bProfileModule = true;  // installed, but not in the driver folder
  w.pd.driverFolder = u"/nonexistent-zv-folder/";
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hPanel = panel->GetPanelWindow();
  EXPECT_EQ(panel->GetProfileLinks(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPanel, CPanelDlg::kProfileButton)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPanel, CPanelDlg::kSaveAsProfileButton)));
  g_notes.clear();
  EXPECT_FALSE(panel->OnProfile());
  EXPECT_FALSE(panel->OnSaveAsProfile());
}

// Both buttons: the page stores its controls, the dialog runs, the page
// shows the settings again with the button's id; a page that refuses to be
// left gets no dialog and no PSN_SETACTIVE. The save button keeps the two
// profile flags as they were.
TEST(PanelWindow, ProfileButtonsNotifyThePageAroundTheirDialogs) {
  ProfileFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* what;
    INT button;
    bool refuse;
    bool byReturnKey;
  };
  const Case cases[] = {
      {"profile", CPanelDlg::kProfileButton, false, false},
      {"save as", CPanelDlg::kSaveAsProfileButton, false, false},
      {"profile, page refuses", CPanelDlg::kProfileButton, true, false},
      {"save as, page refuses", CPanelDlg::kSaveAsProfileButton, true, false},
      {"profile by Return", CPanelDlg::kProfileButton, false, true},
      {"save as by Return", CPanelDlg::kSaveAsProfileButton, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    folder.Install(w.pd);
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    HWND hButton = GetDlgItem(panel->GetPanelWindow(), c.button);
    ASSERT_NE(hButton, nullptr);
    PDMAIN* m = w.pd.Main();
    m->wAskJobId = 0x8000;       // bit 0 clear, others kept
    m->wPrintNotify = 0x0001;    // bit 2 clear
    g_notes.clear();
    g_bRefuseLeave = c.refuse;
    const int pdlSavesBefore = w.pd.pdlSaves;
    zv::ui::InLoop loop;
    CancelProfileDialogs(loop, w.hSheet);
    if (c.byReturnKey) {
      SetFocus(hButton);
      SendMessageW(hButton, WM_SETFOCUS, 0, 0);
      EXPECT_EQ(SendMessageW(hButton, WM_GETDLGCODE, VK_RETURN, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
      SendMessageW(hButton, WM_KEYDOWN, VK_RETURN, 0);
    } else {
      SendMessageW(panel->GetPanelWindow(), WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(hButton));
    }
    g_bRefuseLeave = false;
    ASSERT_GE(g_notes.size(), 1u);
    EXPECT_EQ(g_notes[0].code, static_cast<INT>(PSN_KILLACTIVE));
    EXPECT_EQ(g_notes[0].idFrom, 0u);
    if (c.refuse) {
      EXPECT_EQ(g_notes.size(), 1u);
      EXPECT_EQ(w.pd.pdlSaves, pdlSavesBefore);
    } else {
      ASSERT_EQ(g_notes.size(), 2u);
      EXPECT_EQ(g_notes[1].code, static_cast<INT>(PSN_SETACTIVE));
      EXPECT_EQ(g_notes[1].idFrom, static_cast<UINT_PTR>(c.button));
      // The profile dialog's run copies the setup's PDL into the block again.
      EXPECT_EQ(w.pd.pdlSaves - pdlSavesBefore, c.button == CPanelDlg::kProfileButton ? 1 : 0);
    }
    EXPECT_EQ(m->wAskJobId, 0x8000);
    EXPECT_EQ(m->wPrintNotify, 0x0001);
  }
}

// The panel laid out by language and screen: the save button's place
// against the same panel on a screen no rule changes.
TEST(PanelWindow, LayoutByLanguageAndScreen) {
  ProfileFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* what;
    WORD language;
    int width, height, dpi;
    int buttonShift;  // of 1017 against the reference (96 dpi only)
  };
  const Case cases[] = {
      // The Korean rows widen both buttons and move the first one right:
      // they fit the Korean resource module's templates, not the English
      // stand-in's, and are checked by the rule table alone.
      {"de-1280x768", 0x0407, 1280, 768, 96, -41},
      {"en-1024x600", 0x0409, 1024, 600, 96, -40},
      {"ar-medium-dpi", 0x0401, 1920, 1080, 120, 0},
  };
  auto saveButtonLeft = [&](const Case& c, bool reference) {
    Setting width(zv::screen::kWidthSetting, std::to_string(reference ? 1920 : c.width));
    Setting height(zv::screen::kHeightSetting, std::to_string(reference ? 1080 : c.height));
    Setting dpi(zv::screen::kDpiSetting, std::to_string(c.dpi));
    World w;
    w.pd.wLanguage = c.language;
    folder.Install(w.pd);
    auto panel = w.Make();
    EXPECT_EQ(w.Create(*panel), 0);
    HWND hSave = GetDlgItem(panel->GetPanelWindow(), CPanelDlg::kSaveAsProfileButton);
    EXPECT_NE(hSave, nullptr);
    RECT r = zv::ui::WindowRect(hSave);
    if (!reference) Snapshot(w.hSheet, std::string("panel-lang-") + c.what);
    return r.left;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LONG here = saveButtonLeft(c, false);
    // At 96 dpi the same panel on a 1920 x 1080 screen is the reference;
    // the rows of another DPI class are the table's (its own test).
    if (c.dpi == 96) {
      EXPECT_EQ(here - saveButtonLeft(c, true), c.buttonShift);
    }
  }
}

// ---- The PDL picture ---------------------------------------------------------------

TEST(PanelWindow, PdlPictureByClassAndItsHighlightedForm) {
  struct Case {
    BYTE bClass;
    UINT normal, highlighted;  // 0: no picture
  };
  const Case cases[] = {{0, 5243, 5256},  {1, 5253, 5252},  {2, 5250, 5251}, {3, 5254, 5255}, {4, 5246, 5247},
                        {7, 5249, 5248},  {11, 5245, 5244}, {13, 5273, 5272}, {5, 0, 0},       {12, 0, 0}};
  for (const Case& c : cases) {
    World w;
    w.pd.setup.bPdlId = c.bClass;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    zv::ui::ClearPictureDrawLog();
    InvalidateRect(panel->GetPicturePageWindow(), nullptr, TRUE);
    UpdateWindow(panel->GetPicturePageWindow());
    const std::vector<UINT> expected = c.normal ? std::vector<UINT>{c.normal} : std::vector<UINT>{};
    EXPECT_EQ(PdlPicturesDrawn(), expected) << int(c.bClass);
    EXPECT_EQ(panel->IsPdlClickable(), c.normal != 0) << int(c.bClass);
    if (!c.normal) continue;
    // Hovering over the picture draws the highlighted form.
    HWND hArea = GetDlgItem(panel->GetPicturePageWindow(), CPanelDlg::kPictureArea);
    RECT rcPdl{};
    ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(panel->GetPicturePageWindow(), CPanelDlg::kPdlPicture, &rcPdl));
    zv::ui::ClearPictureDrawLog();
    zv::ui::Hover(hArea, CentreOf(rcPdl));
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(panel->IsHovering()) << int(c.bClass);
    const std::vector<UINT> drawn = PdlPicturesDrawn();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.highlighted), drawn.end()) << int(c.bClass);
    if (c.bClass == 0) Snapshot(w.hSheet, "pdl-hover");
    // Leaving it draws the normal form again.
    zv::ui::ClearPictureDrawLog();
    zv::ui::Hover(hArea, POINT{2, 2});
    zv::ui::PumpUntilIdle();
    EXPECT_FALSE(panel->IsHovering()) << int(c.bClass);
    EXPECT_EQ(PdlPicturesDrawn(), expected) << int(c.bClass);
  }
}

// The help context of each help call since the log was cleared: the second
// argument of CallBigHelp and CallSmallHelp.
std::vector<std::string> HelpContexts() {
  std::vector<std::string> contexts;
  for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog()) {
    if (call.name != "CallBigHelp" && call.name != "CallSmallHelp") continue;
    const size_t a = call.args.find(", ");
    const size_t b = a == std::string::npos ? a : call.args.find(", ", a + 2);
    contexts.push_back(call.name + " " + (b == std::string::npos ? call.args : call.args.substr(a + 2, b - a - 2)));
  }
  return contexts;
}

TEST(PanelWindow, HelpOfThePictureAreaAndThePanel) {
  World w;
  w.pd.setup.bPdlId = 3;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hPage = panel->GetPicturePageWindow();
  UpdateWindow(hPage);
  ASSERT_TRUE(panel->IsPdlClickable());
  HWND hArea = GetDlgItem(hPage, CPanelDlg::kPictureArea);
  RECT rcPdl{};
  ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(hPage, CPanelDlg::kPdlPicture, &rcPdl));
  HELPINFO info{};
  info.cbSize = sizeof(info);
  zv::ui::ClearCallLog();
  zv::ui::Hover(hArea, CentreOf(rcPdl));
  SendMessageW(hArea, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  zv::ui::Hover(hArea, POINT{rcPdl.right + 40, 8});
  SendMessageW(hArea, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  SendMessageW(panel->GetPanelWindow(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  SendMessageW(panel->GetPanelWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->GetPanelWindow()), 0);
  const std::vector<std::string> want = {"CallBigHelp 1009", "CallBigHelp 11222", "CallBigHelp 11080",
                                         "CallSmallHelp 11080"};
  EXPECT_EQ(HelpContexts(), want);
}

TEST(PanelWindow, HidingBitAndClassZeroBitOfThePdlPicture) {
  {
    World w;
    w.pd.setup.bPdlId = 4;
    w.pd.SetHeaderFlag(model_header::kSinglePdlLayout);
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    UpdateWindow(panel->GetPicturePageWindow());
    HWND hPdl = GetDlgItem(panel->GetPicturePageWindow(), CPanelDlg::kPdlPicture);
    ASSERT_NE(hPdl, nullptr);
    EXPECT_FALSE(IsWindowVisible(hPdl));
    EXPECT_FALSE(panel->IsPdlClickable());
  }
  {
    World w;
    w.pd.setup.bPdlId = 4;
    w.pd.SetupFlags() |= 1u << 18;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    zv::ui::ClearPictureDrawLog();
    InvalidateRect(panel->GetPicturePageWindow(), nullptr, TRUE);
    UpdateWindow(panel->GetPicturePageWindow());
    EXPECT_EQ(PdlPicturesDrawn(), std::vector<UINT>{5243});
    EXPECT_EQ(w.pd.setup.bPdlId, 0);
  }
}

// A single-PDL model's picture is hidden as soon as the panel is made: a
// panel that has not painted yet shows the same as one that has.
TEST(PanelWindow, SinglePdlPictureHiddenBeforeAnyPaint) {
  World w;
  w.pd.setup.bPdlId = 4;
  w.pd.SetHeaderFlag(model_header::kSinglePdlLayout);
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hPdl = GetDlgItem(panel->GetPicturePageWindow(), CPanelDlg::kPdlPicture);
  ASSERT_NE(hPdl, nullptr);
  EXPECT_FALSE(GetWindowLongW(hPdl, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(panel->IsPdlClickable());
  UpdateWindow(panel->GetPicturePageWindow());
  EXPECT_FALSE(GetWindowLongW(hPdl, GWL_STYLE) & WS_VISIBLE);
}

TEST(PanelWindow, ClickOnThePdlPictureRunsThePdlSettingsBetweenPageNotifications) {
  struct Case {
    const char* what;
    bool bLocal, bWrite;
    bool bOpens;
  };
  for (const Case& c : {Case{"local", true, true, true}, Case{"over a server", false, true, false},
                        Case{"without write permission", true, false, false}}) {
    World w;
    w.pd.setup.bPdlId = 2;
    w.pd.bLocal = c.bLocal;
    w.pd.bWrite = c.bWrite;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0) << c.what;
    HWND hPage = panel->GetPicturePageWindow();
    UpdateWindow(hPage);
    RECT rcPdl{};
    ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(hPage, CPanelDlg::kPdlPicture, &rcPdl));
    HWND hArea = GetDlgItem(hPage, CPanelDlg::kPictureArea);
    zv::ui::Hover(hArea, CentreOf(rcPdl));
    EXPECT_EQ(panel->IsHovering(), c.bOpens) << c.what;
    g_notes.clear();
    CancelPdlDialog cancel;
    zv::ui::Click(hArea, CentreOf(rcPdl));
    zv::ui::PumpUntilIdle();
    if (c.bOpens) {
      ASSERT_EQ(g_notes.size(), 2u) << c.what;
      EXPECT_EQ(g_notes[0].idFrom, 1009u);
      EXPECT_EQ(g_notes[0].code, -201);
      EXPECT_EQ(g_notes[0].lParam, -201);
      EXPECT_EQ(g_notes[1].idFrom, 1009u);
      EXPECT_EQ(g_notes[1].code, -200);
      EXPECT_EQ(g_notes[1].lParam, -200);
      EXPECT_FALSE(panel->IsHovering());
    } else {
      EXPECT_TRUE(g_notes.empty()) << c.what;
    }
  }
}

TEST(PanelWindow, SmallTemplatePdlPictureHoversAndClicksAsACommand) {
  Setting height(zv::screen::kHeightSetting, "768");
  World w;
  w.pd.setup.bPdlId = 1;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hPanel = panel->GetPanelWindow();
  zv::ui::ClearPictureDrawLog();
  InvalidateRect(hPanel, nullptr, TRUE);
  UpdateWindow(hPanel);
  EXPECT_EQ(PdlPicturesDrawn(), std::vector<UINT>{5253});
  HWND hPdl = GetDlgItem(hPanel, CPanelDlg::kPdlPicture);
  ASSERT_NE(hPdl, nullptr);
  zv::ui::ClearPictureDrawLog();
  zv::ui::Hover(hPdl, POINT{4, 4});
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(panel->IsHovering());
  EXPECT_EQ(PdlPicturesDrawn(), std::vector<UINT>{5252});
  Snapshot(w.hSheet, "small");
  g_notes.clear();
  CancelPdlDialog cancel;
  SendMessageW(hPanel, WM_COMMAND, MAKEWPARAM(CPanelDlg::kPdlPicture, STN_CLICKED), 0);
  ASSERT_EQ(g_notes.size(), 2u);
  EXPECT_EQ(g_notes[0].code, -201);
  EXPECT_EQ(g_notes[1].code, -200);
  EXPECT_FALSE(panel->IsHovering());
}

TEST(PanelWindow, PdlSettingsClearTheTpdlBitOnlyInAnApplicationProcess) {
  struct Case {
    const char* host;  // null: this test program
    bool bLoaded;
    BYTE bLoadedClass;
    bool bCleared;
  };
  const Case cases[] = {
      {nullptr, true, 5, true},
      {nullptr, true, 3, false},
      {nullptr, false, 5, false},
      {"C:\\Windows\\explorer.exe", true, 5, false},
      {"C:\\Windows\\System32\\rundll32.exe", true, 5, false},
      {"C:\\Program Files\\Writer\\WRITER.EXE", true, 5, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Setting> host;
    if (c.host) host = std::make_unique<Setting>(zv::loader::kHostImageSetting, c.host);
    World w;
    w.pd.setup.bPdlId = 2;
    w.pd.setup.wTpdlOptions = 0x0007;
    w.pd.bHasLoadedSetup = c.bLoaded;
    w.pd.loaded.bPdlId = c.bLoadedClass;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    CancelPdlDialog cancel;
    panel->OpenPdlSettings();
    EXPECT_EQ(w.pd.setup.wTpdlOptions, c.bCleared ? 0x0003 : 0x0007) << (c.host ? c.host : "test") << " "
                                                                      << int(c.bLoadedClass);
  }
}

// ---- Preview toggle ----------------------------------------------------------------

TEST(PanelWindow, PreviewToggleIsStoredBeforeTheActivePageHearsOfIt) {
  World w;
  w.pd.Main()->bPreview = 0;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hBox = GetDlgItem(panel->GetPanelWindow(), CPanelDlg::kPreviewToggle);
  ASSERT_NE(hBox, nullptr);
  EXPECT_TRUE(IsWindowEnabled(hBox));
  EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  g_notes.clear();
  zv::ui::Click(hBox);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.pd.Main()->bPreview, 1);
  EXPECT_TRUE(panel->GetPreviewToggle());
  ASSERT_EQ(g_notes.size(), 2u);
  EXPECT_EQ(g_notes[0].idFrom, 5126u);
  EXPECT_EQ(g_notes[0].code, -201);
  EXPECT_EQ(g_notes[0].bPreview, 1) << "pdMain +997 is written before PSN_KILLACTIVE";
  EXPECT_EQ(g_notes[1].code, -200);
  EXPECT_EQ(g_notes[1].lParam, -200);
  EXPECT_EQ(g_notes[1].bPreview, 1);
  EXPECT_EQ(zv::ui::Focus(), hBox);
  zv::ui::Click(hBox);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.pd.Main()->bPreview, 0);
}

TEST(PanelWindow, PreviewToggleUnderPdlClassElevenDuplexAndWithoutWritePermission) {
  struct Case {
    const char* what;
    BYTE bClass;
    bool bDuplexLock, bWrite;
    BYTE bToggleByte;
    bool bVisible, bEnabled, bChecked;
  };
  const Case cases[] = {
      {"plain", 2, false, true, 1, true, true, true},
      {"class 11", 11, false, true, 1, false, false, false},
      {"duplex", 2, true, true, 1, true, false, true},
      {"no write permission", 2, false, false, 1, true, false, true},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.setup.bPdlId = c.bClass;
    w.pd.bWrite = c.bWrite;
    w.pd.Main()->bPreview = c.bToggleByte;
    if (c.bDuplexLock) w.pd.Main()->Duplex.wFlags |= 2;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0) << c.what;
    HWND hBox = GetDlgItem(panel->GetPanelWindow(), CPanelDlg::kPreviewToggle);
    EXPECT_EQ(IsWindowVisible(hBox) != FALSE, c.bVisible) << c.what;
    EXPECT_EQ(IsWindowEnabled(hBox) != FALSE, c.bEnabled) << c.what;
    EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0) == BST_CHECKED, c.bChecked) << c.what;
  }
}

TEST(PanelWindow, UpdatePreviewToggleFollowsPdMain) {
  World w;
  w.pd.setup.bPdlId = 2;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hBox = GetDlgItem(panel->GetPanelWindow(), CPanelDlg::kPreviewToggle);
  PDMAIN* pMain = w.pd.Main();
  pMain->bPreview = 1;
  panel->UpdatePreviewToggle(pMain);
  EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(hBox));
  // Duplex on clears the byte and disables the box.
  pMain->Duplex.wFlags |= 2;
  panel->UpdatePreviewToggle(pMain);
  EXPECT_EQ(pMain->bPreview, 0);
  EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(hBox));
  pMain->Duplex.wFlags &= static_cast<WORD>(~2u);
  pMain->bPreview = 1;
  panel->UpdatePreviewToggle(pMain);
  EXPECT_TRUE(IsWindowEnabled(hBox));
  EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  panel->UpdatePreviewToggle(nullptr);
  EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Under PDL class 11 only duplex reaches the box.
  w.pd.setup.bPdlId = 11;
  pMain->bPreview = 0;
  panel->UpdatePreviewToggle(pMain);
  EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  pMain->Duplex.wFlags |= 2;
  pMain->bPreview = 1;
  panel->UpdatePreviewToggle(pMain);
  EXPECT_EQ(pMain->bPreview, 0);
  EXPECT_FALSE(IsWindowEnabled(hBox));
}

// ---- Job storage and the panel switch ----------------------------------------------

TEST(PanelWindow, JobStorageDeviceByModelAndSetupWords) {
  struct Case {
    DWORD m190, m198;
    WORD m184;
    DWORD s8;
    bool expected;
  };
  const Case cases[] = {
      {1u << 6, 0, 3, 0, true},          {1u << 6 | 1u << 17, 0, 0, 0, true}, {1u << 6, 0, 0, 1u << 1, true},
      {1u << 6, 0, 0, 0, false},         {0, 1u << 25, 0, 1u << 2, true},      {0, 1u << 25, 0, 0, false},
      {0, 0, 0, 1u << 21, true},         {0, 0, 3, 1u << 1, false},            {1u << 6, 0, 0, 1u << 21, true},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.SetHeaderDword(190, c.m190);
    w.pd.SetHeaderDword(198, c.m198);
    ModelDataRecord* h = w.pd.GetModelHeader();
    ASSERT_NE(h, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(h) + 184, &c.m184, 2);
    w.pd.setup.dwOptionFlags = c.s8;
    auto panel = w.Make();
    EXPECT_EQ(panel->HasJobStorageDevice(), c.expected) << c.m190 << " " << c.m198 << " " << c.m184 << " " << c.s8;
  }
}

TEST(PanelWindow, SwitchPanelCreatesThenHidesAndShows) {
  World w;
  EXPECT_EQ(CPanelDlg::Switch(w.hSheet, w.pd.Main(), &w.sets), 0);  // no property: nothing
  EXPECT_EQ(GetWindow(w.hHost, GW_CHILD), nullptr);
  auto panel = w.Make();
  ASSERT_TRUE(SetPropA(w.hSheet, CPanelDlg::kPanelProperty, panel.get()));
  EXPECT_EQ(CPanelDlg::FromWindow(w.hSheet), panel.get());
  EXPECT_EQ(CPanelDlg::Switch(w.hSheet, w.pd.Main(), &w.sets), 0);
  EXPECT_TRUE(panel->IsCreated());
  EXPECT_TRUE(panel->IsShown());
  ASSERT_NE(panel->GetPanelWindow(), nullptr);
  EXPECT_EQ(GetParent(panel->GetPanelWindow()), w.hSheet);
  EXPECT_EQ(CPanelDlg::Switch(w.hSheet, w.pd.Main(), &w.sets), 0);
  EXPECT_FALSE(panel->IsShown());
  EXPECT_FALSE(IsWindowVisible(panel->GetPanelWindow()));
  EXPECT_EQ(CPanelDlg::Switch(w.hSheet, w.pd.Main(), &w.sets), 0);
  EXPECT_TRUE(panel->IsShown());
  EXPECT_TRUE(IsWindowVisible(panel->GetPanelWindow()));
  RemovePropA(w.hSheet, CPanelDlg::kPanelProperty);
}

TEST(PanelWindow, HoldFlagStopsTheDocumentViewAndStartsClear) {
  World w;
  auto panel = w.Make();
  EXPECT_EQ(panel->m_bHoldView, 0);
  ASSERT_EQ(w.Create(*panel), 0);
  panel->ShowDevicePage();
  EXPECT_EQ(panel->UpdateDocumentView(), 0);
  panel->m_bHoldView = 1;
  EXPECT_EQ(panel->UpdateDocumentView(), 1);
  panel->m_bHoldView = 0;
  panel->ShowLayoutPage();
  EXPECT_EQ(panel->UpdateDocumentView(), 1);
}

// While the view is held a change of the picture page leaves the picture
// to be painted; the document view after the release paints it.
TEST(PanelWindow, HeldPageChangesWaitForThePaintAfterTheRelease) {
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  // The sheet painted: no paint is due above the page.
  zv::ui::PumpUntilIdle();
  HWND hPage = panel->GetPicturePageWindow();
  ASSERT_NE(hPage, nullptr);
  RECT rc{};
  panel->ShowLayoutPage();
  EXPECT_FALSE(GetUpdateRect(hPage, &rc, FALSE)) << "painted at once without the hold";
  panel->m_bHoldView = 1;
  panel->ShowDevicePage();
  panel->ShowLayoutImage(false);
  EXPECT_TRUE(GetUpdateRect(hPage, &rc, FALSE)) << "held: left for the next paint";
  EXPECT_EQ(panel->UpdateDocumentView(), 1);
  EXPECT_TRUE(GetUpdateRect(hPage, &rc, FALSE)) << "the held view draws nothing";
  panel->m_bHoldView = 0;
  EXPECT_EQ(panel->UpdateDocumentView(), 1);
  EXPECT_FALSE(GetUpdateRect(hPage, &rc, FALSE)) << "painted after the release";
}

// A sheet that is not on the screen gets no paint: the document view
// leaves the picture page for the paint that comes when the sheet is shown
// (no PDL picture is drawn before), and settles at once what the drawing
// settles (on the layout page, the mark of a sheet turned against its
// pages goes for one page a sheet).
TEST(PanelWindow, HiddenPicturePageIsPaintedWhenShown) {
  for (const bool bLayout : {true, false}) {
    World w;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    HWND hPage = panel->GetPicturePageWindow();
    ASSERT_NE(hPage, nullptr);
    if (bLayout)
      panel->ShowLayoutImage(false);
    else
      panel->ShowDevicePage();
    ShowWindow(w.hSheet, SW_HIDE);
    w.pd.Main()->Nup.wPagesPerSheet = 1;
    w.pd.Main()->Nup.dwFlags = 1u << 3;
    InvalidateRect(hPage, nullptr, TRUE);
    zv::ui::ClearPictureDrawLog();
    EXPECT_EQ(panel->UpdateDocumentView(), bLayout ? 1 : 0);
    EXPECT_TRUE(PdlPicturesDrawn().empty()) << bLayout;
    RECT rc{};
    EXPECT_TRUE(GetUpdateRect(hPage, &rc, FALSE)) << bLayout << ": left for the paint when shown";
    EXPECT_EQ(w.pd.Main()->Nup.dwFlags, bLayout ? 0u : 1u << 3) << bLayout;
    ShowWindow(w.hSheet, SW_SHOWNA);
    UpdateWindow(hPage);
    EXPECT_FALSE(GetUpdateRect(hPage, &rc, FALSE)) << bLayout << ": painted once shown";
    EXPECT_EQ(PdlPicturesDrawn(), std::vector<UINT>{5243}) << bLayout;
  }
}

LRESULT FillingHostProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg != WM_ERASEBKGND) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  RECT rc{};
  GetClientRect(hWnd, &rc);
  FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_BTNFACE));
  return 1;
}

// A document view drawn while a window above the picture page still has a
// paint due (the sheet grown, the panel shown) is not lost under that
// paint: once the message loop has painted, the page shows the pixels a
// full redraw of the sheet gives, on either page.
TEST(PanelWindow, DocumentViewDrawnUnderAPaintDueAboveStaysOnTheScreen) {
  auto pagePixels = [](HWND hSheet, HWND hPage) {
    std::vector<uint32_t> all, page;
    int cx = 0, cy = 0;
    EXPECT_TRUE(zv::ui::SnapshotPixels(hSheet, false, &all, &cx, &cy));
    RECT rcSheet{}, rc{};
    GetWindowRect(hSheet, &rcSheet);
    GetWindowRect(hPage, &rc);
    for (LONG y = rc.top - rcSheet.top; y < rc.bottom - rcSheet.top; ++y)
      for (LONG x = rc.left - rcSheet.left; x < rc.right - rcSheet.left; ++x)
        if (x >= 0 && y >= 0 && x < cx && y < cy) page.push_back(all[static_cast<size_t>(y) * cx + x]);
    EXPECT_FALSE(page.empty());
    return page;
  };
  for (const bool bLayout : {false, true}) {
    World w;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    HWND hPage = panel->GetPicturePageWindow();
    ASSERT_NE(hPage, nullptr);
    if (bLayout)
      panel->ShowLayoutImage(false);
    else
      panel->ShowDevicePage();
    RedrawWindow(w.hSheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    const std::vector<uint32_t> full = pagePixels(w.hSheet, hPage);
    // The host, as the sheet's, fills its background and clips none of its
    // children; its paint is due over the whole panel, and the view is
    // drawn first.
    SetWindowLongPtrW(w.hHost, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FillingHostProc));
    InvalidateRect(w.hHost, nullptr, TRUE);
    panel->UpdateDocumentView();
    zv::ui::PumpUntilIdle();
    RECT rc{};
    EXPECT_FALSE(GetUpdateRect(hPage, &rc, FALSE)) << bLayout;
    EXPECT_TRUE(pagePixels(w.hSheet, hPage) == full) << bLayout;
  }
}

TEST(PanelWindow, VirtualOperationsKeepTheirEntries) {
  EXPECT_EQ((ZV_SLOT_OF(CPanelDlg, LoadResString)).entry, 2u);
  EXPECT_EQ((ZV_SLOT_OF(CPanelDlg, UpdatePreviewToggle)).entry, 3u);
}


// ---- The settings list on the panel ------------------------------------------------

// A collection of the sheet that hands out one settings tree.
class TreeCollection : public mergetest::FakeCollection {
 public:
  TreeCollection() : FakeCollection("tree", &log_) {}
  CTreeList tree;
  CTreeList* GetSettingNodes() override { return tree.GetHead() ? &tree : nullptr; }

 private:
  std::vector<std::string> log_;
};

// The sheet's UI manager with its collections.
class CollectionsUIManager : public RecordingUIManager {
 public:
  std::vector<CApiCtrlSetCollection*> items;
  CtrlSetCollectionArray array{};
  INT GetCollectionCount() override { return static_cast<INT>(items.size()); }
  const CtrlSetCollectionArray* GetCollections() override {
    array.ppItems = items.data();
    array.nCount = static_cast<INT>(items.size());
    return &array;
  }
};

int RowOf(HWND hList, const std::u16string& name) {
  const auto names = zv::ui::ListViewItems(hList);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

TEST(PanelWindow, ListShowsTheSheetsSettingsAndKeepsTheExpandStateForTheNextPanel) {
  World w;
  const std::u16string printerKey = std::u16string(u"SOFTWARE\\Morvade Quel\\") + w.pd.GetPrinterName();
  RegDeleteTreeW(HKEY_CURRENT_USER, printerKey.c_str());
  w.pd.strings[6120] = u"&Copies:";
  CollectionsUIManager manager;
  manager.hActivePage = w.hActive;
  w.sets.SetUIManager(&manager);
  TreeCollection tabs, feature;
  TreeListNode *basic = nullptr, *finishing = nullptr;
  auto build = [&] {
    tabs.tree.RemoveAll();
    feature.tree.RemoveAll();
    basic = tabs.tree.Insert(nullptr, u"Basic", u" ", kTreeNodeExpanded, 0);
    tabs.tree.Insert(basic, u"Copies", u"1", 0, 1);
    tabs.tree.Insert(basic, u"Orientation", u"Portrait", 0, 1);
    finishing = feature.tree.Insert(nullptr, u"Finishing", u" ", kTreeNodeExpanded, 0);
    feature.tree.Insert(finishing, u"Staple", u"Off", 0, 1);
  };
  build();
  manager.items = {&tabs, &feature};

  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hList = GetDlgItem(panel->GetPanelWindow(), CPanelDlg::kSettingsList);
  ASSERT_NE(hList, nullptr);
  ASSERT_NE(panel->GetSettingsList(), nullptr);
  zv::ui::PumpUntilIdle();
  const std::vector<std::u16string> all = {u"Basic", u"Copies", u"Orientation", u"Finishing", u"Staple"};
  EXPECT_EQ(zv::ui::ListViewItems(hList), all);
  EXPECT_EQ(zv::ui::ListViewItemText(hList, RowOf(hList, u"Copies"), 1), u"1");

  // An update through the panel reaches the row of the list on the panel.
  panel->GetSettingsList()->UpdateCopies(3, false);
  EXPECT_EQ(zv::ui::ListViewItemText(hList, RowOf(hList, u"Copies"), 1), u"3");

  // A click on the group's glyph, through the panel's own notifications,
  // collapses the group.
  RECT icon{};
  icon.left = LVIR_ICON;
  ASSERT_TRUE(SendMessageW(hList, LVM_GETITEMRECT, RowOf(hList, u"Basic"), reinterpret_cast<LPARAM>(&icon)));
  zv::ui::Click(hList, POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
  EXPECT_EQ(basic->nState, kTreeNodeCollapsed);
  const std::vector<std::u16string> collapsed = {u"Basic", u"Finishing", u"Staple"};
  EXPECT_EQ(zv::ui::ListViewItems(hList), collapsed);
  Snapshot(w.hSheet, "with-list");

  // Destroying the panel stores the state; a new panel over trees built
  // anew (expanded) shows the group collapsed again.
  EXPECT_EQ(panel->OnDestroy(nullptr, 0, 0), 1);
  panel.reset();
  build();
  auto again = w.Make();
  ASSERT_EQ(w.Create(*again), 0);
  HWND hList2 = GetDlgItem(again->GetPanelWindow(), CPanelDlg::kSettingsList);
  ASSERT_NE(hList2, nullptr);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(basic->nState, kTreeNodeCollapsed);
  EXPECT_EQ(zv::ui::ListViewItems(hList2), collapsed);
  again.reset();
  w.sets.SetUIManager(&w.manager);
  RegDeleteTreeW(HKEY_CURRENT_USER, printerKey.c_str());
}


// ---- The job-storage mark ----------------------------------------------------------

int JobStorageMarksDrawn() {
  int n = 0;
  for (const zv::ui::DrawNote& d : zv::ui::ReadDrawLog())
    if (d.nCtrlId == CPanelDlg::kJobStorageMark && d.uPictureId == CPanelDlg::kJobStorageBitmap) ++n;
  return n;
}

void PutDword(PDMAIN* pMain, size_t offset, DWORD v) { std::memcpy(reinterpret_cast<BYTE*>(pMain) + offset, &v, 4); }

TEST(PanelWindow, JobStorageMarkFollowsTheStorageWordsAfterTheFirstDevicePaint) {
  struct Case {
    const char* what;
    DWORD m190, s8;
    DWORD mode240, switch252, switch256;
    bool mark;
  };
  const Case cases[] = {
      {"storage mode bit 20", 1u << 6, 1u << 1, 1u << 20, 0, 0, true},
      {"storage switch bit 30", 1u << 6, 1u << 1, 0, 1u << 30, 0, true},
      {"second storage switch bit 30", 1u << 6, 1u << 1, 0, 0, 1u << 30, true},
      {"storage mode bits 0-19 alone", 1u << 6, 1u << 1, 5, 1u << 29, 1u << 29, false},
      {"storage device by setup bit 21 without bit 1", 1u << 6, 1u << 21, 1u << 20, 0, 0, false},
      {"no job-storage flag in the model", 0, 1u << 1 | 1u << 21, 1u << 20, 0, 0, false},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.SetHeaderDword(190, c.m190);
    w.pd.setup.dwOptionFlags = c.s8;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0) << c.what;
    ASSERT_EQ(panel->GetPicturePage(), CPanelDlg::kDevicePage) << c.what;
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(panel->HasPaintedDevicePage()) << c.what;
    EXPECT_FALSE(panel->HasJobStorageMark()) << c.what;
    PDMAIN* pm = w.pd.Main();
    PutDword(pm, 240, c.mode240);
    PutDword(pm, 252, c.switch252);
    PutDword(pm, 256, c.switch256);
    zv::ui::ClearDrawLog();
    panel->UpdateJobStorageIcon();
    EXPECT_EQ(panel->HasJobStorageMark(), c.mark) << c.what;
    EXPECT_EQ(JobStorageMarksDrawn(), c.mark ? 1 : 0) << c.what;
    if (c.mark && c.mode240) Snapshot(w.hSheet, "device-job-storage");
    // Storage off again: the next update takes the mark away.
    PutDword(pm, 240, 0);
    PutDword(pm, 252, 0);
    PutDword(pm, 256, 0);
    zv::ui::ClearDrawLog();
    panel->UpdateJobStorageIcon();
    EXPECT_FALSE(panel->HasJobStorageMark()) << c.what;
    EXPECT_EQ(JobStorageMarksDrawn(), 0) << c.what;
  }
}

TEST(PanelWindow, JobStorageMarkWaitsForThePictureWindowAndTheFirstDevicePaint) {
  World w;
  w.pd.SetHeaderDword(190, 1u << 6);
  w.pd.setup.dwOptionFlags = 1u << 1;
  PutDword(w.pd.Main(), 240, 1u << 20);
  auto panel = w.Make();
  zv::ui::ClearDrawLog();
  panel->UpdateJobStorageIcon();  // no window yet
  EXPECT_EQ(JobStorageMarksDrawn(), 0);
  // A universal driver opens on the layout page: the device page is never
  // painted, so the update paints nothing.
  World u;
  u.pd.bUniversal = true;
  u.pd.SetHeaderDword(190, 1u << 6);
  u.pd.setup.dwOptionFlags = 1u << 1;
  PutDword(u.pd.Main(), 240, 1u << 20);
  auto layoutFirst = u.Make();
  ASSERT_EQ(u.Create(*layoutFirst), 0);
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(layoutFirst->HasPaintedDevicePage());
  zv::ui::ClearDrawLog();
  layoutFirst->UpdateJobStorageIcon();
  EXPECT_EQ(JobStorageMarksDrawn(), 0);
  EXPECT_FALSE(layoutFirst->HasJobStorageMark());
}

}  // namespace

// ---- Picture tab notifications and items --------------------------------------------

TEST(PanelWindow, TabNotificationsTakeThePageFromTheCurrentItemsData) {
  struct Case {
    const char* what;
    UINT code;
    bool bFromTab;
    LPARAM data;  // data of the current item
    INT result, page;
  };
  const Case cases[] = {
      {"changing, device item", static_cast<UINT>(TCN_SELCHANGING), true, 0, 1, 0},
      {"changed, layout item", static_cast<UINT>(TCN_SELCHANGE), true, 1, 1, 1},
      {"changed, image item", static_cast<UINT>(TCN_SELCHANGE), true, 2, 1, 2},
      {"changed, unknown data", static_cast<UINT>(TCN_SELCHANGE), true, 7, 1, 1},
      {"changing from elsewhere still counts", static_cast<UINT>(TCN_SELCHANGING), false, 2, 1, 2},
      {"changed from another window", static_cast<UINT>(TCN_SELCHANGE), false, 2, 1, 0},
      {"other notification", static_cast<UINT>(NM_CLICK), true, 2, 1, 0},
  };
  for (const Case& c : cases) {
    World w;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0) << c.what;
    HWND hTab = panel->GetTabWindow();
    ASSERT_NE(hTab, nullptr);
    ASSERT_EQ(panel->GetPicturePage(), 0) << c.what;
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    item.lParam = c.data;
    ASSERT_TRUE(SendMessageW(hTab, TCM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item))) << c.what;
    SendMessageW(hTab, TCM_SETCURSEL, 1, 0);
    NMHDR hdr{};
    hdr.hwndFrom = c.bFromTab ? hTab : w.hActive;
    hdr.idFrom = CPanelDlg::kPictureTab;
    hdr.code = c.code;
    EXPECT_EQ(panel->OnPictureTabNotify(panel->GetPanelWindow(), &hdr), c.result) << c.what;
    EXPECT_EQ(panel->GetPicturePage(), c.page) << c.what;
  }
  // Without the picture page (small template) the tab answers 0.
  Setting height(zv::screen::kHeightSetting, "768");
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  NMHDR hdr{};
  hdr.code = static_cast<UINT>(TCN_SELCHANGING);
  EXPECT_EQ(panel->OnPictureTabNotify(panel->GetPanelWindow(), &hdr), 0);
}

TEST(PanelWindow, TabItemsAreDrawnByTheirDataOnTheirBackground) {
  struct Case {
    const char* what;
    UINT itemId, ctlType, ctlId, action, state;
    bool result;
    INT picture;        // 0: no picture drawn
    COLORREF corner;    // the item's top-left pixel; CLR_INVALID: untouched
  };
  const COLORREF face = static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE));
  const Case cases[] = {
      {"no item", static_cast<UINT>(-1), ODT_TAB, CPanelDlg::kPictureTab, ODA_DRAWENTIRE, 0, false, 0, RGB(1, 2, 3)},
      {"not a tab", 0, ODT_BUTTON, CPanelDlg::kPictureTab, ODA_DRAWENTIRE, 0, true, 0, RGB(1, 2, 3)},
      {"another control", 0, ODT_TAB, 4711, ODA_DRAWENTIRE, 0, true, 0, RGB(1, 2, 3)},
      {"device item selected", 0, ODT_TAB, CPanelDlg::kPictureTab, ODA_DRAWENTIRE, ODS_SELECTED, true, 50280,
       RGB(255, 255, 255)},
      {"layout item", 1, ODT_TAB, CPanelDlg::kPictureTab, ODA_SELECT, 0, true, 50281, face},
      {"image item", 2, ODT_TAB, CPanelDlg::kPictureTab, ODA_DRAWENTIRE, 0, true, 50282, face},
      {"focus only", 1, ODT_TAB, CPanelDlg::kPictureTab, ODA_FOCUS, ODS_FOCUS, true, 0, RGB(1, 2, 3)},
  };
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  HWND hTab = panel->GetTabWindow();
  ASSERT_EQ(TabItems(hTab), (std::vector<LPARAM>{0, 1, 2}));
  for (const Case& c : cases) {
    paneltest::Surface surface(120, 120);
    ASSERT_TRUE(surface.ok());
    const RECT all{0, 0, 120, 120};
    HBRUSH hb = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(surface.dc(), &all, hb);
    DeleteObject(hb);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = c.ctlType;
    dis.CtlID = c.ctlId;
    dis.itemID = c.itemId;
    dis.itemAction = c.action;
    dis.itemState = c.state;
    dis.hwndItem = hTab;
    dis.hDC = surface.dc();
    dis.rcItem = RECT{10, 10, 110, 110};
    zv::ui::ClearPictureDrawLog();
    EXPECT_EQ(panel->DrawPictureTabItem(panel->GetPanelWindow(), &dis), c.result) << c.what;
    std::vector<UINT> drawn;
    for (const zv::ui::PictureDrawNote& n : zv::ui::ReadPictureDrawLog())
      if (n.nCtrlId == CPanelDlg::kPictureTab && n.bDrawn) drawn.push_back(n.nPictureId);
    if (c.picture)
      EXPECT_EQ(drawn, std::vector<UINT>{static_cast<UINT>(c.picture)}) << c.what;
    else
      EXPECT_TRUE(drawn.empty()) << c.what;
    EXPECT_EQ(surface.Pixel(11, 11), c.corner) << c.what;
    // Outside the item nothing changes.
    EXPECT_EQ(surface.Pixel(5, 5), RGB(1, 2, 3)) << c.what;
    if (c.picture) {
      // The picture lies centred (4 pixels to the left when selected) on
      // the item's background, its white drawn transparent.
      const int x0 = 10 + (100 - 48) / 2 - ((c.state & ODS_SELECTED) ? 4 : 0), y0 = 10 + (100 - 48) / 2;
      int others = 0;
      for (int y = y0; y < y0 + 48; ++y)
        for (int x = x0; x < x0 + 48; ++x)
          if (surface.Pixel(x, y) != c.corner && surface.Pixel(x, y) != RGB(255, 255, 255)) ++others;
      EXPECT_GT(others, 100) << c.what;
      EXPECT_EQ(surface.Pixel(x0 + 47, y0 + 47), c.corner) << c.what;
      surface.Write(std::string("window-tab-item-") + std::to_string(c.picture));
    }
  }
}

// A tab item's picture is decoded and made transparent once: a later panel
// drawing the same item makes no bitmap of its own, and draws the same
// pixels.
TEST(PanelWindow, ALaterPanelDrawsATabPictureWithoutMakingItAgain) {
  World w;
  std::vector<COLORREF> first;
  for (int round = 0; round < 2; ++round) {
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0);
    paneltest::Surface surface(120, 120);
    ASSERT_TRUE(surface.ok());
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_TAB;
    dis.CtlID = CPanelDlg::kPictureTab;
    dis.itemID = 2;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = panel->GetTabWindow();
    dis.hDC = surface.dc();
    dis.rcItem = RECT{10, 10, 110, 110};
    const size_t before = zv::gdi::ObjectCount();
    ASSERT_TRUE(panel->DrawPictureTabItem(panel->GetPanelWindow(), &dis));
    if (round == 1) {
      EXPECT_EQ(zv::gdi::ObjectCount(), before);
    }
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) pixels.push_back(surface.Pixel(x, y));
    if (round == 0) {
      first = pixels;
    } else {
      EXPECT_EQ(pixels, first);
    }
  }
}

// A tab item drawn in a window (from the bitmap of an earlier paint of the
// same item) shows the pixels the same item drawn on a surface of its own
// shows, whichever item, state and text colour, the first time and again.
TEST(PanelWindow, ATabItemDrawnInAWindowShowsWhatItsDrawingShows) {
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  zv::ui::PumpUntilIdle();
  HWND hTab = panel->GetTabWindow();
  ASSERT_NE(hTab, nullptr);
  RECT rcItem{};
  ASSERT_TRUE(SendMessageW(hTab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rcItem)));
  const int cx = rcItem.right - rcItem.left, cy = rcItem.bottom - rcItem.top;
  ASSERT_GT(cx, 48);
  ASSERT_GT(cy, 48);
  POINT origin{rcItem.left, rcItem.top};
  MapWindowPoints(hTab, w.hSheet, &origin, 1);
  // The picture page's place over the tab control.
  RECT rcPage{};
  ASSERT_TRUE(GetWindowRect(panel->GetPicturePageWindow(), &rcPage));
  MapWindowPoints(nullptr, hTab, reinterpret_cast<POINT*>(&rcPage), 2);
  struct Case {
    UINT itemId, action, state;
    COLORREF text;
  };
  const Case cases[] = {
      {0, ODA_DRAWENTIRE, ODS_SELECTED, RGB(0, 0, 0)},  {1, ODA_DRAWENTIRE, 0, RGB(0, 0, 0)},
      {2, ODA_SELECT, 0, RGB(0, 0, 0)},                 {0, ODA_DRAWENTIRE, ODS_SELECTED, RGB(0, 0, 0)},
      {2, ODA_DRAWENTIRE, ODS_SELECTED, RGB(0, 0, 0)},  {1, ODA_DRAWENTIRE, 0, RGB(200, 30, 90)},
      {1, ODA_DRAWENTIRE, 0, RGB(0, 0, 0)},             {0, ODA_SELECT, ODS_SELECTED, RGB(200, 30, 90)},
  };
  int round = 0;
  for (const Case& c : cases) {
    ++round;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_TAB;
    dis.CtlID = CPanelDlg::kPictureTab;
    dis.itemID = c.itemId;
    dis.itemAction = c.action;
    dis.itemState = c.state;
    dis.hwndItem = hTab;
    dis.rcItem = RECT{0, 0, cx, cy};
    paneltest::Surface surface(cx, cy);
    ASSERT_TRUE(surface.ok());
    SetTextColor(surface.dc(), c.text);
    dis.hDC = surface.dc();
    ASSERT_TRUE(panel->DrawPictureTabItem(panel->GetPanelWindow(), &dis));
    HDC hdc = GetDC(hTab);
    ASSERT_NE(hdc, nullptr);
    SetTextColor(hdc, c.text);
    dis.hDC = hdc;
    dis.rcItem = rcItem;
    zv::ui::ClearPictureDrawLog();
    const bool bDrawn = panel->DrawPictureTabItem(panel->GetPanelWindow(), &dis);
    ReleaseDC(hTab, hdc);
    ASSERT_TRUE(bDrawn);
    EXPECT_EQ(zv::ui::ReadPictureDrawLog().size(), 1u) << round;
    std::vector<uint32_t> pixels;
    int sw = 0, sh = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &pixels, &sw, &sh));
    ASSERT_LE(origin.x + cx, sw);
    ASSERT_LE(origin.y + cy, sh);
    int differ = 0, compared = 0;
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(origin.y + y) * static_cast<size_t>(sw) +
                                  static_cast<size_t>(origin.x + x)];
        const POINT at{rcItem.left + x, rcItem.top + y};
        if (at.x >= rcPage.left && at.x < rcPage.right && at.y >= rcPage.top && at.y < rcPage.bottom)
          continue;  // the picture page lies over it
        ++compared;
        if (RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != surface.Pixel(x, y)) ++differ;
      }
    EXPECT_EQ(differ, 0) << "case " << round;
    EXPECT_GT(compared, 48 * 48) << "case " << round;
  }
}

// ---- The 3-D update operations on the panel -------------------------------------------

TEST(PanelWindow, ThreeDUpdatesKeepThePageAndDoNothingForAUniversalDriverOrWithoutAWindow) {
  for (bool bUniversal : {false, true}) {
    World w;
    w.pd.bUniversal = bUniversal;
    auto panel = w.Make();
    // Before the window exists every update does nothing.
    panel->UpdateMediaSource3D();
    panel->OnMediaSourceChanged(3);
    panel->UpdatePaperSource3D(3);
    panel->UpdateDestination3D(3);
    EXPECT_EQ(panel->GetPicturePageWindow(), nullptr);
    ASSERT_EQ(w.Create(*panel), 0);
    const INT page = panel->GetPicturePage();
    EXPECT_EQ(page, bUniversal ? 1 : 0);
    panel->UpdateMediaSource3D();
    panel->UpdatePaperSource3D(0);
    panel->UpdateDestination3D(0);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(panel->GetPicturePage(), page);
    ASSERT_NE(panel->GetPanel3D(), nullptr);
    // Without a drawer the device page shows the no-3-D picture.
    EXPECT_EQ(panel->GetPanel3D()->Mode(), 0u);
    EXPECT_EQ(panel->GetPanel3D()->ShownPicture(), nullptr);
    // The environment picture needs a drawer.
    EXPECT_FALSE(panel->PrepareEnvironmentPicture());
  }
}

// ---- PDL settings, image page, profile buttons, paper sizes ------------------------------

TEST(PanelWindow, PdlSettingsRefreshTheJobStorageMark) {
  World w;
  w.pd.SetHeaderDword(190, 1u << 6);
  w.pd.setup.dwOptionFlags = 1u << 1;
  w.pd.setup.bPdlId = 2;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  zv::ui::PumpUntilIdle();
  ASSERT_TRUE(panel->HasPaintedDevicePage());
  EXPECT_FALSE(panel->HasJobStorageMark());
  // The PDL settings turn storage on: the mark follows without another call.
  PutDword(w.pd.Main(), 240, 1u << 20);
  CancelPdlDialog cancel;
  panel->OpenPdlSettings();
  EXPECT_TRUE(panel->HasJobStorageMark());
}

// The image page: the colour sample (control 2032 within 11-pixel margins
// above the PDL picture) recoloured by the job's adjustment, or the grey
// picture for a monochrome job, and the PDL picture below it.
TEST(PanelWindow, ImagePageDrawsTheColourSampleAndThePdlPicture) {
  struct Case {
    const char* name;
    bool newEngine;
    WORD colourMode;
    LONG customId;
    FLOAT brightness;
    SHORT monoContrast;
  } cases[] = {
      {"image-colour-newer", true, 1, 1, 6.0f, 0},
      {"image-colour-older", false, 1, 1, 6.0f, 0},
      {"image-colour-not-recoloured", true, 1, 0, 6.0f, 0},
      {"image-mono-newer", true, 2, 1, 0.0f, 80},
      {"image-mono-older", false, 2, 1, 0.0f, 80},
  };
  std::map<std::string, std::vector<uint32_t>> shots;
  for (const Case& c : cases) {
    World w;
    w.pd.setup.bPdlId = 2;
    // A colour device of colour UI type 3 (no stored-list synchronisation),
    // on the newer or the older engine.
    constexpr DWORD kDeviceWord = 190, kUiTypeWord = 194, kEngineWord = 210;
    w.pd.SetHeaderDword(kDeviceWord, w.pd.HeaderDword(kDeviceWord) | 1u);
    w.pd.SetHeaderDword(kUiTypeWord, (w.pd.HeaderDword(kUiTypeWord) & ~(0xFu << 26)) | (3u << 26));
    const DWORD dwEngine = w.pd.HeaderDword(kEngineWord);
    w.pd.SetHeaderDword(kEngineWord, c.newEngine ? (dwEngine | (1u << 26)) : (dwEngine & ~(1u << 26)));
    PDMAIN* pMain = w.pd.Main();
    pMain->Color.wColorMode = c.colourMode;
    pMain->wColorTableId = 0;
    pMain->ColorAdj.dwMode = 3;
    pMain->ColorAdj.nSample = 2;
    pMain->ColorAdj.nCustomId = c.customId;
    pMain->ColorAdj.fLightness = c.brightness;
    pMain->ColorAdj.fSaturation = 5.0f;
    pMain->sMonoContrast = c.monoContrast;
    auto panel = w.Make();
    ASSERT_EQ(w.Create(*panel), 0) << c.name;
    HWND hTab = panel->GetTabWindow();
    ASSERT_TRUE(zv::ui::ClickTab(hTab, 2)) << c.name;
    zv::ui::PumpUntilIdle();
    ASSERT_EQ(panel->GetPicturePage(), 2) << c.name;
    zv::ui::ClearPictureDrawLog();
    HWND hPage = panel->GetPicturePageWindow();
    InvalidateRect(hPage, nullptr, TRUE);
    UpdateWindow(hPage);
    EXPECT_FALSE(PdlPicturesDrawn().empty()) << c.name;
    std::vector<uint32_t> pixels;
    int sw = 0, sh = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &pixels, &sw, &sh)) << c.name;
    const zv::ui::SurfaceView view{sw, sh, static_cast<ptrdiff_t>(sw) * 4,
                                   reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("colour", std::string("panel-") + c.name, view).empty()) << c.name;
    // The sample covers the middle of control 2032's area: no background there.
    RECT rc{};
    ASSERT_TRUE(GetWindowRect(GetDlgItem(hPage, 2032), &rc)) << c.name;
    POINT centre{(rc.left + rc.right) / 2, rc.top + 11 + 20};
    ScreenToClient(w.hSheet, &centre);
    ASSERT_LT(centre.y, sh) << c.name;
    EXPECT_NE(pixels[static_cast<size_t>(centre.y) * sw + centre.x] & 0xFFFFFFu, 0xFFFFFFu) << c.name;
    shots[c.name] = pixels;
  }
  // The adjustment shows: the recoloured sample differs from the one drawn
  // with custom id 0, and the contrasted grey picture from the colour one.
  EXPECT_NE(shots["image-colour-newer"], shots["image-colour-not-recoloured"]);
  EXPECT_NE(shots["image-mono-newer"], shots["image-colour-newer"]);
  EXPECT_NE(shots["image-colour-newer"], shots["image-colour-older"]);
}

TEST(PanelWindow, ProfileButtonsAskForTheProfileModuleAndStayHiddenWithoutIt) {
  World w;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  ASSERT_FALSE(w.pd.modulesAsked.empty());
  // Without a module manager that resolves it, the pattern itself is asked.
  EXPECT_NE(w.pd.modulesAsked.back().find("VQPF60_"), std::string::npos);
  for (INT id : {CPanelDlg::kProfileButton, CPanelDlg::kSaveAsProfileButton}) {
    HWND h = GetDlgItem(panel->GetPanelWindow(), id);
    ASSERT_NE(h, nullptr) << id;
    EXPECT_FALSE(IsWindowVisible(h)) << id;
    EXPECT_FALSE(IsWindowEnabled(h)) << id;
  }
}

TEST(PanelWindow, PaperSizeRecordsTakeTheCustomListAndFollowPdMainAtThePaint) {
  // Three custom sizes of 48 bytes: width at byte 32, height at byte 36.
  std::vector<BYTE> data(3 * 48, 0);
  auto put = [&](size_t at, DWORD v) { std::memcpy(data.data() + at, &v, 4); };
  put(0 * 48 + 32, 1000), put(0 * 48 + 36, 2000);
  put(1 * 48 + 32, 1500), put(1 * 48 + 36, 1500);
  put(2 * 48 + 32, 1200), put(2 * 48 + 36, 3600);
  const DWORD count = 3;
  World w;
  w.pd.values["JtCPSCount"] = std::vector<BYTE>(reinterpret_cast<const BYTE*>(&count),
                                                reinterpret_cast<const BYTE*>(&count) + 4);
  w.pd.values["JtCPSData"] = data;
  auto panel = w.Make();
  ASSERT_EQ(w.Create(*panel), 0);
  const INT nRecords = panel->GetPaperRecords().nRecordCount;
  ASSERT_GT(nRecords, 0);
  ASSERT_NE(panel->GetCustomPaperList(), nullptr);
  EXPECT_EQ(panel->GetCustomPaperList()->dwCount, 3u);
  // The output sheet becomes the third custom size; the next layout paint
  // takes it from the copies (nothing is asked at the paint).
  PDMAIN* pm = w.pd.Main();
  pm->Paper.wDestPaperSizeIdx = static_cast<WORD>(nRecords + 2);
  w.pd.values.clear();
  panel->ShowLayoutPage();
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(panel->GetPaperRecords().dCustomSheetWidth, 1200.0);
  EXPECT_EQ(panel->GetPaperRecords().dCustomSheetHeight, 3600.0);
  Snapshot(w.hSheet, "layout-custom-sheet");
  // A new load without the list keeps the custom dimensions.
  panel->LoadPaperSizeRecords();
  EXPECT_EQ(panel->GetCustomPaperList()->dwCount, 0u);
  EXPECT_EQ(panel->GetPaperRecords().dCustomSheetWidth, 1200.0);
}
