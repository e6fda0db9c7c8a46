// The Basic page hosted as the sheet hosts it: a printer on the demo model
// (colour, standard duplex, finisher bins) or the monochrome fixture model
// over the stand-in resource module, the main collection that makes the tab,
// a sheet window with its page, the settings object on the same DEVMODE for
// the comparisons with the settings interface, and PNG snapshots of the page
// in <build>/snapshots/basic/.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/tab_test_support.h"
#include "tests/tab_world.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "framework/ui/picture_draw_log.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "framework/byte_fields.h"
#include "settings_test_support.h"
#include "basic/basic_tab.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace basictab {

enum class Model { kDemo, kMono };

inline std::string ModelPath(Model m) {
  return std::string(ZV_FRAMEWORK_TEST_DATA) + (m == Model::kDemo ? "/models/ZV-C4535.xml" : "/models/ZV-M2130.xml");
}

// The model compiled to its image.
inline void CompileModel(Model m, std::vector<BYTE>& image) {
  CXMLParser parser;
  ASSERT_EQ(parser.LoadXML(zv::Utf8ToUtf16(ModelPath(m)).c_str()), S_OK);
  ASSERT_TRUE(parser.BuildSections());
  BYTE* pImage = nullptr;
  DWORD cbImage = 0;
  ASSERT_TRUE(parser.GetModelData(&pImage, &cbImage, nullptr));
  image.assign(pImage, pImage + cbImage);
  std::free(pImage);
}

class BasicPrinterData : public tabtest::TabPrinterData {
 public:
  bool bWrite = true;
  bool bMediumDpi = false;
  bool bHighDpi = false;
  LONG cxScreen = 1920, cyScreen = 1080;
  std::vector<BYTE> model;

  explicit BasicPrinterData(Model m) {
    CompileModel(m, model);
    if (!model.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
    wLanguage = 0x0409;
    LoadEnglishTexts();
  }
  void LoadEnglishTexts() { LoadStandinTexts(ZV_STANDIN_STRINGS); }
  // The stored "IDTPassword" (empty: none).
  std::vector<BYTE> idtPassword;
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (!pszName || std::strcmp(pszName, "IDTPassword") != 0)
      return TabPrinterData::GetPrinterRegData(pszName, pData, pcb);
    if (idtPassword.empty() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>(idtPassword.size());
    const bool bFits = pData && *pcb >= cb;
    if (bFits) std::memcpy(pData, idtPassword.data(), cb);
    *pcb = cb;
    return !pData || bFits;
  }
  LPCWSTR GetPrinterName() override { return u"Basic Test Printer"; }
  bool HasWritePermission() override { return bWrite; }
  bool IsMediumDpiScreen() override { return bMediumDpi; }
  bool IsHighDpiScreen() override { return bHighDpi; }
  LONG GetScreenWidth() override { return cxScreen; }
  LONG GetScreenHeight() override { return cyScreen; }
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
  void SetHeaderWord(DWORD offset, WORD w) {
    ModelDataRecord* h = GetModelHeader();
    ASSERT_NE(h, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(h) + offset, &w, 2);
  }
  // Puts a poster block with these tiles into the current DEVMODE.
  bool PutPoster(DWORD dwTiles, DWORD cbBlock = kPosterBlockSize) {
    std::vector<BYTE> bytes(cbBlock, 0);
    auto* h = reinterpret_cast<PrivateBlockHeader*>(bytes.data());
    h->dwSignature = kPrivateBlockSignature;
    h->wMainID = kBlockIdPoster;
    h->wVersion = 346;
    h->dwSize = cbBlock;
    if (cbBlock >= 32) std::memcpy(bytes.data() + 28, &dwTiles, 4);
    return PutPrivateBlock(h, GetDevModeW());
  }
  PosterBlock* Poster() {
    PrivateBlockHeader* p = FindPrivateBlock(kBlockIdPoster, 0);
    return (p && p->dwSize >= kPosterBlockSize) ? reinterpret_cast<PosterBlock*>(p) : nullptr;
  }
};

class BasicUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 1;
  HWND hPanelButton = nullptr;
  // The sheet's one collection, for the panel's settings list.
  CApiCtrlSetCollection* pCollection = nullptr;
  CtrlSetCollectionArray collections{&pCollection, 1};
  HWND GetExtraButtonWindow() override { return hPanelButton; }
  BYTE GetPageMode() override { return bPageMode; }
  INT GetHelpPageId() override { return 6000; }
  const CtrlSetCollectionArray* GetCollections() override { return pCollection ? &collections : nullptr; }
};

using tabtest::MakeWindow;

struct World : tabtest::TabWorld<BasicPrinterData, BasicUIManager, CControlSetBasic2> {
  explicit World(Model m = Model::kDemo)
      : TabWorld({u"ZvBasicTestSheet", u"ZvBasicTestPage", 760, 470, 420, 436, true}, basic::kTabId, m) {}
  // A click on a button or picture, as the page gets it.
  void Click(INT id) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    zv::ui::PumpUntilIdle();
  }
  void Check(INT id, bool bOn) {
    CheckDlgButton(Page(), id, bOn ? BST_CHECKED : BST_UNCHECKED);
    Click(id);
  }
  // Selects the list item with this data (low 16 bits compared for the
  // paper lists) and tells the page.
  bool Choose(INT id, LPARAM data, bool bLow16 = false) {
    const auto n = static_cast<INT>(SendMessageW(Item(id), CB_GETCOUNT, 0, 0));
    for (INT i = 0; i < n; ++i) {
      const LPARAM d = SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      if (bLow16 ? (d & 0xFFFF) == data : d == data) {
        SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
        zv::ui::PumpUntilIdle();
        return true;
      }
    }
    return false;
  }
  std::vector<LPARAM> ItemData(INT id) const {
    std::vector<LPARAM> v;
    const auto n = static_cast<INT>(SendMessageW(Item(id), CB_GETCOUNT, 0, 0));
    for (INT i = 0; i < n; ++i) v.push_back(SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return v;
  }
  LPARAM SelectedData(INT id) const {
    const auto n = SendMessageW(Item(id), CB_GETCURSEL, 0, 0);
    return n < 0 ? -1 : SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(n), 0);
  }
  // OK: the sheet deactivates the page and applies.
  bool Ok() { return tab->DeActivate(0) && tab->CanApply() && tab->OnApply(); }
  RECT ItemRect(INT id) const {
    RECT r{};
    tab->GetDlgItemClientRect(id, &r);
    return r;
  }
  void Snapshot(const std::string& name) { WriteSnapshot("basic", name); }
  zv::uifeat::CPanelSettingsList* List() {
    CPanelDlg* p = tab ? tab->Panel() : nullptr;
    return p ? p->GetSettingsList() : nullptr;
  }
};

// The settings interface on a copy of a DEVMODE, over the same model.
struct Setter {
  std::vector<BYTE> devmode;
  CDriverControl dc;
  PRINTER_SETUP setup{};
  Setter(const DEVMODEW* pSource, const std::vector<BYTE>& model, const PRINTER_SETUP* pSetup) {
    const size_t cb = pSource->dmSize + pSource->dmDriverExtra;
    devmode.assign(reinterpret_cast<const BYTE*>(pSource), reinterpret_cast<const BYTE*>(pSource) + cb);
    DriverControlTestAccess::SetDevMode(dc, Dev());
    if (pSetup) setup = *pSetup;
    DriverControlTestAccess::SetSetup(dc, &setup);
    auto* pModel = new CMDXData();
    // The installed units choose the usable bins and sources, as when the
    // object opens a printer whose setup carries them.
    if (pSetup && pSetup->dwVersion > 262) pModel->SetEntryCode(pSetup->dwInstalledOptions);
    const std::string file = mdtest::CompiledModelFile(model);
    EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
    DriverControlTestAccess::SetModelData(dc, pModel);
    // The model's output bins, as the object's opening reads them.
    const INT nBins = pModel->GetOutputBinCount();
    if (nBins > 0) {
      std::vector<OutputBinEntry> bins(static_cast<size_t>(nBins));
      std::vector<OutputBinEntryEx> binsExt(static_cast<size_t>(nBins));
      pModel->GetOutputBinTable(bins.data());
      pModel->GetOutputBinTableExt(binsExt.data());
      DriverControlTestAccess::SetOutputBins(dc, bins.data(), binsExt.data(), nBins);
    }
  }
  DEVMODEW* Dev() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
  PDMAIN* Main() { return dc.GetMainBlock(); }
};

}  // namespace basictab
