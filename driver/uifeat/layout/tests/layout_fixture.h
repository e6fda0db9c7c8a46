// The Layout page hosted as the sheet hosts it: a printer on the framework's
// fixture model over the stand-in resource module, the main collection that
// makes the tab, a sheet window with its active page, and the PNG snapshots
// of the page in <build>/snapshots/layout/.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/tab_test_support.h"
#include "tests/tab_world.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/private_block.h"
#include "framework/ui/picture_draw_log.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "layout/layout_tab.h"
#include "uifeat/main_control_sets.h"

namespace layouttest {

// The demo model with the choices a test makes: languages, permissions,
// the poster module, per-user and printer values, screen.
class LayoutPrinterData : public tabtest::TabPrinterData {
 public:
  bool bWrite = true;
  bool bPosterModule = false;
  bool bClient = false;
  bool bMediumDpi = false;
  bool bHasUserSet = false;
  DWORD dwUserSet = 0;
  DWORD cbUserSet = sizeof(DWORD);
  WORD wClientLanguage = 0x0409;

  LayoutPrinterData() {
    std::vector<BYTE> image;
    mdtest::CompileFixtureModel(image);
    model = image;
    if (!model.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
    wLanguage = 0x0409;
    LoadEnglishTexts();
  }
  // The English texts of the stand-in resource module's table.
  void LoadEnglishTexts() {
    std::ifstream in(ZV_STANDIN_STRINGS);
    std::string line;
    bool bEnglish = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') {
        bEnglish = line.rfind("[0409]", 0) == 0;
        continue;
      }
      const size_t sp = line.find(' ');
      if (!bEnglish || sp == std::string::npos || sp == 0 || line.size() < sp + 3) continue;
      if (line.find_first_not_of("0123456789") != sp) continue;
      const size_t q0 = line.find('"', sp), q1 = line.rfind('"');
      if (q0 == std::string::npos || q1 <= q0) continue;
      strings[static_cast<UINT>(std::stoul(line.substr(0, sp)))] = zv::Utf8ToUtf16(line.substr(q0 + 1, q1 - q0 - 1));
    }
  }
  LPCWSTR GetPrinterName() override { return u"Layout Test Printer"; }
  bool HasWritePermission() override { return bWrite; }
  bool IsModuleInstalled(LPCSTR pszName) override {
    return bPosterModule && pszName && std::strncmp(pszName, "VQPO60_", 7) == 0;
  }
  bool IsThisClient() override { return bClient; }
  bool IsMediumDpiScreen() override { return bMediumDpi; }
  bool IsHighDpiScreen() override { return false; }
  bool ReadUserSet(LPVOID pData, LPDWORD pcb) {
    if (!bHasUserSet || !pData || !pcb || *pcb < cbUserSet) return false;
    std::memcpy(pData, &dwUserSet, std::min<DWORD>(cbUserSet, sizeof(DWORD)));
    *pcb = cbUserSet;
    return true;
  }
  // Stored values by name ("JtCPSCount", "JtCPSData"): the printer's and
  // the user's.
  std::map<std::string, std::vector<BYTE>> printerValues, userValues;
  static bool ReadStored(const std::map<std::string, std::vector<BYTE>>& values, LPCSTR pszName, LPVOID pData,
                         LPDWORD pcb) {
    const auto it = values.find(pszName);
    if (it == values.end() || !pcb) return false;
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
  // Stores a custom list of count records (48 or 80 bytes each).
  template <typename Record>
  void StoreCustomList(const std::vector<Record>& records, bool bUser = false) {
    auto& values = bUser ? userValues : printerValues;
    const DWORD n = static_cast<DWORD>(records.size());
    values["JtCPSCount"].assign(reinterpret_cast<const BYTE*>(&n), reinterpret_cast<const BYTE*>(&n) + 4);
    values["JtCPSData"].assign(reinterpret_cast<const BYTE*>(records.data()),
                               reinterpret_cast<const BYTE*>(records.data()) + n * sizeof(Record));
  }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (std::strcmp(pszName, "IsUserSetChange") == 0) return bClient && ReadUserSet(pData, pcb);
    if (std::strncmp(pszName, "JtCPS", 5) == 0) return ReadStored(userValues, pszName, pData, pcb);
    return TabPrinterData::GetUserReg(pszName, pData, pcb);
  }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (std::strcmp(pszName, "IsUserSetChange") == 0) return !bClient && ReadUserSet(pData, pcb);
    if (std::strncmp(pszName, "JtCPS", 5) == 0 || std::strcmp(pszName, "IDTPassword") == 0)
      return ReadStored(printerValues, pszName, pData, pcb);
    return TabPrinterData::GetPrinterRegData(pszName, pData, pcb);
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

 private:
  std::vector<BYTE> model;
};

// A UI manager whose page state and current tab the test sets.
class LayoutUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 1;
  INT nHelpPage = 6001;
  HWND hAbout = nullptr;
  HWND hPanelButton = nullptr;
  bool bAboutRunning = false;
  HWND GetExtraButtonWindow() override { return hPanelButton; }
  BYTE GetPageMode() override { return bPageMode; }
  INT GetHelpPageId() override { return nHelpPage; }
  HWND GetAboutWindow() override { return hAbout; }
  bool IsAboutRunning() override { return bAboutRunning; }
  // With a collection the panel's settings list shows its tabs' branches.
  CApiCtrlSetCollection* pCollection = nullptr;
  CApiCtrlSetCollection* aCollections[1] = {};
  CtrlSetCollectionArray collections{aCollections, 1};
  const CtrlSetCollectionArray* GetCollections() override {
    if (!pCollection) return nullptr;
    aCollections[0] = pCollection;
    return &collections;
  }
};

using tabtest::MakeWindow;

// The sheet: a top-level window with the page area; the collection makes
// the Layout tab, which the test shows and activates.
struct World : tabtest::TabWorld<LayoutPrinterData, LayoutUIManager, CControlSetLayout2> {
  World() : TabWorld({u"ZvLayoutTestSheet", u"ZvLayoutTestPage", 500, 430, 390, 396}, layout::kTabId) {}
  RECT ItemRect(INT id) const {
    RECT r{};
    zv::ui::GetDlgItemClientRect(Page(), id, &r);
    return r;
  }
  void Snapshot(const std::string& name) { WriteSnapshot("layout", name); }
  // The pictures drawn into a control since the log was cleared.
  std::vector<UINT> Drawn(INT nCtrlId) {
    std::vector<UINT> ids;
    for (const zv::ui::PictureDrawNote& n : zv::ui::ReadPictureDrawLog())
      if (n.nCtrlId == nCtrlId && n.bDrawn) ids.push_back(n.nPictureId);
    return ids;
  }
};

// A world whose default DEVMODE holds the settings as the page shows them
// after entering (with a poster block); tests change either side.
struct DefaultsWorld : World {
  PDMAIN* DefaultMain() {
    return reinterpret_cast<PDMAIN*>(pd.FindPrivateBlockInW(reinterpret_cast<DEVMODEW*>(pd.defaultDevMode.data()), 1, 0));
  }
  PosterBlock* DefaultPoster() {
    return reinterpret_cast<PosterBlock*>(
        pd.FindPrivateBlockInW(reinterpret_cast<DEVMODEW*>(pd.defaultDevMode.data()), kBlockIdPoster, 0));
  }
  bool Prepare() {
    pd.bPosterModule = true;
    if (!pd.PutPoster(kPosterNoTiling)) return false;
    const DEVMODEW* dm = pd.GetDevModeW();
    const BYTE* p = reinterpret_cast<const BYTE*>(dm);
    pd.defaultDevMode.assign(p, p + dm->dmSize + dm->dmDriverExtra);
    if (!Open() || !DefaultMain() || !DefaultPoster() || !pd.Poster()) return false;
    // The defaults are the settings as the page shows them after entering.
    const auto* hm = reinterpret_cast<const PrivateBlockHeader*>(Main());
    if (reinterpret_cast<const PrivateBlockHeader*>(DefaultMain())->dwSize != hm->dwSize) return false;
    std::memcpy(DefaultMain(), Main(), hm->dwSize);
    std::memcpy(DefaultPoster(), pd.Poster(), kPosterBlockSize);
    return tab->LoadDefaultSettings();
  }
  // The tab keeps a copy of the defaults: it takes the changed ones.
  bool Reload() { return tab->LoadDefaultSettings(); }
};

}  // namespace layouttest
