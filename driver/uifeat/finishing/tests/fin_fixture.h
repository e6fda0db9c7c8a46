// The Finishing page hosted as the sheet hosts it: a printer of the colour
// fixture model (a finisher tray whose unit staples, punches and offsets)
// over the stand-in resource module, the main collection that makes the
// tab, a sheet window with its OK and Cancel buttons, and the snapshots in
// <build>/snapshots/finishing/.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "finishing/finishing_tab.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/printer_setup.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_combobox.h"
#include "settings_test_support.h"
#include "tests/tab_test_support.h"
#include "tests/tab_world.h"
#include "uifeat/main_control_sets.h"

namespace fintest {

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
// Device option 1 of the colour model is its document finisher.
inline constexpr DWORD kFinisherInstalled = 1u << 1;

class FinPrinterData : public tabtest::TabPrinterData {
 public:
  bool bWrite = true;
  bool bCapability = false;
  explicit FinPrinterData(const char* pszModel = kColourModel) {
    model = CompiledModel(pszModel);
    if (!model.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
    wLanguage = 0x0409;
    LoadStandinTexts(ZV_STANDIN_STRINGS);
    if (PRINTER_SETUP* s = GetPrinterSetup()) s->dwInstalledOptions = kFinisherInstalled;
  }
  LPCWSTR GetPrinterName() override { return u"Finishing Test Printer"; }
  bool HasWritePermission() override { return bWrite; }
  bool IsHighDpiScreen() override { return false; }
  bool IsMediumDpiScreen() override { return false; }
  bool CheckModelCapability() override { return bCapability; }
  BYTE* Header(DWORD offset) { return reinterpret_cast<BYTE*>(GetModelHeader()) + offset; }
  DWORD HeaderDword(DWORD offset) {
    DWORD v = 0;
    if (GetModelHeader()) std::memcpy(&v, Header(offset), 4);
    return v;
  }
  void SetHeaderBit(DWORD offset, int bit, bool on) {
    ASSERT_NE(GetModelHeader(), nullptr);
    DWORD v = HeaderDword(offset);
    v = on ? (v | (1u << bit)) : (v & ~(1u << bit));
    std::memcpy(Header(offset), &v, 4);
  }
  void SetHeaderWord(DWORD offset, WORD w) {
    ASSERT_NE(GetModelHeader(), nullptr);
    std::memcpy(Header(offset), &w, 2);
  }
  // A field of a model-data record (section, index) in place.
  template <class T>
  void SetRecordField(WORD wSection, WORD wIndex, DWORD offset, T value) {
    ModelDataRecord* r = GetMDRecord(wSection, wIndex);
    ASSERT_NE(r, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(r) + offset, &value, sizeof(T));
  }
  void KeepDefaultDevMode() {
    const BYTE* p = reinterpret_cast<const BYTE*>(GetDevModeW());
    defaultDevMode.assign(p, p + GetDevModeW()->dmSize + GetDevModeW()->dmDriverExtra);
  }

 private:
  std::vector<BYTE> model;
};

class FinUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 1;
  BYTE GetPageMode() override { return bPageMode; }
  // The sheet's one collection, for the panel's settings list.
  CApiCtrlSetCollection* pCollection = nullptr;
  const CtrlSetCollectionArray* GetCollections() override {
    m_array = {&pCollection, pCollection ? 1 : 0};
    return pCollection ? &m_array : nullptr;
  }

 private:
  CtrlSetCollectionArray m_array{};
};

struct World : tabtest::TabWorld<FinPrinterData, FinUIManager, CControlSetFinishing> {
  explicit World(const char* pszModel = kColourModel)
      : TabWorld({u"ZvFinTestSheet", u"ZvFinTestPage", 560, 440, 400, 404, true}, finishing::kTabId, pszModel) {}
  // The paper source the page opens with: Cassette 1, since the
  // multi-purpose tray (source 0) feeds no paper that can be stapled.
  WORD wSource = 1;
  bool Open(UINT nCause = 0) {
    if (!Make()) return false;
    Main()->Paper.wSourceIdx = wSource;
    tab->SetState(manager.bPageMode);
    if (!tab->Show(hPage)) return false;
    const bool ok = tab->Activate(nCause);
    // The pointer starts away from the pictures (a test before may have
    // left it over one).
    zv::ui::Hover(Page(), POINT{1, 1});
    zv::ui::PumpUntilIdle();
    return ok;
  }
  void Click(INT id) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    zv::ui::PumpUntilIdle();
  }
  // Chooses the list item with this item data, as the user does.
  bool Choose(INT id, LRESULT data) {
    const LRESULT n = SendMessageW(Item(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      if (SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
        SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(Item(id)));
        zv::ui::PumpUntilIdle();
        return true;
      }
    }
    return false;
  }
  std::vector<LRESULT> ItemData(INT id) {
    std::vector<LRESULT> v;
    const LRESULT n = SendMessageW(Item(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) v.push_back(SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return v;
  }
  std::string ItemText(INT id, LRESULT i) {
    char16_t sz[200] = {};
    SendMessageW(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
    return zv::Utf16ToUtf8(sz);
  }
  void Snapshot(const std::string& name) {
    zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
    paths.outputDir = ZV_FINISHING_SNAPSHOT_DIR;
    WriteSnapshot("finishing", name, paths);
  }
};

// The settings object on a world's DEVMODE, printer data and setup, with
// its own copy of the model read for the setup's installed options and the
// output-bin tables it builds from them when it opens.
struct SettingsInterface {
  CDriverControl dc;
  explicit SettingsInterface(World& w) {
    DriverControlTestAccess::SetDevMode(dc, w.Dev());
    DriverControlTestAccess::SetPrinterData(dc, &w.pd);
    DriverControlTestAccess::SetSetup(dc, &w.pd.setup);
    auto* pModel = new CMDXData();
    pModel->SetEntryCode(w.pd.setup.dwInstalledOptions);
    const std::string file = mdtest::CompiledModelFile(CompiledModel(kColourModel));
    EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
    const INT n = pModel->GetOutputBinTable(nullptr);
    std::vector<OutputBinEntry> bins(static_cast<size_t>(n));
    std::vector<OutputBinEntryEx> binsExt(static_cast<size_t>(n));
    pModel->GetOutputBinTable(bins.data());
    pModel->GetOutputBinTableExt(binsExt.data());
    DriverControlTestAccess::SetModelData(dc, pModel);
    DriverControlTestAccess::SetOutputBins(dc, bins.data(), binsExt.data(), n);
  }
};

// A PNG snapshot of one of the page's dialogs in snapshots/<folder>.
inline void DialogSnapshot(HWND dlg, const std::string& name, const char* folder = "finishing") {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  const std::filesystem::path dir = std::filesystem::path(ZV_FINISHING_SNAPSHOT_DIR) / folder;
  std::filesystem::create_directories(dir);
  std::string error;
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(dir / (name + ".png"), view, &error)) << name << ": " << error;
}

}  // namespace fintest
