// A printer whose driver folder holds the rendering core (the job-time
// dialog templates), the resource module (the texts), the test template
// module and, on request, the 3-D drawer stand-in and the web-help
// recorder; a printer-data object bound to it whose model header, language
// and queue the tests set.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "module_library_test_support.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/state.h"

namespace jobdlg_test {

inline constexpr char16_t kDriver[] = u"Morvade Job Dialog Test";
inline constexpr char16_t kPrinter[] = u"Job Dialog Printer";

// Printer data whose queue holds a given number of jobs.
class JobPrinterData : public mdtest::CTestPrinterData {
 public:
  int jobs = -1;  // -1: as the spooler says
  bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) override {
    const bool ok = CPrinterData::GetPrinterInfo(dwLevel, pBuffer, cbBuffer, pcbNeeded);
    if (ok && pBuffer && dwLevel == 2 && jobs >= 0 && cbBuffer >= sizeof(PRINTER_INFO_2W)) {
      PRINTER_INFO_2W pi2;
      std::memcpy(&pi2, pBuffer, sizeof pi2);
      pi2.cJobs = static_cast<DWORD>(jobs);
      std::memcpy(pBuffer, &pi2, sizeof pi2);
    }
    return ok;
  }
};

// Copies a built file into the driver folder under a name of its own.
inline bool InstallAs(const char* builtName, const char16_t* name) {
  std::error_code ec;
  const std::filesystem::path target = zv::fs::ToHostPath(zvtest::DriverFolderFile(name));
  std::filesystem::path temp = target;
  temp += ".copy" + std::to_string(::getpid());
  std::filesystem::copy_file(std::filesystem::path(ZV_MODULE_DIR) / builtName, temp,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(temp, target, ec);
  return !ec;
}

inline void RemoveFromDriverFolder(const char16_t* name) {
  std::error_code ec;
  std::filesystem::remove(zv::fs::ToHostPath(zvtest::DriverFolderFile(name)), ec);
}

class JobDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The library's process attach makes the module cache ready; the
    // printer data loads the resource module through it.
    DLM_Initialize();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"JOBDLG.XML", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll", u"VQUC84RE.DLL", u"VQ3M84RE.DLL", u"VQ3D84RE.DLL"}));
    for (const char16_t* m : {u"VQUC84RE.DLL", u"VQRc60_ENU.dll", u"ZvJobTpl.DLL"})
      ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, m));
    if (!s_core) s_core = LoadLibraryW(zvtest::DriverFolderFile(u"VQUC84RE.DLL").c_str());
    ASSERT_NE(s_core, nullptr) << zv::loader::LastLoadError();
    if (!s_templates) s_templates = LoadLibraryW(zvtest::DriverFolderFile(u"ZvJobTpl.DLL").c_str());
    ASSERT_NE(s_templates, nullptr) << zv::loader::LastLoadError();
  }
  void SetUp() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
    pd.jobs = 0;
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  }
  // A model header with the words given (offsets from the record start).
  struct Header {
    DWORD h190 = 0, h194 = 0, h198 = 0, h206 = 0;
    WORD wModelNumber = 0, wExtUserLogin = 0, wThreeDColour = 0, wMaxUserName = 0;
  };
  void UseHeader(const Header& m) {
    image = mdtest::ModelImage();
    const size_t h = image.AddHeader();
    mdtest::PutFlagWords(image, h, m);
    image.Put<WORD>(h + 250, m.wModelNumber);
    image.Put<WORD>(h + 258, m.wExtUserLogin);
    image.Put<WORD>(h + 278, m.wThreeDColour);
    image.Put<WORD>(h + 298, m.wMaxUserName);
    pd.UseImage(image);
  }
  std::u16string Text(UINT id) {
    WCHAR sz[512] = {};
    pd.GetString(id, sz, 512, nullptr, 0);
    EXPECT_NE(sz[0], u'\0') << "the resource module has no text " << id;
    return sz;
  }

  static inline HMODULE s_core = nullptr;       // the rendering core: its templates
  static inline HMODULE s_templates = nullptr;  // the print-option layout of the tests
  JobPrinterData pd;
  mdtest::ModelImage image;
};

}  // namespace jobdlg_test
