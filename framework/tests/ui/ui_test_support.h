// Hosts for the dialog helpers' tests: a printer whose driver folder holds
// the stand-in resource module, a collection that hands out its printer data,
// and a UI manager that answers a chosen platform.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "../printer_data_model_test_support.h"
#include "framework/ui_manager_api.h"
#include "test_ui_manager.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/spooler.h"

namespace uitest {

inline constexpr char16_t kDriver[] = u"Morvade UI-49 DN";
inline constexpr char16_t kPrinter[] = u"Dialog Laser";

// The printer data of the tests; a help-file name may be given in place of
// the model's, strings in place of the resource module's and a platform
// code in place of the set-up one, and the connection (local or not, a
// client of a shared printer or not) may be chosen. The module manager can be withheld, and
// web help records each offer ("language|topic|help file") and takes it
// when webHelpTakes.
class TestPrinterData final : public CPrinterData {
 public:
  std::u16string helpName;
  std::map<UINT, std::u16string> strings;
  INT platform = 0;
  bool withModuleMgr = true;
  bool webHelpTakes = false;
  std::vector<std::string> webHelpOffers;
  // The connection as the tests choose it: -1 as set up, else 0 or 1.
  int localConnection = -1;
  int thisClient = -1;
  bool IsLocalConnection() override {
    return localConnection < 0 ? CPrinterData::IsLocalConnection() : localConnection != 0;
  }
  bool IsThisClient() override { return thisClient < 0 ? CPrinterData::IsThisClient() : thisClient != 0; }
  CModuleMgr* GetModuleMgr() override { return withModuleMgr ? CPrinterData::GetModuleMgr() : nullptr; }
  bool ZvWebHelp(BYTE bLanguage, LPCSTR pszTopic, LPCSTR pszChmPath) override {
    webHelpOffers.push_back(std::to_string(bLanguage) + "|" + (pszTopic ? pszTopic : "") + "|" +
                            (pszChmPath ? pszChmPath : ""));
    return webHelpTakes;
  }
  LPCWSTR GetHelpFileName() override { return helpName.empty() ? CPrinterData::GetHelpFileName() : helpName.c_str(); }
  INT GetPlatform() override { return platform ? platform : CPrinterData::GetPlatform(); }
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT* pnForm, BYTE bEnglish) override {
    const auto it = strings.find(uStringId);
    if (it == strings.end()) return CPrinterData::GetString(uStringId, pszBuffer, cchBuffer, pnForm, bEnglish);
    if (!pszBuffer || cchBuffer == 0) return 0;
    const size_t n = std::min<size_t>(it->second.size(), cchBuffer - 1);
    it->second.copy(pszBuffer, n);
    pszBuffer[n] = u'\0';
    return static_cast<INT>(n);
  }
};

class TestCollection final : public CApiCtrlSetCollection {
 public:
  CApiPrinterData* pPrinterData = nullptr;
  CApiUIManager* pUIManager = nullptr;
  void SetModuleIndex(INT) override {}
  INT GetModuleIndex() override { return 0; }
  INT GetCount(DWORD) override { return 0; }
  void SetUIManager(CApiUIManager* p) override { pUIManager = p; }
  CApiControlSet* GetControlSet(INT, DWORD) override { return nullptr; }
  CApiUIManager* GetUIManager() override { return pUIManager; }
  bool SetPrinterData(CApiPrinterData* p) override {
    pPrinterData = p;
    return true;
  }
  CApiPrinterData* GetPrinterData() override { return pPrinterData; }
  bool CheckPrivateData(CApiPrinterData*) override { return true; }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData*) override {}
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData*, DEVMODEW*, DEVMODEW*) override { return false; }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }
};

// A printer on a driver whose folder holds the stand-in resource module and,
// for the programs built with ZV_FW_SECPKGMODULE_PATH, the stand-in security
// module (its "Strings" tables; loaded by the tests that read them,
// LoadSecurityModule).
// Bind makes a printer-data object in the user language `language` (a
// "0x0409"-like text).
class PrinterHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DLM_Initialize();
#ifdef ZV_FW_SECPKGMODULE_PATH
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll", u"VQSP60_ENU.dll"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kDriver, {ZV_FW_UIRESMODULE_PATH, ZV_FW_SECPKGMODULE_PATH, mdtest::FixtureModel()}));
#else
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {ZV_FW_UIRESMODULE_PATH, mdtest::FixtureModel()}));
#endif
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h, &defaults));
    PRINTER_SETUP setup{};
    setup.dwSize = kPrinterSetupSize;
    setup.dwVersion = kPrinterSetupVersion;
    const DWORD rc = SetPrinterDataW(h, u"Setup", REG_BINARY, reinterpret_cast<BYTE*>(&setup), sizeof(setup));
    ClosePrinter(h);
    ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
  }
  void TearDown() override {
    if (securityModule_) FreeLibrary(securityModule_);
    securityModule_ = nullptr;
    collection_.pPrinterData = nullptr;
    printerData_.reset();
    language_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinterDriver(kDriver);
    DLM_Dispose();
  }
  // A fresh printer-data object in the language; the collection hands it out.
  TestPrinterData* Bind(const char* language) {
    collection_.pPrinterData = nullptr;
    printerData_.reset();
    language_.reset();
    language_ = std::make_unique<zv::settings::ScopedSetting>("UserLanguage", language);
    printerData_ = std::make_unique<TestPrinterData>();
    EXPECT_TRUE(printerData_->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    collection_.pPrinterData = printerData_.get();
    collection_.pUIManager = &uiManager_;
    // The first string read loads the resource module.
    WCHAR text[8];
    printerData_->GetString(1001, text, 8, nullptr, 0);
    return printerData_.get();
  }

  // The security module of the driver folder, loaded as its dialogs find it.
  void LoadSecurityModule() {
    if (securityModule_) return;
    securityModule_ = LoadLibraryW((mdtest::DriverFolder() + u"VQSP60_ENU.dll").c_str());
    ASSERT_NE(securityModule_, nullptr);
  }

  HMODULE securityModule_ = nullptr;
  TestUIManager uiManager_;
  TestCollection collection_;
  std::unique_ptr<zv::settings::ScopedSetting> language_;
  std::unique_ptr<TestPrinterData> printerData_;
};

}  // namespace uitest
