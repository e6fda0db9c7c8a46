// A printer for the PDL modules' settings dialogs: its driver folder holds
// the stand-in resource module, the fixture model and the module file whose
// templates the dialog loads; a collection hands out a printer-data object
// whose language, setup record and model-header words the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui_manager_api.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "ui/ui_test_support.h"

namespace pdltest {

class DialogPrinterData final : public mdtest::CTestPrinterData {
 public:
  bool bNoModelHeader = false;
  bool bWebHelpAnswer = false;
  bool bVodirPort = false;
  std::vector<std::string> webHelpCalls;  // "language, topic, path"
  std::u16string helpFileName;            // when set, the printer's help file name
  INT nPlatform = 0;                      // when set, the platform reported

  ModelDataRecord* GetModelHeader() override {
    return bNoModelHeader ? nullptr : CPrinterData::GetModelHeader();
  }
  bool ZvWebHelp(BYTE bLanguage, LPCSTR pszTopic, LPCSTR pszChmPath) override {
    webHelpCalls.push_back(std::to_string(bLanguage) + ", " + pszTopic + ", " + pszChmPath);
    return bWebHelpAnswer;
  }
  bool IsVodirAvorPort() override { return bVodirPort; }
  LPCWSTR GetHelpFileName() override {
    return helpFileName.empty() ? CPrinterData::GetHelpFileName() : helpFileName.c_str();
  }
  INT GetPlatform() override { return nPlatform ? nPlatform : CPrinterData::GetPlatform(); }
  // A model-header word (at 190, 198, 206 ...), written in place.
  void SetHeaderWord(size_t offset, DWORD value) {
    BYTE* p = reinterpret_cast<BYTE*>(CPrinterData::GetModelHeader());
    ASSERT_NE(p, nullptr);
    std::memcpy(p + offset, &value, sizeof(value));
  }
};

class PdlDialogHostTest : public ::testing::Test {
 protected:
  static constexpr char16_t kDriver[] = u"Morvade PDL-49 DN";
  static constexpr char16_t kPrinter[] = u"PDL Dialog Laser";

  explicit PdlDialogHostTest(const char16_t* moduleFile, const char* moduleHostPath)
      : moduleFile_(moduleFile), moduleHostPath_(moduleHostPath) {}

  void SetUp() override {
    DLM_Initialize();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll", moduleFile_}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kDriver, {ZV_FW_UIRESMODULE_PATH, ZV_TEST_MODEL_DIR "/ZV-C4535.xml", std::filesystem::path(moduleHostPath_)}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    Bind(9);
    const std::u16string module = std::u16string(pd_->GetDriverDirectory()) + moduleFile_;
    hModule_ = LoadLibraryW(module.c_str());
    ASSERT_NE(hModule_, nullptr);
  }
  void TearDown() override {
    if (hModule_) FreeLibrary(hModule_);
    collection_.pPrinterData = nullptr;
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinterDriver(kDriver);
    DLM_Dispose();
  }
  // A fresh printer-data object in the language (a primary-language code:
  // 9, 17, 192 ...) with a cleared setup record of its own.
  DialogPrinterData* Bind(WORD wLanguage) {
    collection_.pPrinterData = nullptr;
    pd_ = std::make_unique<DialogPrinterData>();
    EXPECT_TRUE(pd_->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd_->UseSetup();
    pd_->wLanguage = wLanguage;
    collection_.pPrinterData = pd_.get();
    collection_.pUIManager = &uiManager_;
    WCHAR text[8];
    pd_->GetString(1001, text, 8, nullptr, 0);
    return pd_.get();
  }
  // A file of the driver folder (a help file).
  void AddDriverFile(const std::u16string& name) {
    mdtest::WriteFile(std::u16string(pd_->GetDriverDirectory()) + name, "help");
  }

  const char16_t* moduleFile_;
  const char* moduleHostPath_;
  HMODULE hModule_ = nullptr;
  uitest::TestUIManager uiManager_;
  uitest::TestCollection collection_;
  std::unique_ptr<DialogPrinterData> pd_;
};

}  // namespace pdltest
