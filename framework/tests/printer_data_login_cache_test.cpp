// The cached print-management login: written after an online login when the
// server allows offline login, found again only for the same user, password
// and login mode before it expires, copied into pdMain with the credential
// in stored form, and never written to debug output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "policy_mgr_stand_in.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "test_state_dir.h"

namespace {

using pdtest::kLocalPrinter;

constexpr char kChildEnv[] = "ZV_LOGIN_CACHE_CHILD";
constexpr DWORD kRecordSize = 1744;
constexpr char16_t kUserKey[] = u"SOFTWARE\\Morvade Quel\\Office Laser";
constexpr char16_t kPolicyKey[] = u"SOFTWARE\\Morvade Quel\\Office Laser\\PolicyManager";

// A printer-data object on a model of device class 2 (family in word 250)
// whose UI strings read "#<id>".
class CCachePrinterData : public mdtest::CTestPrinterData {
 public:
  explicit CCachePrinterData(WORD wFamily = 5) {
    mdtest::ModelImage image;
    const size_t at = image.AddHeader();
    image.Put<DWORD>(at + 194, 2u << 5);
    image.Put<DWORD>(at + 198, 1u << 30);
    image.Put<WORD>(at + 250, wFamily);
    UseImage(image);
    UseDevMode(mdtest::MakeDevMode());
  }
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    const std::u16string text = u"#" + zv::Utf8ToUtf16(std::to_string(uStringId));
    zv::StrCopy(pszBuffer, cchBuffer, text);
    return static_cast<INT>(text.size());
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(GetMainPrivateData()); }
};

pdtest::CPolicyMgrStandIn OnlineLogin() {
  pdtest::CPolicyMgrStandIn policy;
  policy.texts = {{11, u"Alice"}, {19, u"p\u00e4ss-19"}, {12, u"credential-12"}, {16, u"credential-16"}};
  policy.numbers = {{31, 1}, {32, 8}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 9}, {6, 20}, {7, 0}, {8, 4}, {20, 1}};
  return policy;
}

std::vector<BYTE> ReadValue(const char16_t* key, const char16_t* name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
  DWORD cb = 0, type = 0;
  std::vector<BYTE> data;
  if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS) {
    data.resize(cb);
    RegQueryValueExW(h, name, nullptr, &type, data.data(), &cb);
  }
  RegCloseKey(h);
  return data;
}

bool HasValue(const char16_t* key, const char16_t* name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  const bool bHas = RegQueryValueExW(h, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(h);
  return bHas;
}

void WriteValue(const char16_t* key, const char16_t* name, DWORD type, const void* p, DWORD cb) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(p), cb), ERROR_SUCCESS);
  RegCloseKey(h);
}

// What the policy module leaves for an offline login: the typed ID and
// password.
void Typed(const std::u16string& id, const std::u16string& password) {
  WriteValue(kPolicyKey, u"ZvVqpmIDInput_Temp", REG_SZ, id.c_str(), static_cast<DWORD>((id.size() + 1) * 2));
  WriteValue(kPolicyKey, u"ZvVqpmPassInput_Temp", REG_SZ, password.c_str(),
             static_cast<DWORD>((password.size() + 1) * 2));
}

std::vector<std::u16string> Messages() {
  std::vector<std::u16string> texts;
  for (const auto& r : zv::msgbox::Shown()) texts.push_back(r.text);
  zv::msgbox::Clear();
  return texts;
}

class LoginCacheTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    if (std::getenv(kChildEnv)) GTEST_SKIP() << "parent process only";
    pdtest::PrinterFixture::SetUp();
    zv::msgbox::Clear();
  }
  void TearDown() override {
    if (std::getenv(kChildEnv)) return;
    zv::msgbox::Clear();
    pdtest::PrinterFixture::TearDown();
  }
  static void Bind(CPrinterData& pd) {
    ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
};

}  // namespace

// The snapshot keeps secrets in stored form only; an offline login with the
// same ID and password copies it into pdMain, credential still in stored
// form, and consumes the typed values.
TEST_F(LoginCacheTest, AnOfflineLoginFindsTheSnapshotAndCopiesItIntoPdMain) {
  CCachePrinterData pd;
  Bind(pd);
  pdtest::CPolicyMgrStandIn policy = OnlineLogin();
  pd.UpdateQPVCachedInfo(&policy, 0);

  EXPECT_EQ(ReadValue(kUserKey, u"IsOfflineAuthentication"), (std::vector<BYTE>{1, 0, 0, 0}));
  const std::vector<BYTE> record = ReadValue(kUserKey, u"JobRelayCachedInfo");
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record.data())), u"Alice");
  EXPECT_TRUE(IsStoredForm(&record[644], 130));
  EXPECT_TRUE(IsStoredForm(&record[774], 130));
  EXPECT_EQ(ReadStoredPassword(&record[774], 130), "credential-12");

  Typed(u"Alice", u"p\u00e4ss-19");
  PDMAIN* pMain = pd.Main();
  pMain->Vqpm.dwPolicyFlags = 1u << 20;  // bits above 8 are kept
  ASSERT_TRUE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(std::u16string(pMain->Vqpm.wszUsernameVqpm), u"Alice");
  EXPECT_EQ(std::memcmp(pMain->Vqpm.bPasswordVqpm, &record[774], 130), 0);
  EXPECT_EQ(ReadStoredPassword(pMain->Vqpm.bPasswordVqpm, 130), "credential-12");
  // restrict print, mono, print size, N-up, duplex, carbon copies; no
  // e-mail rule outside a mail program.
  EXPECT_EQ(pMain->Vqpm.dwPolicyFlags, (1u << 20) | 0x14Fu);
  EXPECT_EQ(pMain->Vqpm.wPrintSize, 9);
  EXPECT_EQ(pMain->Vqpm.bNup, 4);
  EXPECT_EQ(pMain->Vqpm.wOutlookPageLimit, 0);
  EXPECT_FALSE(HasValue(kPolicyKey, u"ZvVqpmIDInput_Temp"));
  EXPECT_FALSE(HasValue(kPolicyKey, u"ZvVqpmPassInput_Temp"));
}

// Which policy values the snapshot carries, by policy answer and process.
TEST_F(LoginCacheTest, TheSnapshotCarriesPolicyValuesByTheirRules) {
  struct Case {
    const char* process;
    DWORD nup, outlook;
    BYTE wantNup;
    bool bNupBit;
    WORD wantOutlook;
    bool bOutlookBit;
  };
  const Case cases[] = {
      {"C:\\Apps\\Word.exe", 0, 20, 1, false, 0, false},
      {"C:\\Apps\\Word.exe", 1, 0, 0, false, 0, false},
      {"C:\\Apps\\Word.exe", 4, 0, 4, true, 0, false},
      {"C:\\Office\\OUTLOOK.EXE", 4, 20, 4, true, 20, true},
      {"C:\\Mail\\msimn.exe", 0, 3, 1, false, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.process << " N-up " << c.nup);
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.process);
    CCachePrinterData pd;
    Bind(pd);
    pdtest::CPolicyMgrStandIn policy = OnlineLogin();
    policy.numbers[8] = c.nup;
    policy.numbers[6] = c.outlook;
    pd.SaveQPVCachedInfoToRegistry(&policy, 1);
    const std::vector<BYTE> record = ReadValue(kUserKey, u"JobRelayCachedInfo");
    ASSERT_EQ(record.size(), kRecordSize);
    DWORD flags = 0;
    WORD outlook = 0;
    std::memcpy(&flags, &record[908], 4);
    std::memcpy(&outlook, &record[916], 2);
    EXPECT_EQ(record[904], 1);
    EXPECT_EQ(record[914], c.wantNup);
    EXPECT_EQ((flags >> 3) & 1u, c.bNupBit ? 1u : 0u);
    EXPECT_EQ(outlook, c.wantOutlook);
    EXPECT_EQ((flags >> 7) & 1u, c.bOutlookBit ? 1u : 0u);
    // Login mode 1 takes credential item 16.
    EXPECT_EQ(ReadStoredPassword(&record[774], 130), "credential-16");
  }
}

// Class 2 models of families 18 and 21 keep item 19 as their credential; a
// login whose texts cannot be kept in full is not cached at all.
TEST_F(LoginCacheTest, CredentialItemByModelAndTooLongTextsAreNotCached) {
  {
    CCachePrinterData pd(21);
    Bind(pd);
    pdtest::CPolicyMgrStandIn policy = OnlineLogin();
    pd.SaveQPVCachedInfoToRegistry(&policy, 0);
    const std::vector<BYTE> record = ReadValue(kUserKey, u"JobRelayCachedInfo");
    ASSERT_EQ(record.size(), kRecordSize);
    EXPECT_EQ(ReadStoredPassword(&record[774], 130), "p\xc3\xa4ss-19");
  }
  CCachePrinterData pd;
  Bind(pd);
  pdtest::CPolicyMgrStandIn policy = OnlineLogin();
  policy.texts[12] = std::u16string(64, u'\u00e9');  // 128 UTF-16 bytes, 128 UTF-8 bytes: fits
  pd.UpdateQPVCachedInfo(&policy, 0);
  EXPECT_EQ(ReadStoredPassword(&ReadValue(kUserKey, u"JobRelayCachedInfo")[774], 130).size(), 128u);
  policy.texts[12] = std::u16string(64, u'\u20ac');  // 192 UTF-8 bytes
  pd.UpdateQPVCachedInfo(&policy, 0);
  EXPECT_FALSE(HasValue(kUserKey, u"JobRelayCachedInfo"));
}

TEST_F(LoginCacheTest, WithoutOfflineLoginTheSnapshotIsRemoved) {
  CCachePrinterData pd;
  Bind(pd);
  pdtest::CPolicyMgrStandIn policy = OnlineLogin();
  pd.UpdateQPVCachedInfo(&policy, 0);
  ASSERT_TRUE(HasValue(kUserKey, u"JobRelayCachedInfo"));
  policy.numbers[31] = 2;
  pd.UpdateQPVCachedInfo(&policy, 0);
  EXPECT_EQ(ReadValue(kUserKey, u"IsOfflineAuthentication"), (std::vector<BYTE>{0, 0, 0, 0}));
  EXPECT_FALSE(HasValue(kUserKey, u"JobRelayCachedInfo"));

  Typed(u"Alice", u"p\u00e4ss-19");
  EXPECT_FALSE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"#9052"}));
}

// Valid up to and including its expiry instant.
TEST_F(LoginCacheTest, TheSnapshotExpiresAfterItsValidity) {
  zv::clock::ScopedManualClock clock;
  CCachePrinterData pd;
  Bind(pd);
  pdtest::CPolicyMgrStandIn policy = OnlineLogin();
  policy.numbers[32] = 0;
  pd.UpdateQPVCachedInfo(&policy, 0);

  Typed(u"Alice", u"p\u00e4ss-19");
  EXPECT_TRUE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
  zv::clock::Advance(1);
  Typed(u"Alice", u"p\u00e4ss-19");
  pd.Main()->Vqpm.wszUsernameVqpm[0] = u'X';
  EXPECT_FALSE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"#9052"}));
  EXPECT_EQ(pd.Main()->Vqpm.wszUsernameVqpm[0], u'X');

  // Eight hours of validity: still valid after 8 h, not a millisecond later.
  policy.numbers[32] = 8;
  pd.UpdateQPVCachedInfo(&policy, 0);
  zv::clock::Advance(8ull * 3600 * 1000);
  Typed(u"Alice", u"p\u00e4ss-19");
  EXPECT_TRUE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
  zv::clock::Advance(1);
  Typed(u"Alice", u"p\u00e4ss-19");
  EXPECT_FALSE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
}

// Wrong login: a different mode (silent when the user cancelled), a typed
// ID that differs in letter case, a wrong password; pdMain stays as it was.
TEST_F(LoginCacheTest, MismatchedLoginsFailWithTheirMessage) {
  CCachePrinterData pd;
  Bind(pd);
  pdtest::CPolicyMgrStandIn policy = OnlineLogin();
  pd.UpdateQPVCachedInfo(&policy, 0);
  const DWORD one = 1;

  struct Case {
    const char* name;
    BYTE mode;
    bool bCanceled;
    std::u16string id, password;
    std::vector<std::u16string> messages;
  };
  const Case cases[] = {
      {"other mode", 1, false, u"Alice", u"p\u00e4ss-19", {u"#9052"}},
      {"other mode, cancelled", 1, true, u"Alice", u"p\u00e4ss-19", {}},
      {"ID in other case", 0, false, u"alice", u"p\u00e4ss-19", {u"#9053"}},
      {"wrong password", 0, false, u"Alice", u"pass-19", {u"#9053"}},
      {"nothing typed", 0, false, u"", u"", {u"#9053"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.id.empty()) Typed(c.id, c.password);
    if (c.bCanceled) WriteValue(kPolicyKey, u"IsLoginCanceled", REG_DWORD, &one, sizeof(one));
    pd.Main()->Vqpm.wszUsernameVqpm[0] = u'X';
    EXPECT_FALSE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), c.mode));
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(pd.Main()->Vqpm.wszUsernameVqpm[0], u'X');
    EXPECT_FALSE(HasValue(kPolicyKey, u"IsLoginCanceled"));
  }
}

// An exclamation box without owner; right-to-left for Arabic and Hebrew.
TEST_F(LoginCacheTest, MessagesUseTheReadingOrderOfTheLanguage) {
  for (WORD wLanguage : {WORD{0x0409}, WORD{0x0401}, WORD{0x040D}}) {
    SCOPED_TRACE(wLanguage);
    CCachePrinterData pd;
    pd.wLanguage = wLanguage;
    Bind(pd);
    EXPECT_FALSE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
    const auto shown = zv::msgbox::Shown();
    zv::msgbox::Clear();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].caption, u"#8700");
    const bool bRtl = wLanguage != 0x0409;
    EXPECT_EQ(shown[0].type, MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND |
                                 (bRtl ? MB_RIGHT | MB_RTLREADING : 0u));
  }
}

// A snapshot of an older driver kept the password and the credential as
// clear text; the credential still reaches pdMain in stored form.
TEST_F(LoginCacheTest, AnOlderClearSnapshotGivesAStoredCredential) {
  CCachePrinterData pd;
  Bind(pd);
  std::vector<BYTE> record(kRecordSize, 0);
  std::memcpy(&record[0], u"Bob", 6);
  std::memcpy(&record[644], "secret", 6);
  std::memcpy(&record[774], u"old-credential", 28);
  const ULONGLONG expiry = zv::clock::NowFileTime() + 36000000000ull;
  std::memcpy(&record[952], &expiry, 8);
  WriteValue(kUserKey, u"JobRelayCachedInfo", REG_BINARY, record.data(), kRecordSize);

  Typed(u"Bob", u"secret");
  ASSERT_TRUE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
  EXPECT_TRUE(IsStoredForm(pd.Main()->Vqpm.bPasswordVqpm, 130));
  EXPECT_EQ(ReadStoredPassword(pd.Main()->Vqpm.bPasswordVqpm, 130), "old-credential");
}

TEST_F(LoginCacheTest, PolicyManagerValuesAreReadAndOptionallyDeleted) {
  CCachePrinterData pd;
  Bind(pd);
  const DWORD value = 7;
  WriteValue(kPolicyKey, u"Probe", REG_DWORD, &value, sizeof(value));
  DWORD out = 0, cb = sizeof(out);
  ASSERT_TRUE(pd.GetDeleteRegistryData(u"Probe", &out, &cb, false));
  EXPECT_EQ(out, 7u);
  EXPECT_TRUE(HasValue(kPolicyKey, u"Probe"));
  out = 0;
  ASSERT_TRUE(pd.GetDeleteRegistryData(u"Probe", &out, &cb, true));
  EXPECT_EQ(out, 7u);
  EXPECT_FALSE(HasValue(kPolicyKey, u"Probe"));
  EXPECT_FALSE(pd.GetDeleteRegistryData(u"Probe", &out, &cb, true));
}

// With debug output on, the times are written and no secret is.
TEST_F(LoginCacheTest, DebugOutputCarriesNoSecrets) {
  EXPECT_EQ(zvtest::RunDebugChild(kChildEnv, "LoginCacheChild.*"), 0);
}

TEST(LoginCacheChild, SaveAndLoadLogNoSecrets) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in a child process";
  CCachePrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  pdtest::CPolicyMgrStandIn policy = OnlineLogin();
  zv::debug::ScopedCapture capture;
  pd.UpdateQPVCachedInfo(&policy, 0);
  Typed(u"Alice", u"p\u00e4ss-19");
  ASSERT_TRUE(pd.LoadQPVCachedInfoFromRegistry(pd.GetMainPrivateData(), 0));
  bool bTimes = false;
  for (const std::string& line : capture.Take()) {
    EXPECT_EQ(line.find("ss-19"), std::string::npos) << line;
    EXPECT_EQ(line.find("credential"), std::string::npos) << line;
    if (line.find("LoadQPVCachedInfoFromRegistry :: Cached Time = ") != std::string::npos) bTimes = true;
  }
  EXPECT_TRUE(bTimes);
  RegDeleteTreeW(HKEY_CURRENT_USER, pdtest::kPerUserRoot);
}
