// Administrator password, GUI-lock password, lock groups and the temporary
// unlocking of the settings object, on the local test printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/settings/driver_control.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"

namespace {

using settingstest::OpenWithAccess;

constexpr DWORD kIdtMark = 1u << 22;  // flags word 2: a GUI-lock password was set

class SettingsLocks : public settingstest::AttachedControlFixture {
 protected:
  void SetUp() override {
    settingstest::AttachedControlFixture::SetUp();
    std::memset(&setup_, 0, sizeof(setup_));
    DriverControlTestAccess::SetSetup(*dc_, &setup_);
    devMode_ = mdtest::MakeDevMode();
    DriverControlTestAccess::SetDevMode(*dc_, reinterpret_cast<DEVMODEW*>(devMode_.data()));
  }

  // Texts go to the accessors the way the flat interface hands them over.
  BOOL SetAdmin(const char* text) { return dc_->SetAdminPassword(const_cast<char*>(text)); }
  BOOL CheckAdmin(const char* text) { return dc_->CheckAdminPassword(const_cast<char*>(text)); }
  BOOL UnlockAdmin(const char* text) { return dc_->TempUnlockAdminSettings(const_cast<char*>(text)); }
  BOOL SetGui(const char* text) { return dc_->SetGuiLockPassword(const_cast<char*>(text)); }
  BOOL CheckGui(const char* text) { return dc_->CheckGuiLockPassword(const_cast<char*>(text)); }
  BOOL UnlockGui(const char* text) { return dc_->TempUnlockGUILock(const_cast<char*>(text)); }

  // The value as the object sees it (pending changes first); empty when none.
  std::vector<BYTE> Cached(const char* name, DWORD* type = nullptr) {
    DWORD t = 0, cb = 0;
    BYTE* p = dc_->LoadRegDataMemCached(h_, name, &t, &cb);
    std::vector<BYTE> bytes(p, p + (p ? cb : 0));
    std::free(p);
    if (type) *type = t;
    return bytes;
  }
  void Store(const char16_t* name, const void* data, DWORD cb) {
    ASSERT_EQ(SetPrinterDataW(h_, name, REG_SZ, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
  }
  static bool Holds(const std::vector<BYTE>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  }
  void ExpectRecorded(const char* name, DWORD code) {
    EXPECT_STREQ(dc_->GetLastCallName(), name);
    EXPECT_EQ(dc_->GetLastErrorCode(), code) << name;
  }
  DWORD Mask() {
    DWORD mask = 0xDEAD;
    EXPECT_TRUE(dc_->GetLockSecuritySettings(&mask));
    return mask;
  }

  PRINTER_SETUP setup_;
  std::vector<BYTE> devMode_;
};

TEST_F(SettingsLocks, AdminPasswordIsSetCheckedAndRemovedWithTheSameText) {
  EXPECT_TRUE(CheckAdmin(""));
  ExpectRecorded("CheckAdminPassword", 0);
  EXPECT_FALSE(CheckAdmin("secret"));
  EXPECT_FALSE(dc_->IsAdminSettingsLocked());

  ASSERT_TRUE(SetAdmin("secret"));
  ExpectRecorded("SetAdminPassword", 0);
  DWORD type = 0;
  const std::vector<BYTE> stored = Cached("Password", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(stored.size(), 7u) << "the text's length + 1";
  EXPECT_FALSE(Holds(stored, "secret")) << "never in clear";
  EXPECT_TRUE(IsStoredForm(stored.data(), static_cast<int>(stored.size())));
  EXPECT_TRUE(dc_->IsAdminSettingsLocked()) << "a queued password already locks";

  const struct { const char* text; bool match; } checks[] = {{"secret", true}, {"", false}, {"Secret", false}, {"secret2", false}};
  for (auto c : checks) EXPECT_EQ(CheckAdmin(c.text), c.match ? TRUE : FALSE) << c.text;

  // A different text neither replaces nor removes it.
  EXPECT_FALSE(SetAdmin("other"));
  ExpectRecorded("SetAdminPassword", 0);
  EXPECT_EQ(Cached("Password"), stored);

  // Saved, a new object on the printer reads the same password.
  ASSERT_TRUE(dc_->CommitPendingRegData(h_));
  CDriverControl fresh;
  DriverControlTestAccess::Attach(fresh, h_, "Office Laser");
  EXPECT_TRUE(fresh.IsAdminSettingsLocked());
  EXPECT_TRUE(fresh.CheckAdminPassword(const_cast<char*>("secret")));

  ASSERT_TRUE(SetAdmin("secret"));
  EXPECT_EQ(Cached("Password"), std::vector<BYTE>{0}) << "removed: an empty value";
  EXPECT_TRUE(CheckAdmin(""));
  EXPECT_FALSE(dc_->IsAdminSettingsLocked());
  ASSERT_TRUE(SetAdmin("next")) << "a new password once the old one is gone";
  EXPECT_TRUE(CheckAdmin("next"));
}

// Administrator passwords that earlier versions kept in clear still count.
TEST_F(SettingsLocks, ClearTextAdminPasswordOfEarlierVersionsIsAccepted) {
  const std::string terminated("old-pw\0", 7);
  std::string padded("PaddedPassword");
  padded.resize(32, '\0');
  std::string full(32, 'k');  // 32 characters, no terminator
  for (const std::string& value : {terminated, padded, full}) {
    Store(u"Password", value.data(), static_cast<DWORD>(value.size()));
    const std::string text = value.substr(0, value.find('\0'));
    EXPECT_TRUE(dc_->IsAdminSettingsLocked()) << text;
    EXPECT_TRUE(CheckAdmin(text.c_str())) << text;
    EXPECT_FALSE(CheckAdmin((text + "x").c_str())) << text;
    EXPECT_FALSE(CheckAdmin("")) << text;
  }
}

TEST_F(SettingsLocks, AdminLockRefusesLockSettersUntilTheRightPasswordIsGiven) {
  EXPECT_TRUE(UnlockAdmin("anything")) << "nothing to unlock";
  ExpectRecorded("TempUnlockAdminSettings", 0);
  EXPECT_FALSE(dc_->IsAdminSettingsLocked()) << "no password set yet";
  ASSERT_TRUE(SetAdmin("adm"));

  const PRINTER_SETUP before = setup_;
  EXPECT_FALSE(dc_->SetLockSecuritySettings(0x10));
  ExpectRecorded("SetLockSecuritySettings", 101);
  EXPECT_FALSE(dc_->SetLockSecuritySettings_Duplex(TRUE));
  ExpectRecorded("SetLockSecuritySettings_Duplex", 101);
  EXPECT_FALSE(SetGui("gui"));
  ExpectRecorded("SetGuiLockPassword", 101);
  EXPECT_TRUE(Cached("IDTPassword").empty());
  EXPECT_EQ(std::memcmp(&before, &setup_, sizeof(setup_)), 0) << "a refused call changes nothing";
  EXPECT_TRUE(SetAdmin("adm") && SetAdmin("adm")) << "the password setter itself is not locked";

  EXPECT_FALSE(UnlockAdmin("wrong"));
  ExpectRecorded("TempUnlockAdminSettings", 0);
  EXPECT_FALSE(dc_->SetLockSecuritySettings(0x10));
  EXPECT_TRUE(UnlockAdmin("adm"));
  EXPECT_FALSE(dc_->IsAdminSettingsLocked());
  EXPECT_TRUE(dc_->SetLockSecuritySettings(0x10));
  EXPECT_TRUE(UnlockAdmin("wrong")) << "once unlocked, the object stays unlocked";
  EXPECT_TRUE(SetGui("gui"));
}

TEST_F(SettingsLocks, GuiLockPasswordLivesInPrinterDataAndSetupRecord) {
  EXPECT_TRUE(CheckGui(""));
  const std::string longest(31, 'g');
  ASSERT_TRUE(SetGui(longest.c_str()));
  ExpectRecorded("SetGuiLockPassword", 0);
  DWORD type = 0;
  const std::vector<BYTE> stored = Cached("IDTPassword", &type);
  ASSERT_EQ(stored.size(), 32u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_FALSE(Holds(stored, std::string(8, 'g')));
  EXPECT_EQ(ReadStoredPassword(stored.data(), 32), longest);
  EXPECT_TRUE(IsStoredForm(setup_.abGuiLockPassword, 32));
  EXPECT_EQ(ReadStoredPassword(setup_.abGuiLockPassword, 32), longest);
  EXPECT_TRUE(setup_.sAdminFlags.dwFlags & kIdtMark);

  const struct { std::string text; bool match; } checks[] = {{longest, true}, {"", false}, {std::string(30, 'g'), false}, {longest + "g", false}};
  for (const auto& c : checks) EXPECT_EQ(CheckGui(c.text.c_str()), c.match ? TRUE : FALSE) << c.text.size();
  ExpectRecorded("CheckGuiLockPassword", 0);

  EXPECT_FALSE(SetGui("other"));
  ExpectRecorded("SetGuiLockPassword", 0);
  EXPECT_EQ(Cached("IDTPassword"), stored);

  ASSERT_TRUE(SetGui(longest.c_str()));
  EXPECT_EQ(Cached("IDTPassword"), std::vector<BYTE>{0}) << "removed: an empty value";
  for (BYTE b : setup_.abGuiLockPassword) EXPECT_EQ(b, 0);
  EXPECT_TRUE(setup_.sAdminFlags.dwFlags & kIdtMark) << "the mark stays";
  EXPECT_TRUE(CheckGui(""));

  // 32 characters leave no room for the end mark: refused, nothing changes.
  const PRINTER_SETUP before = setup_;
  EXPECT_FALSE(SetGui(std::string(32, 'g').c_str()));
  ExpectRecorded("SetGuiLockPassword", 15);
  EXPECT_EQ(Cached("IDTPassword"), std::vector<BYTE>{0});
  EXPECT_EQ(std::memcmp(&before, &setup_, sizeof(setup_)), 0);
}

// Only a 32-byte stored-form value holds a GUI-lock password.
TEST_F(SettingsLocks, GuiLockValueOtherThanStoredFormHoldsNoPassword) {
  BYTE stored[32];
  ASSERT_TRUE(WriteStoredPassword(stored, 32, "gui"));
  const std::string clear32 = std::string("gui") + std::string(29, '\0');
  BYTE stored16[16];
  ASSERT_TRUE(WriteStoredPassword(stored16, 16, "gui"));
  const struct { const void* data; DWORD cb; bool password; } cases[] = {
      {stored, 32, true}, {clear32.data(), 32, false}, {stored16, 16, false}, {stored, 31, false}};
  for (auto c : cases) {
    Store(u"IDTPassword", c.data, c.cb);
    EXPECT_EQ(CheckGui("gui"), c.password ? TRUE : FALSE) << c.cb;
    EXPECT_EQ(CheckGui(""), c.password ? FALSE : TRUE) << c.cb;
  }
}

TEST_F(SettingsLocks, LockGroupsTakeBothBitsTogether) {
  ASSERT_TRUE(dc_->SetLockSecuritySettings(0x8B));
  ExpectRecorded("SetLockSecuritySettings", 0);
  EXPECT_EQ(setup_.sAdminFlags.dwFlags, (1u << 7) | (1u << 14) | (1u << 18));
  EXPECT_EQ(setup_.sAdminFlags3.dwFlags, 0x1u | 0x4u | 0x40u);
  EXPECT_EQ(Mask(), 0x8Au) << "bit 0x01 has no group";

  using Set = BOOL (CDriverControl::*)(BOOL);
  using Get = BOOL (CDriverControl::*)(BOOL*);
  const struct { Set set; Get get; DWORD mask, setupBit, lockBit; } groups[] = {
      {&CDriverControl::SetLockSecuritySettings_BlackNWhite, &CDriverControl::GetLockSecuritySettings_BlackNWhite, 0x02, 1u << 7, 0x1},
      {&CDriverControl::SetLockSecuritySettings_LeanPrint, &CDriverControl::GetLockSecuritySettings_LeanPrint, 0x04, 1u << 19, 0x2},
      {&CDriverControl::SetLockSecuritySettings_Duplex, &CDriverControl::GetLockSecuritySettings_Duplex, 0x08, 1u << 14, 0x4},
      {&CDriverControl::SetLockSecuritySettings_NUP, &CDriverControl::GetLockSecuritySettings_NUP, 0x10, 1u << 15, 0x8},
      {&CDriverControl::SetLockSecuritySettings_AssociateProfile, &CDriverControl::GetLockSecuritySettings_AssociateProfile, 0x20, 1u << 17, 0x10},
      {&CDriverControl::SetLockSecuritySettings_JobTab, &CDriverControl::GetLockSecuritySettings_JobTab, 0x40, 1u << 16, 0x20},
      {&CDriverControl::SetLockSecuritySettings_Security, &CDriverControl::GetLockSecuritySettings_Security, 0x80, 1u << 18, 0x40},
  };
  for (const auto& g : groups) {
    ASSERT_TRUE(dc_->SetLockSecuritySettings(0));
    ASSERT_EQ(setup_.sAdminFlags.dwFlags | setup_.sAdminFlags3.dwFlags, 0u);
    ASSERT_TRUE((dc_.get()->*g.set)(5)) << g.mask;
    EXPECT_EQ(setup_.sAdminFlags.dwFlags, g.setupBit) << g.mask;
    EXPECT_EQ(setup_.sAdminFlags3.dwFlags, g.lockBit) << g.mask;
    EXPECT_EQ(Mask(), g.mask);
    EXPECT_TRUE(dc_->IsSettingGUILocked(g.mask));
    BOOL locked = FALSE;
    EXPECT_TRUE((dc_.get()->*g.get)(&locked));
    EXPECT_EQ(locked, TRUE) << g.mask;
    // One bit of the pair alone is no lock, in either getter and in the test.
    setup_.sAdminFlags3.dwFlags = 0;
    EXPECT_TRUE((dc_.get()->*g.get)(&locked));
    EXPECT_EQ(locked, FALSE) << g.mask;
    EXPECT_EQ(Mask(), 0u) << g.mask;
    EXPECT_FALSE(dc_->IsSettingGUILocked(g.mask));
    setup_.sAdminFlags3.dwFlags = g.lockBit;
    ASSERT_TRUE((dc_.get()->*g.set)(FALSE));
    EXPECT_EQ(setup_.sAdminFlags.dwFlags | setup_.sAdminFlags3.dwFlags, 0u) << g.mask;
  }
  EXPECT_FALSE(dc_->GetLockSecuritySettings_NUP(nullptr));
  ExpectRecorded("GetLockSecuritySettings_NUP", 4);
  EXPECT_FALSE(dc_->GetLockSecuritySettings(nullptr));
  ExpectRecorded("GetLockSecuritySettings", 4);
}

// The lock test asks for every group of the mask.
TEST_F(SettingsLocks, GuiLockTestNeedsEveryGroupAskedFor) {
  ASSERT_TRUE(dc_->SetLockSecuritySettings_Duplex(TRUE));
  const struct { DWORD mask; bool locked; } only[] = {{0x08, true}, {0x0C, false}, {0x01, false}, {0x00, false}, {0x09, true}};
  for (auto c : only) EXPECT_EQ(dc_->IsSettingGUILocked(c.mask), c.locked) << c.mask;
  ASSERT_TRUE(dc_->SetLockSecuritySettings_LeanPrint(TRUE));
  EXPECT_TRUE(dc_->IsSettingGUILocked(0x0C));
}

TEST_F(SettingsLocks, GuiUnlockFollowsTheLastPasswordGiven) {
  ASSERT_TRUE(dc_->SetNUP(2, FALSE, 0));
  ASSERT_TRUE(dc_->SetLockSecuritySettings_NUP(TRUE));
  EXPECT_FALSE(dc_->SetNUP(4, FALSE, 0));
  ExpectRecorded("SetNUP", 103);

  EXPECT_TRUE(UnlockGui("anything")) << "no GUI-lock password: anything unlocks";
  ExpectRecorded("TempUnlockGUILock", 0);
  EXPECT_TRUE(dc_->SetNUP(4, FALSE, 0));

  ASSERT_TRUE(SetGui("gui"));
  const struct { const char* text; bool unlocked; } steps[] = {{"wrong", false}, {"gui", true}, {"", false}, {"gui", true}, {"GUI", false}};
  INT expected = 4;
  for (auto s : steps) {
    EXPECT_EQ(UnlockGui(s.text), s.unlocked ? TRUE : FALSE) << s.text;
    ExpectRecorded("TempUnlockGUILock", 0);
    EXPECT_EQ(dc_->SetNUP(s.unlocked ? 9 : 16, FALSE, 0), s.unlocked ? TRUE : FALSE) << s.text;
    ExpectRecorded("SetNUP", s.unlocked ? 0 : 103);
    if (s.unlocked) expected = 9;
    INT pages = 0;
    ASSERT_TRUE(dc_->GetNUP(&pages, nullptr, nullptr));
    EXPECT_EQ(pages, expected) << "a refused SetNUP changes nothing";
  }
  EXPECT_FALSE(dc_->TempUnlockGUILock(nullptr));
  ExpectRecorded("TempUnlockGUILock", 5);
}

TEST_F(SettingsLocks, RefusalsWithoutHandleSetupOrRight) {
  // No setup record: every lock accessor answers 5.
  DriverControlTestAccess::SetSetup(*dc_, nullptr);
  DWORD mask = 0;
  BOOL flag = FALSE;
  EXPECT_FALSE(dc_->SetLockSecuritySettings(0x10));
  ExpectRecorded("SetLockSecuritySettings", 5);
  EXPECT_FALSE(dc_->GetLockSecuritySettings(&mask));
  ExpectRecorded("GetLockSecuritySettings", 5);
  EXPECT_FALSE(dc_->SetLockSecuritySettings_Security(TRUE));
  ExpectRecorded("SetLockSecuritySettings_Security", 5);
  EXPECT_FALSE(dc_->GetLockSecuritySettings_Security(&flag));
  ExpectRecorded("GetLockSecuritySettings_Security", 5);
  EXPECT_FALSE(SetGui("gui"));
  ExpectRecorded("SetGuiLockPassword", 5);
  EXPECT_TRUE(Cached("IDTPassword").empty());
  EXPECT_FALSE(dc_->SetAdminPassword(nullptr));
  ExpectRecorded("SetAdminPassword", 4);
  EXPECT_FALSE(dc_->CheckGuiLockPassword(nullptr));
  ExpectRecorded("CheckGuiLockPassword", 4);
  DriverControlTestAccess::SetSetup(*dc_, &setup_);

  // No printer handle: the password operations answer 5.
  CDriverControl bare;
  DriverControlTestAccess::SetSetup(bare, &setup_);
  const char text[] = "x";
  EXPECT_FALSE(bare.IsAdminSettingsLocked());
  EXPECT_STREQ(bare.GetLastCallName(), "IsAdminSettingsLocked");
  EXPECT_EQ(bare.GetLastErrorCode(), 5u);
  using Op = BOOL (CDriverControl::*)(void*);
  const struct { Op op; const char* name; } ops[] = {
      {&CDriverControl::SetAdminPassword, "SetAdminPassword"},
      {&CDriverControl::CheckAdminPassword, "CheckAdminPassword"},
      {&CDriverControl::SetGuiLockPassword, "SetGuiLockPassword"},
      {&CDriverControl::CheckGuiLockPassword, "CheckGuiLockPassword"},
      {&CDriverControl::TempUnlockAdminSettings, "TempUnlockAdminSettings"},
  };
  for (auto o : ops) {
    EXPECT_FALSE((bare.*o.op)(const_cast<char*>(text))) << o.name;
    EXPECT_STREQ(bare.GetLastCallName(), o.name);
    EXPECT_EQ(bare.GetLastErrorCode(), 5u) << o.name;
  }

  // A caller who may not change the printer's shared settings: 17.
  zv::spooler::SetAdministrator(false);
  HANDLE hUse = OpenWithAccess(pdtest::kLocalPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(hUse, nullptr);
  CDriverControl user;
  DriverControlTestAccess::Attach(user, hUse, "Office Laser");
  DriverControlTestAccess::SetSetup(user, &setup_);
  auto expect17 = [&](BOOL ok, const char* name) {
    EXPECT_FALSE(ok) << name;
    EXPECT_STREQ(user.GetLastCallName(), name);
    EXPECT_EQ(user.GetLastErrorCode(), 17u) << name;
  };
  expect17(user.SetAdminPassword(const_cast<char*>(text)), "SetAdminPassword");
  expect17(user.SetGuiLockPassword(const_cast<char*>(text)), "SetGuiLockPassword");
  expect17(user.SetLockSecuritySettings(0xFE), "SetLockSecuritySettings");
  expect17(user.SetLockSecuritySettings_NUP(TRUE), "SetLockSecuritySettings_NUP");
  EXPECT_EQ(Mask(), 0u);
  EXPECT_TRUE(user.CheckAdminPassword(const_cast<char*>(""))) << "checking needs no write right";
  DriverControlTestAccess::Attach(user, nullptr, "Office Laser");
  ClosePrinter(hUse);
}

}  // namespace
