// The print-policy login of a document start and of the printing
// preferences, through the policy module (VQPC84RE.DLL) against zvpolicyd
// on a free loopback port: values, limits and verdicts, the Windows
// login, the offline cache when the server is stopped, the master-server
// failure and a refused password.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../framework/tests/debug_switch_support.h"
#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/setup_password_field.h"
#include "platform/debug.h"
#include "platform/identity.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "policy_server/policy_server_process.h"
#include "ui/print_option.h"

namespace {

using policy_server::PolicyServerProcess;
using zv::settings::ScopedSetting;
using zv::ui::CPrintOption;

constexpr char16_t kDriver[] = u"Morvade Policy Test";
constexpr char16_t kPrinter[] = u"Policy Printer";
constexpr char16_t kUserKey[] = u"SOFTWARE\\Morvade Quel\\Policy Printer";
constexpr char16_t kPolicyKey[] = u"SOFTWARE\\Morvade Quel\\Policy Printer\\PolicyManager";

struct Model {
  DWORD h190 = 0x1 | 0x10000;  // colour, duplex built in
  DWORD h194 = 0;
  DWORD h198 = 0;
  DWORD h202 = 0;
};

class PrintPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Debug output on, so the tests see that no secret reaches it.
    zvtest::SetDebugSwitch(true);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"POL.XML", u"VQUU84RE.DLL",
                                              {u"VQPC84RE.DLL", u"VQRc60_ENU.dll"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {std::filesystem::path(ZV_POLICY_MODULE_PATH),
                                                          std::filesystem::path(ZV_MODULE_DIR) / "VQRc60_ENU.dll"}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    zvtest::SetDebugSwitch(false);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  }

  // The server with its users; the module trusts its certificate.
  void StartServer(const std::string& users, const std::string& fail = "") {
    cert_.reset();
    server_.reset();
    server_ = std::make_unique<PolicyServerProcess>(ZV_ZVPOLICYD_PATH, testing::TempDir(), users, fail);
    ASSERT_TRUE(server_->Running());
    cert_ = std::make_unique<ScopedSetting>("PolicyServerCertificate", server_->CertFile().c_str());
  }

  // A printer-data object of the printer with a model header, a setup
  // record of the test's and a DEVMODE.
  void Prepare(const Model& m = {}, const char16_t* user = u"alice", const char16_t* password = u"s3cret") {
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    image.Put<DWORD>(h + 190, m.h190);
    image.Put<DWORD>(h + 194, m.h194);
    image.Put<DWORD>(h + 198, m.h198);
    image.Put<DWORD>(h + 202, m.h202);
    pd_->UseImage(image);
    pd_->UseSetup();
    std::vector<BYTE> dm = mdtest::MakeDevMode(9);
    auto* pDm = reinterpret_cast<DEVMODEW*>(dm.data());
    pDm->dmFields = DM_COLOR | DM_PAPERSIZE;
    pDm->dmColor = DMCOLOR_COLOR;
    pd_->UseDevMode(dm);
    PRINTER_SETUP& s = pd_->setup;
    s.bInstallVqpm = 1;
    s.bVqpm = 1;
    zv::StrCopy(s.wServername, 261, u"127.0.0.1");
    const std::u16string port = zv::Utf8ToUtf16(std::to_string(server_ ? server_->Port() : 1));
    zv::StrCopy(s.wPort, 17, port);
    zv::StrCopy(s.wszVqpmUserName, 322, user);
    ASSERT_TRUE(WriteVqpmPasswordField(s.abVqpmPassword, password));
  }
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(pd_->GetMainPrivateData()); }
  INT Run() {
    CPrintOption option;
    return option.RunPrintPolicy(pd_.get(), u"", u"");
  }
  static bool UserValue(const char16_t* key, const char16_t* name, std::vector<BYTE>* out) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    DWORD cb = 0;
    bool ok = RegQueryValueExW(h, name, nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS;
    out->assign(cb, 0);
    ok = ok && RegQueryValueExW(h, name, nullptr, nullptr, out->data(), &cb) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
  }
  static bool Contains(const std::vector<BYTE>& bytes, const std::u16string& text) {
    const auto* p = reinterpret_cast<const BYTE*>(text.data());
    return std::search(bytes.begin(), bytes.end(), p, p + text.size() * 2) != bytes.end();
  }

  std::unique_ptr<PolicyServerProcess> server_;
  std::unique_ptr<ScopedSetting> cert_;
  std::unique_ptr<mdtest::CTestPrinterData> pd_;
};

TEST_F(PrintPolicyTest, OnlineLoginWritesThePoliciesAndKeepsThePasswordSealed) {
  StartServer("alice s3cret 2=1 5=9 8=4 4=1 20=1 31=1 32=24\n");
  Prepare();
  zv::debug::StartCapture();
  zv::msgbox::ScriptAnswers({IDYES});
  EXPECT_EQ(Run(), 1) << "the forced settings were shown and accepted";
  std::string debug;
  for (const std::string& line : zv::debug::TakeCaptured()) debug += line;
  zv::debug::StopCapture();
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, 0x12024u) << "the question box of the restriction prompt";
  const PDMAIN& m = Main();
  EXPECT_EQ(m.Vqpm.dwPolicyFlags & 0x1FF, 0x2u | 0x4u | 0x8u | 0x40u | 0x100u);
  EXPECT_EQ(m.Vqpm.wPrintSize, 9);
  EXPECT_EQ(m.Vqpm.bNup, 4);
  EXPECT_EQ(std::u16string(m.Vqpm.wszUsernameVqpm), u"alice");
  // The credential (string 16) in pdMain is in stored form, never as text.
  EXPECT_TRUE(IsStoredForm(m.Vqpm.bPasswordVqpm, 130));
  EXPECT_EQ(ReadStoredPassword(m.Vqpm.bPasswordVqpm, 130), "alice");
  std::vector<BYTE> v;
  ASSERT_TRUE(UserValue(kUserKey, u"DoNotUseCachedInfo", &v));
  EXPECT_EQ(v, std::vector<BYTE>{1});
  ASSERT_TRUE(UserValue(kUserKey, u"IsOfflineAuthentication", &v));
  EXPECT_EQ(v[0], 1);
  // The module keeps its answers, the password among them, sealed.
  ASSERT_TRUE(UserValue(kPolicyKey, u"ZvPolicyAnswers", &v));
  EXPECT_FALSE(Contains(v, u"s3cret"));
  EXPECT_EQ(std::search(v.begin(), v.end(), "s3cret", "s3cret" + 6), v.end());
  EXPECT_EQ(debug.find("s3cret"), std::string::npos);
  EXPECT_EQ(server_->Log().find("s3cret"), std::string::npos) << "the server logs no password";
  EXPECT_NE(server_->Log().find("user=alice result=Success"), std::string::npos);
}

TEST_F(PrintPolicyTest, PasswordsWithMarkupCharactersAndAccentsLogIn) {
  StartServer("bob a&b<\xC3\xA9>\"' 20=1\n");
  Prepare({}, u"bob", u"a&b<\u00E9>\"'");
  EXPECT_EQ(Run(), 4);
  EXPECT_NE(server_->Log().find("user=bob result=Success"), std::string::npos) << server_->Log();
}

TEST_F(PrintPolicyTest, VerdictsOfTheLimitsAndTheRestrictionPrompt) {
  struct Case {
    const char* name;
    std::string values;
    BYTE notifyFixed;
    DWORD notifyRefuse;
    std::vector<int> answers;
    INT expected;
    size_t boxes;
  } cases[] = {
      {"amount within the limit", "21=1 23=5 24=5", 0, 0, {}, 8, 0},
      {"amount over the limit, nothing to show", "21=1 23=6 24=5", 0, 0, {}, 4, 0},
      {"colour refused", "22=1 25=1 26=1 27=1", 0, 0, {}, 7, 0},
      {"colour refused by the second triple", "22=1 25=1 26=1 27=9 28=1 29=1 30=3", 0, 0, {}, 7, 0},
      {"printing restricted", "1=1", 0, 0, {}, 6, 0},
      {"restriction told, fixed", "", 1, 0, {}, 3, 0},
      {"restriction refused, fixed", "", 1, 1, {}, 2, 1},
      {"question answered yes", "", 0, 0, {IDYES}, 1, 1},
      {"question answered no", "", 0, 0, {IDNO}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartServer("alice s3cret " + c.values + "\n");
    Prepare();
    pd_->setup.bPolicyNotifyFixed = c.notifyFixed;
    pd_->setup.dwPolicyNotifyRefuse = c.notifyRefuse;
    // The restriction prompt has something to tell (a forced duplex) unless
    // the case is about the limits.
    if (c.values.empty()) Main().Vqpm.dwPolicyRestrictions = 0x40;
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers(c.answers);
    EXPECT_EQ(Run(), c.expected);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(shown[0].type, c.notifyFixed ? 0x12030u : 0x12024u);
    }
    server_.reset();
  }
}

TEST_F(PrintPolicyTest, AWrongPasswordIsRefusedWithFive) {
  StartServer("alice s3cret 31=1\n");
  Prepare({}, u"alice", u"wrong");
  EXPECT_EQ(Run(), 5);
  EXPECT_NE(server_->Log().find("result=refused"), std::string::npos);
  std::vector<BYTE> v;
  EXPECT_FALSE(UserValue(kUserKey, u"DoNotUseCachedInfo", &v)) << "no login, no cache flag";
  EXPECT_EQ(Main().Vqpm.dwPolicyFlags & 0x1FF, 0u);
  // The typed login is left for the offline check, its password sealed.
  ASSERT_TRUE(UserValue(kPolicyKey, u"ZvVqpmIDInput_Temp", &v));
  EXPECT_TRUE(Contains(v, u"alice"));
  ASSERT_TRUE(UserValue(kPolicyKey, u"ZvVqpmPassInput_Temp", &v));
  EXPECT_FALSE(Contains(v, u"wrong"));
  EXPECT_EQ(std::search(v.begin(), v.end(), "wrong", "wrong" + 5), v.end());
}

TEST_F(PrintPolicyTest, TheServerStoppedUsesTheOfflineCache) {
  StartServer("alice s3cret 2=1 8=2 31=1 32=24\n");
  Prepare();
  ASSERT_EQ(Run(), 1) << "the forced settings were shown, accepted by default";
  ASSERT_EQ(server_->Stop(), 0);
  // A new document: the server is gone, the cached login is used.
  Prepare();
  EXPECT_EQ(Run(), 1);
  const PDMAIN& m = Main();
  EXPECT_EQ(m.Vqpm.dwPolicyFlags & 0x1FF, 0x2u | 0x8u);
  EXPECT_EQ(m.Vqpm.bNup, 2);
  std::vector<BYTE> v;
  ASSERT_TRUE(UserValue(kUserKey, u"DoNotUseCachedInfo", &v));
  EXPECT_EQ(v, std::vector<BYTE>{0});
  // The typed login was taken (read and deleted) by the cache check.
  EXPECT_FALSE(UserValue(kPolicyKey, u"ZvVqpmPassInput_Temp", &v));
  // Another password does not open the cache.
  Prepare({}, u"alice", u"other");
  EXPECT_EQ(Run(), 5);
}

TEST_F(PrintPolicyTest, AMasterServerFailureForbidsTheCacheOnce) {
  StartServer("alice s3cret 31=1 32=24\n");
  Prepare();
  ASSERT_EQ(Run(), 4);
  server_.reset();
  StartServer("alice s3cret 31=1 32=24\n", "master");
  Prepare();
  EXPECT_EQ(Run(), 5);
  std::vector<BYTE> v;
  EXPECT_FALSE(UserValue(kPolicyKey, u"IsMasterServerFail", &v)) << "read and deleted";
  // The next failure may use the cache again.
  server_->Stop();
  Prepare();
  EXPECT_EQ(Run(), 4);
}

TEST_F(PrintPolicyTest, WindowsAuthenticationTakesTheServerPath) {
  const std::string me = zv::Utf16ToUtf8(zv::identity::UserName());
  StartServer(me + " unused windows 2=1\n");
  Prepare({}, u"", u"");
  pd_->setup.dwPolicyManagerAuthentication = 1;
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(Main().Vqpm.dwPolicyFlags & 0x2, 0u);
  EXPECT_NE(server_->Log().find("DriverAccessServiceWindows user=" + me + " result=Success"), std::string::npos);
  CUserLoginList list;
  pd_->LoadUserLoginList(&list);
  EXPECT_TRUE(list.IsEmpty()) << "the Windows login is not recorded";
}

TEST_F(PrintPolicyTest, UnverifiedServerOrMissingModuleRefuse) {
  StartServer("alice s3cret\n");
  Prepare();
  {
    ScopedSetting other("PolicyServerCertificate", "/nonexistent.pem");
    EXPECT_EQ(Run(), 5) << "the certificate is not trusted";
  }
  pd_->setup.bInstallVqpm = 0;
  EXPECT_EQ(Run(), 5) << "no module is loaded";
}

TEST_F(PrintPolicyTest, TheSheetTwinsWorkOnTheEditedDevMode) {
  StartServer("alice s3cret 1=1 3=1 7=1 8=4 31=1 32=24\n");
  Prepare();
  std::vector<BYTE> edited = mdtest::MakeDevMode(9);
  auto* pDm = reinterpret_cast<DEVMODEW*>(edited.data());
  pd_->setup.sAdminFlags.dwFlags = 0x100 | 0x40000;
  ASSERT_TRUE(zv::ui::RunPrintPolicyAtSheet(pd_.get(), pDm));
  const PDMAIN* m = reinterpret_cast<const PDMAIN*>(pd_->FindMainPrivateData(pDm));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Vqpm.dwPolicyFlags & 0x1FF, 0x1u | 0x8u | 0x10u | 0x20u);
  EXPECT_EQ(m->Vqpm.bNup, 4);
  EXPECT_EQ(pd_->setup.bPolicyRestrictPrint, 1);
  EXPECT_EQ(pd_->setup.sAdminFlags.dwFlags, 0x200u) << "Quick Print tab, LeanPrint unlocked";
  EXPECT_EQ(Main().Vqpm.dwPolicyFlags & 0x1FF, 0u) << "the printer's own DEVMODE is not touched";

  // Offline: the cached policies apply to the edited DEVMODE.
  server_->Stop();
  std::vector<BYTE> second = mdtest::MakeDevMode(9);
  auto* pDm2 = reinterpret_cast<DEVMODEW*>(second.data());
  EXPECT_TRUE(zv::ui::RunPrintPolicyAtSheet(pd_.get(), pDm2));
  const PDMAIN* m2 = reinterpret_cast<const PDMAIN*>(pd_->FindMainPrivateData(pDm2));
  EXPECT_EQ(m2->Vqpm.dwPolicyFlags & 0x1FF, 0x1u | 0x8u | 0x10u | 0x20u);

  // A DEVMODE without the private area: false at once.
  pDm2->dmDriverExtra = 9216;
  EXPECT_FALSE(zv::ui::RunPrintPolicyAtSheet(pd_.get(), pDm2));
}

}  // namespace
