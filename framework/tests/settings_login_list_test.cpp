// The user-login list, the login code of a job and the specific login
// through the settings object. The list has the user-ID list's stored form:
// what one writes the other reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/protected_password.h"
#include "framework/setup_password_field.h"
#include "framework/user_id_list.h"
#include "printer_data_model_test_support.h"
#include "settings_printer_wide_fixture.h"

namespace {

using widetest::Get32;
using widetest::Put32;

constexpr size_t kEntry = 528;

struct Login {
  std::string id, password, user;
};

void PutEntry(BYTE* p, const Login& l) {
  std::memcpy(p, l.id.data(), l.id.size());
  std::memcpy(p + 322, l.password.data(), l.password.size());
  std::memcpy(p + 387, l.user.data(), l.user.size());
}

std::vector<BYTE> ListRecord(const std::vector<Login>& logins) {
  std::vector<BYTE> r(4 + kEntry * logins.size(), 0);
  Put32(r.data(), 0, static_cast<DWORD>(logins.size()));
  for (size_t i = 0; i < logins.size(); ++i) PutEntry(&r[4 + kEntry * i], logins[i]);
  return r;
}

std::vector<BYTE> ItemRecord(INT index, const Login& l) {
  std::vector<BYTE> r(8 + kEntry, 0);
  Put32(r.data(), 0, static_cast<DWORD>(index));
  PutEntry(&r[8], l);
  return r;
}

class LoginList : public widetest::PrinterWideFixture {
 protected:
  void SetUp() override {
    PrinterWideFixture::SetUp();
    UseModel({.h206 = 1u << 23, .wExtUserLogin = 1, .wMaxUserName = 128});
  }
  std::vector<Login> List(INT* pnResult = nullptr) {
    std::vector<BYTE> r(4 + kEntry * 8, 0);
    Put32(r.data(), 0, 8);
    const INT n = dc_->GetData(3116, r.data());
    if (pnResult) *pnResult = n;
    std::vector<Login> out;
    for (DWORD i = 0; n && i < Get32(r.data(), 0) && i < 8; ++i) {
      const char* e = reinterpret_cast<const char*>(&r[4 + kEntry * i]);
      out.push_back({e, e + 322, e + 387});
    }
    return out;
  }
  // The queued values read back by the user-ID list class.
  std::vector<Login> ReadByUserIdList() {
    CUserIDList list;
    EXPECT_TRUE(list.LoadFrom([this](const char* name, std::vector<BYTE>* data) {
      DWORD type = 0, cb = 0;
      BYTE* p = dc_->LoadRegDataMemCached(h_, name, &type, &cb);
      if (!p) return false;
      data->assign(p, p + cb);
      std::free(p);
      return true;
    }));
    std::vector<Login> out;
    for (int i = 0; i < list.GetCount(); ++i) {
      const UserIDEntry* e = list.GetAt(i);
      out.push_back({e->szUserID, reinterpret_cast<const char*>(e->szPassword), e->szUserName});
    }
    return out;
  }
};

bool operator==(const Login& a, const Login& b) { return a.id == b.id && a.password == b.password && a.user == b.user; }

TEST_F(LoginList, ListSavedAndReadInTheUserIdListForm) {
  const std::vector<Login> logins = {{"u1", "p1", "alice"}, {"u2", "", "bob"}, {"u3", "p3", "carol"}};
  std::vector<BYTE> r = ListRecord(logins);
  ASSERT_EQ(dc_->SetData(3116, r.data()), 1) << Recorded();
  std::vector<BYTE> chunk;
  ASSERT_TRUE(Queued(u"JtManageUserIDListA", &chunk));
  EXPECT_EQ(chunk.size(), 3 * sizeof(UserIDEntry));
  EXPECT_EQ(std::memchr(chunk.data() + 643, 'p', 129), nullptr) << "password never in clear";
  std::vector<BYTE> support;
  ASSERT_TRUE(Queued(u"JtManageUserIDSupport", &support));
  EXPECT_EQ(Get32(support.data(), 0), 1u);
  EXPECT_TRUE(QueuedDeletion(u"JtManageUserIDListB")) << "unused chunks go";
  EXPECT_EQ(List(), logins);
  EXPECT_EQ(ReadByUserIdList(), logins);

  // Room 1 on a list of 3: true, the count, no entry.
  std::vector<BYTE> small(4 + kEntry, 0);
  Put32(small.data(), 0, 1);
  Mark();
  EXPECT_EQ(dc_->GetData(3116, small.data()), 1);
  EXPECT_EQ(Get32(small.data(), 0), 3u);
  EXPECT_EQ(small[4], 0);
  EXPECT_EQ(Recorded(), "Mark/77");

  // Duplicates are refused; count 0 deletes and the getter then answers false.
  r = ListRecord({{"u1", "a", ""}, {"u1", "b", ""}});
  EXPECT_EQ(dc_->SetData(3116, r.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 12u);
  INT none[1] = {0};
  ASSERT_EQ(dc_->SetData(3116, none), 1);
  EXPECT_TRUE(QueuedDeletion(u"JtManageUserIDListCount"));
  EXPECT_TRUE(QueuedDeletion(u"JtManageUserIDListA"));
  INT result = 1;
  EXPECT_TRUE(List(&result).empty());
  EXPECT_EQ(result, 0);
}

// A list written by the user-ID list class reads through the settings object
// and back.
TEST_F(LoginList, ListOfTheUserIdListClassReadsBack) {
  CUserIDList list;
  for (const Login& l : {Login{"x1", "px", "xavier"}, Login{"y1", "py", "yvonne"}}) {
    UserIDEntry e{};
    std::strcpy(e.szUserID, l.id.c_str());
    std::strcpy(reinterpret_cast<char*>(e.szPassword), l.password.c_str());
    std::strcpy(e.szUserName, l.user.c_str());
    ASSERT_TRUE(list.AddEntry(&e));
  }
  std::vector<CUserIDList::StoredValue> values;
  ASSERT_TRUE(list.BuildStoredValues(&values));
  for (const auto& v : values)
    ASSERT_TRUE(dc_->QueueRegData(h_, v.name.c_str(), v.dwType, v.data.data(), static_cast<DWORD>(v.data.size())));
  EXPECT_EQ(List(), (std::vector<Login>{{"x1", "px", "xavier"}, {"y1", "py", "yvonne"}}));

  std::vector<BYTE> item = ItemRecord(0, {"y1", "new", "yves"});
  ASSERT_EQ(dc_->SetData(3118, item.data()), 1) << Recorded();
  item = ItemRecord(1, {"z1", "pz", "zoe"});
  ASSERT_EQ(dc_->SetData(3118, item.data()), 1);
  item = ItemRecord(0, {"w1", "pw", "walt"});
  ASSERT_EQ(dc_->SetData(3118, item.data()), 1);
  const std::vector<Login> expected = {
      {"x1", "px", "xavier"}, {"z1", "pz", "zoe"}, {"y1", "new", "yves"}, {"w1", "pw", "walt"}};
  EXPECT_EQ(ReadByUserIdList(), expected);

  item = ItemRecord(9, {"", "", ""});
  EXPECT_EQ(dc_->GetData(3118, item.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 115u);
  item = ItemRecord(0, {"z1", "", ""});
  ASSERT_EQ(dc_->GetData(3118, item.data()), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&item[8 + 387]), "zoe");
  ASSERT_EQ(dc_->SetData(3120, item.data()), 1);
  EXPECT_EQ(List().size(), 3u);

  struct Bad {
    Login l;
    DWORD code;
  } bad[] = {{{"", "p", "u"}, 111}, {{"ok", std::string(65, 'p'), "u"}, 112}, {{"ok", "p", std::string(129, 'u')}, 113}};
  for (const Bad& b : bad) {
    item = ItemRecord(0, b.l);
    EXPECT_EQ(dc_->SetData(3118, item.data()), 0);
    EXPECT_EQ(dc_->GetLastErrorCode(), b.code);
  }
}

// Stored entries keep the model's limits: 64, 64 and 128 characters without
// a long-id length, else the long entry's 321, 64 and 128; the same cut
// answers whether the list holds short entries.
TEST_F(LoginList, EntriesAreCutToTheModelsLimits) {
  struct Case {
    WORD wLongId;
    size_t idChars;
    BOOL bShort;
  };
  for (const Case& c : {Case{0, 64, TRUE}, Case{4, 250, FALSE}, Case{128, 250, FALSE}, Case{321, 250, FALSE}}) {
    UseModel({.h206 = 1u << 23, .wExtUserLogin = 1, .wMaxUserName = c.wLongId});
    std::vector<BYTE> r = ListRecord({{std::string(250, 'i'), std::string(64, 'p'), std::string(140, 'u')}});
    ASSERT_EQ(dc_->SetData(3116, r.data()), 1) << c.wLongId;
    const std::vector<Login> back = List();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].id, std::string(c.idChars, 'i')) << c.wLongId;
    EXPECT_EQ(back[0].password, std::string(64, 'p')) << c.wLongId;
    EXPECT_EQ(back[0].user, std::string(128, 'u')) << c.wLongId;

    UserIDEntry e{};
    std::memset(e.szUserID, 'j', 400);
    std::memset(e.szPassword, 'q', 100);
    std::memset(e.szUserName, 'v', 300);
    EXPECT_EQ(dc_->ReconditionUserLoginList(&e, 1, FALSE), c.bShort) << c.wLongId;
    EXPECT_EQ(std::string(e.szUserID), std::string(c.wLongId ? 321 : 64, 'j')) << c.wLongId;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.szPassword)), std::string(64, 'q'));
    EXPECT_EQ(std::string(e.szUserName), std::string(128, 'v'));
  }
}

TEST_F(LoginList, SpecificLogin) {
  mdtest::CTestPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  DriverControlTestAccess::SetPrinterData(*dc_, &pd);
  UseModel({.h206 = 1u << 23});  // short form: 16 and 16
  setup_.sAdminFlags2.bUserLogin = 1;
  setup_.sAdminFlags2.bPrompt = 1;
  char text[64] = "jdoe";
  ASSERT_EQ(dc_->SetData(3128, text), 1) << Recorded();
  EXPECT_STREQ(setup_.sAdminFlags2.szUserID, "jdoe");
  std::strcpy(text, std::string(17, 'a').c_str());
  EXPECT_EQ(dc_->SetData(3128, text), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 111u);
  EXPECT_STREQ(setup_.sAdminFlags2.szUserID, "jdoe");

  // Mode 1: the name goes to the printer's data at once.
  setup_.sAdminFlags2.bPrompt = 0;
  std::strcpy(text, "mode1");
  ASSERT_EQ(dc_->SetData(3128, text), 1);
  std::vector<BYTE> stored = Stored(u"ZvUserLoginIDClient");
  ASSERT_EQ(stored.size(), 17u);
  EXPECT_STREQ(reinterpret_cast<const char*>(stored.data()), "mode1");
  char out[400] = {};
  ASSERT_EQ(dc_->GetData(3128, out), 1);
  EXPECT_STREQ(out, "mode1");

  std::strcpy(text, "secret");
  ASSERT_EQ(dc_->SetData(3129, text), 1);
  EXPECT_EQ(ReadStoredPassword(setup_.sAdminFlags2.szPassword, 17), "secret");
  EXPECT_EQ(ReadVqpmPasswordField(setup_.abVqpmPassword), u"secret");
  EXPECT_EQ(std::memchr(setup_.sAdminFlags2.szPassword, 's', 17), nullptr);
  std::strcpy(text, std::string(17, 'p').c_str());
  EXPECT_EQ(dc_->SetData(3129, text), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 112u);
  ASSERT_EQ(dc_->GetData(3129, out), 1);
  EXPECT_STREQ(out, "secret");

  // The login of a job in mode 1: user id, comma, password; no dialog.
  std::strcpy(setup_.sAdminFlags2.szUserID, "jdoe");
  ASSERT_EQ(dc_->GetData(3110, out), 1) << Recorded();
  EXPECT_STREQ(out, "jdoe,secret");
  setup_.sAdminFlags2.bUserLogin = 0;
  Mark();
  EXPECT_EQ(dc_->GetData(3110, out), 0);
  EXPECT_EQ(Recorded(), "Mark/77");
  setup_.sAdminFlags2.bUserLogin = 1;

  // A user without write access: only in login mode 1, into his own key.
  CDriverControl user;
  const HANDLE hUse = OpenAsUser(user);
  DriverControlTestAccess::SetModelData(user, widetest::BuildWideModel({.h206 = 1u << 23}));
  setup_.sAdminFlags2.bPrompt = 1;
  std::strcpy(text, "mine");
  EXPECT_EQ(user.SetData(3128, text), 0);
  EXPECT_EQ(user.GetLastErrorCode(), 17u);
  setup_.sAdminFlags2.bPrompt = 0;
  ASSERT_EQ(user.SetData(3128, text), 1) << user.GetLastErrorCode();
  ASSERT_EQ(user.SetData(3129, text), 1) << user.GetLastErrorCode();
  ASSERT_EQ(user.GetData(3128, out), 1);
  EXPECT_STREQ(out, "mine");
  ASSERT_EQ(user.GetData(3129, out), 1);
  EXPECT_STREQ(out, "mine");
  BYTE block[1024] = {};
  DWORD cb = sizeof(block);
  ASSERT_EQ(user.GetUserRegValue("ZvUserLoginPassClient", block, &cb, nullptr), ERROR_SUCCESS);
  const char kText[] = "mine";
  EXPECT_EQ(std::search(block, block + cb, kText, kText + 4), block + cb);
  // Sealed for the user: neither the text nor the plain stored block.
  BYTE plainBlock[65] = {};
  ASSERT_TRUE(WriteStoredPassword(plainBlock, 65, "mine"));
  EXPECT_EQ(std::search(block, block + cb, plainBlock, plainBlock + 65), block + cb);
  EXPECT_EQ(ReadProtectedPassword(block, cb, 65), "mine");
  // The plain stored block older versions wrote is still read.
  ASSERT_EQ(user.SetUserRegValue("ZvUserLoginPassClient", REG_BINARY, plainBlock, 65, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(user.GetData(3129, out), 1);
  EXPECT_STREQ(out, "mine");
  // A value an earlier version stored in clear is read as such.
  ASSERT_EQ(user.SetUserRegValue("ZvUserLoginPassClient", REG_BINARY, "plain", 6, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(user.GetData(3129, out), 1);
  EXPECT_STREQ(out, "plain");
  Detach(user, hUse);
  DriverControlTestAccess::SetPrinterData(*dc_, nullptr);
}

}  // namespace
