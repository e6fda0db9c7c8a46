// What the Job tab and dialog tests host them with: a printer of the fixture
// model installed in the spooler (the settings object reads the model from
// its driver's data file), a printer data over it with its own setup record
// and DEVMODE, the main collection and the test sheet.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/resource_manager.h"
#include "framework/settings/driver_control.h"
#include "platform/spooler.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "tests/tab_factories.h"
#include "tests/tab_test_support.h"
#include "job/job_tab.h"

namespace jobtest {

inline constexpr char16_t kDriver[] = u"Morvade Job Tab Test";
inline constexpr char16_t kPrinter[] = u"Job Tab Printer";

// The printer data of the installed printer.
class JobPrinterData : public tabtest::TabPrinterData {
 public:
  HANDLE hPrinter = nullptr;
  std::u16string name = kPrinter;
  HANDLE GetPrinterHandle() override { return hPrinter; }
  LPCWSTR GetFullPrinterName() override { return name.c_str(); }
  // The stand-in resource module's texts, as the driver's printer data
  // gives them.
  JobPrinterData() {
    m_table.LoadStringTable(tabtest::ResourceModule(), MAKEINTRESOURCEA(170), "Strings");
    m_table.SelectLanguage(0x0409);
  }
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    if (!pszBuffer || !cchBuffer) return 0;
    INT form = 0;
    return m_table.GetString(uStringId, pszBuffer, static_cast<INT>(cchBuffer), &form);
  }
  DEVMODEW* Dev() { return GetDevModeW(); }
  size_t DevSize() { return Dev()->dmSize + Dev()->dmDriverExtra; }

 private:
  CResourceManager m_table;
};

inline void InstallDriver() {
  zv::spooler::SetAdministrator(true);
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                            {u"VQRc60_ENU.dll"}));
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {std::filesystem::path(ZV_TEST_MODEL_DIR) / "ZV-C4535.xml",
                                                        std::filesystem::path(ZV_UIFEAT_RESMODULE_PATH)}));
}

// The printer (made again for each test), the printer data on it and the
// collection that hosts the tab and the dialogs.
class JobHost {
 public:
  // Only the Job tab is made: the DEVMODEs the tests compare carry no other
  // tab's blocks (the Publishing tab adds its index-tab block).
  tabtest::TabFactories factories{{kTabIdJob, &CreateJobTab}};
  JobPrinterData pd;
  tabtest::RecordingUIManager manager;
  CMainControlSets sets{nullptr};

  JobHost() {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    EXPECT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(kPrinter, &pd.hPrinter, &defaults));
    std::vector<BYTE> image;
    mdtest::CompileFixtureModel(image);
    EXPECT_TRUE(pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    sets.SetUIManager(&manager);
  }
  ~JobHost() {
    if (pd.hPrinter) ClosePrinter(pd.hPrinter);
  }

  // The settings object the tab uses, on the same DEVMODE and setup record.
  std::unique_ptr<CDriverControl> Settings() { return CControlSetJob2::OpenSheetSettings(&pd); }

  // The working DEVMODE and setup record, to compare and to restore.
  struct State {
    std::vector<BYTE> devMode;
    std::vector<BYTE> setup;
  };
  State Save() {
    State s;
    const BYTE* p = reinterpret_cast<const BYTE*>(pd.Dev());
    s.devMode.assign(p, p + pd.DevSize());
    const BYTE* q = reinterpret_cast<const BYTE*>(&pd.setup);
    s.setup.assign(q, q + sizeof(pd.setup));
    return s;
  }
  void Restore(const State& s) {
    ASSERT_EQ(s.devMode.size(), pd.DevSize());
    std::memcpy(pd.Dev(), s.devMode.data(), s.devMode.size());
    std::memcpy(&pd.setup, s.setup.data(), s.setup.size());
  }

  // A printer-data value as stored; empty when there is none.
  std::vector<BYTE> PrinterValue(const char16_t* value) {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(pd.hPrinter, value, &type, nullptr, 0, &needed);
    std::vector<BYTE> v(needed);
    if (needed && GetPrinterDataW(pd.hPrinter, value, &type, v.data(), needed, &needed) != ERROR_SUCCESS) v.clear();
    return v;
  }
};

// Writes <build>/snapshots/quickprint/<name>.png from a top-level window.
inline void Snapshot(HWND hTop, const std::string& name) {
  RedrawWindow(hTop, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(hTop, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
  paths.outputDir = ZV_JOB_SNAPSHOT_DIR;
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("quickprint", name, view, paths).empty()) << name;
}

// Types into an edit as a user: a click gives it the focus, the old text is
// selected and replaced.
inline void TypeInto(HWND hEdit, const std::u16string& text) {
  zv::ui::Click(hEdit);
  SendMessageW(hEdit, EM_SETSEL, 0, -1);
  zv::ui::Press(VK_DELETE);
  zv::ui::Type(text);
}

}  // namespace jobtest
