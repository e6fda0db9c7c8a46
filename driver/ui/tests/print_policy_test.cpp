// The print-policy login of a document start and of the printing
// preferences, through the policy module (VQPC84RE.DLL) against zvpolicyd
// on a free loopback port: values, limits and verdicts, the Windows
// login, the offline cache when the server is stopped, the master-server
// failure and a refused password.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "../../../framework/tests/debug_switch_support.h"
#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/dll_cache.h"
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
#include "platform/testpoint.h"
#include "policy_server/policy_server_process.h"
#include "test_state_dir.h"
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

// Printer data whose queue holds a job, so that no queue-empty reset
// empties the user-login list.
class QueuedPrinterData : public mdtest::CTestPrinterData {
 public:
  bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) override {
    const bool ok = CPrinterData::GetPrinterInfo(dwLevel, pBuffer, cbBuffer, pcbNeeded);
    if (ok && pBuffer && dwLevel == 2 && cbBuffer >= sizeof(PRINTER_INFO_2W)) {
      PRINTER_INFO_2W pi2;
      std::memcpy(&pi2, pBuffer, sizeof pi2);
      pi2.cJobs = 1;
      std::memcpy(pBuffer, &pi2, sizeof pi2);
    }
    return ok;
  }
};

class PrintPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Debug output on, so the tests see that no secret reaches it.
    zvtest::SetDebugSwitch(true);
    // The printer data loads the resource module through the module cache,
    // as inside the library.
    DLM_Initialize();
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
  void StartServer(const std::string& users, const std::string& fail = "",
                   const std::vector<std::string>& options = {}) {
    cert_.reset();
    server_.reset();
    server_ = std::make_unique<PolicyServerProcess>(ZV_ZVPOLICYD_PATH, testing::TempDir(), users, fail, options);
    ASSERT_TRUE(server_->Running());
    cert_ = std::make_unique<ScopedSetting>("TlsCaFile", server_->CertFile().c_str());
  }

  // A printer-data object of the printer with a model header, a setup
  // record of the test's and a DEVMODE.
  void Prepare(const Model& m = {}, const char16_t* user = u"alice", const char16_t* password = u"s3cret") {
    if (queued_)
      pd_ = std::make_unique<QueuedPrinterData>();
    else
      pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    mdtest::PutFlagWords(image, h, m);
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
    const std::u16string port = zv::Utf8ToUtf16(std::to_string(server_ ? server_->Port() : port_));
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

  bool queued_ = false;  // the printer's queue holds a job
  int port_ = 1;         // the server's port when this process did not start it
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
  EXPECT_EQ(shown[0].caption, u"Print Policy");
  EXPECT_EQ(shown[0].text.rfind(u"The print policy changes these settings:\n", 0), 0u) << zv::Utf16ToUtf8(shown[0].text);
  EXPECT_NE(shown[0].text.find(u"\n\nPrint with these settings?"), std::u16string::npos);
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
  // The accepted login joins the user-login list: the user name and the
  // credential text the server gave (strings 11 and 12), kept in stored form.
  CUserLoginList list;
  ASSERT_TRUE(pd_->LoadUserLoginList(&list));
  WCHAR szUser[64] = {}, szSecret[64] = {};
  ASSERT_TRUE(list.GetFirstEntry(szUser, 64, szSecret, 64));
  EXPECT_EQ(std::u16string(szUser), u"alice");
  EXPECT_EQ(std::u16string(szSecret), u"alice");
  ASSERT_TRUE(UserValue(kUserKey, u"UserLoginList", &v));
  EXPECT_FALSE(Contains(v, u"s3cret"));
  // The module keeps its answers, the password among them, sealed.
  ASSERT_TRUE(UserValue(kPolicyKey, u"ZvPolicyAnswers", &v));
  EXPECT_FALSE(Contains(v, u"s3cret"));
  {
    const std::string_view text = "s3cret";
    EXPECT_EQ(std::search(v.begin(), v.end(), text.begin(), text.end()), v.end());
  }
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
      EXPECT_NE(shown[0].text.find(u"\n- Duplex Printing: Forced by the print policy\n\n"), std::u16string::npos)
          << zv::Utf16ToUtf8(shown[0].text);
      EXPECT_NE(shown[0].text.find(c.notifyFixed ? u"The print policy does not allow this job."
                                                 : u"Print with these settings?"),
                std::u16string::npos);
    }
    server_.reset();
  }
}

TEST_F(PrintPolicyTest, ValuesOnTheModelAndTheJob) {
  struct Case {
    const char* name;
    Model model;
    std::string values;
    BYTE nupBefore;
    DWORD bits;  // policy bits 0 to 8 afterwards
    BYTE nup;
  } cases[] = {
      {"mono model: mono forced whatever value 2 says", {.h190 = 0x10000}, "2=0", 3, 0x2, 1},
      {"value 8 = 1: pages per sheet not forced, kept", {}, "8=1", 3, 0x0, 3},
      {"value 8 = 0: one page per sheet", {}, "8=0", 3, 0x0, 1},
      {"value 8 = 4: four forced", {}, "8=4", 3, 0x8, 4},
      {"LeanPrint refused by a model that limits it to other classes", {.h202 = 0x400000}, "3=1", 1, 0x0, 1},
      {"duplex refused without a duplex unit", {.h190 = 0x1}, "4=1", 1, 0x0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartServer("alice s3cret " + c.values + "\n");
    Prepare(c.model);
    pd_->setup.bPdlId = 2;
    Main().Vqpm.bNup = c.nupBefore;
    Run();
    EXPECT_EQ(Main().Vqpm.dwPolicyFlags & 0x1FF, c.bits);
    EXPECT_EQ(Main().Vqpm.bNup, c.nup);
  }
}

TEST_F(PrintPolicyTest, TheOutlookLimitOfATwoSidedInterleavedJob) {
  StartServer("alice s3cret 6=5\n");
  Prepare();
  ScopedSetting image("HostImage", "C:\\Program Files\\Office\\OUTLOOK.EXE");
  const WORD wDuplex = 0x6;
  const DWORD dwInterleave = 0x1;
  std::memcpy(reinterpret_cast<BYTE*>(&Main()) + 64, &wDuplex, 2);
  std::memcpy(reinterpret_cast<BYTE*>(&Main()) + 148, &dwInterleave, 4);
  zv::msgbox::ScriptAnswers({IDYES});
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(Main().Vqpm.dwPolicyFlags & 0x80, 0u);
  EXPECT_NE(Main().Vqpm.dwPolicyFlags & 0x2, 0u) << "mail jobs print in black and white";
  EXPECT_EQ(Main().Vqpm.wOutlookPageLimit, 11) << "5 doubled for interleaved sheets, one more for two sides";
  EXPECT_NE(Main().Vqpm.dwPolicyRestrictions & 0x10, 0u);
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(u"- Pages an e-mail program may print: 5\n"), std::u16string::npos)
      << zv::Utf16ToUtf8(shown[0].text);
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
  {
    const std::string_view text = "wrong";
    EXPECT_EQ(std::search(v.begin(), v.end(), text.begin(), text.end()), v.end());
  }
}

// The server's log lines, "result=... host=... HTTP/1.x" of each exchange.
std::vector<std::string> Exchanges(const std::string& log) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = log.find("result=", at)) != std::string::npos) {
    const size_t end = log.find('\n', at);
    lines.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return lines;
}

// A server that refuses the full host name of its address is tried once
// more by the short name (up to the first '.'): over HTTP/1.0 first, and when
// that is let in, in the normal way, whose answer counts. The names are
// "*.localhost" and "localhost", which libcurl resolves to the loopback
// addresses itself.
TEST_F(PrintPolicyTest, ARefusedFullHostNameIsTriedByItsShortName) {
  struct Case {
    const char* name;
    const char16_t* server;
    const char* fail;
    std::vector<std::string> options;
    INT result;
    std::vector<std::string> exchanges;
    const char* debug;  // a line of the module's debug output
  } cases[] = {
      {"let in by the short name", u"localhost.localhost", "", {"--name", "localhost.localhost", "--only-host", "localhost"},
       4,
       {"result=refused host=localhost.localhost HTTP/1.1", "result=Success host=localhost HTTP/1.0",
        "result=Success host=localhost HTTP/1.1"},
       "Login(): Success"},
      {"upper case is cut to lower case", u"LocalHost.LOCALHOST", "",
       {"--name", "localhost.localhost", "--only-host", "localhost"}, 4,
       {"result=refused host=localhost.localhost HTTP/1.1", "result=Success host=localhost HTTP/1.0",
        "result=Success host=localhost HTTP/1.1"},
       "Login(): Success"},
      {"refused by both names", u"localhost.localhost", "401", {"--name", "localhost.localhost"}, 5,
       {"result=refused host=localhost.localhost HTTP/1.1", "result=refused host=localhost HTTP/1.0"},
       "the credentials were refused, also for the short host name localhost"},
      {"a name without a dot", u"localhost", "401", {}, 5, {"result=refused host=localhost HTTP/1.1"},
       "localhost has no short name to try"},
      {"a dot at position 1", u"a.localhost", "", {"--name", "a.localhost", "--only-host", "localhost"}, 5,
       {"result=refused host=a.localhost HTTP/1.1"}, "a.localhost has no short name to try"},
      {"an address is no host name", u"127.0.0.1", "401", {}, 5, {"result=refused host=127.0.0.1 HTTP/1.1"},
       "127.0.0.1 has no short name to try"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartServer("alice s3cret 20=1\n", c.fail, c.options);
    Prepare();
    zv::StrCopy(pd_->setup.wServername, 261, c.server);
    zv::debug::StartCapture();
    EXPECT_EQ(Run(), c.result);
    std::string debug;
    for (const std::string& line : zv::debug::TakeCaptured()) debug += line;
    zv::debug::StopCapture();
    EXPECT_EQ(Exchanges(server_->Log()), c.exchanges) << server_->Log();
    EXPECT_NE(debug.find(c.debug), std::string::npos) << debug;
    EXPECT_EQ(debug.find("s3cret"), std::string::npos);
    server_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  }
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

TEST_F(PrintPolicyTest, AServerThatNeverAnswersCountsAsDown) {
  StartServer("alice s3cret 20=1 31=1 32=24\n");
  Prepare();
  ASSERT_EQ(Run(), 4);
  StartServer("alice s3cret 20=1 31=1 32=24\n", "hang");
  ScopedSetting timeout("PolicyServerTimeout", "1");
  Prepare();
  EXPECT_EQ(Run(), 4) << "the cached login";
  EXPECT_NE(server_->Log().find("result=held"), std::string::npos);
  EXPECT_NE(Main().Vqpm.dwPolicyFlags & 0x100, 0u) << "the cached carbon-copy restriction";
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
    ScopedSetting other("TlsCaFile", "/nonexistent.pem");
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

namespace {

constexpr char kLoginChildEnv[] = "ZV_POLICY_LOGIN_CHILD";  // the child's server port

// The login of another printing process recorded while this one records its
// own: the child stops with the user-login list loaded, before its save.
class PrintPolicyRace : public PrintPolicyTest {
 protected:
  // The users of the stored user-login list, in its order.
  std::vector<std::u16string> StoredUsers() {
    std::vector<std::u16string> users;
    CUserLoginList list;
    EXPECT_TRUE(pd_->LoadUserLoginList(&list));
    list.Rewind();
    for (int i = 0; i < list.GetCount(); ++i) {
      WCHAR szUser[64] = {};
      EXPECT_TRUE(list.GetCurrentEntry(szUser, 64, nullptr, 0));
      users.emplace_back(szUser);
      list.MoveNext();
    }
    return users;
  }

  static pid_t SpawnLogin(const std::string& point, int port, const std::string& cert) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("ZV_TEST_STATE_INHERIT", "1", 1);
      setenv("ZV_TESTPOINT", (std::string(zv::ui::kLoginListAppendPoint) + "=pause:" + point).c_str(), 1);
      setenv("ZV_TLSCAFILE", cert.c_str(), 1);
      setenv(kLoginChildEnv, std::to_string(port).c_str(), 1);
      unsetenv("GTEST_TOTAL_SHARDS");
      unsetenv("GTEST_SHARD_INDEX");
      execl("/proc/self/exe", "child", "--gtest_filter=PrintPolicyRaceChild.RecordsItsLogin",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // False after a minute, when the child is surely stuck.
  static bool WaitFor(const std::string& path) {
    for (int i = 0; i < 6000; ++i) {
      if (std::filesystem::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static int Exit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
};

TEST_F(PrintPolicyRace, LoginsRecordedByTwoProcessesAtOnceAreBothKept) {
  if (std::getenv(kLoginChildEnv)) GTEST_SKIP();
  StartServer("alice s3cret 20=1\nbob b0b 20=1\n");
  queued_ = true;
  Prepare({}, u"bob", u"b0b");
  const std::string point = zvtest::StateDir() + "/login-list-append";
  for (const char* suffix : {".reached", ".go"}) std::filesystem::remove(point + suffix);
  const pid_t child = SpawnLogin(point, server_->Port(), server_->CertFile());
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitFor(point + ".reached")) << "the child never reached its append";
  // The child holds the list loaded. Should a write of this process have to
  // wait for the child, the child goes on; should this process load the
  // list itself meanwhile, the child stores its list first, to its end.
  bool bReleased = false, bWaited = false;
  int childExit = -1;
  auto release = [&] {
    if (bReleased) return;
    bReleased = true;
    std::ofstream(point + ".go") << "go";
  };
  zv::testpoint::SetForTests(zv::testpoint::kStoreBusyWaiting, release);
  zv::testpoint::SetForTests(zv::ui::kLoginListAppendPoint, [&] {
    if (bReleased) return;
    release();
    childExit = Exit(child);
    bWaited = true;
  });
  const INT nVerdict = Run();
  zv::testpoint::SetForTests(zv::testpoint::kStoreBusyWaiting, nullptr);
  zv::testpoint::SetForTests(zv::ui::kLoginListAppendPoint, nullptr);
  release();
  if (!bWaited) childExit = Exit(child);
  EXPECT_EQ(nVerdict, 4);
  EXPECT_EQ(childExit, 0);
  std::vector<std::u16string> users = StoredUsers();
  std::sort(users.begin(), users.end());
  EXPECT_EQ(users, (std::vector<std::u16string>{u"alice", u"bob"}));
}

// The login joins the list of the logins given since the queue was last
// empty: with no job in the queue, the older entries go first.
TEST_F(PrintPolicyRace, AnEmptyQueueResetsTheListBeforeTheLoginJoins) {
  if (std::getenv(kLoginChildEnv)) GTEST_SKIP();
  StartServer("alice s3cret 20=1\n");
  for (const bool bQueued : {true, false}) {
    SCOPED_TRACE(bQueued ? "a job in the queue" : "no job in the queue");
    queued_ = bQueued;
    Prepare();
    CUserLoginList old;
    ASSERT_TRUE(old.AddTail(u"carol", u""));
    ASSERT_TRUE(pd_->SaveUserLoginList(&old));
    EXPECT_EQ(Run(), 4);
    const std::vector<std::u16string> users = StoredUsers();
    EXPECT_EQ(users, bQueued ? (std::vector<std::u16string>{u"carol", u"alice"})
                             : (std::vector<std::u16string>{u"alice"}));
  }
}

// Runs in the child of the race above: alice's login against the parent's
// server, recorded in the shared store.
class PrintPolicyRaceChild : public PrintPolicyTest {
 protected:
  void SetUp() override { DLM_Initialize(); }
  void TearDown() override {}
};

TEST_F(PrintPolicyRaceChild, RecordsItsLogin) {
  const char* pszPort = std::getenv(kLoginChildEnv);
  if (!pszPort) GTEST_SKIP() << "runs in the child of PrintPolicyRace";
  port_ = std::atoi(pszPort);
  queued_ = true;
  Prepare({}, u"alice", u"s3cret");
  EXPECT_EQ(Run(), 4);
}

}  // namespace
