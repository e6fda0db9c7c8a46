// The flat settings interface as another program uses it: the library is
// loaded by file, its seven functions are looked up by name, and a printer's
// settings are read, changed and saved as its defaults. This program links
// nothing but the platform library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/private_block.h"
#include "framework/snmp_setting.h"
#include "platform/devmode.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "flat_test_printer.h"
#include "snmp_settings_component.h"
#include "test_state_dir.h"

namespace {

using PFN_OPENBYNAME = HANDLE (*)(LPCWSTR, INT);
using PFN_OPENBYHANDLE = HANDLE (*)(HANDLE, INT);
using PFN_ONEHANDLE = INT (*)(HANDLE);
using PFN_DATA = INT (*)(HANDLE, INT, void*);

constexpr char16_t kDriver[] = u"Morvade FA-1 DN";
constexpr char16_t kPrinter[] = u"Flat Laser";
constexpr char16_t kBarePrinter[] = u"Flat Bare";  // no "Setup" value
constexpr char16_t kLockPrinter[] = u"Flat Locked";
constexpr char16_t kSharedPrinter[] = u"Flat Shared";  // saved by two objects at once
constexpr char16_t kLoginPrinter[] = u"Flat Login";
constexpr char16_t kWidePrinter[] = u"Flat Accounting";  // PDL records and a code list
constexpr char16_t kPolicyPrinter[] = u"Flat Policy";      // a user-login list and the policy manager
constexpr char16_t kModelFile[] = u"ZV-C4535.xml";
constexpr char kChildEnv[] = "ZV_JTPDAPI_CHILD";
constexpr INT kVersion = 124;

// Feature ids.
constexpr INT kPageSize = 1, kCopies = 3, kOrientation = 4, kAddCustomPaper = 16, kNup = 20;
constexpr INT kAdminPassword = 3105, kDeviceCount = 3002;
constexpr INT kLockMask = 3107, kGuiLockPassword = 3114, kLockNup = 3124, kGuiUnlock = 3132;

std::u16string DriverFile(const char16_t* name) { return zv::spooler::DriverDirectory() + u"\\" + name; }

class FlatInterfaceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zv::spooler::SetAdministrator(true);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", kModelFile, u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kDriver, {std::filesystem::path(ZV_TEST_MODEL_DIR) / "ZV-C4535.xml", std::filesystem::path(ZV_MODULE_DIR) / "VQFS84RE.DLL",
                  std::filesystem::path(ZV_MODULE_DIR) / "VQRc60_ENU.dll"}));
    // The printers are made once, by the parent process.
    static bool installed = false;
    if (!installed && !std::getenv(kChildEnv)) {
      ASSERT_TRUE(InstallPrinter(kPrinter, true));
      ASSERT_TRUE(InstallPrinter(kBarePrinter, false));
      ASSERT_TRUE(InstallPrinter(kLockPrinter, true));
      ASSERT_TRUE(InstallPrinter(kSharedPrinter, true));
      ASSERT_TRUE(InstallPrinter(kLoginPrinter, true));
      ASSERT_TRUE(InstallPrinter(kWidePrinter, true));
      ASSERT_TRUE(InstallPrinter(kPolicyPrinter, true));
    }
    installed = true;
  }

  static bool InstallPrinter(const char16_t* name, bool withSetup) {
    return zvtest::AddBarePrinter(name, kDriver, u"LPT1:", withSetup);
  }

  void SetUp() override {
    module_ = LoadLibraryW(DriverFile(u"VQFS84RE.DLL").c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    openByName_ = reinterpret_cast<PFN_OPENBYNAME>(GetProcAddress(module_, "JTPDapi_OpenDeviceByName"));
    openByHandle_ = reinterpret_cast<PFN_OPENBYHANDLE>(GetProcAddress(module_, "JTPDapi_OpenDeviceByHandle"));
    close_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module_, "JTPDapi_CloseDevice"));
    setData_ = reinterpret_cast<PFN_DATA>(GetProcAddress(module_, "JTPDapi_SetData"));
    getData_ = reinterpret_cast<PFN_DATA>(GetProcAddress(module_, "JTPDapi_GetData"));
    save_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module_, "JTPDapi_SaveSettingsAsDefault"));
    lastError_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module_, "JTPDapi_GetLastError"));
    ASSERT_TRUE(openByName_ && openByHandle_ && close_ && setData_ && getData_ && save_ && lastError_);
  }
  // The library stays loaded for the life of the test program, as it does in
  // a program that uses the interface: what it keeps for the process stays
  // reachable.

  INT Get(HANDLE h, INT id, INT slot = 0) {
    INT record[64] = {};
    EXPECT_NE(getData_(h, id, record), 0) << "GetData " << id << " error " << lastError_(h);
    return record[slot];
  }
  INT Set(HANDLE h, INT id, std::initializer_list<INT> slots) {
    INT record[64] = {};
    size_t i = 0;
    for (INT v : slots) record[i++] = v;
    return setData_(h, id, record);
  }
  // A record holding a narrow text, as the password features take it.
  INT SetText(HANDLE h, INT id, const char* text) {
    INT record[64] = {};
    std::memcpy(record, text, std::strlen(text));
    return setData_(h, id, record);
  }
  INT GetText(HANDLE h, INT id, const char* text) {
    INT record[64] = {};
    std::memcpy(record, text, std::strlen(text));
    return getData_(h, id, record);
  }
  static std::vector<BYTE> StoredValue(const char16_t* printer, const char16_t* value) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer, &h, nullptr)) return {};
    DWORD type = 0, needed = 0;
    GetPrinterDataW(h, value, &type, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed) GetPrinterDataW(h, value, &type, bytes.data(), needed, &needed);
    ClosePrinter(h);
    return bytes;
  }
  static std::vector<BYTE> StoredDevMode(const char16_t* printer) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer, &h, nullptr)) return {};
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    std::vector<BYTE> devmode;
    if (needed && GetPrinterW(h, 2, buffer.data(), needed, &needed)) {
      auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
      if (info->pDevMode) {
        const BYTE* p = reinterpret_cast<const BYTE*>(info->pDevMode);
        devmode.assign(p, p + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra);
      }
    }
    ClosePrinter(h);
    return devmode;
  }

  HMODULE module_ = nullptr;
  PFN_OPENBYNAME openByName_ = nullptr;
  PFN_OPENBYHANDLE openByHandle_ = nullptr;
  PFN_ONEHANDLE close_ = nullptr;
  PFN_DATA setData_ = nullptr;
  PFN_DATA getData_ = nullptr;
  PFN_ONEHANDLE save_ = nullptr;
  PFN_ONEHANDLE lastError_ = nullptr;
};

TEST_F(FlatInterfaceTest, CallerVersionAboveTheInterfaceIsRefused) {
  for (INT version : {125, -1, static_cast<INT>(0x80000000)}) EXPECT_EQ(openByName_(kPrinter, version), nullptr) << version;
  HANDLE h = openByName_(kPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(close_(h), 1);
  EXPECT_EQ(openByName_(u"No Such Printer", kVersion), nullptr);
  EXPECT_EQ(openByName_(nullptr, kVersion), nullptr);
  EXPECT_EQ(openByHandle_(nullptr, kVersion), nullptr);
}

// Null, made-up and closed handles are all answered as a null one.
TEST_F(FlatInterfaceTest, UnknownOrClosedHandleIsTreatedAsNull) {
  HANDLE closed = openByName_(kPrinter, kVersion);
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(close_(closed), 1);
  INT local = 0;
  for (HANDLE h : {static_cast<HANDLE>(nullptr), closed, static_cast<HANDLE>(&local), reinterpret_cast<HANDLE>(0x1234)}) {
    INT record[64] = {1, 2, 3};
    EXPECT_EQ(setData_(h, kCopies, record), 0);
    EXPECT_EQ(getData_(h, kCopies, record), 0);
    EXPECT_EQ(save_(h), 100);
    EXPECT_EQ(lastError_(h), 100);
    EXPECT_EQ(close_(h), 0);
    EXPECT_EQ(record[0], 1);
  }
}

TEST_F(FlatInterfaceTest, BadIdsAndNullRecordsGetTheirAnswers) {
  HANDLE h = openByName_(kPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Set(h, kCopies, {2}), 1);
  ASSERT_EQ(lastError_(h), 0);
  for (INT id : {17, 59, 999, 3017, 10001, -5}) {
    INT record[64] = {7};
    EXPECT_EQ(setData_(h, id, record), 0) << id;
    EXPECT_EQ(getData_(h, id, record), 0) << id;
    EXPECT_EQ(record[0], 7) << id;
    EXPECT_EQ(lastError_(h), 0) << id << ": the record of the last call stays";
  }
  EXPECT_EQ(setData_(h, kPageSize, nullptr), 0);
  EXPECT_EQ(getData_(h, kNup, nullptr), 0);
  EXPECT_EQ(lastError_(h), 0);
  // A direction the id lacks: a Set-only id read records nothing; an id
  // without a record in that direction records code 3.
  INT record[64] = {};
  EXPECT_EQ(getData_(h, 3131, record), 0);
  EXPECT_EQ(lastError_(h), 0);
  EXPECT_EQ(setData_(h, kDeviceCount, record), 0);
  EXPECT_EQ(lastError_(h), 3);
  EXPECT_EQ(getData_(h, kCopies, nullptr), 0);
  EXPECT_EQ(lastError_(h), 4);
  EXPECT_EQ(close_(h), 1);
}

// Settings changed through one open object, saved, are what a new process
// reads; a refused change leaves the stored values alone.
TEST_F(FlatInterfaceTest, ChangedSettingsSavedAsDefaultsReachANewProcess) {
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter, &defaults));
  HANDLE h = openByHandle_(hPrinter, kVersion);
  ASSERT_NE(h, nullptr);

  EXPECT_EQ(Set(h, kPageSize, {DMPAPER_USER, 2970, 1480}), 1) << lastError_(h);
  EXPECT_EQ(Get(h, kPageSize, 0), DMPAPER_USER);
  EXPECT_EQ(Get(h, kPageSize, 1), 2970);
  EXPECT_EQ(Get(h, kPageSize, 2), 1480);
  // A standard size takes nothing from the length and width slots.
  EXPECT_EQ(Set(h, kPageSize, {DMPAPER_A4, 1, 1}), 1);
  INT page[64] = {0, 55, 66};
  ASSERT_EQ(getData_(h, kPageSize, page), 1);
  EXPECT_EQ(page[0], DMPAPER_A4);
  EXPECT_EQ(page[1], 55);
  EXPECT_EQ(page[2], 66);
  EXPECT_EQ(Set(h, kPageSize, {DMPAPER_USER, 2100, 1000}), 1);
  // A named custom size (name, width and length as texts, in millimetres)
  // is kept for the printer; objects opened later know it as paper 541.
  EXPECT_EQ(Set(h, kPageSize, {541, 0, 0}), 0) << "no custom size yet";
  {
    INT record[64] = {};
    auto* text = reinterpret_cast<char*>(record);
    std::memcpy(text, "Card A", 6);
    std::memcpy(text + 32, "100", 3);
    std::memcpy(text + 48, "148", 3);
    EXPECT_EQ(setData_(h, kAddCustomPaper, record), 1) << lastError_(h);
    EXPECT_EQ(lastError_(h), 0);
  }

  EXPECT_EQ(Set(h, kCopies, {1000}), 0);
  EXPECT_EQ(lastError_(h), 8);
  EXPECT_EQ(Set(h, kCopies, {7}), 1);
  EXPECT_EQ(lastError_(h), 0);
  EXPECT_EQ(Set(h, kOrientation, {DMORIENT_LANDSCAPE}), 1);
  EXPECT_EQ(Set(h, kNup, {4, 1, 0}), 1) << lastError_(h);

  const std::vector<BYTE> before = StoredDevMode(kPrinter);
  EXPECT_EQ(save_(h), 1) << lastError_(h);
  EXPECT_NE(StoredDevMode(kPrinter), before);
  EXPECT_EQ(close_(h), 1);
  ClosePrinter(hPrinter);

  // Changes made and dropped without a save leave the defaults alone.
  HANDLE dropped = openByName_(kPrinter, kVersion);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(Set(dropped, kCopies, {9}), 1);
  EXPECT_EQ(close_(dropped), 1);

  ::setenv(kChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("FlatInterfaceChild.*");
  ::unsetenv(kChildEnv);
  EXPECT_EQ(status, 0);
}

class FlatInterfaceChild : public FlatInterfaceTest {};

TEST_F(FlatInterfaceChild, SeesTheSavedDefaults) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in the child of ChangedSettingsSavedAsDefaultsReachANewProcess";
  HANDLE h = openByName_(kPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Get(h, kPageSize, 0), DMPAPER_USER);
  EXPECT_EQ(Get(h, kPageSize, 1), 2100);
  EXPECT_EQ(Get(h, kPageSize, 2), 1000);
  EXPECT_EQ(Get(h, kCopies), 7);
  EXPECT_EQ(Get(h, kOrientation), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Get(h, kNup, 0), 4);
  // The custom size added by the parent is the first custom paper code.
  EXPECT_EQ(Set(h, kPageSize, {541, 0, 0}), 1) << lastError_(h);
  EXPECT_EQ(Get(h, kPageSize, 0), 541);
  EXPECT_EQ(Set(h, kPageSize, {542, 0, 0}), 0);
  EXPECT_EQ(close_(h), 1);
}

// Without a "Setup" value the locks and the save are refused with code 5, and
// nothing stored changes.
TEST_F(FlatInterfaceTest, PrinterWithoutSetupRefusesSave) {
  HANDLE h = openByName_(kBarePrinter, kVersion);
  ASSERT_NE(h, nullptr);
  const std::vector<BYTE> before = StoredDevMode(kBarePrinter);
  for (INT id : {kLockMask, kLockNup}) {
    INT record[64] = {0x10};
    EXPECT_EQ(setData_(h, id, record), 0) << id;
    EXPECT_EQ(lastError_(h), 5) << id;
    record[0] = 77;
    EXPECT_EQ(getData_(h, id, record), 0) << id;
    EXPECT_EQ(lastError_(h), 5) << id;
    EXPECT_EQ(record[0], 77) << id;
  }
  EXPECT_EQ(SetText(h, kGuiLockPassword, "gui-pw"), 0);
  EXPECT_EQ(lastError_(h), 5);
  EXPECT_EQ(SetText(h, kAdminPassword, "admin-pw"), 1) << "kept in the object until a save";
  EXPECT_EQ(save_(h), 0);
  EXPECT_EQ(lastError_(h), 5);
  EXPECT_EQ(close_(h), 1);
  EXPECT_EQ(StoredDevMode(kBarePrinter), before);
  EXPECT_TRUE(StoredValue(kBarePrinter, u"Setup").empty());
  EXPECT_TRUE(StoredValue(kBarePrinter, u"IDTPassword").empty());
  EXPECT_TRUE(StoredValue(kBarePrinter, u"Password").empty());
}

// The N-up lock set through its feature id holds pages per sheet; the right
// GUI-lock password lifts it for the open object and a wrong one puts it back.
// Saved, lock and password reach the printer; refused calls change nothing.
// Two objects opened on one printer before either saves: each save replays
// its own changes on what is stored then, so both stay; of one setting the
// last save wins. A change the stored settings refuse by then fails the save
// with that setting's name and code, and nothing of that save is written.
TEST_F(FlatInterfaceTest, SavesOfObjectsOpenedTogetherKeepEachOthersChanges) {
  HANDLE first = openByName_(kSharedPrinter, kVersion);
  HANDLE second = openByName_(kSharedPrinter, kVersion);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(Set(first, kCopies, {7}), 1);
  ASSERT_EQ(Set(first, kOrientation, {DMORIENT_LANDSCAPE}), 1);
  ASSERT_EQ(Set(second, kNup, {4, 1, 0}), 1);
  ASSERT_EQ(Set(second, kCopies, {3}), 1);
  ASSERT_EQ(save_(first), 1) << lastError_(first);
  ASSERT_EQ(save_(second), 1) << lastError_(second);
  EXPECT_EQ(Get(second, kOrientation), DMORIENT_LANDSCAPE) << "the saving object sees what it saved";
  EXPECT_EQ(close_(first), 1);
  EXPECT_EQ(close_(second), 1);

  HANDLE h = openByName_(kSharedPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Get(h, kCopies), 3);
  EXPECT_EQ(Get(h, kOrientation), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Get(h, kNup, 0), 4);

  // The pages-per-sheet group gets locked after another object set it.
  HANDLE late = openByName_(kSharedPrinter, kVersion);
  ASSERT_NE(late, nullptr);
  ASSERT_EQ(Set(late, kCopies, {5}), 1);
  ASSERT_EQ(Set(late, kNup, {6, 0, 0}), 1);
  ASSERT_EQ(Set(h, kLockNup, {1}), 1) << lastError_(h);
  ASSERT_EQ(save_(h), 1) << lastError_(h);
  const std::vector<BYTE> devmode = StoredDevMode(kSharedPrinter);
  const std::vector<BYTE> setup = StoredValue(kSharedPrinter, u"Setup");
  EXPECT_EQ(save_(late), 0);
  EXPECT_EQ(lastError_(late), 103);
  EXPECT_EQ(StoredDevMode(kSharedPrinter), devmode);
  EXPECT_EQ(StoredValue(kSharedPrinter, u"Setup"), setup);
  EXPECT_EQ(Get(late, kCopies), 5) << "the failed save keeps the object's own changes";
  EXPECT_EQ(close_(late), 1);
  EXPECT_EQ(close_(h), 1);
}

TEST_F(FlatInterfaceTest, GuiLockHoldsPagesPerSheetUntilTheRightPassword) {
  HANDLE h = openByName_(kLockPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Set(h, kNup, {2, 0, 0}), 1) << lastError_(h);
  ASSERT_EQ(SetText(h, kGuiLockPassword, "gui-pw"), 1) << lastError_(h);
  ASSERT_EQ(Set(h, kLockNup, {1}), 1) << lastError_(h);
  EXPECT_EQ(Get(h, kLockNup), 1);
  EXPECT_EQ(Get(h, kLockMask), 0x10);

  // Each step: the unlock text (null: none given), its answer, then SetNUP.
  const struct { const char* unlock; INT unlocked; INT pages; bool takes; } steps[] = {
      {nullptr, 0, 4, false}, {"gui-pw", 1, 4, true}, {"wrong", 0, 6, false}, {"gui-pw", 1, 9, true}, {"", 0, 16, false}};
  INT pages = 2;
  for (auto s : steps) {
    if (s.unlock) {
      EXPECT_EQ(SetText(h, kGuiUnlock, s.unlock), s.unlocked) << s.unlock;
      EXPECT_EQ(lastError_(h), 0) << s.unlock;
    }
    EXPECT_EQ(Set(h, kNup, {s.pages, 0, 0}), s.takes ? 1 : 0) << s.pages;
    EXPECT_EQ(lastError_(h), s.takes ? 0 : 103) << s.pages;
    if (s.takes) pages = s.pages;
    EXPECT_EQ(Get(h, kNup), pages) << "a refused call changes nothing";
  }
  EXPECT_TRUE(StoredValue(kLockPrinter, u"IDTPassword").empty()) << "nothing is written before the save";

  ASSERT_EQ(save_(h), 1) << lastError_(h);
  EXPECT_EQ(close_(h), 1);
  const std::vector<BYTE> stored = StoredValue(kLockPrinter, u"IDTPassword");
  ASSERT_EQ(stored.size(), 32u);
  EXPECT_EQ(std::search(stored.begin(), stored.end(), std::begin("gui-pw"), std::end("gui-pw") - 1), stored.end())
      << "never in clear";

  // A new object starts locked again.
  h = openByName_(kLockPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Get(h, kLockMask), 0x10);
  EXPECT_EQ(Set(h, kNup, {4, 0, 0}), 0);
  EXPECT_EQ(lastError_(h), 103);
  EXPECT_EQ(GetText(h, kGuiLockPassword, "gui-pw"), 1);
  EXPECT_EQ(GetText(h, kGuiLockPassword, "wrong"), 0);
  EXPECT_EQ(lastError_(h), 0);
  EXPECT_EQ(close_(h), 1);
}

// The login and identity of a user, saved through the flat interface, are
// what a new process reads; texts of the driver's resource module and the
// language list come through it too.
constexpr INT kUserLogin = 3100, kUserName = 3200, kLocalizedString = 1008, kLanguageList = 1014;
constexpr char kLoginChildEnv[] = "ZV_JTPDAPI_LOGIN_CHILD";

TEST_F(FlatInterfaceTest, LoginAndUserNameSavedReachANewProcess) {
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kLoginPrinter, &hPrinter, &defaults));
  const DWORD listCount = 3;  // a user-login list is stored
  ASSERT_EQ(SetPrinterDataW(hPrinter, u"JtManageUserIDListCount", REG_DWORD, reinterpret_cast<const BYTE*>(&listCount),
                            sizeof(listCount)),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(hPrinter);

  HANDLE h = openByName_(kLoginPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SetText(h, kUserName, "Jane Doe"), 1) << lastError_(h);
  EXPECT_EQ(Set(h, kUserLogin, {4}), 1) << lastError_(h);
  EXPECT_EQ(Get(h, kUserLogin), 4);
  EXPECT_EQ(Set(h, kUserLogin, {7}), 0);
  EXPECT_EQ(lastError_(h), 4);
  EXPECT_EQ(save_(h), 1) << lastError_(h);
  EXPECT_EQ(close_(h), 1);

  ::setenv(kChildEnv, "1", 1);  // the child makes no printers
  ::setenv(kLoginChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("FlatInterfaceLoginChild.*");
  ::unsetenv(kLoginChildEnv);
  ::unsetenv(kChildEnv);
  EXPECT_EQ(status, 0);
}

class FlatInterfaceLoginChild : public FlatInterfaceTest {};

TEST_F(FlatInterfaceLoginChild, SeesTheLoginAndTheTexts) {
  if (!std::getenv(kLoginChildEnv)) GTEST_SKIP() << "runs in the child of LoginAndUserNameSavedReachANewProcess";
  HANDLE h = openByName_(kLoginPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Get(h, kUserLogin), 4);
  INT name[80] = {};
  ASSERT_EQ(getData_(h, kUserName, name), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(name), "Jane Doe");

  // "Hello", string 1001 of the resource module's English table.
  INT text[64] = {};
  const WORD language = 1033, id = 1001;
  const DWORD capacity = 50;
  std::memcpy(reinterpret_cast<BYTE*>(text), &language, 2);
  std::memcpy(reinterpret_cast<BYTE*>(text) + 4, &id, 2);
  std::memcpy(reinterpret_cast<BYTE*>(text) + 8, &capacity, 4);
  ASSERT_EQ(getData_(h, kLocalizedString, text), 1) << lastError_(h);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text + 3)), u"Hello");

  ::setenv("ZV_INSTALLEDLOCALES", "1036,1033", 1);
  INT languages[64] = {25};
  ASSERT_EQ(getData_(h, kLanguageList, languages), 1) << lastError_(h);
  ::unsetenv("ZV_INSTALLEDLOCALES");
  EXPECT_EQ(languages[0], 2);
  EXPECT_EQ(languages[1], 1033);
  EXPECT_EQ(languages[3], 1036);
  EXPECT_EQ(close_(h), 1);
}

// The SNMP settings saved through the flat interface are kept enciphered in
// the printer's data; a new process where the outside SNMP settings
// component exists reads the communities back.
constexpr INT kSnmpSettings = 3106;
constexpr char kSnmpChildEnv[] = "ZV_JTPDAPI_SNMP_CHILD";

TEST_F(FlatInterfaceTest, SnmpSettingsSavedReachANewProcess) {
  HANDLE h = openByName_(kLoginPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  SnmpSettingsRecord record{};
  record.dwVersion = 1;
  std::memcpy(record.szReadCommunity, u"zv-site-ro", 20);
  std::memcpy(record.szWriteCommunity, u"zv-site-rw", 20);
  EXPECT_EQ(setData_(h, kSnmpSettings, &record), 1) << lastError_(h);
  SnmpSettingsRecord back{};
  EXPECT_EQ(getData_(h, kSnmpSettings, &back), 0) << "no SNMP settings component in this process";
  EXPECT_EQ(lastError_(h), 125);
  EXPECT_EQ(save_(h), 1) << lastError_(h);
  EXPECT_EQ(close_(h), 1);
  const std::vector<BYTE> stored = StoredValue(kLoginPrinter, u"SNMPSetting");
  const std::u16string text(reinterpret_cast<const char16_t*>(stored.data()), stored.size() / 2);
  EXPECT_EQ(text.rfind(u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>", 0), 0u);
  EXPECT_EQ(text.find(u"zv-site"), std::u16string::npos) << "never in clear";

  ::setenv(kChildEnv, "1", 1);  // the child makes no printers
  ::setenv(kSnmpChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("FlatInterfaceSnmpChild.*");
  ::unsetenv(kSnmpChildEnv);
  ::unsetenv(kChildEnv);
  EXPECT_EQ(status, 0);
}

// The printer's language changed through the flat interface and saved: the
// stored setup record carries the language and the number of its module
// record together, from PCL XL to PostScript and back. An accounting list
// saved the same way is what a new process reads.
constexpr INT kPdl = 3300, kCodeList = 3115, kAccountingMode = 3109;
constexpr char kWideChildEnv[] = "ZV_JTPDAPI_WIDE_CHILD";

TEST_F(FlatInterfaceTest, PdlChangeAndAccountingListReachANewProcess) {
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kWidePrinter, &hPrinter, &defaults));
  // PCL XL as module record 1, PostScript (TPDL) as record 2.
  for (const auto& [name, pdl, kind] : {std::tuple{u"PDL1", 0u, 1211u}, std::tuple{u"PDL2", 3u, 1212u}}) {
    BYTE record[160] = {};
    const DWORD size = 160, flags = 0x100u | pdl;
    std::memcpy(record, &size, 4);
    std::memcpy(record + 132, &kind, 4);
    std::memcpy(record + 136, &flags, 4);
    ASSERT_EQ(SetPrinterDataW(hPrinter, name, REG_BINARY, record, sizeof(record)), static_cast<DWORD>(ERROR_SUCCESS));
  }
  ClosePrinter(hPrinter);

  struct Step {
    INT pdl;
    BYTE record;
  } steps[] = {{0, 1}, {3, 2}, {0, 1}};
  for (const Step& step : steps) {
    HANDLE h = openByName_(kWidePrinter, kVersion);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Set(h, kPdl, {step.pdl}), 1) << step.pdl << " error " << lastError_(h);
    ASSERT_EQ(save_(h), 1) << lastError_(h);
    EXPECT_EQ(close_(h), 1);
    const std::vector<BYTE> setup = StoredValue(kWidePrinter, u"Setup");
    ASSERT_GT(setup.size(), 193u);
    EXPECT_EQ(setup[193], step.pdl);
    EXPECT_EQ(setup[192], step.record) << "the module record follows the language";
  }

  HANDLE h = openByName_(kWidePrinter, kVersion);
  ASSERT_NE(h, nullptr);
  std::vector<BYTE> list = zvtest::CodeListRecord({{u"1234", u"Sales"}, {u"5678", u"Support"}});
  ASSERT_EQ(setData_(h, kCodeList, list.data()), 1) << lastError_(h);
  EXPECT_EQ(Set(h, kAccountingMode, {4}), 1) << lastError_(h);
  EXPECT_TRUE(StoredValue(kWidePrinter, u"JtManageListCount").empty()) << "waits for the save";
  ASSERT_EQ(save_(h), 1) << lastError_(h);
  EXPECT_EQ(close_(h), 1);

  ::setenv(kChildEnv, "1", 1);
  ::setenv(kWideChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("FlatInterfaceWideChild.*");
  ::unsetenv(kWideChildEnv);
  ::unsetenv(kChildEnv);
  EXPECT_EQ(status, 0);
}

// A user-login list and the print-policy manager's settings saved through
// the flat interface are what a new process reads; the passwords are stored
// enciphered, and the manager's password is never handed out.
constexpr INT kLoginList = 3116;
constexpr INT kPolicyInstalled = 10002, kPolicyOn = 10003, kPolicyUser = 10004, kPolicyPassword = 10005,
              kPolicyServer = 10006, kPolicyPort = 10007, kPolicyAuthentication = 10008,
              kPolicyNotification = 10009, kPolicyAccountInfo = 10010;
constexpr char kPolicyChildEnv[] = "ZV_JTPDAPI_POLICY_CHILD";
constexpr size_t kLoginEntry = 528;

struct LoginEntry {
  const char* id;
  const char* password;
  const char* user;
};
constexpr LoginEntry kLogins[] = {{"u-anna", "anna-pw", "Anna"}, {"u-ben", "ben-pw", "Ben"}};

// The record of a wide text.
std::vector<INT> WideRecord(std::u16string_view text) {
  std::vector<INT> record(64 + text.size(), 0);
  std::memcpy(record.data(), text.data(), 2 * text.size());
  return record;
}

TEST_F(FlatInterfaceTest, LoginListAndPolicyManagerSavedReachANewProcess) {
  HANDLE h = openByName_(kPolicyPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  std::vector<BYTE> list(4 + kLoginEntry * std::size(kLogins), 0);
  list[0] = static_cast<BYTE>(std::size(kLogins));
  for (size_t i = 0; i < std::size(kLogins); ++i) {
    BYTE* e = list.data() + 4 + kLoginEntry * i;
    std::memcpy(e, kLogins[i].id, std::strlen(kLogins[i].id));
    std::memcpy(e + 322, kLogins[i].password, std::strlen(kLogins[i].password));
    std::memcpy(e + 387, kLogins[i].user, std::strlen(kLogins[i].user));
  }
  EXPECT_EQ(setData_(h, kLoginList, list.data()), 1) << lastError_(h);

  // The manager is installed only with its module beside the driver.
  EXPECT_EQ(Set(h, kPolicyInstalled, {1}), 0);
  EXPECT_EQ(lastError_(h), 14);
  const std::filesystem::path module = zv::fs::ToHostPath(DriverFile(u"VQPC84RE.DLL"));
  std::ofstream(module) << "policy module";
  EXPECT_EQ(Set(h, kPolicyInstalled, {1}), 1) << lastError_(h);
  std::filesystem::remove(module);
  EXPECT_EQ(Set(h, kPolicyOn, {1}), 1) << lastError_(h);
  EXPECT_EQ(setData_(h, kPolicyUser, WideRecord(u"pmop").data()), 1) << lastError_(h);
  EXPECT_EQ(setData_(h, kPolicyPassword, WideRecord(u"pm-secret").data()), 1) << lastError_(h);
  EXPECT_EQ(setData_(h, kPolicyServer, WideRecord(u"policy.example.org").data()), 1) << lastError_(h);
  EXPECT_EQ(setData_(h, kPolicyPort, WideRecord(u"8443").data()), 1) << lastError_(h);
  EXPECT_EQ(setData_(h, kPolicyPort, WideRecord(u"84x3").data()), 0) << "a port is a number";
  EXPECT_EQ(Set(h, kPolicyAuthentication, {1}), 1) << lastError_(h);
  EXPECT_EQ(Set(h, kPolicyNotification, {3}), 1) << lastError_(h);
  EXPECT_EQ(Set(h, kPolicyAccountInfo, {1}), 1) << lastError_(h);
  EXPECT_EQ(save_(h), 1) << lastError_(h);
  EXPECT_EQ(close_(h), 1);

  const std::vector<BYTE> setup = StoredValue(kPolicyPrinter, u"Setup");
  const std::vector<BYTE> stored = StoredValue(kPolicyPrinter, u"JtManageUserIDListA");
  ASSERT_FALSE(stored.empty()) << "the list was saved";
  for (const std::vector<BYTE>* value : {&setup, &stored})
    for (const char* secret : {"anna-pw", "ben-pw", "pm-secret"})
      EXPECT_EQ(std::search(value->begin(), value->end(), secret, secret + std::strlen(secret)), value->end())
          << secret << " never in clear";

  ::setenv(kChildEnv, "1", 1);  // the child makes no printers
  ::setenv(kPolicyChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("FlatInterfacePolicyChild.*");
  ::unsetenv(kPolicyChildEnv);
  ::unsetenv(kChildEnv);
  EXPECT_EQ(status, 0);
}

class FlatInterfacePolicyChild : public FlatInterfaceTest {};

TEST_F(FlatInterfacePolicyChild, ReadsTheListAndTheManagerBack) {
  if (!std::getenv(kPolicyChildEnv)) GTEST_SKIP() << "runs in the child of LoginListAndPolicyManagerSavedReachANewProcess";
  HANDLE h = openByName_(kPolicyPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  std::vector<BYTE> list(4 + kLoginEntry * 4, 0);
  list[0] = 4;
  ASSERT_EQ(getData_(h, kLoginList, list.data()), 1) << lastError_(h);
  ASSERT_EQ(list[0], std::size(kLogins));
  for (size_t i = 0; i < std::size(kLogins); ++i) {
    const char* e = reinterpret_cast<const char*>(list.data() + 4 + kLoginEntry * i);
    EXPECT_STREQ(e, kLogins[i].id);
    EXPECT_STREQ(e + 322, kLogins[i].password);
    EXPECT_STREQ(e + 387, kLogins[i].user);
  }
  EXPECT_EQ(Get(h, kPolicyInstalled), 1);
  EXPECT_EQ(Get(h, kPolicyOn), 1);
  auto text = [&](INT id) {
    std::vector<INT> record(400, 0);
    EXPECT_EQ(getData_(h, id, record.data()), 1) << id << " error " << lastError_(h);
    return std::u16string(reinterpret_cast<const char16_t*>(record.data()));
  };
  EXPECT_EQ(text(kPolicyUser), u"pmop");
  EXPECT_EQ(text(kPolicyServer), u"policy.example.org");
  EXPECT_EQ(text(kPolicyPort), u"8443");
  EXPECT_EQ(Get(h, kPolicyAuthentication), 1);
  EXPECT_EQ(Get(h, kPolicyNotification), 3);
  EXPECT_EQ(Get(h, kPolicyAccountInfo), 1);
  std::vector<INT> password(400, 0);
  EXPECT_EQ(getData_(h, kPolicyPassword, password.data()), 0) << "never handed out";
  EXPECT_EQ(lastError_(h), 3);
  EXPECT_EQ(close_(h), 1);
}

class FlatInterfaceSnmpChild : public FlatInterfaceTest {};

TEST_F(FlatInterfaceSnmpChild, ReadsTheCommunitiesBack) {
  if (!std::getenv(kSnmpChildEnv)) GTEST_SKIP() << "runs in the child of SnmpSettingsSavedReachANewProcess";
  zvtest::RegisterSnmpSettingsComponent();
  HANDLE h = openByName_(kLoginPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  SnmpSettingsRecord back{};
  ASSERT_EQ(getData_(h, kSnmpSettings, &back), 1) << lastError_(h);
  EXPECT_EQ(back.dwVersion, 1u);
  EXPECT_EQ(std::u16string(back.szReadCommunity), u"zv-site-ro");
  EXPECT_EQ(std::u16string(back.szWriteCommunity), u"zv-site-rw");
  EXPECT_EQ(close_(h), 1);
}

class FlatInterfaceWideChild : public FlatInterfaceTest {};

TEST_F(FlatInterfaceWideChild, SeesTheLanguageAndTheCodeList) {
  if (!std::getenv(kWideChildEnv)) GTEST_SKIP() << "runs in the child of PdlChangeAndAccountingListReachANewProcess";
  HANDLE h = openByName_(kWidePrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Get(h, kPdl), 0);
  EXPECT_EQ(Get(h, kAccountingMode), 4);
  std::vector<BYTE> list(4 + 96 * 8, 0);
  const DWORD room = 8;
  std::memcpy(list.data(), &room, 4);
  ASSERT_EQ(getData_(h, kCodeList, list.data()), 1) << lastError_(h);
  DWORD count = 0;
  std::memcpy(&count, list.data(), 4);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&list[4])), u"1234");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&list[4 + 18])), u"Sales");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&list[4 + 96 + 18])), u"Support");
  EXPECT_EQ(close_(h), 1);
}

}  // namespace
