// The printer's user-login list: every stored form it reads, the one form it
// writes, and the check of login user names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/user_id_list.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kLocalPrinter;

class UserIDListTest : public pdtest::PrinterFixture {
 public:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(pd_.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &h_, &all));
  }
  void TearDown() override {
    if (h_) ClosePrinter(h_);
    pdtest::PrinterFixture::TearDown();
  }
  void Put(const std::string& name, const std::vector<BYTE>& data, DWORD type = REG_BINARY) {
    std::u16string wide(name.begin(), name.end());
    BYTE empty = 0;
    ASSERT_EQ(SetPrinterDataW(h_, wide.c_str(), type, data.empty() ? &empty : const_cast<BYTE*>(data.data()),
                              static_cast<DWORD>(data.size())),
              static_cast<DWORD>(ERROR_SUCCESS))
        << name;
  }
  void PutDword(const std::string& name, DWORD v) {
    std::vector<BYTE> b(4);
    std::memcpy(b.data(), &v, 4);
    Put(name, b, REG_DWORD);
  }
  // Removes every value of the list.
  void Clear() {
    std::vector<std::string> names{kUserIDListCountValue, kUserIDListCountOldValue, kUserIDSupportValue,
                                   kUserIDListValue, kUserIDListOldValue};
    for (char c = 'A'; c <= 'T'; ++c) names.push_back(std::string(kUserIDListValue) + c);
    for (const std::string& n : names) DeletePrinterDataW(h_, std::u16string(n.begin(), n.end()).c_str());
  }
  // The stored value, or nothing (`present` false).
  std::vector<BYTE> Stored(const std::string& name, bool* present = nullptr) {
    std::u16string wide(name.begin(), name.end());
    DWORD type = 0, cb = 0;
    const DWORD rc = GetPrinterDataW(h_, wide.c_str(), &type, nullptr, 0, &cb);
    if (present) *present = rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
    std::vector<BYTE> data(cb);
    if (cb) GetPrinterDataW(h_, wide.c_str(), &type, data.data(), cb, &cb);
    return data;
  }

  CPrinterData pd_;
  HANDLE h_ = nullptr;
};

// Records of each form: login "user<i>", password "pw<i>" (stored form, or
// clear text when asked), Windows user "DOMAIN\win<i>".
template <typename Rec>
std::vector<BYTE> Records(int first, int n, bool bClearPassword = false) {
  std::vector<BYTE> out;
  for (int i = first; i < first + n; ++i) {
    Rec r{};
    std::snprintf(r.szUserID, sizeof(r.szUserID), "user%d", i);
    std::snprintf(r.szUserName, sizeof(r.szUserName), "DOMAIN\\win%d", i);
    const std::string pw = "pw" + std::to_string(i);
    if (bClearPassword)
      std::memcpy(r.szPassword, pw.c_str(), pw.size());
    else
      EXPECT_TRUE(WriteStoredPassword(r.szPassword, sizeof(r.szPassword), pw.c_str()));
    const BYTE* p = reinterpret_cast<const BYTE*>(&r);
    out.insert(out.end(), p, p + sizeof(r));
  }
  return out;
}

void ExpectEntries(const CUserIDList& list, int n) {
  ASSERT_EQ(list.GetCount(), n);
  for (int i = 0; i < n; ++i) {
    const UserIDEntry* e = list.GetAt(i);
    EXPECT_STREQ(e->szUserID, ("user" + std::to_string(i)).c_str());
    EXPECT_STREQ(reinterpret_cast<const char*>(e->szPassword), ("pw" + std::to_string(i)).c_str()) << i;
    EXPECT_STREQ(e->szUserName, ("DOMAIN\\win" + std::to_string(i)).c_str());
  }
}

TEST_F(UserIDListTest, ReadsEveryStoredForm) {
  struct Case {
    const char* what;
    std::function<void(UserIDListTest&)> store;
    bool ok;
    int entries;
  };
  const std::vector<Case> cases = {
      {"120 entries in chunks A, B, C of 1296-byte records",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 120);
         t.PutDword(kUserIDSupportValue, 1);
         t.Put("JtManageUserIDListA", Records<UserIDEntry>(0, 50));
         t.Put("JtManageUserIDListB", Records<UserIDEntry>(50, 50));
         t.Put("JtManageUserIDListC", Records<UserIDEntry>(100, 20));
       },
       true, 120},
      {"a chunk of exactly 50 x 272 bytes",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 50);
         t.PutDword(kUserIDSupportValue, 0);
         t.Put("JtManageUserIDListA", Records<UserIDEntry272>(0, 50));
       },
       true, 50},
      {"a chunk of 50 x 1296 bytes",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 50);
         t.PutDword(kUserIDSupportValue, 1);
         t.Put("JtManageUserIDListA", Records<UserIDEntry>(0, 50));
       },
       true, 50},
      {"the settings object's long entries, 70 in chunk A",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 70);
         t.PutDword(kUserIDSupportValue, 1);
         t.Put("JtManageUserIDListA", Records<UserIDEntry528>(0, 70));
       },
       true, 70},
      {"the settings object's short entries, 60 in chunk A",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 60);
         t.PutDword(kUserIDSupportValue, 1);
         t.Put("JtManageUserIDListA", Records<UserIDEntry272>(0, 60));
       },
       true, 60},
      {"without the support value, 64-byte records with clear passwords",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 7);
         t.Put("JtManageUserIDListA", Records<UserIDEntry64>(0, 7, true));
       },
       true, 7},
      {"old names only",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountOldValue, 5);
         t.Put(kUserIDListOldValue, Records<UserIDEntry64>(0, 5));
       },
       true, 5},
      {"no count", [](UserIDListTest&) {}, false, 0},
      {"count 0",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 0);
         t.Put("JtManageUserIDListA", {});
       },
       false, 0},
      {"a chunk of no whole number of records",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 3);
         t.PutDword(kUserIDSupportValue, 1);
         std::vector<BYTE> v = Records<UserIDEntry>(0, 3);
         v.pop_back();
         t.Put("JtManageUserIDListA", v);
       },
       false, 0},
      {"a chunk holding fewer records than the count says",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 4);
         t.PutDword(kUserIDSupportValue, 1);
         t.Put("JtManageUserIDListA", Records<UserIDEntry>(0, 3));
       },
       false, 0},
      {"64-byte records under the support value",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 4);
         t.PutDword(kUserIDSupportValue, 1);
         t.Put("JtManageUserIDListA", Records<UserIDEntry64>(0, 4));
       },
       false, 0},
      {"a missing second chunk keeps the first",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 60);
         t.PutDword(kUserIDSupportValue, 1);
         t.Put("JtManageUserIDListA", Records<UserIDEntry>(0, 50));
       },
       false, 50},
      {"a count above 1000 reads the first 1000",
       [](UserIDListTest& t) {
         t.PutDword(kUserIDListCountValue, 1010);
         t.PutDword(kUserIDSupportValue, 1);
         for (int k = 0; k < 20; ++k)
           t.Put(std::string("JtManageUserIDList") + static_cast<char>('A' + k), Records<UserIDEntry>(50 * k, 50));
       },
       true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    c.store(*this);
    CUserIDList list;
    EXPECT_EQ(list.LoadList(&pd_), c.ok);
    ExpectEntries(list, c.entries);
  }
}

TEST_F(UserIDListTest, FieldsAreBoundedByTheirWidths) {
  PutDword(kUserIDListCountValue, 1);
  PutDword(kUserIDSupportValue, 1);
  UserIDEntry r;
  std::memset(&r, 'x', sizeof(r));  // no terminator anywhere
  Put("JtManageUserIDListA", std::vector<BYTE>(reinterpret_cast<BYTE*>(&r), reinterpret_cast<BYTE*>(&r) + sizeof(r)));
  CUserIDList list;
  ASSERT_TRUE(list.LoadList(&pd_));
  EXPECT_EQ(std::strlen(list.GetAt(0)->szUserID), sizeof(r.szUserID) - 1);
  EXPECT_EQ(std::strlen(list.GetAt(0)->szUserName), kUserIDMaxUserNameBytes);
  EXPECT_EQ(strnlen(reinterpret_cast<const char*>(list.GetAt(0)->szPassword), sizeof(r.szPassword)),
            kUserIDMaxPasswordBytes)
      << "clear text to the end of its field, cut to the longest password";
}

TEST_F(UserIDListTest, SaveWritesChunksOfCurrentRecordsAndReadsBack) {
  Put("JtManageUserIDListE", Records<UserIDEntry>(0, 1));  // a chunk of an older, longer list
  PutDword(kUserIDListCountOldValue, 9);
  CUserIDList list;
  std::vector<BYTE> records = Records<UserIDEntry528>(0, 120);
  for (int i = 0; i < 120; ++i)
    ASSERT_TRUE(list.AddEntry528(reinterpret_cast<const UserIDEntry528*>(records.data() + 528 * i)));
  ASSERT_TRUE(list.SaveList(&pd_, nullptr));

  EXPECT_EQ(Stored("JtManageUserIDListA").size(), 50u * 1296);
  EXPECT_EQ(Stored("JtManageUserIDListB").size(), 50u * 1296);
  EXPECT_EQ(Stored("JtManageUserIDListC").size(), 20u * 1296);
  bool present = true;
  Stored("JtManageUserIDListD", &present);
  EXPECT_FALSE(present);
  Stored("JtManageUserIDListE", &present);
  EXPECT_FALSE(present) << "chunks past the list are removed";
  Stored(kUserIDListCountOldValue, &present);
  EXPECT_FALSE(present);
  std::vector<BYTE> a = Stored("JtManageUserIDListA");
  const std::string secret = "pw0";
  EXPECT_EQ(std::search(a.begin(), a.end(), secret.begin(), secret.end()), a.end()) << "no password in clear";
  EXPECT_EQ(ReadStoredPassword(a.data() + 643, 129), "pw0");

  CUserIDList again;
  ASSERT_TRUE(again.LoadList(&pd_));
  ExpectEntries(again, 120);
}

TEST_F(UserIDListTest, EmptySaveAndFailedWrites) {
  CUserIDList list;
  ASSERT_TRUE(list.SaveList(&pd_, nullptr));
  EXPECT_EQ(Stored(kUserIDListCountValue), std::vector<BYTE>({0, 0, 0, 0}));
  bool present = false;
  EXPECT_TRUE(Stored("JtManageUserIDListA", &present).empty());
  EXPECT_TRUE(present);
  CUserIDList reread;
  EXPECT_FALSE(reread.LoadList(&pd_));
  EXPECT_TRUE(reread.IsEmpty());

  UserIDEntry e{};
  std::strcpy(e.szUserID, "alice");
  ASSERT_TRUE(list.AddEntry(&e));
  zv::spooler::DenyPrinterData(std::u16string_view(kLocalPrinter), true);
  CUserIDList denied;
  ASSERT_TRUE(denied.AddEntry(&e));
  EXPECT_FALSE(denied.SaveList(&pd_, nullptr)) << "a write that fails is reported";
}

TEST_F(UserIDListTest, CursorFindAndDelete) {
  CUserIDList list;
  EXPECT_FALSE(list.DeleteCurrentEntry());
  std::vector<BYTE> records = Records<UserIDEntry528>(0, 3);
  for (int i = 0; i < 3; ++i) list.AddEntry528(reinterpret_cast<const UserIDEntry528*>(records.data() + 528 * i));
  EXPECT_EQ(list.FindEntry("user1"), 1);
  EXPECT_EQ(list.IndexOf(list.GetAt(1), "user2"), 1);
  EXPECT_EQ(list.FindEntry("nobody"), -1);
  EXPECT_EQ(list.GetCurrent(), list.GetAt(2)) << "the last entry is current after a miss";
  ASSERT_NE(list.FindByUserW(u"domain\\WIN2"), nullptr);
  EXPECT_TRUE(list.ContainsUser("Domain\\Win1"));
  EXPECT_FALSE(list.ContainsUser(""));
  ASSERT_NE(list.FindEntryW(u"user0"), nullptr);
  EXPECT_TRUE(CUserIDList::CompareIdW(list.GetCurrent(), u"pw0", 64));
  EXPECT_FALSE(CUserIDList::CompareIdW(list.GetCurrent(), u"PW0", 64));
  EXPECT_TRUE(list.DeleteCurrentEntry()) << "deleting the head";
  EXPECT_STREQ(list.GetCurrent()->szUserID, "user1");
  EXPECT_EQ(list.GetCount(), 2);

  CUserIDList one;
  one.AddEntry528(reinterpret_cast<const UserIDEntry528*>(records.data()));
  EXPECT_TRUE(one.DeleteCurrentEntry());
  EXPECT_TRUE(one.IsEmpty());
  EXPECT_EQ(one.GetCurrent(), nullptr);
}

TEST(UserIDListNames, BothChecks) {
  struct Case {
    std::string text;
    int limit, mode, maximum;
    int wide, narrow;
  };
  const std::string n65(65, 'a');
  const std::string n40(40, 'b');
  const Case cases[] = {
      {"john@corp.example", 64, 0, 0, 1, 1},
      {"@corp.example", 64, 0, 0, -3, -3},
      {"john@", 64, 0, 0, -3, -3},
      {"jo@hn@corp.example", 64, 0, 0, -3, -3},
      {"john.@corp.example", 64, 0, 0, -3, -3},
      {"john@corp", 64, 0, 0, -3, 1},
      {"abcdefghijklmnopq", 64, 0, 0, -2, -2},
      {"abcdefghijklmnop", 64, 0, 0, 1, 1},
      {n65, 80, 1, 0, -3, -2},
      {n65 + "@corp.example", 80, 1, 0, 1, -2},
      {n40, 32, 2, 0, -1, -1},
      {n40, 64, 2, 32, -2, 1},
      {"anything at all @@", 0, 0, 0, 1, 1},
      {"", 0, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    std::string s = c.text;
    std::u16string w(s.begin(), s.end());
    EXPECT_EQ(CUserIDList::CheckUserNameW(w.c_str(), c.limit, c.mode, c.maximum), c.wide) << s;
    EXPECT_EQ(CUserIDList::CheckUserName(s.c_str(), c.limit, c.mode), c.narrow) << s;
  }
  EXPECT_EQ(CUserIDList::CheckUserName(nullptr, 10, 0), -1);
  EXPECT_EQ(CUserIDList::CheckUserNameW(nullptr, 10, 0, 0), -1);
}

}  // namespace

namespace {

TEST_F(UserIDListTest, TextHelpersAndRemotePrinter) {
  WCHAR wide[8] = {};
  EXPECT_TRUE(CUserIDList::CopyString(wide, 8, "ab\xE9", 0));
  EXPECT_EQ(std::u16string(wide), u"ab\u00E9") << "code page 0 widens byte for byte";
  EXPECT_TRUE(CUserIDList::CopyString(wide, 4, "abcdef", 0));
  EXPECT_EQ(std::u16string(wide), u"abc") << "cut to the buffer with its terminator";
  EXPECT_TRUE(CUserIDList::CopyString(wide, 8, "xyz", 1252));
  EXPECT_EQ(std::u16string(wide), u"xyz");
  EXPECT_FALSE(CUserIDList::CopyString(wide, 2, "xyz", 1252)) << "too small a buffer is a failed conversion";
  EXPECT_EQ(wide[0], 0);

  char narrow[8] = {};
  EXPECT_TRUE(CUserIDList::NarrowString(narrow, 8, u"ab\u00E9", 0));
  EXPECT_STREQ(narrow, "ab\xE9");
  EXPECT_TRUE(CUserIDList::NarrowString(narrow, 8, u"login", 1252));
  EXPECT_STREQ(narrow, "login");

  WCHAR copyW[6] = {};
  EXPECT_EQ(CUserIDList::StrCopyW(copyW, u"name"), copyW);
  EXPECT_EQ(std::u16string(copyW), u"name");
  char copyA[6] = {};
  EXPECT_EQ(CUserIDList::StrCopyA(copyA, "name"), copyA);
  EXPECT_STREQ(copyA, "name");

  EXPECT_FALSE(CUserIDList::IsRemotePrinter(h_));
  HANDLE hConnection = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(pdtest::kConnection), &hConnection, nullptr));
  EXPECT_TRUE(CUserIDList::IsRemotePrinter(hConnection));
  ClosePrinter(hConnection);
}

}  // namespace
