// The property-sheet entries as the spooler and compstui call them: the
// library loaded from the driver folder, a printer on the test model, and a
// compstui stand-in that keeps what the sheet function hands it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "framework/module_record.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "module_library_test_support.h"
#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"

namespace sheettest {

// Loads the built UI library from the driver folder and calls its two property-sheet entries
// directly, with a recorder standing where compstui would be. SheetTest registers the driver, puts
// the files in place and resolves the entries before the tests run. A test then makes a printer
// with AddPrinter, builds a header with DocHeader or DevHeader, wraps it with Info and calls s_doc
// or s_dev. The library answers through Compstui::Call, which finds its recorder in the sheet
// handle and copies what it is handed. Printer handles last for one test, the library until the
// suite is torn down.
inline constexpr char16_t kModule[] = u"VQUU84RE.DLL";
inline constexpr char16_t kDriver[] = u"Morvade Sheet Test";
inline constexpr char16_t kModelFile[] = u"ZV-C4535.xml";

using PFN_SHEETS = LONG (*)(PPROPSHEETUI_INFO, LPARAM);

// What the sheet function handed compstui.
struct Compstui {
  std::vector<BYTE> sheet;  // the COMPROPSHEETUI's bytes
  std::vector<DLGPAGE> pages;
  std::vector<OPTITEM> items;
  // Own copies of the tab names, with an empty string for a null name so that the indexes match
  // those of pages. A second add appends here, while pages and items are replaced.
  std::vector<std::u16string> titles;
  std::u16string callerName, optItemName, itemName;
  int adds = 0;
  std::vector<LPARAM> startPages;  // CPSFUNC_SET_HSTARTPAGE's page
  LONG_PTR startHandle = 0;
  static constexpr LONG_PTR kHandle = 0x5150;

  // Needs an add first, since the vector is empty until then. Only the structure itself was
  // copied: pointers read through it still lead into the sheet function's memory.
  const COMPROPSHEETUI& Sheet() const { return *reinterpret_cast<const COMPROPSHEETUI*>(sheet.data()); }

  // Static because compstui's callback is a plain function pointer. The handle that comes back is
  // the Compstui pointer Info stored in hComPropSheet, so the two fields must be set together.
  static LONG_PTR Call(HANDLE h, UINT function, LPARAM l1, LPARAM l2) {
    auto* self = static_cast<Compstui*>(h);
    if (function == CPSFUNC_ADD_PCOMPROPSHEETUIW) {
      const auto* ui = reinterpret_cast<const COMPROPSHEETUI*>(l1);
      ++self->adds;
      self->sheet.assign(reinterpret_cast<const BYTE*>(ui), reinterpret_cast<const BYTE*>(ui) + ui->cbSize);
      self->pages.assign(ui->pDlgPage, ui->pDlgPage + ui->cDlgPage);
      self->items.assign(ui->pOptItem, ui->pOptItem + ui->cOptItem);
      // The DLGPAGE copies hold only pointers to their names, so the text is copied while the call
      // still runs and the caller's memory is known to be there.
      for (const DLGPAGE& p : self->pages) self->titles.push_back(p.pTabName ? p.pTabName : u"");
      if (ui->pCallerName) self->callerName = ui->pCallerName;
      if (ui->pOptItemName) self->optItemName = ui->pOptItemName;
      if (!self->items.empty() && self->items[0].pName) self->itemName = self->items[0].pName;
      *reinterpret_cast<DWORD*>(l2) = ui->cDlgPage;
      return kHandle;
    }
    if (function == CPSFUNC_SET_HSTARTPAGE) {
      self->startHandle = l1;
      self->startPages.push_back(l2);
      return 1;
    }
    return 0;
  }
};

// A DEVMODE of the current layout (10392 bytes) with a pdMain.
struct DevModeBuffer {
  std::vector<BYTE> bytes = zvtest::BareDevMode();
  DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  BYTE* Main() { return bytes.data() + kDevModeWPublicSize; }
  // Offsets count from the start of the private part, not from the buffer. T decides how many
  // bytes are written, so spell it out: PutMain<WORD>(off, 1) writes two bytes, PutMain(off, 1) an
  // int's four. memcpy allows offsets that are not aligned for T.
  template <typename T>
  void PutMain(size_t off, T v) {
    std::memcpy(Main() + off, &v, sizeof v);
  }
  template <typename T>
  T MainAt(size_t off) const {
    T v{};
    std::memcpy(&v, bytes.data() + kDevModeWPublicSize + off, sizeof v);
    return v;
  }
};

class SheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zv::spooler::SetAdministrator(true);
    // The main feature module hands out the tabs; the resource module
    // has their titles.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", kModelFile, kModule,
                                              {u"VQFS84RE.DLL", u"VQRc60_ENU.dll"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kDriver, {std::filesystem::path(ZV_TEST_MODEL_DIR) / "ZV-C4535.xml",
                  std::filesystem::path(ZV_MODULE_DIR) / "VQFS84RE.DLL",
                  std::filesystem::path(ZV_MODULE_DIR) / "VQRc60_ENU.dll"}));
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, kModule));
    // The library must be copied to the driver folder before this load. The test on s_module keeps
    // one load to match the single FreeLibrary in TearDownTestSuite.
    if (!s_module) s_module = LoadLibraryW(zvtest::DriverFolderFile(kModule).c_str());
    ASSERT_NE(s_module, nullptr) << zv::loader::LastLoadError();
    s_doc = reinterpret_cast<PFN_SHEETS>(GetProcAddress(s_module, "DrvDocumentPropertySheets"));
    s_dev = reinterpret_cast<PFN_SHEETS>(GetProcAddress(s_module, "DrvDevicePropertySheets"));
    ASSERT_TRUE(s_doc && s_dev);
  }

  // Gives the printer the test tabs (ZvTestTabs.DLL) as its second
  // feature-set module, after a first sheet registered the driver's own.
  void AddTestTabs(HANDLE h, const char16_t* name) {
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kDriver, {std::filesystem::path(ZV_MODULE_DIR) / "ZvTestTabs.DLL"}));
    Compstui c;
    DOCUMENTPROPERTYHEADER hdr = DocHeader(h, name, DM_IN_PROMPT);
    // One INIT and one DESTROY make a complete sheet. Both calls use the same info, so whatever
    // the library stored in it at INIT, such as UserData, is there again at DESTROY.
    PROPSHEETUI_INFO info = Info(&c, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&hdr));
    s_doc(&info, reinterpret_cast<LPARAM>(&hdr));
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    s_doc(&info, TRUE);
    ModuleRecord r{};
    r.dwSize = kModuleRecordSize;
    std::strncpy(r.szModuleFile, "ZvTestTabs.DLL", sizeof r.szModuleFile - 1);
    std::strncpy(r.szControlSetClass, "CZvTestTabs", sizeof r.szControlSetClass - 1);
    r.dwFlags = kModuleFlagActive;
    r.ullFileVersion = 0x0003000000000000ull;
    // Takes the first free name from FeatureSet1 to FeatureSet9; the suffix is a single digit
    // character, hence the limit. ERROR_MORE_DATA from an empty buffer means the value exists.
    // With only FeatureSet1 taken, the record goes to FeatureSet2.
    for (int n = 1; n < 10; ++n) {
      const std::u16string value = u"FeatureSet" + std::u16string(1, static_cast<char16_t>(u'0' + n));
      DWORD type = 0, needed = 0;
      if (GetPrinterDataW(h, value.c_str(), &type, nullptr, 0, &needed) == static_cast<DWORD>(ERROR_MORE_DATA))
        continue;
      ASSERT_EQ(SetPrinterDataW(h, value.c_str(), REG_BINARY, reinterpret_cast<const BYTE*>(&r), sizeof r),
                static_cast<DWORD>(ERROR_SUCCESS));
      return;
    }
  }

  static void TearDownTestSuite() {
    if (s_module) FreeLibrary(s_module);
    s_module = nullptr;
    s_doc = s_dev = nullptr;
  }

  // A printer with the given default DEVMODE and, when asked, a zeroed
  // setup record of the current size and version; open with full access.
  HANDLE AddPrinter(const char16_t* name, DevModeBuffer* pDefault = nullptr, bool bSetup = true,
                    const std::function<void(BYTE*)>& setSetup = {}) {
    // Removes a printer an earlier test left under this name, so that its printer data cannot
    // carry over. The result is ignored because there is often none.
    zv::spooler::DeletePrinter(std::u16string_view(name));
    EXPECT_TRUE(zv::spooler::AddPrinter(name, kDriver, u"LPT1:"));
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(name, &h, &defaults));
    DevModeBuffer bare;
    PRINTER_INFO_8W info{pDefault ? pDefault->get() : bare.get()};
    EXPECT_TRUE(SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&info), 0));
    if (bSetup) {
      std::vector<BYTE> setup(6936, 0);
      const DWORD size = 6936, version = 308;
      std::memcpy(setup.data(), &size, 4);
      std::memcpy(setup.data() + 4, &version, 4);
      // Runs after size and version are filled in, so a test can change those too and not just the
      // zeroed rest.
      if (setSetup) setSetup(setup.data());
      EXPECT_EQ(SetPrinterDataW(h, u"Setup", REG_BINARY, setup.data(), size), static_cast<DWORD>(ERROR_SUCCESS));
    } else {
      // Adding the printer ran the library's first install: take its setup
      // record and marker away again, as for a printer set up before it.
      DeletePrinterDataW(h, u"Setup");
      DeletePrinterDataW(h, u"UMDriverInstalled");
    }
    // From here the fixture owns the handle and TearDown closes it; a test must not close it
    // itself.
    m_handles.push_back(h);
    return h;
  }
  void TearDown() override {
    for (HANDLE h : m_handles) ClosePrinter(h);
    zv::spooler::ClearDenials();
  }

  static PROPSHEETUI_INFO Info(Compstui* c, WORD reason, LPARAM lParamInit, ULONG_PTR userData = 0) {
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Flags = PSUIINFO_UNICODE;
    info.Reason = reason;
    info.hComPropSheet = c;
    info.pfnComPropSheet = Compstui::Call;
    info.lParamInit = lParamInit;
    info.UserData = userData;
    return info;
  }

  static DOCUMENTPROPERTYHEADER DocHeader(HANDLE h, const char16_t* name, DWORD fMode, DEVMODEW* pIn = nullptr,
                                          DEVMODEW* pOut = nullptr) {
    DOCUMENTPROPERTYHEADER hdr{};
    hdr.cbSize = sizeof hdr;
    hdr.hPrinter = h;
    hdr.pszPrinterName = const_cast<LPWSTR>(name);
    hdr.pdmIn = pIn;
    hdr.pdmOut = pOut;
    hdr.fMode = fMode;
    return hdr;
  }

  static DEVICEPROPERTYHEADER DevHeader(HANDLE h, const char16_t* name) {
    DEVICEPROPERTYHEADER hdr{};
    hdr.cbSize = sizeof hdr;
    hdr.hPrinter = h;
    hdr.pszPrinterName = const_cast<LPWSTR>(name);
    return hdr;
  }

  static bool HasValue(HANDLE h, const char16_t* value) {
    DWORD type = 0, needed = 0;
    // Asks with no buffer: a value that holds data answers ERROR_MORE_DATA, a missing one gives
    // another error. Nothing is copied and the type is not looked at.
    return GetPrinterDataW(h, value, &type, nullptr, 0, &needed) == static_cast<DWORD>(ERROR_MORE_DATA);
  }
  static bool SetDword(HANDLE h, const char16_t* value, DWORD v) {
    return SetPrinterDataW(h, value, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) == ERROR_SUCCESS;
  }

  static inline HMODULE s_module = nullptr;
  static inline PFN_SHEETS s_doc = nullptr;
  static inline PFN_SHEETS s_dev = nullptr;
  std::vector<HANDLE> m_handles;
};

}  // namespace sheettest
