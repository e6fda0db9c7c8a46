// Stand-ins for the modules the UI manager loads: control sets and
// collections that record what they are asked, module libraries that answer
// GetClass from a table, and a printer-data object with module records,
// setup record and pdMain of the test's choosing.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/module_exports.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "ui/ui_manager.h"

namespace zvtest::ui {

// Replaces the libraries, collections and printer data that CUIManager works with by objects a
// test can fill in and read back. A test points g_log and g_modules at its own containers before
// using the fakes. TestLoader turns a path into a made-up module handle and FakeGetClass makes the
// collection that module's table names. Collections own their control sets, and both write calls
// of interest to the log as text, so that tests can compare order as well as content.
// TestPrinterData answers from public fields and counts the repairs it is asked for.
inline std::vector<std::string>* g_log = nullptr;
inline void Log(const std::string& s) {
  // Without a log attached the call is dropped, so the fakes also work, and can be destroyed,
  // while no test is listening.
  if (g_log) g_log->push_back(s);
}

class FakeControlSet : public CApiControlSet {
 public:
  FakeControlSet(std::string name, DWORD tab, INT order = 1000, SIZE size = {100, 50})
      : name_(std::move(name)), tab_(tab), order_(order), size_(size) {}
  INT GetVersion() override { return 14; }
  INT GetPageOrder() override { return order_; }
  DWORD GetTabId() override { return tab_; }
  DWORD GetPrivateDataId() override { return privateId_; }
  // An unset name is answered with null rather than an empty string, which lets a test tell "no
  // name" from a name.
  LPCWSTR GetTabName() override { return tabName_.empty() ? nullptr : tabName_.c_str(); }
  void GetSize(SIZE* p) override { *p = size_; }
  void GetDefaultExtent(SIZE* p) override { *p = extent_; }
  void SetPosition(INT x, INT y) override {
    x_ = x;
    y_ = y;
  }
  void SetPageIndex(INT page, INT sub) override {
    page_ = page;
    sub_ = sub;
  }
  INT GetPageIndex() override { return page_; }
  INT GetSubIndex() override { return sub_; }
  ULONG_PTR GetPageData(BYTE* pbIsHandle) override {
    // Writes 1 for a handle but leaves the byte alone otherwise. A 0 seen by the caller was
    // therefore put there by the manager before it asked.
    if (pbIsHandle && iconIsHandle_) *pbIsHandle = 1;
    return icon_;
  }
  void SetExpanded(bool b) override { Log(name_ + ".SetExpanded(" + (b ? "1" : "0") + ")"); }
  bool IsEnabled() override { return true; }
  bool Show(HWND h) override {
    // A null window means hide. The return value says whether the control set is now shown.
    Log(name_ + (h ? ".Show" : ".Hide"));
    return h != nullptr;
  }
  bool Activate(UINT) override { return true; }
  bool DeActivate(UINT) override { return true; }
  bool IsChanged() override { return false; }
  bool CanApply() override { return canApply_; }
  void SetUIManager(CApiCtrlSetCollection*) override {}
  CApiCtrlSetCollection* GetUIManager() override { return nullptr; }
  void DevModeChanged(CApiPrinterData*) override {}
  void OnCollectionNotify(DWORD) override {}
  bool IsStackable() override { return stackable_; }
  void SetState(INT) override {}
  INT GetState() override { return 0; }
  // Answers only for its own pluginId_; -1 tells the manager to ask on. SetPluginData answers one
  // more than this, so with pluginAnswer_ 5 a get gives 5 and a set gives 6, and a mix-up of the
  // two shows.
  INT GetPluginData(DWORD id, void*, INT) override { return id == pluginId_ ? pluginAnswer_ : -1; }
  INT SetPluginData(DWORD id, const void*, INT) override { return id == pluginId_ ? pluginAnswer_ + 1 : -1; }
  bool OnApply() override { return true; }
  bool CheckControlAccess(HWND) override { return false; }
  void Lock() override { Log(name_ + ".Lock"); }
  void Unlock() override { Log(name_ + ".Unlock"); }
  CTreeList* GetSettingNodes() override { return nullptr; }

  std::string name_;
  DWORD tab_;
  INT order_;
  SIZE size_;
  SIZE extent_{100, 40};
  DWORD privateId_ = 0;
  std::u16string tabName_;
  // -1 stands for "not placed yet": layout gives positions and indexes from 0 up, so a set that
  // was left out can be recognised.
  INT x_ = -1, y_ = -1, page_ = -1, sub_ = -1;
  bool stackable_ = false;
  bool canApply_ = true;
  ULONG_PTR icon_ = 0;
  bool iconIsHandle_ = false;
  DWORD pluginId_ = 0xFFFFFFFF;
  INT pluginAnswer_ = -1;
};

class FakeCollection final : public CApiCtrlSetCollection {
 public:
  explicit FakeCollection(std::string name) : name_(std::move(name)) { ++alive; }
  ~FakeCollection() override {
    --alive;
    Log(name_ + ".~");
  }
  void SetModuleIndex(INT n) override { index_ = n; }
  INT GetModuleIndex() override { return index_; }
  INT GetCount(DWORD flags) override {
    // Keeps the flags of the last query so that a test can check what the manager passed on.
    flags_ = flags;
    return static_cast<INT>(sets_.size());
  }
  void SetUIManager(CApiUIManager* p) override { ui_ = p; }
  // The index is used as given; it must be below the count that GetCount returned.
  CApiControlSet* GetControlSet(INT i, DWORD) override { return sets_[static_cast<size_t>(i)].get(); }
  CApiUIManager* GetUIManager() override { return ui_; }
  bool SetPrinterData(CApiPrinterData* p) override {
    pd_ = p;
    return true;
  }
  CApiPrinterData* GetPrinterData() override { return pd_; }
  bool CheckPrivateData(CApiPrinterData*) override {
    Log(name_ + ".CheckPrivateData");
    return true;
  }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData*) override { Log(name_ + ".DevModeChanged"); }
  void PrivateDataChanged(DWORD id) override { Log(name_ + ".PrivateDataChanged(" + std::to_string(id) + ")"); }
  void InvalidateDevMode() override { Log(name_ + ".InvalidateDevMode"); }
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData*, DEVMODEW*, DEVMODEW*) override { return true; }
  void AfterDevModeChanged() override { Log(name_ + ".AfterDevModeChanged"); }
  CTreeList* GetSettingNodes() override { return nullptr; }

  // Takes ownership and returns a plain pointer for the test to set fields through. The pointer
  // survives later calls, since a growing vector moves the unique_ptrs and not the objects, but it
  // dies with the collection.
  FakeControlSet* Add(std::unique_ptr<FakeControlSet> p) {
    sets_.push_back(std::move(p));
    return sets_.back().get();
  }

  // Counts collections in existence over the whole process. A test that leaves one undeleted
  // therefore also upsets the counts in later tests.
  static inline int alive = 0;
  std::string name_;
  INT index_ = 0;
  DWORD flags_ = 0;
  CApiUIManager* ui_ = nullptr;
  CApiPrinterData* pd_ = nullptr;
  std::vector<std::unique_ptr<FakeControlSet>> sets_;
};

// What a stand-in module library answers to GetClass.
struct FakeModule {
  // Maps a class name to a function that makes the object. It runs again on each request, so
  // whether a second load gets a new object is up to the function.
  std::map<std::string, std::function<void*()>> classes;
  bool hasGetClass = true;
};
inline std::map<HMODULE, FakeModule>* g_modules = nullptr;
inline HMODULE g_current = nullptr;

// Takes no module argument, so it answers for g_current, the module last passed to
// TestLoader::FindGetClass. Looking up another module in between would switch tables. An unknown
// class or a version other than 14 gives null.
inline void* FakeGetClass(LPCSTR name, DWORD version) {
  if (version != 14) return nullptr;
  auto& m = (*g_modules)[g_current];
  auto it = m.classes.find(name);
  return it == m.classes.end() ? nullptr : it->second();
}

class TestPrinterData : public CPrinterData {
 public:
  TestPrinterData() : mgr_(u"No Such Printer") {
    std::memset(&setup_, 0, sizeof setup_);
    // Describes a main block that counts as current; a test makes it stale by lowering wVersion,
    // for instance to 300.
    main_.dwSignature = kPrivateBlockSignature;
    main_.wMainID = kBlockIdMain;
    main_.wVersion = 346;
    main_.dwSize = sizeof main_;
  }
  // False means there is no such record and leaves *p untouched. For the numbered feature sets
  // that is the gap at which the walk ends.
  bool GetModuleRegistryEntry(LPCSTR name, ModuleRecord* p) override {
    auto it = records.find(name);
    if (it == records.end()) return false;
    *p = it->second;
    return true;
  }
  PRINTER_SETUP* GetPrinterSetup() override { return &setup_; }
  PrivateBlockHeader* FindPrivateBlock(WORD id, WORD sub) override {
    return (id == kBlockIdMain && sub == 0 && hasMain) ? &main_ : nullptr;
  }
  DWORD FindPdlModuleNumber(WORD) override { return pdlNumber; }
  LPCWSTR GetDriverDirectory() override { return u"C:\\Drivers\\"; }
  CModuleMgr* GetModuleMgr() override { return &mgr_; }
  bool IsLocalConnection() override { return local; }
  bool UpgradePrinter(bool) override {
    ++upgrades;
    // Runs before the result is returned, so a test can change records or the main block as a real
    // upgrade would, in time for the manager's next pass.
    if (onUpgrade) onUpgrade();
    return upgradeResult;
  }
  bool InstallStdModules() override {
    ++installs;
    return true;
  }
  bool UpgradeSecurityPkg() override { return true; }
  bool UpgradeWatermark() override { return true; }
  bool VerifyPrinterSetup() override { return true; }
  bool UpgradeDefaultDevMode() override { return true; }
  ULONGLONG GetFileVersionMSLS(LPCSTR) override { return fileVersion; }
  bool ProfileSaveDefaultDevMode(INT) override {
    ++defaultSaves;
    return true;
  }
  bool SavePrinterSetup() override { return true; }
  // cch includes the terminator: "Layout" with cch 4 is stored as "Lay" and returns 3. An unknown
  // id returns -1 and empties the buffer, if there is one.
  INT GetString(UINT id, LPWSTR buf, UINT cch, INT*, BYTE) override {
    auto it = strings.find(id);
    if (it == strings.end()) {
      if (buf && cch) buf[0] = 0;
      return -1;
    }
    const size_t n = std::min<size_t>(it->second.size(), cch - 1);
    it->second.copy(buf, n);
    buf[n] = 0;
    return static_cast<INT>(n);
  }
  WORD GetLanguageId() override { return language; }
  LPCWSTR GetHelpFileName() override { return helpFile.c_str(); }
  CApiCtrlSetCollection* LoadControlSet(PFN_GETCLASS pfn, LPCSTR name) override {
    // The void pointer is taken straight as the interface, so the object must have that base at
    // its very start. FakeCollection has it, with the interface as its only base.
    return static_cast<CApiCtrlSetCollection*>(pfn(name, 14));
  }

  std::map<std::string, ModuleRecord> records;
  std::map<UINT, std::u16string> strings;
  PRINTER_SETUP setup_;
  PrivateBlockHeader main_{};
  bool hasMain = true;
  bool local = true;
  bool upgradeResult = true;
  std::function<void()> onUpgrade;
  DWORD pdlNumber = 1;
  ULONGLONG fileVersion = 0x0003000000000000ull;
  WORD language = 0x0409;
  std::u16string helpFile = u"VQWTEN84.CHM";
  int upgrades = 0, installs = 0, defaultSaves = 0;
  CModuleMgr mgr_;
};

struct TestLoader final : zv::ui::ModuleLoader {
  HMODULE Load(const std::string& path) override {
    // Noted before the lookup, so loaded also lists paths that have no module, and a test can
    // prove that a path was not even tried.
    loaded.push_back(path);
    auto it = paths.find(path);
    return it == paths.end() ? nullptr : it->second;
  }
  PFN_GETCLASS FindGetClass(HMODULE h) override {
    g_current = h;
    return (*g_modules)[h].hasGetClass ? FakeGetClass : nullptr;
  }
  // The handles are only numbers, so there is nothing to release; the log entry lets tests check
  // the order.
  void Free(HMODULE h) override { Log("Free " + std::to_string(reinterpret_cast<uintptr_t>(h))); }

  std::map<std::string, HMODULE> paths;
  std::vector<std::string> loaded;
};

}  // namespace zvtest::ui
