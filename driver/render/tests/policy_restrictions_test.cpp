// Print-management restrictions against the policy module of the tests
// (VQPC60_ZV.DLL among the printer's dependent files): the log-on, the
// restriction rules, the credential kept in stored form, the per-user path
// handed to the module, the per-user snapshot, the first page's choice
// between the two, and debug output without secrets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../../framework/tests/debug_switch_support.h"
#include "../../../framework/tests/policy_mgr_stand_in.h"
#include "../../../framework/tests/policy_stand_in_module.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "platform/debug.h"
#include "test_state_dir.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "user_driver_test_support.h"

namespace {

// The driver's restriction code is run against a scripted policy module that stays loaded, so that
// its answers can be set before a call and its recorded calls read afterwards. A test clears the
// shared state, fills Policy().texts and Policy().numbers by value number, builds a
// CPolicyPrinterData, and calls GetRestrictions, GetCachedInfo or ApplyFirstPagePolicies. The
// results are read from the Vqpm part of the object's PDMAIN. Reset has to come before the answers
// are set, as it wipes both them and the counters. The debug-output check runs in a child process
// that relies on the printer its parent installed.
constexpr char16_t kModule[] = u"VQPC60_ZV.DLL";
// The per-user key of the test printer; TearDown removes it, so values saved by one test do not
// reach the next.
constexpr char16_t kUserKey[] = u"SOFTWARE\\Morvade Quel\\Render Laser";
// Tells the two processes apart: the fixture tests are skipped when it is set, the child's test
// when it is not.
constexpr char kChildEnv[] = "ZV_POLICY_RESTRICTIONS_CHILD";

// The stand-in module in the driver folder, kept loaded by the test.
HMODULE LoadStandIn(pdtest::PolicyStandInModuleState** ppState) {
  // The file name must be the one SetUp lists among the driver's dependent files, since that is
  // the module the driver is expected to load.
  return pdtest::LoadPolicyStandIn(ZV_FW_POLICY_STANDIN_PATH, kModule, ppState);
}

// A printer-data object of the test printer with the policy manager on.
class CPolicyPrinterData : public mdtest::CTestPrinterData {
 public:
  // dw190 and dw198 go into the model header at offsets 190 and 198; they describe what the device
  // can do.
  CPolicyPrinterData(HANDLE hPrinter, DWORD dw190, DWORD dw198 = 0,
                     const std::vector<BYTE>& devmode = rtest::BuildDevMode(600, 600, 1, 0)) {
    mdtest::ModelImage image;
    const size_t at = image.AddHeader();
    image.Put<DWORD>(at + 190, dw190);
    image.Put<DWORD>(at + 198, dw198);
    UseImage(image);
    UseDevMode(devmode);
    // Image, DEVMODE and setup record are supplied first; the setup fields are then changed in
    // place before Setup runs.
    UseSetup();
    // Both switches must be on, otherwise the driver does not load the module at all.
    setup.bInstallVqpm = 1;
    setup.bVqpm = 1;
    zv::StrCopy(setup.wServername, 261, u"pm.example.test");
    zv::StrCopy(setup.wPort, 17, u"9094");
    setup.bAutoDetectSiteServer = 1;
    // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(Setup(hPrinter, rtest::kPrinter, kPlatformX64, true, true, nullptr, false));
  }
  // The block the driver itself reads and writes, so a test can preset fields through it before a
  // call and read the results after.
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(GetMainPrivateData()); }
};

class PolicyTest : public utest::UserDriverTest {
 protected:
  void SetUp() override {
    // Keeps the child process from running these tests itself and starting further children.
    if (std::getenv(kChildEnv)) GTEST_SKIP() << "parent process only";
    UserDriverTest::SetUp();
    // A failed ASSERT in the base class only returns from its own SetUp, so the failure has to be
    // noticed here before going on.
    if (HasFatalFailure()) return;
    // Registers the same driver again, now with the policy module as a dependent file, which is
    // how the driver finds it.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(rtest::kDriver, u"VQUC84RE.DLL", rtest::kModelFile, u"VQUU84RE.DLL",
                                              {std::u16string(kModule)}));
    hStandIn = LoadStandIn(&state);
    ASSERT_NE(hStandIn, nullptr);
    ASSERT_NE(state, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, so it has to leave early under the same condition;
    // nothing was set up.
    if (std::getenv(kChildEnv)) return;
    // SetUp may have stopped before the module was loaded, in which case there is nothing to free.
    if (hStandIn) FreeLibrary(hStandIn);
    RegDeleteTreeW(HKEY_CURRENT_USER, kUserKey);
    UserDriverTest::TearDown();
  }
  pdtest::CPolicyMgrStandIn& Policy() { return state->policy; }
  // Assigns into the existing object, so the module keeps using the same state and the state
  // pointer stays valid.
  void Reset() { *state = pdtest::PolicyStandInModuleState{}; }

  HMODULE hStandIn = nullptr;
  // Filled in by LoadStandIn and used only while hStandIn keeps the module loaded.
  pdtest::PolicyStandInModuleState* state = nullptr;
};

// Bits of the model value at offset 190. Without the colour bit, the monochrome restriction
// applies whatever the policy answers.
constexpr DWORD kColour = 1u << 0;
// Counts as a duplex unit only if bit 0 of the setup record's dwOptionFlags says it is installed;
// the built-in unit needs no such bit.
constexpr DWORD kOptionalDuplex = 1u << 8;
constexpr DWORD kBuiltInDuplex = 1u << 16;

// The log-on: the path and switch handed over first, the user's name and
// value 16 stored, the login kind by the authentication mode, the object
// destroyed and the module unloaded in every case.
TEST_F(PolicyTest, LogOnAndWhatIsStored) {
  struct Case {
    const char* what;
    // 0 logs on with the user name and password, 2 as the Windows user.
    DWORD dwAuthentication;
    BYTE bAnswer;
    const char* login;
  };
  const Case cases[] = {
      {"user name and password", 0, 1, "Login"},
      {"as the Windows user", 2, 1, "LoginServer"},
      {"refused", 0, 0, "Login"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    // 11 is the user name, 19 the password used for the log-on, 16 the credential that is stored
    // afterwards.
    Policy().texts = {{11, u"Alice"}, {19, u"pa55-word"}, {16, u"cred-sixteen"}};
    Policy().numbers = {{1, 1}};
    // Both log-on calls get the same answer, so a wrong choice of call shows in the call list and
    // not as a changed result.
    Policy().loginAnswer = Policy().serverLoginAnswer = c.bAnswer;
    CPolicyPrinterData data(hPrinter, kColour);
    // Changed after construction: the driver reads the object's setup record at the time of the
    // call.
    data.setup.dwPolicyManagerAuthentication = c.dwAuthentication;
    // Cleared so that bit 0 can only come from this call.
    data.Main()->Vqpm.dwPolicyFlags = 0;
    driver.GetRestrictions(&data);

    EXPECT_EQ(state->classArgument, kModule);
    EXPECT_EQ(state->objectsMade, 1);
    // Holds for the refused log-on too: the object must be released on that path as well.
    EXPECT_EQ(state->objectsDestroyed, 1);
    // An ASSERT, because the next lines index the first two entries.
    ASSERT_GE(Policy().calls.size(), 2u);
    EXPECT_EQ(Policy().calls[0], "SetValue 8");
    EXPECT_EQ(Policy().calls[1], "SetValue 18");
    EXPECT_EQ(Policy().setTexts[8], u"HKEY_CURRENT_USER\\SOFTWARE\\Morvade Quel\\Render Laser\\PolicyManager");
    EXPECT_EQ(Policy().setBytes[18], 1);
    EXPECT_TRUE(Policy().Called(c.login));
    EXPECT_EQ(Policy().server, u"pm.example.test");
    EXPECT_EQ(Policy().port, u"9094");
    EXPECT_EQ(Policy().autoDetect, 1);
    // The log-on receives the same path that was handed over as value 8.
    EXPECT_EQ(Policy().registryPath, Policy().setTexts[8]);
    if (c.dwAuthentication == 0) {
      EXPECT_EQ(Policy().user, u"Alice");
      EXPECT_EQ(Policy().password, u"pa55-word");
    }
    // Stored even when the log-on is refused; the restrictions only after
    // a log-on, and then the object is closed.
    EXPECT_EQ(std::u16string(data.Main()->Vqpm.wszUsernameVqpm), u"Alice");
    // The field holds the stored form, not readable text; reading it back must give value 16 and
    // not the password from value 19.
    EXPECT_TRUE(IsStoredForm(data.Main()->Vqpm.bPasswordVqpm, 130));
    EXPECT_EQ(ReadStoredPassword(data.Main()->Vqpm.bPasswordVqpm, 130), "cred-sixteen");
    // Value 1 is asked for, and the object closed, only after an accepted log-on; bit 0 of the
    // flags follows from that answer.
    EXPECT_EQ(Policy().Called("GetValue 1"), c.bAnswer != 0);
    EXPECT_EQ(Policy().Called("Close"), c.bAnswer != 0);
    EXPECT_EQ((data.Main()->Vqpm.dwPolicyFlags & 1u) != 0, c.bAnswer != 0);
  }
}

// Value 16 and the user name are bounded by their fields: a credential whose
// UTF-8 form leaves no room for the end mark clears the field; a long user
// name arrives cut to 321 characters and terminated.
TEST_F(PolicyTest, FieldsAreBounded) {
  struct Case {
    std::u16string credential;
    bool empty;  // the field stays cleared
  };
  const Case cases[] = {
      {std::u16string(64, u'\u00e9'), false},  // 128 bytes of UTF-8
      {std::u16string(64, u'\u20ac'), true},   // 192 bytes: does not fit
      {u"", true},
  };
  for (const Case& c : cases) {
    Reset();
    // 400 characters against a field for 322, the last of which is the terminator.
    Policy().texts = {{11, std::u16string(400, u'n')}, {16, c.credential}};
    CPolicyPrinterData data(hPrinter, kColour);
    // Filled with non-zero bytes first, so that a field the driver merely left alone is not taken
    // for one it cleared.
    std::memset(data.Main()->Vqpm.bPasswordVqpm, 0x5A, 130);
    driver.GetRestrictions(&data);
    const auto& v = data.Main()->Vqpm;
    EXPECT_EQ(std::u16string(v.wszUsernameVqpm), std::u16string(321, u'n'));
    EXPECT_EQ(v.wszUsernameVqpm[321], 0);
    // A credential that does not fit is dropped whole; a shortened one would be stored as a wrong
    // credential.
    EXPECT_EQ(!HasNonZeroByte(v.bPasswordVqpm, 130), c.empty);
    if (!c.empty) {
      // The credential passes through UTF-8 on its way into the field, so it is compared in that
      // form.
      EXPECT_EQ(ReadStoredPassword(v.bPasswordVqpm, 130), zv::Utf16ToUtf8(c.credential));
    }
  }
}

// The restriction rules.
TEST_F(PolicyTest, RestrictionRules) {
  struct Case {
    const char* what;
    // The policy's answers by value number. A number left out is one the policy has no answer for.
    std::map<DWORD, DWORD> numbers;
    DWORD dw190, dw198, dwOptions;
    const char* host;
    WORD wInterleave, wDuplex;  // pdMain: the interleave flags (low word), the duplex flags
    // A restriction can set more than one bit: the e-mail limit gives 0x082, although the
    // monochrome value 2 is not among the answers of those cases.
    DWORD dwFlags;  // expected bits 0-8 of 1816
    // Starts at 7 to tell three outcomes apart: without an answer it becomes 1, the answer 1
    // leaves the 7 alone, and the answer 4 is stored together with bit 3.
    BYTE bNup;      // expected (7 before)
    // The policy's 20 becomes 40 when interleave is on (20 x 2) and 21 for manual duplex (20 + 1).
    WORD wLimit;    // expected (3 before)
    bool bApplied;  // 1828 bit 4
    // Value 6 is asked for only when the host is the e-mail program.
    bool bAskedMail;
  };
  const char* kWord = "C:\\Program Files\\Office\\WINWORD.EXE";
  const char* kOutlook = "C:\\Program Files\\Office\\OUTLOOK.EXE";
  const Case cases[] = {
      {"mono model forces mono", {{2, 0}}, 0, 0, 0, kWord, 0, 0, 0x002, 1, 3, false, false},
      {"colour model, mono free", {{2, 0}}, kColour, 0, 0, kWord, 0, 0, 0x000, 1, 3, false, false},
      {"colour model, mono forced", {{2, 1}}, kColour, 0, 0, kWord, 0, 0, 0x002, 1, 3, false, false},
      {"print restricted only for 1", {{1, 2}}, kColour, 0, 0, kWord, 0, 0, 0x000, 1, 3, false, false},
      {"print restricted", {{1, 1}}, kColour, 0, 0, kWord, 0, 0, 0x001, 1, 3, false, false},
      {"print size", {{5, 9}}, kColour, 0, 0, kWord, 0, 0, 0x004, 1, 3, false, false},
      {"pages per sheet 1", {{8, 1}}, kColour, 0, 0, kWord, 0, 0, 0x000, 7, 3, false, false},
      {"pages per sheet 4", {{8, 4}}, kColour, 0, 0, kWord, 0, 0, 0x008, 4, 3, false, false},
      {"duplex, optional unit missing", {{4, 1}}, kColour | kOptionalDuplex, 0, 0, kWord, 0, 0, 0x000, 1, 3, false,
       false},
      {"duplex, optional unit installed", {{4, 1}}, kColour | kOptionalDuplex, 0, 1, kWord, 0, 0, 0x040, 1, 3, false,
       false},
      {"duplex, built-in unit", {{4, 1}}, kColour | kBuiltInDuplex, 0, 0, kWord, 0, 0, 0x040, 1, 3, false, false},
      {"duplex ruled out", {{4, 1}}, kColour | kBuiltInDuplex, 1u << 9, 0, kWord, 0, 0, 0x000, 1, 3, false, false},
      {"carbon copies restricted", {{20, 1}}, kColour, 0, 0, kWord, 0, 0, 0x100, 1, 3, false, false},
      {"e-mail limit doubled by interleave", {{6, 20}}, kColour, 0, 0, kOutlook, 1, 0, 0x082, 1, 40, true, true},
      {"e-mail limit plus one for manual duplex", {{6, 20}}, kColour, 0, 0, kOutlook, 0, 6, 0x082, 1, 21, true,
       true},
      {"e-mail program without a limit", {{6, 0}}, kColour, 0, 0, kOutlook, 0, 0, 0x000, 1, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Policy().numbers = c.numbers;
    // Has to exist before the call and through it, since the driver decides by the host's file
    // name.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
    // Only the low word of the 32-bit flags is written; the upper half keeps what BuildDevMode
    // left there.
    rtest::PutMain<WORD>(devmode, offsetof(PDMAIN, Interleave.dwFlags), c.wInterleave);
    rtest::PutMain<WORD>(devmode, offsetof(PDMAIN, Duplex.wFlags), c.wDuplex);
    CPolicyPrinterData data(hPrinter, c.dw190, c.dw198, devmode);
    data.setup.dwOptionFlags = c.dwOptions;
    auto& v = data.Main()->Vqpm;
    // These four fields get known values first, so the checks can tell a field that was written
    // from one that was left alone.
    v.dwPolicyFlags = 0;
    v.bNup = 7;
    v.wOutlookPageLimit = 3;
    v.dwPolicyRestrictions = 0;
    driver.GetRestrictions(&data);
    const auto& after = data.Main()->Vqpm;
    // The mask covers bits 0 to 8 except bit 4, which is not compared here.
    EXPECT_EQ(after.dwPolicyFlags & 0x1EF, c.dwFlags);
    EXPECT_EQ(after.bNup, c.bNup);
    // The limit is compared only where it applies; in the other cases bit 4 of
    // dwPolicyRestrictions, checked next, says that it does not.
    if (c.bApplied) {
      EXPECT_EQ(after.wOutlookPageLimit, c.wLimit);
    }
    EXPECT_EQ((after.dwPolicyRestrictions & 0x10) != 0, c.bApplied);
    EXPECT_EQ(Policy().Called("GetValue 6"), c.bAskedMail);
    if (c.numbers.count(5)) {
      // The print size is stored exactly as the policy gave it.
      EXPECT_EQ(after.wPrintSize, 9);
    }
  }
}

// Nothing is loaded unless the policy manager is installed and in use.
TEST_F(PolicyTest, SwitchedOffLoadsNothing) {
  // The three combinations with at least one switch off; both on is what the other tests use.
  const std::pair<BYTE, BYTE> switches[] = {{1, 0}, {0, 1}, {0, 0}};
  for (auto [bInstall, bUse] : switches) {
    Reset();
    CPolicyPrinterData data(hPrinter, kColour);
    data.setup.bInstallVqpm = bInstall;
    data.setup.bVqpm = bUse;
    driver.GetRestrictions(&data);
    // No object made and no call recorded: the module is not even asked.
    EXPECT_EQ(state->objectsMade, 0);
    EXPECT_TRUE(Policy().calls.empty());
  }
}

// The path of a local printer, and the client-friendly name of a rendering
// connection, which also becomes the printer-data object's printer name.
class CConnectionPrinterData : public CPolicyPrinterData {
 public:
  using CPolicyPrinterData::CPolicyPrinterData;
  std::u16string server = u"\\\\CSR|srv";
  std::u16string printer = u"\\\\CSR|srv\\{5A4B9C1D-0000-4000-8000-00AA00BB00CC}";
  // Follows the spooler's two-step pattern: a call without a buffer fails but reports the size,
  // and a second call with enough room fills it.
  bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) override {
    if (dwLevel != 2) return false;
    // The structure, followed by both names; the 2 adds their terminators, and the factor 2 turns
    // characters into bytes.
    const DWORD cb = static_cast<DWORD>(sizeof(PRINTER_INFO_2W) + (server.size() + printer.size() + 2) * 2);
    if (pcbNeeded) *pcbNeeded = cb;
    if (!pBuffer || cbBuffer < cb) return false;
    std::memset(pBuffer, 0, cb);
    auto* pInfo = reinterpret_cast<PRINTER_INFO_2W*>(pBuffer);
    auto* pText = reinterpret_cast<char16_t*>(pBuffer + sizeof(PRINTER_INFO_2W));
    std::memcpy(pText, server.c_str(), (server.size() + 1) * 2);
    // The pointers lead into the caller's buffer, so they are valid only as long as that buffer
    // is.
    pInfo->pServerName = pText;
    // Moves past the first name and its terminator.
    pText += server.size() + 1;
    std::memcpy(pText, printer.c_str(), (printer.size() + 1) * 2);
    pInfo->pPrinterName = pText;
    return true;
  }
};

TEST_F(PolicyTest, PolicyManagerPath) {
  const char16_t kDsKey[] =
      u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print "
      u"Provider\\Servers\\srv\\Printers\\{5A4B9C1D-0000-4000-8000-00AA00BB00CC}\\DsSpooler";
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const std::u16string office = u"Office";
  // 14 bytes: six characters and the terminator, two bytes each.
  ASSERT_EQ(RegSetValueExW(h, u"printerName", 0, REG_SZ, reinterpret_cast<const BYTE*>(office.c_str()), 14),
            ERROR_SUCCESS);
  // A name longer than the 260 bytes read is cut there.
  const std::u16string longName(300, u'L');
  ASSERT_EQ(RegSetValueExW(h, u"longName", 0, REG_SZ, reinterpret_cast<const BYTE*>(longName.c_str()), 602),
            ERROR_SUCCESS);
  RegCloseKey(h);

  {
    CPolicyPrinterData local(hPrinter, kColour);
    WCHAR szPath[260] = {};
    ASSERT_TRUE(driver.GetPolicyManagerRegPath(&local, szPath, 260));
    EXPECT_EQ(std::u16string(szPath), u"HKEY_CURRENT_USER\\SOFTWARE\\Morvade Quel\\Render Laser\\PolicyManager");
    WCHAR szShort[20] = {};
    // The full path does not fit into 20 characters, so the call reports failure.
    EXPECT_FALSE(driver.GetPolicyManagerRegPath(&local, szShort, 20));
    // 19 characters and a terminator: the buffer holds a cut but terminated text.
    EXPECT_EQ(std::u16string(szShort), u"HKEY_CURRENT_USER\\S");
  }
  {
    CConnectionPrinterData csr(hPrinter, kColour);
    WCHAR szPath[260] = {};
    ASSERT_TRUE(driver.GetPolicyManagerRegPath(&csr, szPath, 260));
    // The call also changes the object: the GUID name is replaced by the friendly name that was
    // looked up in the registry.
    EXPECT_EQ(std::u16string(csr.GetPrinterName()), u"\\\\srv\\Office");
    // Backslashes in the printer name become commas, because a backslash would split the name into
    // several registry keys.
    EXPECT_EQ(std::u16string(szPath), u"HKEY_CURRENT_USER\\SOFTWARE\\Morvade Quel\\,,srv,Office\\PolicyManager");
  }
  // TearDown removes only the key of the local test printer, so the keys made here are deleted by
  // hand.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel\\,,srv,Office");
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers");
}

// ---- The snapshot and the first page's choice ---------------------------------------

// A snapshot record: user name (cchUser characters, no terminator when it
// fills its field), credential field, policy bits, values.
std::vector<BYTE> Snapshot(const std::u16string& user, const BYTE* pCredential, DWORD dwFlags) {
  std::vector<BYTE> record(1744, 0);
  // At most 322 characters, 644 bytes; a name of exactly that length fills its field and has no
  // terminator.
  std::memcpy(record.data(), user.data(), std::min<size_t>(user.size(), 322) * 2);
  // Offset 774 with 130 bytes, the same size as the field in PDMAIN; a null pointer leaves it
  // zero.
  if (pCredential) std::memcpy(record.data() + 774, pCredential, 130);
  std::memcpy(record.data() + 908, &dwFlags, 4);
  const WORD wSize = 11, wLimit = 25;
  std::memcpy(record.data() + 912, &wSize, 2);
  record[914] = 2;
  std::memcpy(record.data() + 916, &wLimit, 2);
  // Every bit is set, so the test can see which of them the driver takes over.
  const DWORD dwLimitBits = 0xFFFFFFFFu;
  std::memcpy(record.data() + 920, &dwLimitBits, 4);
  return record;
}

TEST_F(PolicyTest, CachedInformation) {
  BYTE stored[130] = {};
  ASSERT_TRUE(WriteStoredPassword(stored, 130, "cached-cred"));
  // The older layout: plain UTF-16 text in the same field, ended by the zeros around it.
  BYTE clear[130] = {};
  const std::u16string old = u"old-credential";
  std::memcpy(clear, old.data(), old.size() * 2);
  // 65 characters fill the field completely and would need 195 bytes in UTF-8, more than the 130
  // available.
  BYTE tooLong[130];
  for (int i = 0; i < 65; ++i) {
    tooLong[2 * i] = 0xAC;  // 65 characters U+20AC, no terminator
    tooLong[2 * i + 1] = 0x20;
  }
  struct Case {
    const char* what;
    std::vector<BYTE> record;  // empty: no value
    bool applied;
    std::u16string user;
    std::string credential;
  };
  std::vector<BYTE> oversized = Snapshot(u"Bob", stored, 0);
  // 56 bytes over the record's 1744, and zero-filled; only the size makes it unusable.
  oversized.resize(1800);
  const Case cases[] = {
      {"stored credential kept as it is", Snapshot(u"Bob", stored, 0x1FF), true, u"Bob", "cached-cred"},
      {"older clear credential put into stored form", Snapshot(u"Bob", clear, 0x002), true, u"Bob",
       "old-credential"},
      {"user name without terminator cut to 321", Snapshot(std::u16string(322, u'u'), stored, 0), true,
       std::u16string(321, u'u'), "cached-cred"},
      {"clear credential too long for the stored form", Snapshot(u"Bob", tooLong, 0), false, u"", ""},
      {"record larger than 1744 bytes", oversized, false, u"", ""},
      {"no record", {}, false, u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPolicyPrinterData data(hPrinter, kColour);
    // The value lives in the registry and outlasts the object, so what the previous case saved has
    // to go first.
    data.DeleteUserReg("JobRelayCachedInfo");
    if (!c.record.empty()) {
      ASSERT_TRUE(data.SetUserReg("JobRelayCachedInfo", c.record.data(), REG_BINARY, static_cast<DWORD>(c.record.size())));
    }
    auto& v = data.Main()->Vqpm;
    // High bits set and low bits clear, to show which part the snapshot replaces.
    v.dwPolicyFlags = 0xFFFFF000u;
    data.Main()->dwVqpmLimitFlags = 0x100;
    ASSERT_EQ(driver.GetCachedInfo(&data), c.applied);
    const auto& after = data.Main()->Vqpm;
    if (!c.applied) {
      // An unusable record must change nothing: the flags are as preset and the name is still
      // empty.
      EXPECT_EQ(after.dwPolicyFlags, 0xFFFFF000u);
      EXPECT_EQ(after.wszUsernameVqpm[0], 0);
      continue;
    }
    EXPECT_EQ(std::u16string(after.wszUsernameVqpm), c.user);
    EXPECT_TRUE(IsStoredForm(after.bPasswordVqpm, 130));
    EXPECT_EQ(ReadStoredPassword(after.bPasswordVqpm, 130), c.credential);
    // Bits 9 and up survive; the snapshot supplies only the nine policy bits below them.
    EXPECT_EQ(after.dwPolicyFlags & 0xFFFFFE00u, 0xFFFFF000u & 0xFFFFFE00u);
    EXPECT_EQ(after.wPrintSize, 11);
    // The preset 0x100 stays and the lowest two bits come from the record, although the record has
    // all 32 set.
    EXPECT_EQ(data.Main()->dwVqpmLimitFlags, 0x103u);
  }
  CPolicyPrinterData data(hPrinter, kColour);
  data.DeleteUserReg("JobRelayCachedInfo");
}

// The first page asks the module when "DoNotUseCachedInfo" is missing or 1,
// else the snapshot, and the module only when that cannot be used; without
// the policy manager neither.
TEST_F(PolicyTest, FirstPageChoosesBetweenModuleAndSnapshot) {
  BYTE stored[130] = {};
  ASSERT_TRUE(WriteStoredPassword(stored, 130, "cached-cred"));
  // The snapshot names Carol and the module answers Dave, so the stored user name shows which
  // source was used.
  const std::vector<BYTE> snapshot = Snapshot(u"Carol", stored, 0x001);
  struct Case {
    const char* what;
    // Kept apart from the value, because a missing switch acts like 1 and not like 0.
    bool bHasSwitch;
    DWORD dwSwitch;
    bool bSnapshot;
    bool bVqpm;
    bool bModule;
    const char16_t* user;
  };
  // Any present value other than 1 prefers the snapshot, as the row with 2 shows. If the snapshot
  // is missing, the module is asked after all.
  const Case cases[] = {
      {"no switch", false, 0, true, true, true, u"Dave"},
      {"switch 1", true, 1, true, true, true, u"Dave"},
      {"switch 0 with a snapshot", true, 0, true, true, false, u"Carol"},
      {"switch 2 with a snapshot", true, 2, true, true, false, u"Carol"},
      {"switch 0 without a snapshot", true, 0, false, true, true, u"Dave"},
      {"policy manager off", true, 0, true, false, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Policy().texts = {{11, u"Dave"}};
    CPolicyPrinterData data(hPrinter, kColour);
    data.setup.bVqpm = c.bVqpm ? 1 : 0;
    // Both values are per-user and persist between cases, so each case starts without them.
    data.DeleteUserReg("DoNotUseCachedInfo");
    data.DeleteUserReg("JobRelayCachedInfo");
    if (c.bHasSwitch) {
      ASSERT_TRUE(data.SetUserReg("DoNotUseCachedInfo", &c.dwSwitch, REG_DWORD, 4));
    }
    if (c.bSnapshot) {
      ASSERT_TRUE(data.SetUserReg("JobRelayCachedInfo", snapshot.data(), REG_BINARY, static_cast<DWORD>(snapshot.size())));
    }
    PrintJobCreateInfo info{};
    info.hPrinter = hPrinter;
    CPrintJob job(&info, 2, &data);
    driver.ApplyFirstPagePolicies(&job);
    // With a usable snapshot the module is not touched at all, so no object may have been made.
    EXPECT_EQ(state->objectsMade, c.bModule ? 1 : 0);
    EXPECT_EQ(std::u16string(data.Main()->Vqpm.wszUsernameVqpm), c.user);
  }
}

// A job's pages ask for the restrictions once, on the first page.
TEST_F(PolicyTest, OnlyTheFirstPageOfAJobAsks) {
  Model(0, 0);
  setup.bInstallVqpm = 1;
  setup.bVqpm = 1;
  // The job starts from the printer's stored record, so the two switches have to be saved before
  // Start.
  StoreSetup();
  Reset();
  Policy().texts = {{11, u"Erin"}};
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  for (int page = 0; page < 3; ++page) {
    EXPECT_TRUE(driver.DrvSplStartPage(pJob));
    EXPECT_TRUE(driver.DrvSplEndPage(pJob));
  }
  // Three pages were printed but the module was used once; the restrictions stay in the job's
  // PDMAIN.
  EXPECT_EQ(state->objectsMade, 1);
  const auto* pMain = reinterpret_cast<const PDMAIN*>(pJob->GetPrinterData()->GetMainPrivateData());
  ASSERT_NE(pMain, nullptr);
  // Read before DiscardJob, as pMain points into data reached through the job.
  EXPECT_EQ(std::u16string(pMain->Vqpm.wszUsernameVqpm), u"Erin");
  driver.DiscardJob(pJob);
}

// ---- Debug output ------------------------------------------------------------------

// With debug output on, the restrictions write their progress lines and no
// password, credential, value 16 or user name. A source file reads the
// debug switch once, so the check runs in a child started with it on.
TEST_F(PolicyTest, DebugOutputCarriesNoSecrets) {
  zvtest::SetDebugSwitch(true);
  // Without this variable the child's test would skip itself, and a skipped test also ends with
  // status 0.
  setenv(kChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("PolicyRestrictionsChild.*");
  unsetenv(kChildEnv);
  // Switched off again before the status is checked, so the tests that follow run without debug
  // output.
  zvtest::SetDebugSwitch(false);
  EXPECT_EQ(status, 0);
}

TEST(PolicyRestrictionsChild, NoSecretsInDebugOutput) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in a child process";
  zv::clock::ScopedManualClock clock;
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // The child installs nothing itself; it opens the printer that the parent's SetUp created.
  ASSERT_TRUE(OpenPrinterW(rtest::kPrinter, &hPrinter, &defaults));
  pdtest::PolicyStandInModuleState* state = nullptr;
  HMODULE h = LoadStandIn(&state);
  ASSERT_NE(state, nullptr);
  // Made-up words that do not occur in normal output, so any match means that the value was
  // written out.
  state->policy.texts = {{11, u"UserZyx"}, {19, u"PassQwv"}, {16, u"CredKjh"}, {12, u"CodeMnb"}};
  state->policy.numbers = {{1, 1}, {8, 4}};
  {
    CPolicyPrinterData data(hPrinter, kColour);
    BYTE stored[130] = {};
    ASSERT_TRUE(WriteStoredPassword(stored, 130, "CacheCredPoi"));
    const std::vector<BYTE> snapshot = Snapshot(u"CacheUserLkj", stored, 0);
    ASSERT_TRUE(data.SetUserReg("JobRelayCachedInfo", snapshot.data(), REG_BINARY, 1744));
    CUserDriver driver;
    // Starts after the preparation, so only lines written by the two driver calls are collected.
    zv::debug::ScopedCapture capture;
    driver.GetRestrictions(&data);
    ASSERT_TRUE(driver.GetCachedInfo(&data));
    bool bResult = false;
    for (const std::string& line : capture.Take()) {
      for (const char* secret : {"UserZyx", "PassQwv", "CredKjh", "CodeMnb", "CacheCredPoi", "CacheUserLkj"})
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
      // At least one progress line must appear; with debug output off, the search for secrets
      // would pass on an empty list.
      if (line.find("dwResult: 1") != std::string::npos) bResult = true;
    }
    EXPECT_TRUE(bResult);
    data.DeleteUserReg("JobRelayCachedInfo");
  }
  // Comes after the inner block, so the printer data, the driver and the capture are gone before
  // the module and the handle are released.
  FreeLibrary(h);
  ClosePrinter(hPrinter);
}

}  // namespace
