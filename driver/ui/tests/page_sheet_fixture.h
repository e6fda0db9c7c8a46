// A whole property sheet over stand-in modules: the UI manager loads the
// test's collections, CreateUI fills the sheet record, and the pages are
// real property-sheet pages with PropPageDlgProc as their procedure, made
// from the page templates of the test program's own resources (the
// library's). A test runs a script inside the sheet and reads what the
// control sets and the printer data were asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/module_record.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/registry.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "ui/page_dialog.h"
#include "ui/process_state.h"
#include "ui/ui_manager.h"
#include "ui_fakes.h"

namespace zvtest::ui {

// A control set that logs what the page code asks of it.
class PageControlSet : public FakeControlSet {
 public:
  using FakeControlSet::FakeControlSet;
  bool Activate(UINT id) override {
    Log(name_ + ".Activate(" + std::to_string(id) + ")");
    return true;
  }
  bool DeActivate(UINT id) override {
    Log(name_ + ".DeActivate(" + std::to_string(id) + ")");
    return !refuseLeave_;
  }
  void SetState(INT state) override { Log(name_ + ".SetState(" + std::to_string(state) + ")"); }
  bool Show(HWND h) override {
    shownIn_ = h;
    if (onShow_ && h) onShow_(h);
    return FakeControlSet::Show(h);
  }
  bool refuseLeave_ = false;
  std::function<void(HWND)> onShow_;
  HWND shownIn_ = nullptr;
};

// Printer data with the values the page code reads: a model header, the
// screen class, the universal-driver answers and two value stores (printer
// data and per-user values).
class PagePrinterData : public TestPrinterData {
 public:
  PagePrinterData() : header_(320, 0) {
    auto* p = reinterpret_cast<ModelDataRecord*>(header_.data());
    p->dwLength = static_cast<DWORD>(header_.size());
  }
  ModelDataRecord* GetModelHeader() override {
    return hasHeader ? reinterpret_cast<ModelDataRecord*>(header_.data()) : nullptr;
  }
  void SetHeaderDword(size_t offset, DWORD v) { std::memcpy(header_.data() + offset, &v, 4); }
  bool IsHighDpiScreen() override { return dpi == 2; }
  bool IsMediumDpiScreen() override { return dpi == 1; }
  bool IsWin8OrLater() override { return true; }
  BYTE GetUniversalDriverFlag() override { return universal ? 1 : 0; }
  bool IsUniversalDriverOff() override { return false; }
  bool HasServerName() override { return false; }
  LPCWSTR GetSelectedUniversalModel() override { return selectedModel.c_str(); }
  LPCSTR FindModelInListFile(LPCSTR) override { return listPrefix.c_str(); }
  bool GetUniversalModelFile() override { return modelFile; }
  LPCWSTR GetFullPrinterName() override { return printerName.c_str(); }
  bool IsThisClient() override { return client; }
  HMODULE GetResourceModule() override { return resModule; }
  PrivateBlockHeader* FindPrivateBlock(WORD id, WORD sub) override {
    if (id == kBlockIdMain && sub == 0 && !pdmain.empty()) return reinterpret_cast<PrivateBlockHeader*>(pdmain.data());
    return TestPrinterData::FindPrivateBlock(id, sub);
  }

  static bool Read(std::map<std::string, std::vector<BYTE>>& store, LPCSTR name, LPVOID data, LPDWORD pcb) {
    auto it = store.find(name);
    if (it == store.end() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (!data) {
      *pcb = cb;
      return true;
    }
    if (*pcb < cb) {
      *pcb = cb;
      return false;
    }
    std::memcpy(data, it->second.data(), cb);
    *pcb = cb;
    return true;
  }
  bool GetPrinterRegData(LPCSTR name, LPVOID data, LPDWORD pcb) override { return Read(printerValues, name, data, pcb); }
  bool SetPrinterRegData(LPCSTR name, DWORD, LPCVOID data, DWORD cb) override {
    auto* p = static_cast<const BYTE*>(data);
    printerValues[name].assign(p, p + cb);
    return true;
  }
  bool DeletePrinterRegData(LPCSTR name) override {
    Log(std::string("DeletePrinterRegData ") + name);
    return printerValues.erase(name) > 0;
  }
  bool GetUserReg(LPCSTR name, LPVOID data, LPDWORD pcb) override { return Read(userValues, name, data, pcb); }
  bool SetUserReg(LPCSTR name, LPCVOID data, DWORD, DWORD cb) override {
    auto* p = static_cast<const BYTE*>(data);
    userValues[name].assign(p, p + cb);
    return true;
  }
  bool DeleteUserReg(LPCSTR name) override {
    Log(std::string("DeleteUserReg ") + name);
    return userValues.erase(name) > 0;
  }

  std::vector<BYTE> header_;
  HMODULE resModule = nullptr;
  std::vector<BYTE> pdmain;  // a whole pdMain block when not empty
  bool hasHeader = true;
  int dpi = 0;  // 0 normal, 1 medium, 2 high
  bool universal = false;
  std::u16string selectedModel;
  std::string listPrefix;
  bool modelFile = true;
  std::u16string printerName = u"Page Test Printer";
  bool client = false;
  std::map<std::string, std::vector<BYTE>> printerValues;
  std::map<std::string, std::vector<BYTE>> userValues;
};

class PageUIManager final : public zv::ui::CUIManager {
 public:
  explicit PageUIManager(HINSTANCE hInstance = reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)))
      : CUIManager(hInstance, 2) {
    auto loader = std::make_unique<TestLoader>();
    loader_ = loader.get();
    SetModuleLoader(std::move(loader));
  }
  void WaitBeforeRetry() override {}
  TestLoader* loader_;
};

class PageSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    g_modules = &modules;
    Renew();
    savedDocumentSheet_ = zv::ui::State().nDocumentSheet;
  }
  void TearDown() override {
    zv::ui::WhenSheetShown(nullptr);
    ui.reset();
    delete pd;
    g_log = nullptr;
    g_modules = nullptr;
    zv::ui::State().nDocumentSheet = savedDocumentSheet_;
  }

  // A fresh UI manager over fresh printer data (for a table of sheets).
  void Renew() {
    ui.reset();
    delete pd;
    ui = std::make_unique<PageUIManager>();
    pd = new PagePrinterData;
    pd->strings = {{15, u"Device"}, {20, u"Render"}, {19, u"About"},    {5999, u"Quick Print"},
                   {6000, u"Basic"}, {6001, u"Layout"}, {6005, u"Job"}, {59999, u"One click"},
                   {60000, u"The basics"}, {60001, u"Page layout"}};
    ui->AttachPrinterData(pd);
  }

  // One module whose collection hands out a control set per tab id given.
  void AddTabs(const std::vector<DWORD>& tabs) {
    ModuleRecord r{};
    r.dwSize = kModuleRecordSize;
    std::strncpy(r.szModuleFile, "VQFS84RE.DLL", sizeof r.szModuleFile - 1);
    std::strncpy(r.szControlSetClass, "CMainControlSets", sizeof r.szControlSetClass - 1);
    r.dwFlags = kModuleFlagActive;
    r.ullFileVersion = 0x0003000000000000ull;
    pd->records["FeatureSet1"] = r;
    HMODULE h = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1000));
    ui->loader_->paths["C:\\Drivers\\VQFS84RE.DLL"] = h;
    sets.clear();
    modules[h].classes["CMainControlSets"] = [this, tabs] {
      auto* c = new FakeCollection("main");
      int i = 0;
      for (DWORD t : tabs) {
        auto set = std::make_unique<PageControlSet>("set" + std::to_string(i++), t);
        set->privateId_ = privateIds.count(sets.size()) ? privateIds[sets.size()] : 0;
        sets.push_back(set.get());
        c->Add(std::move(set));
      }
      return c;
    };
  }

  // Runs the sheet (document sheet when bDocument) with the script inside.
  INT_PTR RunSheet(bool bDocument, BYTE bApplicationSheet, std::function<void(HWND)> script, WORD wTemplate = 110,
                   bool expectShown = true) {
    zv::ui::State().nDocumentSheet = bDocument ? 1 : 0;
    record = zv::ui::SheetRecord{};
    record.pUIManager = ui.get();
    if (!ui->CreateUI(&record, bDocument ? 2 : 1)) {
      ADD_FAILURE() << "CreateUI failed";
      return -1;
    }
    record.bApplicationSheet = bApplicationSheet;
    pages.assign(record.dwPageCount, PROPSHEETPAGEW{});
    for (DWORD i = 0; i < record.dwPageCount; ++i) {
      PROPSHEETPAGEW& p = pages[i];
      p.dwSize = sizeof p;
      p.dwFlags = PSP_USETITLE;
      p.hInstance = reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr));
      p.pszTemplate = MAKEINTRESOURCEW(wTemplate);
      p.pszTitle = record.szTitles[i];
      p.pfnDlgProc = zv::ui::PropPageDlgProc;
      p.lParam = reinterpret_cast<LPARAM>(&record);
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.hInstance = reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr));
    h.pszCaption = caption.c_str();
    h.nPages = record.dwPageCount;
    h.ppsp = pages.data();
    bool ran = false;
    zv::ui::WhenSheetShown([&ran, script = std::move(script)](HWND sheet) {
      ran = true;
      script(sheet);
    });
    const INT_PTR r = PropertySheetW(&h);
    // A sheet that never came up would pass every check of its script.
    if (expectShown && !ran) ADD_FAILURE() << "the sheet was not shown";
    return r;
  }

  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  std::vector<std::string> log;
  std::map<HMODULE, FakeModule> modules;
  std::unique_ptr<PageUIManager> ui;
  PagePrinterData* pd = nullptr;
  std::vector<PageControlSet*> sets;
  std::map<size_t, DWORD> privateIds;  // by set number (the dynamic groups)
  zv::ui::SheetRecord record{};
  std::vector<PROPSHEETPAGEW> pages;
  std::u16string caption = u"Page Test Printer Printing Preferences";
  int savedDocumentSheet_ = 0;
};

inline RECT RectIn(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline std::u16string ClassOf(HWND h) {
  char16_t buf[64] = {};
  GetClassNameW(h, buf, 64);
  return buf;
}

// The sheet as it looks now against its recorded picture ("sheet" group),
// under the folder the environment names or else the tests' own.
inline void ExpectSheetLooksAsRecorded(HWND sheet, const char* name) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(sheet, false, &pixels, &w, &h));
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
  if (!std::getenv("ZV_GOLDEN_DIR")) paths.goldenDir = ZV_UI_GOLDEN_DIR;
  const zv::ui::SnapshotResult result = zv::ui::CompareSnapshot("sheet", name, view, paths);
  EXPECT_TRUE(result.ok()) << result.message;
}

}  // namespace zvtest::ui
