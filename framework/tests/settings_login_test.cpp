// User login of the settings object: the five login modes, the specific
// login's name and password in the setup record, the validators, and the
// print-policy manager password field the login writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/settings/driver_control.h"
#include "framework/setup_password_field.h"
#include "framework/user_id_list.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"

namespace {

constexpr DWORD kLoginWord = 206;
constexpr DWORD kExtendedLogin = 258;
constexpr DWORD kLongIdLength = 298;

class LoginSettings : public settingstest::AttachedControlFixture {
 public:
  void SetUp() override {
    settingstest::AttachedControlFixture::SetUp();
    devMode_ = mdtest::MakeDevMode(DMPAPER_A4);
    DriverControlTestAccess::SetDevMode(*dc_, reinterpret_cast<DEVMODEW*>(devMode_.data()));
    auto* pModel = new CMDXData();
    DriverControlTestAccess::SetModelData(*dc_, pModel);
    ASSERT_TRUE(pModel->LoadFileW(mdtest::FixtureModel().u16string().c_str()));
    std::memset(&setup_, 0, sizeof(setup_));
    DriverControlTestAccess::SetSetup(*dc_, &setup_);
    Model(true, 0, 0);
  }
  BYTE* Header() { return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(dc_->GetModelData()->GetMDBase())); }
  // The model's login: supported, extended-login flag, long-id length.
  void Model(bool bLogin, WORD wExtended, WORD wLongId) {
    DWORD w;
    std::memcpy(&w, Header() + kLoginWord, 4);
    w = bLogin ? (w | (1u << 23)) : (w & ~(1u << 23));
    std::memcpy(Header() + kLoginWord, &w, 4);
    std::memcpy(Header() + kExtendedLogin, &wExtended, 2);
    std::memcpy(Header() + kLongIdLength, &wLongId, 2);
  }
  // The caller's record of id 3100: mode, then for mode 1 name, NUL,
  // separator and password.
  static std::vector<BYTE> Record(INT mode, const std::string& name = "", const std::string& password = "") {
    std::vector<BYTE> r(4);
    std::memcpy(r.data(), &mode, 4);
    r.insert(r.end(), name.begin(), name.end());
    r.push_back(0);
    r.push_back('|');
    r.insert(r.end(), password.begin(), password.end());
    r.push_back(0);
    r.resize(r.size() + 64, 0);
    return r;
  }
  INT Set(INT mode, const std::string& name = "", const std::string& password = "") {
    std::vector<BYTE> r = Record(mode, name, password);
    return dc_->SetData(3100, r.data());
  }
  INT Mode() {
    INT slot = -1;
    EXPECT_EQ(dc_->GetData(3111, &slot), 1);
    return slot;
  }
  std::vector<BYTE> SetupBytes() const {
    const BYTE* p = reinterpret_cast<const BYTE*>(&setup_);
    return std::vector<BYTE>(p, p + sizeof(setup_));
  }
  void StoreListCount(DWORD n) {
    ASSERT_TRUE(dc_->QueueRegData(h_, kUserIDListCountValue, REG_DWORD, &n, sizeof(n)));
  }

  std::vector<BYTE> devMode_;
  PRINTER_SETUP setup_;
};

TEST_F(LoginSettings, FiveModes) {
  struct Case {
    DWORD listCount;
    INT mode;
    BYTE on, list, prompt;
    INT readBack;
  };
  const Case cases[] = {
      {0, 2, 1, 0, 1, 2}, {0, 3, 1, 0, 1, 2}, {0, 4, 1, 0, 0, 1}, {256, 4, 1, 1, 0, 4},
      {256, 3, 1, 1, 1, 3}, {256, 2, 1, 0, 1, 2}, {256, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    StoreListCount(c.listCount);
    EXPECT_EQ(Set(c.mode), 1) << c.mode;
    EXPECT_EQ(dc_->GetLastErrorCode(), 0u);
    EXPECT_EQ(setup_.sAdminFlags2.bUserLogin, c.on) << c.mode;
    EXPECT_EQ(setup_.sAdminFlags2.bUserIDList, c.list) << c.mode << " list " << c.listCount;
    EXPECT_EQ(setup_.sAdminFlags2.bPrompt, c.prompt) << c.mode << " (mode 0 keeps the ask flag)";
    EXPECT_EQ(Mode(), c.readBack) << c.mode;
  }
  // Back to mode 1 from 0 clears the list and ask flags again.
  EXPECT_EQ(Set(1, "alice", "pw"), 1);
  EXPECT_EQ(setup_.sAdminFlags2.bPrompt, 0);
  EXPECT_EQ(Mode(), 1);
}

TEST_F(LoginSettings, RefusedCallsChangeNothing) {
  ASSERT_EQ(Set(2), 1);
  const std::vector<BYTE> before = SetupBytes();
  struct Case {
    const char* what;
    std::function<void(LoginSettings&)> model;
    INT mode;
    std::string name, password;
    DWORD code;
  };
  const std::string longName(200, 'n');
  const std::vector<Case> cases = {
      {"mode 5", [](LoginSettings&) {}, 5, "", "", 4},
      {"mode -1", [](LoginSettings&) {}, -1, "", "", 4},
      {"no user login", [](LoginSettings& t) { t.Model(false, 0, 0); }, 1, "alice", "pw", 11},
      {"17 characters before the at sign, long id 32",
       [](LoginSettings& t) { t.Model(true, 0, 32); }, 1, "abcdefghijklmnopq@corp.example", "pw", 4},
      {"empty name", [](LoginSettings&) {}, 1, "", "pw", 4},
      {"17-character password without extended login", [](LoginSettings&) {}, 1, "alice",
       "abcdefghijklmnopq", 4},
      {"65-character password with extended login", [](LoginSettings& t) { t.Model(true, 1, 0); }, 1, "alice",
       std::string(65, 'p'), 4},
      {"a name longer than the extended field", [](LoginSettings& t) { t.Model(true, 1, 0); }, 1,
       std::string(129, 'n'), "pw", 4},
      {"a name longer than the short field", [](LoginSettings&) {}, 1, "abcdefghij@corp.example", "pw", 4},
      {"a name without terminator", [](LoginSettings& t) { t.Model(true, 1, 0); }, 1, longName, "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model(true, 0, 0);
    c.model(*this);
    EXPECT_EQ(Set(c.mode, c.name, c.password), 0);
    EXPECT_STREQ(dc_->GetLastCallName(), "SetUserLogin");
    EXPECT_EQ(dc_->GetLastErrorCode(), c.code);
    EXPECT_TRUE(SetupBytes() == before);
  }

  // A record whose name runs on without a terminator is not read past the
  // longest name accepted and its terminator.
  Model(true, 1, 0);
  std::vector<BYTE> open(4 + 129, 'n');
  const INT one = 1;
  std::memcpy(open.data(), &one, 4);
  EXPECT_EQ(dc_->SetUserLogin(1, open.data() + 4), FALSE);
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);

  // Administrator settings locked.
  Model(true, 0, 0);
  char password[] = "admin";
  ASSERT_TRUE(dc_->SetAdminPassword(password));
  EXPECT_EQ(Set(4), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 101u);
  EXPECT_TRUE(SetupBytes() == before);
}

TEST_F(LoginSettings, SpecificLoginFillsEveryForm) {
  struct Case {
    WORD extended, longId;
    std::string name, password;
  };
  const Case cases[] = {
      {0, 0, "bob", "short"},
      {0, 32, "carol@corp.ex", "pw16charslong..."},
      {1, 0, std::string(64, 'd') + "@corp.example", std::string(64, 'p')},
      {1, 400, "erin", "x"},
      {0, 0, "frank", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(&setup_, 0, sizeof(setup_));
    Model(true, c.extended, c.longId);
    ASSERT_EQ(Set(1, c.name, c.password), 1) << dc_->GetLastErrorCode();
    EXPECT_EQ(setup_.sAdminFlags2.bUserLogin, 1);
    EXPECT_EQ(Mode(), 1);
    const ADMIN_FLAGS2& a2 = setup_.sAdminFlags2;
    const ADMIN_FLAGS3& a3 = setup_.sAdminFlags3;
    if (c.extended) {
      EXPECT_EQ(std::string(a3.szUserIDExt3), c.name);
      EXPECT_EQ(ReadStoredPassword(a3.szPasswordExt3, kSetupLoginPasswordExtWidth), c.password);
      EXPECT_FALSE(HasNonZeroByte(a2.szPassword, sizeof(a2.szPassword)));
    } else {
      EXPECT_EQ(std::string(a2.szUserID), c.name);
      EXPECT_EQ(ReadStoredPassword(a2.szPassword, kSetupLoginPasswordWidth), c.password);
      EXPECT_FALSE(HasNonZeroByte(a3.szPasswordExt3, sizeof(a3.szPasswordExt3)));
    }
    EXPECT_EQ(std::string(a3.szUserIDExt4), c.longId ? c.name : "");
    EXPECT_EQ(std::u16string(setup_.wszVqpmUserName), std::u16string(c.name.begin(), c.name.end()));
    EXPECT_EQ(ReadVqpmPasswordField(setup_.abVqpmPassword), std::u16string(c.password.begin(), c.password.end()));
    if (c.password.size() >= 4) {  // shorter texts turn up among enciphered bytes by chance
      const std::vector<BYTE> bytes = SetupBytes();
      EXPECT_EQ(std::search(bytes.begin(), bytes.end(), c.password.begin(), c.password.end()), bytes.end())
          << "the password is nowhere in clear";
    }
  }
}

TEST_F(LoginSettings, Validators) {
  Model(true, 0, 32);
  std::u16string forty(40, u'a');
  EXPECT_FALSE(dc_->isValid_UserLoginList_UserID(forty.c_str()));
  EXPECT_TRUE(dc_->isValid_UserLoginList_UserID_exceptLength(forty.data()));
  EXPECT_EQ(forty.c_str(), std::u16string(32, u'a')) << "the caller's text is cut at the long-id length";
  EXPECT_TRUE(dc_->isValid_UserLoginList_Password(u"sixteen-chars-pw"));
  EXPECT_FALSE(dc_->isValid_UserLoginList_Password(u"seventeen-chars-p"));
  EXPECT_FALSE(dc_->isValid_UserLoginList_Password2("seventeen-chars-p"));
  Model(true, 1, 0);
  EXPECT_TRUE(dc_->isValid_UserLoginList_Password(std::u16string(64, u'p').c_str()));
  EXPECT_FALSE(dc_->isValid_UserLoginList_Password(std::u16string(65, u'p').c_str()));
  EXPECT_TRUE(dc_->isValid_UserLoginList_UserID2("anyone"));

  dc_->SetLastError("Mark", 77);
  EXPECT_FALSE(dc_->isValid_UserLoginList_Password(std::u16string(65, u'p').c_str()));
  EXPECT_EQ(dc_->GetLastErrorCode(), 77u) << "a plain fail records nothing";
  EXPECT_FALSE(dc_->isValid_UserLoginList_UserID(nullptr));
  EXPECT_STREQ(dc_->GetLastCallName(), "isValid_UserLoginList_UserID");
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
}

TEST(VqpmPasswordField, StoredNarrowFormAndEarlierForms) {
  BYTE field[kVqpmPasswordFieldSize];
  std::memset(field, 0xAA, sizeof(field));
  ASSERT_TRUE(WriteVqpmPasswordField(field, u"s3cret"));
  EXPECT_TRUE(std::all_of(field + 7, field + sizeof(field), [](BYTE b) { return b == 0; }))
      << "text and terminator enciphered, the rest zero";
  EXPECT_EQ(ReadVqpmPasswordField(field), u"s3cret");
  char plain[8] = {};
  Rc4State state;
  EXPECT_EQ(DecryptStoredPassword(&state, plain, field, 7), 6);
  EXPECT_STREQ(plain, "s3cret");

  // Written whole over 130 bytes by another writer.
  ASSERT_TRUE(WriteStoredPassword(field, sizeof(field), "whole"));
  EXPECT_EQ(ReadVqpmPasswordField(field), u"whole");

  // UTF-16 plain text of an earlier version.
  std::memset(field, 0, sizeof(field));
  const std::u16string old = u"old-utf16-password";
  std::memcpy(field, old.data(), old.size() * 2);
  EXPECT_EQ(ReadVqpmPasswordField(field), old);

  // Empty and too long.
  ASSERT_TRUE(WriteVqpmPasswordField(field, u""));
  EXPECT_FALSE(HasNonZeroByte(field, sizeof(field)));
  EXPECT_EQ(ReadVqpmPasswordField(field), u"");
  const std::u16string tooLong(130, u'x');
  ASSERT_TRUE(WriteVqpmPasswordField(field, u"keep"));
  EXPECT_FALSE(WriteVqpmPasswordField(field, tooLong.c_str()));
  EXPECT_EQ(ReadVqpmPasswordField(field), u"keep") << "a refused write leaves the field";
  EXPECT_TRUE(WriteVqpmPasswordField(field, std::u16string(129, u'y').c_str()));
  EXPECT_EQ(ReadVqpmPasswordField(field), std::u16string(129, u'y'));
}

}  // namespace
