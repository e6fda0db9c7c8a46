// The Plug-ins page's operations in the control-set interface's entries,
// the private-data queries answered for the security modules, and the
// plug-in dialog that hosts a module's page (the stand-in page modules
// "SecurityWmark" and "SecurityPkg").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modal_script.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "plug_fixture.h"
#include "uifeat/plugin_host_dlg.h"
#include "test_state_dir.h"
#include "vtable_slots.h"

using namespace plugins;
using plugtest::World;

namespace {

constexpr char kPkgOn[] = "Zv_StandinSecurityPkgOn";
constexpr char kRefuseOk[] = "Zv_StandinRefuseOk";
constexpr INT kStandinPageWidth = 300, kStandinPageHeight = 140;
constexpr INT kStandinSettingBox = 1001;

RECT ClientRectOf(HWND hDlg, HWND h) {
  RECT rc{};
  GetWindowRect(h, &rc);
  MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

HWND HostedCheckBox(HWND hDlg) { return zv::ui::FindById(hDlg, kStandinSettingBox); }

void SnapshotDialog(HWND hDlg, const std::string& name) {
  RedrawWindow(hDlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(hDlg, false, &pixels, &w, &h));
  zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
  paths.outputDir = ZV_PLUGINS_SNAPSHOT_DIR;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("plugins", name, view, paths).empty());
}

}  // namespace

TEST(PlugInsTabSlots, TheOverridesSitInTheInterfacesEntries) {
  // Entries 0 and 1 are the destructors; the interface's operation n sits
  // at entry n + 1.
  const zv::test::Slot rows[] = {
      ZV_SLOT_OF(CControlSetPlugins, GetSize),         ZV_SLOT_OF(CControlSetPlugins, Show),
      ZV_SLOT_OF(CControlSetPlugins, Activate),        ZV_SLOT_OF(CControlSetPlugins, DeActivate),
      ZV_SLOT_OF(CControlSetPlugins, IsChanged),       ZV_SLOT_OF(CControlSetPlugins, CanApply),
      ZV_SLOT_OF(CControlSetPlugins, DevModeChanged),  ZV_SLOT_OF(CControlSetPlugins, OnCollectionNotify),
      ZV_SLOT_OF(CControlSetPlugins, GetPluginData),   ZV_SLOT_OF(CControlSetPlugins, SetPluginData),
      ZV_SLOT_OF(CControlSetPlugins, GetSettingNodes),
  };
  const size_t expected[] = {7, 16, 17, 18, 19, 20, 23, 24, 28, 29, 34};
  ASSERT_EQ(std::size(rows), std::size(expected));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].entry, expected[i]) << rows[i].name;
}

// 60000 is the security watermark's, 60003 the security package's; every
// other id, 20000 of the watermark module included, answers -1. Before
// the page has its modules, a table of their own is loaded for the query.
TEST(PlugInsPrivateData, TheSecurityModulesPagesAnswerTheirIds) {
  for (bool bOpened : {false, true}) {
    SCOPED_TRACE(bOpened ? "page open" : "page not made yet");
    World w;
    w.pd.files = {"VQWM84RE.DLL", "ZvPlugSWM.dll", "ZvPlugSP.dll"};
    w.pd.SetUserDword(kPkgOn, 1);
    ASSERT_TRUE(bOpened ? w.Open() : w.Make());
    EXPECT_EQ(w.tab->ModuleCount(), bOpened ? 3 : 0);
    BYTE block[24] = {};
    ASSERT_EQ(w.tab->GetPluginData(60003, block, sizeof block), 24);
    DWORD on = 0;
    std::memcpy(&on, block + 20, 4);
    EXPECT_EQ(on, 1u);
    ASSERT_EQ(w.tab->GetPluginData(60000, block, sizeof block), 24);
    std::memcpy(&on, block + 20, 4);
    EXPECT_EQ(on, 0u);
    EXPECT_EQ(w.tab->GetPluginData(20000, block, sizeof block), -1);
    EXPECT_EQ(w.tab->GetPluginData(60006, block, sizeof block), -1);
  }
  World w;
  w.pd.files = {"VQWM84RE.DLL"};
  ASSERT_TRUE(w.Open());
  BYTE block[24] = {};
  EXPECT_EQ(w.tab->GetPluginData(60003, block, sizeof block), -1) << "no security package module";
}

// The plug-in dialog over the security package's page: 38 pixels below the
// page at 96 dpi, OK and Cancel at the right edge (English) or near the
// left edge with OK left of Cancel (Hebrew); OK is refused while the page
// refuses and closes once it accepts; the module's setting is then stored
// and "Zv_IsPluginChanged" is 1.
TEST(PlugInHostDialog, HostsTheModulesPageAndClosesOnlyWhenItAccepts) {
  struct Row {
    const char* what;
    WORD language;
    bool rtl;
  } rows[] = {{"English", 0x0409, false}, {"Hebrew", 0x040D, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    w.pd.files = {"ZvPlugSP.dll"};
    w.pd.wLanguage = r.language;
    ASSERT_TRUE(w.Open());
    HWND hButton = w.Item(kSecurityPkgButton);
    ASSERT_NE(hButton, nullptr);
    zvtest::ModalScript script;
    bool bStep = false, bStayedOpen = false;
    script.Then([&](HWND hDlg) {
      bStep = true;
      EXPECT_EQ(zv::ui::Text(hDlg), u"SecurityPkg");
      RECT rc{};
      GetClientRect(hDlg, &rc);
      EXPECT_EQ(rc.right, kStandinPageWidth);
      EXPECT_EQ(rc.bottom, kStandinPageHeight + 38);
      const RECT ok = ClientRectOf(hDlg, GetDlgItem(hDlg, IDOK));
      const RECT cancel = ClientRectOf(hDlg, GetDlgItem(hDlg, IDCANCEL));
      const INT bw = ok.right - ok.left;
      EXPECT_EQ(cancel.right - cancel.left, bw);
      EXPECT_EQ(ok.top, kStandinPageHeight + 3);
      EXPECT_EQ(cancel.top, kStandinPageHeight + 3);
      if (r.rtl) {
        EXPECT_EQ(cancel.left, 7);
        EXPECT_EQ(ok.left, bw + 11);
      } else {
        EXPECT_EQ(cancel.left, kStandinPageWidth - bw - 7);
        EXPECT_EQ(ok.left, kStandinPageWidth - 2 * bw - 14);
      }
      HWND hPicture = zv::ui::FindById(hDlg, CPlugInHostDlg::kPictureId);
      ASSERT_NE(hPicture, nullptr);
      // The picture box keeps to the strip below the page, clear of OK and
      // Cancel.
      const RECT box = ClientRectOf(hDlg, hPicture);
      EXPECT_GE(box.top, kStandinPageHeight);
      EXPECT_FALSE(Overlap(box, ok));
      EXPECT_FALSE(Overlap(box, cancel));
      HWND hBox = HostedCheckBox(hDlg);
      ASSERT_NE(hBox, nullptr);
      zv::ui::Click(hBox);
      SnapshotDialog(hDlg, std::string("plugin-dialog-") + (r.rtl ? "hebrew" : "english"));
      w.pd.SetUserDword(kRefuseOk, 1);
      zv::ui::Click(GetDlgItem(hDlg, IDOK));
      bStayedOpen = IsWindowVisible(hDlg) != FALSE;
      EXPECT_EQ(w.pd.UserDword(kPkgOn), 0u);
      w.pd.SetUserDword(kRefuseOk, 0);
      zv::ui::Click(GetDlgItem(hDlg, IDOK));
    });
    w.Press(hButton);
    EXPECT_TRUE(bStep);
    EXPECT_TRUE(bStayedOpen);
    EXPECT_TRUE(w.tab->LastRunHostedPage());
    EXPECT_EQ(w.pd.UserDword(kPkgOn), 1u);
    EXPECT_EQ(w.pd.UserDword(kPluginChangedValue), 1u);
  }
}

// Cancel and the close box end the dialog whatever the page says, and a
// dialog in which nothing was applied leaves "Zv_IsPluginChanged" at 0.
TEST(PlugInHostDialog, CancelAndCloseEndItWithoutAChange) {
  for (UINT how : {static_cast<UINT>(IDCANCEL), static_cast<UINT>(WM_CLOSE)}) {
    World w;
    w.pd.files = {"ZvPlugSWM.dll"};
    w.pd.SetUserDword(kRefuseOk, 1);
    w.pd.SetUserDword(kPluginChangedValue, 1);
    ASSERT_TRUE(w.Open());
    zvtest::ModalScript script;
    script.Then([&](HWND hDlg) {
      if (HWND hBox = HostedCheckBox(hDlg)) zv::ui::Click(hBox);
      if (how == WM_CLOSE)
        SendMessageW(hDlg, WM_CLOSE, 0, 0);
      else
        zv::ui::Click(GetDlgItem(hDlg, IDCANCEL));
    });
    w.Press(w.Item(kSecurityWmarkButton));
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(w.pd.UserDword("Zv_StandinSecurityWmarkOn"), 0u);
    EXPECT_EQ(w.pd.UserDword(kPluginChangedValue), 0u);
  }
}

// The status-monitor button opens the status-monitor settings over the
// page; the focus comes back to the button.
TEST(PlugInsStatusMonitorButton, OpensTheStatusMonitorSettings) {
  World w;
  w.pd.SetStatusMonitorType(2);
  const std::string dir = zvtest::StateDir() + "/drv-status-monitor-button";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir + "/VQSTMVM.EXE"); }
  w.pd.folder = zv::Utf8ToUtf16(dir + "/");
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Enabled(kStatusMonitor));
  zvtest::ModalScript script;
  HWND hOwner = nullptr;
  script.Then([&](HWND hDlg) {
    hOwner = GetWindow(hDlg, GW_OWNER);
    SnapshotDialog(hDlg, "status-monitor-settings");
    zv::ui::Click(GetDlgItem(hDlg, IDCANCEL));
  });
  w.Command(kStatusMonitor);
  EXPECT_EQ(script.Pending(), 0u) << "no dialog came up";
  EXPECT_EQ(hOwner, GetAncestor(w.Page(), GA_ROOT));
  EXPECT_EQ(GetFocus(), w.Item(kStatusMonitor));
}

// The one loader of module records the Plug-ins page and the UI manager
// share: only a plain file name is loaded, by the folder's absolute path;
// a library without GetClass is freed again.
TEST(RecordedModuleLoader, PlainNamesOnlyAndALibraryWithoutGetClassIsFreed) {
  struct FakeLoader final : ModuleLibraryLoader {
    std::vector<std::string> loaded;
    std::vector<HMODULE> freed;
    bool bGetClass = true;
    HMODULE Load(const std::string& path) override {
      loaded.push_back(path);
      return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1000 + loaded.size()));
    }
    PFN_GETCLASS FindGetClass(HMODULE) override {
      PFN_GETCLASS pfn = [](LPCSTR, DWORD) -> void* { return nullptr; };
      return bGetClass ? pfn : nullptr;
    }
    void Free(HMODULE h) override { freed.push_back(h); }
  };
  const std::string folder = "/drivers/3/";
  for (const char* bad : {"..\\VQEV84RE.DLL", "sub/x.dll", "C:x.dll", "..", ""}) {
    FakeLoader loader;
    HMODULE h = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(1));
    EXPECT_EQ(LoadRecordedModuleLibrary(loader, folder, bad, &h), nullptr) << bad;
    EXPECT_EQ(h, nullptr) << bad;
    EXPECT_TRUE(loader.loaded.empty()) << bad;
  }
  FakeLoader loader;
  HMODULE h = nullptr;
  EXPECT_NE(LoadRecordedModuleLibrary(loader, folder, "VQWM84RE.DLL", &h), nullptr);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(loader.loaded, (std::vector<std::string>{"/drivers/3/VQWM84RE.DLL"}));
  EXPECT_TRUE(loader.freed.empty());
  loader.bGetClass = false;
  EXPECT_EQ(LoadRecordedModuleLibrary(loader, folder, "NOCLASS.DLL", &h), nullptr);
  EXPECT_EQ(h, nullptr);
  ASSERT_EQ(loader.freed.size(), 1u) << "the library without GetClass is freed";
}
