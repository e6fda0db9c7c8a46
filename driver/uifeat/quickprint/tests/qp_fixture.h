// The Quick Print page hosted as the sheet hosts it: a printer on one of the
// framework's fixture models (the colour model with its finisher, or the
// monochrome one) over the stand-in resource module, the main collection
// that makes the tab, a sheet window with its OK and Cancel buttons and its
// active page, and the PNG snapshots in <build>/snapshots/quickprint/.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/tab_test_support.h"
#include "tests/tab_world.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/picture_draw_log.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"
#include "quickprint/quick_print_tab.h"

namespace qptest {

inline std::vector<BYTE> CompiledModel(const char* pszFile) {
  CXMLParser parser;
  const std::string path = (mdtest::TestDataFolder() / "models" / pszFile).string();
  EXPECT_EQ(parser.LoadXML(zv::Utf8ToUtf16(path).c_str()), S_OK);
  EXPECT_TRUE(parser.BuildSections());
  BYTE* p = nullptr;
  DWORD cb = 0;
  EXPECT_TRUE(parser.GetModelData(&p, &cb, nullptr));
  std::vector<BYTE> bytes;
  if (p) bytes.assign(p, p + cb);
  std::free(p);
  return bytes;
}

inline constexpr char kColourModel[] = "ZV-C4535.xml";
inline constexpr char kMonoModel[] = "ZV-M2130.xml";

// The printer data of a test: model, language, permissions, printer values
// and the host program's image path.
class QpPrinterData : public tabtest::TabPrinterData {
 public:
  bool bWrite = true;
  bool bClient = false;
  std::u16string processImage = u"C:\\Program Files\\Editor\\editor.exe";
  std::map<std::string, std::vector<BYTE>> values;

  explicit QpPrinterData(const char* pszModel = kColourModel) {
    model = CompiledModel(pszModel);
    if (!model.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
    wLanguage = 0x0409;
    LoadEnglishTexts();
  }
  void LoadEnglishTexts() { LoadStandinTexts(ZV_STANDIN_STRINGS); }
  void SetDword(const char* name, DWORD v) {
    values[name].assign(reinterpret_cast<const BYTE*>(&v), reinterpret_cast<const BYTE*>(&v) + 4);
  }
  HANDLE hPrinter = nullptr;  // a spooler printer's handle, when a test needs its driver files
  LPCWSTR GetPrinterName() override { return u"Quick Print Test Printer"; }
  // The driver's name (empty: the base's); a name with "Generic" in it is
  // the universal driver.
  std::u16string driverName;
  LPCWSTR GetDriverName() override { return driverName.empty() ? TabPrinterData::GetDriverName() : driverName.c_str(); }
  HANDLE GetPrinterHandle() override { return hPrinter ? hPrinter : TabPrinterData::GetPrinterHandle(); }
  bool HasWritePermission() override { return bWrite; }
  bool IsThisClient() override { return bClient; }
  // Whether the user has run the printer's settings before (the per-user
  // key exists); a test clears it for a user's first run.
  bool bUserKey = true;
  bool UserKeyExists(bool bCheck) override { return bCheck && bUserKey; }
  bool bMediumDpi = false;
  LONG screenWidth = 1024, screenHeight = 768;
  bool IsMediumDpiScreen() override { return bMediumDpi; }
  LONG GetScreenWidth() override { return screenWidth; }
  LONG GetScreenHeight() override { return screenHeight; }
  bool IsHighDpiScreen() override { return false; }
  LPCWSTR GetModuleFileNameOfProcess() override { return processImage.c_str(); }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    const auto it = values.find(pszName);
    if (it == values.end()) return TabPrinterData::GetPrinterRegData(pszName, pData, pcb);
    if (!pcb) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (!pData) {
      *pcb = cb;
      return true;
    }
    if (*pcb < cb) {
      *pcb = cb;
      return false;
    }
    if (cb) std::memcpy(pData, it->second.data(), cb);
    *pcb = cb;
    return true;
  }
  bool SetPrinterRegData(LPCSTR pszName, DWORD, LPCVOID pData, DWORD cb) override {
    values[pszName].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  // The per-user store of the printer (a client's values).
  std::map<std::string, std::vector<BYTE>> userValues;
  bool SetUserReg(LPCSTR pszName, LPCVOID pData, DWORD, DWORD cb) override {
    userValues[pszName].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    const auto it = userValues.find(pszName);
    if (it == userValues.end() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (pData && *pcb < cb) {
      *pcb = cb;
      return false;
    }
    if (pData && cb) std::memcpy(pData, it->second.data(), cb);
    *pcb = cb;
    return true;
  }
  DWORD HeaderDword(DWORD offset) {
    DWORD v = 0;
    if (ModelDataRecord* h = GetModelHeader()) std::memcpy(&v, reinterpret_cast<BYTE*>(h) + offset, 4);
    return v;
  }
  void SetHeaderBit(DWORD offset, int bit, bool on) {
    ModelDataRecord* h = GetModelHeader();
    ASSERT_NE(h, nullptr);
    DWORD v = HeaderDword(offset);
    v = on ? (v | (1u << bit)) : (v & ~(1u << bit));
    std::memcpy(reinterpret_cast<BYTE*>(h) + offset, &v, 4);
  }
  DWORD& Locks() { return setup.sAdminFlags.dwFlags; }
  // The default DEVMODE made and saved again: a new DEVMODE of the
  // fixture's defaults replaces the current one, as the printer data does.
  int defaultSaves = 0;
  bool ProfileSaveDefaultDevMode(INT) override {
    ++defaultSaves;
    UseDevMode(mdtest::MakeDevMode());
    return true;
  }

 private:
  std::vector<BYTE> model;
};

// A UI manager whose sheet state the test sets.
class QpUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 1;
  bool bCloseRequest = false;
  // The sheet's one collection, for the panel's settings list (none: the
  // panel shows no settings rows).
  CApiCtrlSetCollection* pCollection = nullptr;
  CtrlSetCollectionArray collections{&pCollection, 1};
  bool bAboutRunning = false;
  BYTE GetPageMode() override { return bPageMode; }
  bool IsAboutRunning() override { return bAboutRunning; }
  bool GetDialogState() override { return bCloseRequest; }
  const CtrlSetCollectionArray* GetCollections() override { return pCollection ? &collections : nullptr; }
};

using tabtest::MakeWindow;

// The sheet and the tab the collection makes.
struct World : tabtest::TabWorld<QpPrinterData, QpUIManager, CControlSetQuickPrint> {
  // With bPanelRows the panel lists the sheet's settings rows.
  explicit World(const char* pszModel = kColourModel, bool bPanelRows = false)
      : TabWorld({u"ZvQpTestSheet", u"ZvQpTestPage", 500, 430, 390, 396, bPanelRows}, kTabIdQuickPrint, pszModel) {}
  RECT ItemRect(INT id) const {
    RECT r{};
    zv::ui::GetDlgItemClientRect(Page(), id, &r);
    return r;
  }
  void Snapshot(const std::string& name) {
    zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
    paths.outputDir = ZV_QP_SNAPSHOT_DIR;
    WriteSnapshot("quickprint", name, paths);
  }
};

// The panel's rows by title, as the list view shows them.
struct PanelRows {
  World& w;
  HWND List() {
    CPanelDlg* p = w.tab->Panel();
    zv::uifeat::CPanelSettingsList* l = p ? p->GetSettingsList() : nullptr;
    return l ? l->GetListView() : nullptr;
  }
  // A string of the stand-in texts as a row shows it: without mnemonic
  // and colon.
  std::u16string Str(UINT id) {
    WCHAR sz[260] = {};
    w.pd.GetString(id, sz, 260, nullptr, 0);
    std::u16string s;
    for (const char16_t* p = sz; *p; ++p)
      if (*p != u'&' && *p != u':') s += *p;
    while (!s.empty() && s.back() == u' ') s.pop_back();
    return s;
  }
  int Row(UINT titleId) {
    const std::vector<std::u16string> names = zv::ui::ListViewItems(List());
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == Str(titleId)) return static_cast<int>(i);
    return -1;
  }
  std::u16string Value(UINT titleId) {
    const int r = Row(titleId);
    return r < 0 ? u"<no row>" : zv::ui::ListViewItemText(List(), r, 1);
  }
};

// The sheet made and the pages of the tab ids shown, activated and left in
// turn, as a user who looked at them before the Quick Print page: their
// settings give the panel their rows.
inline bool VisitPages(World& w, std::initializer_list<DWORD> tabIds) {
  if (!w.Make()) return false;
  for (DWORD id : tabIds) {
    CApiControlSet* page = nullptr;
    for (INT i = 0; i < w.sets->GetCount(kSheetDocument); ++i)
      if (CApiControlSet* s = w.sets->GetControlSet(i, kSheetDocument); s && s->GetTabId() == id) page = s;
    if (!page) return false;
    page->SetState(w.manager.bPageMode);
    if (!page->Show(w.hPage) || !page->Activate(0) || !page->DeActivate(0)) return false;
  }
  return true;
}

}  // namespace qptest
