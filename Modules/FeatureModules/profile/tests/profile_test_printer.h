// The printer of the profile tests: a printer of the spooler stand-in on the
// fixture model, its printer data with the profile module's strings, and
// the profile collection bound to it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "flat_test_printer.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "profile/control_set_profil.h"
#include "profile/profile_page.h"
#include "profiles/jtprofzvp.h"

namespace profiletest {

// The printer data of the stand-in's printers, with the page's strings and
// those a test adds.
class CPagePrinterData : public CPrinterData {
 public:
  std::map<UINT, std::u16string> strings;
  WORD language = 0;  // 0: the printer data's own
  WORD GetLanguageId() override { return language ? language : CPrinterData::GetLanguageId(); }
  INT GetString(UINT uId, LPWSTR pszBuffer, UINT cch, INT* pnForm, BYTE bEnglish) override {
    auto it = strings.find(uId);
    const char16_t* text = it != strings.end()                      ? it->second.c_str()
                           : uId == kProfileStringDefaultName          ? u"Factory Default"
                           : uId == kProfileStringDefaultDescription ? u"The settings the printer came with"
                           : uId == 1910                             ? u"Draft Copy"
                                                                     : nullptr;
    if (!text) return CPrinterData::GetString(uId, pszBuffer, cch, pnForm, bEnglish);
    std::u16string s(text);
    if (!pszBuffer || cch == 0) return 0;
    const size_t n = std::min<size_t>(s.size(), cch - 1);
    std::memcpy(pszBuffer, s.data(), n * 2);
    pszBuffer[n] = 0;
    return static_cast<INT>(n);
  }
};

// A driver on the fixture model, and the setup record and default DEVMODE
// of its printers.
constexpr char16_t kModelDriver[] = u"Morvade ZV-C4535 Profile";
constexpr char16_t kModelPrinter[] = u"Profile Laser";

inline bool GiveSetup(const char16_t* printer) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(printer, &h, &defaults)) return false;
  PRINTER_SETUP setup{};
  setup.dwSize = kPrinterSetupSize;
  setup.dwVersion = kPrinterSetupVersion;
  const DWORD rc = SetPrinterDataW(h, u"Setup", REG_BINARY, reinterpret_cast<BYTE*>(&setup), sizeof(setup));
  // The default DEVMODE with pdMain, as the driver's collections make it.
  std::vector<BYTE> devmode = zvtest::MainDevMode();
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
  const bool bDefault = SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&info), 0);
  ClosePrinter(h);
  return rc == ERROR_SUCCESS && bDefault;
}

class ProfilePageTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kModelDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kModelDriver, {mdtest::FixtureModel()}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kModelPrinter, kModelDriver, u"LPT1:"));
    ASSERT_TRUE(GiveSetup(kModelPrinter));
  }
  void TearDown() override {
    zv::spooler::DeletePrinter(std::u16string_view(kModelPrinter));
    pdtest::PrinterFixture::TearDown();
  }
  bool Bind(const char16_t* printer) { return BindData(pd, coln, printer); }
  // The printer's data with a current DEVMODE that holds pdMain (the
  // driver's own collections, which make it, are not loaded here), and
  // the user's key of the printer: a first use would save the driver's
  // default DEVMODE, which those collections make.
  static bool BindData(CPrinterData& data, CControlSetProfil& owner, const char16_t* printer) {
    if (!data.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false)) return false;
    const DWORD one = 1;
    if (!data.UserKeyExists(true) && !data.SetUserReg("ZvProfileTestMark", &one, REG_DWORD, sizeof(one)))
      return false;
    const std::vector<BYTE> dm = zvtest::MainDevMode();
    if (!data.SetCurrentDevModeWForTest(dm.data(), dm.size())) return false;
    owner.SetPrinterData(&data);
    return data.GetMainPrivateData() != nullptr;
  }
  // The factory default profile's DEVMODE, which the driver stores at the
  // printer's first use (the store's default DEVMODE): the current one.
  bool StoreDefaultDevMode() {
    const DEVMODEW* cur = pd.GetDevModeW();
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!cur || !OpenPrinterW(kModelPrinter, &h, &defaults)) return false;
    const DWORD rc = SetPrinterDataA(h, "ZVP_0000_Default DevMode", REG_BINARY, reinterpret_cast<const BYTE*>(cur),
                                     static_cast<DWORD>(cur->dmSize) + cur->dmDriverExtra);
    ClosePrinter(h);
    return rc == ERROR_SUCCESS;
  }
  ApiControlSetProfil& Page() { return *coln.GetPage(); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    ProfileListNode* pHead = Page().GetStore() ? Page().GetStore()->GetListHead() : nullptr;
    for (ProfileListNode* p = pHead ? pHead->pNext : nullptr; p; p = p->pNext) names.emplace_back(p->strProfileName);
    return names;
  }

  CPagePrinterData pd;
  CControlSetProfil coln{nullptr};
};

}  // namespace profiletest
