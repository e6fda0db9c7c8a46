// Job notification, front-panel message, user name, department, units and
// language of the settings object.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/settings/driver_control.h"
#include "platform/settings.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"

namespace {

class IdentitySettings : public settingstest::AttachedControlFixture {
 protected:
  void SetUp() override {
    settingstest::AttachedControlFixture::SetUp();
    Attach();
  }
  void TearDown() override {
    zv::settings::Clear("UserLanguage");
    settingstest::AttachedControlFixture::TearDown();
  }
  // (Re)creates the object on the printer, the fixture model and the setup.
  void Attach() {
    dc_ = std::make_unique<CDriverControl>();
    DriverControlTestAccess::Attach(*dc_, h_, "Office Laser");
    auto* pModel = new CMDXData();
    DriverControlTestAccess::SetModelData(*dc_, pModel);
    ASSERT_TRUE(pModel->LoadFileW(mdtest::FixtureModel().u16string().c_str()));
    DriverControlTestAccess::SetSetup(*dc_, &setup_);
    SetBit(214, 18, true);  // e-mail notification
    SetBit(202, 0, true);   // front-panel message
  }
  BYTE* Header() { return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(dc_->GetModelData()->GetMDBase())); }
  void SetBit(DWORD offset, int bit, bool on) {
    DWORD w;
    std::memcpy(&w, Header() + offset, 4);
    w = on ? (w | (1u << bit)) : (w & ~(1u << bit));
    std::memcpy(Header() + offset, &w, 4);
  }
  // A model taking long e-mail addresses: device class 3, series '7'.
  void LongAddresses(bool on) {
    DWORD w194;
    std::memcpy(&w194, Header() + 194, 4);
    w194 = (w194 & ~(0xFu << 5)) | ((on ? 3u : 1u) << 5);
    std::memcpy(Header() + 194, &w194, 4);
    SetBit(198, 30, true);
    const WORD series = '7';
    std::memcpy(Header() + 250, &series, 2);
  }
  std::vector<BYTE> SetupBytes() const {
    const BYTE* p = reinterpret_cast<const BYTE*>(&setup_);
    return std::vector<BYTE>(p, p + sizeof(setup_));
  }
  INT Get(INT id) {
    INT slot = -12345;
    dc_->GetData(id, &slot);
    return slot;
  }

  PRINTER_SETUP setup_{};
};

TEST_F(IdentitySettings, EmailNotification) {
  const struct { INT mode; BYTE b0, b1, b2; bool ok; } cases[] = {
      {2, 1, 0, 1, true}, {1, 1, 1, 0, true}, {0, 0, 0, 0, true}, {3, 0, 0, 0, false}, {-1, 0, 0, 0, false}};
  for (auto c : cases) {
    const INT r = dc_->SetData(3134, const_cast<INT*>(&c.mode));
    EXPECT_EQ(r, c.ok ? 1 : 0) << c.mode;
    EXPECT_EQ(dc_->GetLastErrorCode(), c.ok ? 0u : 8u);
    EXPECT_EQ(setup_.bJobEmail, c.b0);
    EXPECT_EQ(setup_.bJobEmailOption, c.b1);
    EXPECT_EQ(setup_.bJobEmailPrompt, c.b2);
    if (c.ok) {
      EXPECT_EQ(Get(3134), c.mode);
    }
  }
  setup_.bJobEmail = 1;
  EXPECT_EQ(Get(3134), 0) << "bytes 1, 0, 0";
  EXPECT_EQ(dc_->GetLastErrorCode(), 16u);

  SetBit(214, 18, false);
  const INT one = 1;
  EXPECT_EQ(dc_->SetData(3134, const_cast<INT*>(&one)), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 11u);
}

TEST_F(IdentitySettings, EmailAddressLengths) {
  const std::u16string a128(128, u'a'), a129(129, u'b'), a256(256, u'c'), a257(257, u'd');
  struct Case {
    bool bLong;
    const std::u16string* text;
    bool ok;
  };
  const Case cases[] = {{false, &a128, true}, {false, &a129, false}, {true, &a129, true},
                        {true, &a256, true},  {true, &a257, false}};
  for (const Case& c : cases) {
    LongAddresses(c.bLong);
    const std::vector<BYTE> before = SetupBytes();
    std::u16string record = *c.text;
    record.push_back(u'\0');
    EXPECT_EQ(dc_->SetData(3135, record.data()), c.ok ? 1 : 0) << c.text->size();
    if (!c.ok) {
      EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
      EXPECT_TRUE(SetupBytes() == before);
      continue;
    }
    std::vector<char16_t> out(300, u'#');
    ASSERT_EQ(dc_->GetData(3135, out.data()), 1);
    EXPECT_EQ(std::u16string(out.data()), *c.text);
    EXPECT_EQ(std::u16string(c.bLong ? setup_.wszJobEmailExt : setup_.wszJobEmail), *c.text);
  }
  // An address running on past the longest one is read no further.
  LongAddresses(false);
  std::vector<char16_t> open(129, u'x');
  EXPECT_FALSE(dc_->SetJobEmailNotificationEmailAddress(open.data()));
  EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
}

TEST_F(IdentitySettings, FrontPanelMessage) {
  const struct { INT value; WORD kind; bool on; bool ok; } cases[] = {
      {3, 2, true, true}, {1, 0, true, true}, {2, 1, true, true}, {0, 1, false, true}, {4, 1, false, false}};
  for (auto c : cases) {
    EXPECT_EQ(dc_->SetData(3136, const_cast<INT*>(&c.value)), c.ok ? 1 : 0) << c.value;
    EXPECT_EQ(setup_.wPanelMessageSource, c.kind);
    EXPECT_EQ((setup_.sAdminFlags.dwFlags & 8u) != 0, c.on);
    if (c.ok) {
      EXPECT_EQ(Get(3136), c.value);
    }
  }
  setup_.sAdminFlags.dwFlags |= 8u;
  setup_.wPanelMessageSource = 7;
  INT slot = 0;
  EXPECT_EQ(dc_->GetData(3136, &slot), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 16u);

  SetBit(202, 0, false);
  SetBit(206, 23, false);
  SetBit(190, 25, true);
  SetBit(190, 12, true);
  const INT one = 1;
  EXPECT_EQ(dc_->SetData(3136, const_cast<INT*>(&one)), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 11u);
  SetBit(206, 23, true);
  EXPECT_EQ(dc_->SetData(3136, const_cast<INT*>(&one)), 1);
}

TEST_F(IdentitySettings, UserNameAndDepartment) {
  for (INT id : {3200, 3201}) {
    const std::string ok(259, 'u');
    std::string record = ok;
    record.push_back('\0');
    EXPECT_EQ(dc_->SetData(id, record.data()), 1);
    std::vector<char> out(300, '#');
    ASSERT_EQ(dc_->GetData(id, out.data()), 1);
    EXPECT_EQ(std::string(out.data()), ok);

    const std::vector<BYTE> before = SetupBytes();
    std::string tooLong(260, 'v');
    tooLong.push_back('\0');
    EXPECT_EQ(dc_->SetData(id, tooLong.data()), 0);
    EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
    EXPECT_TRUE(SetupBytes() == before);
    std::vector<char> open(260, 'w');  // no terminator within the field's width
    EXPECT_EQ(dc_->SetData(id, open.data()), 0);
    EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
  }
  EXPECT_EQ(dc_->SetData(3200, nullptr), 0);
}

// A client of a shared printer cannot write the printer's data: its user
// name is the per-user "UserName" the user settings dialog keeps, read back
// in place of the record's; a caller who may write the printer's data reads
// the record.
TEST_F(IdentitySettings, AClientsUserNameIsItsPerUserValue) {
  std::strcpy(setup_.szUserName, "Record Name");
  const std::u16string key = u"SOFTWARE\\Morvade Quel\\,,srv,Shared Laser";
  char stored[260] = "Alice";  // the dialog's 260-byte buffer, REG_BINARY
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(hKey, u"UserName", 0, REG_BINARY, reinterpret_cast<const BYTE*>(stored), sizeof(stored)),
            ERROR_SUCCESS);
  RegCloseKey(hKey);

  HANDLE hClient = settingstest::OpenWithAccess(pdtest::kConnection, PRINTER_ACCESS_USE);
  ASSERT_NE(hClient, nullptr);
  CDriverControl client;
  DriverControlTestAccess::Attach(client, hClient, "\\\\srv\\Shared Laser");
  DriverControlTestAccess::SetSetup(client, &setup_);
  std::vector<char> out(300, '#');
  ASSERT_EQ(client.GetData(3200, out.data()), 1);
  EXPECT_STREQ(out.data(), "Alice");
  EXPECT_EQ(client.GetLastErrorCode(), 0u);
  // Setting it through the settings interface stays refused (the shared
  // record cannot be written), and says so.
  char name[] = "Bob";
  EXPECT_EQ(client.SetData(3200, name), 0);
  EXPECT_EQ(client.GetLastErrorCode(), 17u);
  // Without the per-user value, the record's.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS);
  ASSERT_EQ(client.GetData(3200, out.data()), 1);
  EXPECT_STREQ(out.data(), "Record Name");
  DriverControlTestAccess::SetSetup(client, nullptr);
  DriverControlTestAccess::Attach(client, nullptr, nullptr);
  ClosePrinter(hClient);

  // The printer's own user (who may write its data) reads the record even
  // when a per-user value of that name is there.
  const std::u16string localKey = u"SOFTWARE\\Morvade Quel\\Office Laser";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, localKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(hKey, u"UserName", 0, REG_BINARY, reinterpret_cast<const BYTE*>(stored), sizeof(stored)),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  ASSERT_EQ(dc_->GetData(3200, out.data()), 1);
  EXPECT_STREQ(out.data(), "Record Name");
}

TEST_F(IdentitySettings, UnitsFollowTheLanguageUntilChosen) {
  zv::settings::Set("UserLanguage", "1033");
  Attach();
  EXPECT_EQ(Get(3202), 0);
  zv::settings::Set("UserLanguage", "0x040c");
  Attach();
  EXPECT_EQ(Get(3202), 2);
  const INT one = 1, two = 2;
  EXPECT_EQ(dc_->SetData(3202, const_cast<INT*>(&one)), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 8u);
  EXPECT_EQ(dc_->SetData(3202, const_cast<INT*>(&two)), 1);
  zv::settings::Set("UserLanguage", "1033");
  EXPECT_EQ(Get(3202), 2);
  EXPECT_EQ(setup_.sUnits, 2);
}

TEST_F(IdentitySettings, LanguageSetOnlyWhenItChanges) {
  setup_.dwUserLangID = 1036;
  setup_.bUserSetChange = 0;
  const INT french = 1036, german = 1031;
  EXPECT_EQ(dc_->SetData(3203, const_cast<INT*>(&french)), 1);
  EXPECT_EQ(setup_.bUserSetChange, 0) << "the same value changes nothing";
  EXPECT_EQ(dc_->SetData(3203, const_cast<INT*>(&german)), 1);
  EXPECT_EQ(setup_.bUserSetChange, 1);
  EXPECT_EQ(Get(3203), 1031);
}

}  // namespace
