// The directory's group policy of a printer without the print-management
// product: the policy values under HKEY_CURRENT_USER of the test's registry
// clear pdMain's print-management part and force their settings, as the
// model allows, in the mail programs also the e-mail page limit.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "user_driver_test_support.h"

namespace {

constexpr char16_t kPolicyKey[] = u"SOFTWARE\\Policies\\Morvade Quel\\Print Settings";
constexpr DWORD kColour = 1u << 0;
constexpr DWORD kBuiltInDuplex = 1u << 16;
constexpr DWORD kLeanPrintClasses = 1u << 22;  // model word 202: LeanPrint only with some PDL classes
constexpr const char* kWord = "C:\\Program Files\\Office\\WINWORD.EXE";
constexpr const char* kOutlook = "C:\\Program Files\\Office\\OUTLOOK.EXE";

// The test printer's data with a model header of the given words 190 and
// 202 and a print-management part of pdMain full of leftovers.
class CDirectoryPrinterData : public mdtest::CTestPrinterData {
 public:
  CDirectoryPrinterData(HANDLE hPrinter, DWORD dw190, DWORD dw202, WORD wDuplex) {
    mdtest::ModelImage image;
    const size_t at = image.AddHeader();
    image.Put<DWORD>(at + 190, dw190);
    image.Put<DWORD>(at + 202, dw202);
    UseImage(image);
    std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
    rtest::PutMain<WORD>(devmode, offsetof(PDMAIN, Duplex.wFlags), wDuplex);
    UseDevMode(devmode);
    UseSetup();
    setup.bPdlId = 0;
    EXPECT_TRUE(Setup(hPrinter, rtest::kPrinter, kPlatformX64, true, true, nullptr, false));
    auto& v = Main()->Vqpm;
    zv::StrCopy(v.wszUsernameVqpm, 322, u"Leftover");
    std::memset(v.bPasswordVqpm, 0x5A, sizeof v.bPasswordVqpm);
    v.dwPolicyFlags = 0x1FF;
    v.wPrintSize = 7;
    v.bNup = 7;
    v.wOutlookPageLimit = 3;
    v.dwPolicyRestrictions = 0x1F;
    std::memset(v.bPolicyMarkers, 1, sizeof v.bPolicyMarkers);
    v.wPolicyPrintSize = 7;
    v.bPolicyNup = 7;
    v.wPolicyOutlookCount = 3;
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(FindMainPrivateData(GetDevModeW())); }
};

class DirectoryPolicyTest : public utest::UserDriverTest {
 protected:
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kPolicyKey);
    UserDriverTest::TearDown();
  }
  // The policy values of the test (the key made empty first).
  static void Values(const std::map<std::u16string, DWORD>& values) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kPolicyKey);
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPolicyKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values)
      ASSERT_EQ(RegSetValueExW(hKey, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                ERROR_SUCCESS);
    RegCloseKey(hKey);
  }
};

// Bits and bytes of pdMain as the Part names them.
struct Expected {
  DWORD dwFlags;       // +1816, bits 0 to 7
  BYTE markers[7];     // +1836 duplex, LeanPrint, mono, N-up, print size, -, e-mail limit
  BYTE bNup;           // +1822, and +1846 beside it
  WORD wPrintSize;     // +1820 and +1844
  WORD wMailLimit;     // +1824
  WORD wPolicyMail;    // +1848
};

TEST_F(DirectoryPolicyTest, PolicyValuesForceTheirSettings) {
  struct Case {
    const char* what;
    std::map<std::u16string, DWORD> values;
    DWORD dw190, dw202;
    WORD wDuplex;  // duplex word of pdMain
    const char* host;
    Expected e;
  };
  const Case cases[] = {
      {"empty key on a colour model", {}, kColour, 0, 0, kWord, {0x00, {0, 0, 0, 0, 0, 0, 0}, 1, 0, 0, 0}},
      {"empty key on a mono model", {}, 0, 0, 0, kWord, {0x02, {0, 0, 1, 0, 0, 0, 0}, 1, 0, 0, 0}},
      {"printing restricted", {{u"Policy Print", 1}}, kColour, 0, 0, kWord, {0x01, {}, 1, 0, 0, 0}},
      {"print value 2 restricts nothing", {{u"Policy Print", 2}}, kColour, 0, 0, kWord, {0x00, {}, 1, 0, 0, 0}},
      {"mono forced on a colour model", {{u"Policy Color", 1}}, kColour, 0, 0, kWord,
       {0x02, {0, 0, 1, 0, 0, 0, 0}, 1, 0, 0, 0}},
      {"LeanPrint forced", {{u"Policy Leanprint", 1}}, kColour, 0, 0, kWord,
       {0x20, {0, 1, 0, 0, 0, 0, 0}, 1, 0, 0, 0}},
      {"LeanPrint the PDL class cannot have", {{u"Policy Leanprint", 1}}, kColour, kLeanPrintClasses, 0, kWord,
       {0x00, {}, 1, 0, 0, 0}},
      {"duplex forced", {{u"Policy Duplex", 1}}, kColour | kBuiltInDuplex, 0, 0, kWord,
       {0x40, {1, 0, 0, 0, 0, 0, 0}, 1, 0, 0, 0}},
      {"duplex without a duplex unit", {{u"Policy Duplex", 1}}, kColour, 0, 0, kWord, {0x00, {}, 1, 0, 0, 0}},
      {"print size", {{u"Policy ForceA4", 9}}, kColour, 0, 0, kWord, {0x04, {0, 0, 0, 0, 1, 0, 0}, 1, 9, 0, 0}},
      {"four pages per sheet", {{u"Policy Nup", 4}}, kColour, 0, 0, kWord, {0x08, {0, 0, 0, 1, 0, 0, 0}, 4, 0, 0, 0}},
      {"one page per sheet forces nothing", {{u"Policy Nup", 1}}, kColour, 0, 0, kWord, {0x00, {}, 0, 0, 0, 0}},
      {"e-mail limit in outlook.exe", {{u"Policy Outlook", 10}}, kColour, 0, 0, kOutlook,
       {0x82, {0, 0, 0, 0, 0, 0, 1}, 1, 0, 10, 10}},
      {"e-mail limit with both duplex bits", {{u"Policy Outlook", 10}}, kColour, 0, 6, kOutlook,
       {0x82, {0, 0, 0, 0, 0, 0, 1}, 1, 0, 11, 11}},
      {"e-mail limit in another program", {{u"Policy Outlook", 10}}, kColour, 0, 6, kWord, {0x00, {}, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Values(c.values);
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    CDirectoryPrinterData data(hPrinter, c.dw190, c.dw202, c.wDuplex);
    data.setup.bPolicyRestrictPrint = 1;
    driver.ApplyActiveDirectoryPolicy(&data);
    const auto& v = data.Main()->Vqpm;
    EXPECT_EQ(v.dwPolicyFlags & 0xFF, c.e.dwFlags);
    EXPECT_EQ(std::vector<BYTE>(v.bPolicyMarkers, v.bPolicyMarkers + 7), std::vector<BYTE>(c.e.markers, c.e.markers + 7));
    EXPECT_EQ(v.bNup, c.e.bNup);
    EXPECT_EQ(v.bPolicyNup, c.e.bNup);
    EXPECT_EQ(v.wPrintSize, c.e.wPrintSize);
    EXPECT_EQ(v.wPolicyPrintSize, c.e.wPrintSize);
    EXPECT_EQ(v.wOutlookPageLimit, c.e.wMailLimit);
    EXPECT_EQ(v.wPolicyOutlookCount, c.e.wPolicyMail);
    EXPECT_EQ(data.setup.bPolicyRestrictPrint, (c.e.dwFlags & 1) ? 1 : 0);
    // The rest of the print-management part is cleared (the apply steps
    // mark what they applied; the e-mail limit's mark is not theirs).
    EXPECT_EQ(v.wszUsernameVqpm[0], 0);
    EXPECT_EQ(v.bPasswordVqpm[0], 0);
    EXPECT_EQ(v.dwPolicyRestrictions & 0x10, 0u);
  }
}

// A forced LeanPrint lifts the setup copy's pair of bits that rule LeanPrint
// out; a LeanPrint the model refuses leaves them.
TEST_F(DirectoryPolicyTest, ForcedLeanPrintClearsTheSetupBitsThatRuleItOut) {
  for (DWORD dw202 : {DWORD{0}, kLeanPrintClasses}) {
    SCOPED_TRACE(dw202);
    Values({{u"Policy Leanprint", 1}});
    CDirectoryPrinterData data(hPrinter, kColour, dw202, 0);
    data.setup.sAdminFlags.dwFlags = kAdminFlagSecurityLock | 1u;
    data.setup.sAdminFlags3.dwFlags = kLockWordSecurityLock | 1u;
    driver.ApplyActiveDirectoryPolicy(&data);
    const bool bForced = dw202 == 0;
    EXPECT_EQ(data.setup.sAdminFlags.dwFlags, bForced ? 1u : (kAdminFlagSecurityLock | 1u));
    EXPECT_EQ(data.setup.sAdminFlags3.dwFlags, bForced ? 1u : (kLockWordSecurityLock | 1u));
  }
}

// A value that is not 4 bytes long reads as missing: the default.
TEST_F(DirectoryPolicyTest, ALongerValueCountsAsMissing) {
  Values({});
  HKEY hKey = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kPolicyKey, 0, KEY_ALL_ACCESS, &hKey), ERROR_SUCCESS);
  const BYTE eight[8] = {4, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(RegSetValueExW(hKey, u"Policy Nup", 0, REG_BINARY, eight, 8), ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(hKey, u"Policy Print", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, kWord);
  CDirectoryPrinterData data(hPrinter, kColour, 0, 0);
  driver.ApplyActiveDirectoryPolicy(&data);
  const auto& v = data.Main()->Vqpm;
  EXPECT_EQ(v.dwPolicyFlags & 0xFF, 0x01u);  // the type is not looked at
  EXPECT_EQ(v.bNup, 1);
}

// Without the print-management product the first page takes the directory
// policy.
TEST_F(DirectoryPolicyTest, TheFirstPageOfAPrinterWithoutThePolicyManagerTakesIt) {
  Values({{u"Policy Nup", 4}, {u"Policy Print", 1}});
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, kWord);
  CDirectoryPrinterData data(hPrinter, kColour, 0, 0);
  data.setup.bInstallVqpm = 1;
  data.setup.bVqpm = 0;
  PrintJobCreateInfo info{};
  info.hPrinter = hPrinter;
  CPrintJob job(&info, 2, &data);
  driver.ApplyFirstPagePolicies(&job);
  const auto& v = data.Main()->Vqpm;
  EXPECT_EQ(v.dwPolicyFlags & 0xFF, 0x09u);
  EXPECT_EQ(v.bNup, 4);
  EXPECT_EQ(data.setup.bPolicyRestrictPrint, 1);
}

}  // namespace
