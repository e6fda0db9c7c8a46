// Job-time entry lists: order, cursor and removal, the entry taken when a
// document starts, secret fields kept only in stored form, bounded text
// copies, the stored value's size rule, and the per-user, per-printer place
// of the lists in the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/job_entry_lists.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "platform/settings.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "printer_data_test_printers.h"

namespace {

std::u16string FirstId(const CJobAccountingIDList& list) {
  WCHAR buf[CJobAccountingIDList::kIdChars] = {};
  if (!list.GetFirstText(buf, CJobAccountingIDList::kIdChars)) return u"<none>";
  return buf;
}

std::u16string CurrentId(const CJobAccountingIDList& list) {
  WCHAR buf[CJobAccountingIDList::kIdChars] = {};
  if (!list.GetCurrentText(buf, CJobAccountingIDList::kIdChars)) return u"<none>";
  return buf;
}

std::vector<std::u16string> Ids(CJobAccountingIDList& list) {
  std::vector<std::u16string> ids;
  if (list.IsEmpty()) return ids;
  list.Rewind();
  do {
    ids.push_back(CurrentId(list));
  } while (list.MoveNext());
  return ids;
}

void Fill(CJobAccountingIDList& list, std::initializer_list<const char16_t*> ids) {
  for (const char16_t* id : ids) EXPECT_TRUE(list.AddTail(id));
}

bool Contains(const std::vector<BYTE>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

std::vector<BYTE> Stored(const CJobEntryList& list) {
  std::vector<BYTE> bytes(static_cast<size_t>(list.GetCount()) * list.GetEntrySize());
  EXPECT_TRUE(list.WriteStored(bytes.data(), static_cast<DWORD>(bytes.size())));
  return bytes;
}

TEST(JobEntryLists, KeepOrderCursorAndRemoval) {
  CJobAccountingIDList list;
  Fill(list, {u"A", u"B", u"C"});
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(CurrentId(list), u"C") << "the appended entry is the cursor";
  EXPECT_TRUE(list.IsAtEnd());
  EXPECT_EQ(Ids(list), (std::vector<std::u16string>{u"A", u"B", u"C"}));

  EXPECT_TRUE(list.RemoveFirst());
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(FirstId(list), u"B");
  EXPECT_EQ(CurrentId(list), u"B") << "the new first entry is the cursor";

  EXPECT_TRUE(list.RemoveLast());
  EXPECT_EQ(Ids(list), std::vector<std::u16string>{u"B"});
  EXPECT_TRUE(list.RemoveLast()) << "a one-entry list becomes empty";
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetCount(), 0);

  // An empty list: nothing to remove, read or move to.
  EXPECT_TRUE(list.RemoveLast());
  EXPECT_FALSE(list.RemoveFirst());
  EXPECT_FALSE(list.MoveNext());
  EXPECT_TRUE(list.IsAtEnd());
  BYTE entry[CJobAccountingIDList::kEntrySize];
  EXPECT_FALSE(list.GetCurrent(entry));
  WCHAR buf[4] = {u'x', 0};
  EXPECT_FALSE(list.GetFirstText(buf, 4));
  EXPECT_EQ(buf[0], u'x') << "nothing is written";
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(JobEntryLists, TakeEntryAsTheStartOfADocumentDoes) {
  struct Case {
    std::initializer_list<const char16_t*> ids;
    bool first;
    const char16_t* taken;  // null: nothing
    std::vector<std::u16string> left;
  };
  const Case cases[] = {
      {{u"A", u"B", u"C"}, false, u"C", {u"A", u"B"}},
      {{u"A", u"B", u"C"}, true, u"A", {u"B", u"C"}},
      {{u"A"}, false, u"A", {}},
      {{}, false, nullptr, {}},
  };
  for (const Case& c : cases) {
    CJobAccountingIDList list;
    Fill(list, c.ids);
    BYTE entry[CJobAccountingIDList::kEntrySize] = {};
    EXPECT_EQ(list.TakeEntry(c.first, entry), c.taken != nullptr);
    if (c.taken) {
      WCHAR text[CJobAccountingIDList::kIdChars];
      ASSERT_TRUE(CJobAccountingIDList::ReadText(entry, text, CJobAccountingIDList::kIdChars));
      EXPECT_EQ(std::u16string(text), c.taken);
    }
    EXPECT_EQ(Ids(list), c.left);
  }
}

TEST(JobEntryLists, SecretFieldsAreKeptInStoredFormAndBoundedByTheirField) {
  const std::string k4(4, '7'), k5(5, '7'), k32(32, 'c'), k33(33, 'c'), k16(16, 'p'), k17(17, 'p');
  {
    CJobStorageList list;
    EXPECT_TRUE(list.AddTail(k4.c_str(), 1));
    EXPECT_FALSE(list.AddTail(k5.c_str(), 1)) << "no room for the end mark in 5 bytes";
    EXPECT_TRUE(list.AddTailLong(k32.c_str(), 2));
    EXPECT_FALSE(list.AddTailName(k33.c_str(), 2));
    EXPECT_EQ(list.GetCount(), 2) << "a refused code appends nothing";
    EXPECT_FALSE(Contains(Stored(list), k4));
    EXPECT_FALSE(Contains(Stored(list), k32));

    char code[40];
    BYTE flag = 0;
    ASSERT_TRUE(list.GetFirstEntry(code, sizeof(code), &flag));
    EXPECT_EQ(std::string(code), k4);
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(list.GetFirstEntry(code, 4, &flag)) << "a code is never cut";
    EXPECT_STREQ(code, "");
    list.RemoveFirst();
    ASSERT_TRUE(list.GetFirstLongEntry(code, sizeof(code), &flag));
    EXPECT_EQ(std::string(code), k32);
    EXPECT_EQ(flag, 2);
  }
  {
    CUserBoxList list;
    EXPECT_TRUE(list.AddTail(7, k16.c_str(), 1));
    EXPECT_FALSE(list.AddTail(8, k17.c_str(), 1));
    EXPECT_TRUE(list.AddTail(9, nullptr, 0)) << "a box without a password";
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(Contains(Stored(list), k16));
    WORD number = 0;
    char password[18];
    BYTE flag = 0;
    ASSERT_TRUE(list.GetFirstEntry(&number, password, sizeof(password), &flag));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(std::string(password), k16);
    EXPECT_EQ(flag, 1);
    ASSERT_TRUE(list.GetCurrentEntry(&number, password, sizeof(password), &flag));
    EXPECT_EQ(number, 9);
    EXPECT_STREQ(password, "");
  }
  {
    CUserLoginList list;
    const std::u16string fits(519, u'w');
    const std::u16string tooLong(520, u'w');
    const std::u16string accented(260, u'\u00e9');  // 520 bytes in UTF-8
    EXPECT_TRUE(list.AddTail(u"alice", fits.c_str()));
    EXPECT_FALSE(list.AddTail(u"bob", tooLong.c_str()));
    EXPECT_FALSE(list.AddTail(u"carol", accented.c_str())) << "the UTF-8 form counts";
    EXPECT_TRUE(list.AddTail(u"dave", u"s\u00e9cret"));
    EXPECT_EQ(list.GetCount(), 2);
    const std::vector<BYTE> stored = Stored(list);
    EXPECT_FALSE(Contains(stored, std::string(519, 'w')));
    EXPECT_FALSE(Contains(stored, "s\xc3\xa9" "cret"));

    std::vector<WCHAR> user(CUserLoginList::kUserChars), password(CUserLoginList::kPasswordSize);
    ASSERT_TRUE(list.GetFirstEntry(user.data(), CUserLoginList::kUserChars, password.data(),
                                   CUserLoginList::kPasswordSize));
    EXPECT_EQ(std::u16string(user.data()), u"alice");
    EXPECT_EQ(std::u16string(password.data()), fits);
    ASSERT_TRUE(list.GetCurrentEntry(user.data(), CUserLoginList::kUserChars, password.data(),
                                     CUserLoginList::kPasswordSize));
    EXPECT_EQ(std::u16string(password.data()), u"s\u00e9cret");
  }
}

TEST(JobEntryLists, ClearSecretsOfOlderDriversAreStillRead) {
  // Entries written before the secrets were kept in stored form.
  BYTE code[CJobCodeList::kEntrySize] = {};
  std::memcpy(code, "4321", 4);
  code[CJobCodeList::kFlagOffset] = 1;
  CPrivatePrintList codes;
  ASSERT_TRUE(codes.AddTailEntry(code, sizeof(code)));
  char text[8];
  BYTE flag = 0;
  ASSERT_TRUE(codes.GetFirstEntry(text, sizeof(text), &flag));
  EXPECT_STREQ(text, "4321");
  EXPECT_EQ(flag, 1);

  std::vector<BYTE> login(CUserLoginList::kEntrySize, 0);
  std::memcpy(login.data(), u"eve", 6);
  std::memcpy(login.data() + CUserLoginList::kPasswordOffset, u"pw1", 6);
  CUserLoginList logins;
  ASSERT_TRUE(logins.AddTailEntry(login.data(), static_cast<DWORD>(login.size())));
  WCHAR user[16], password[16];
  ASSERT_TRUE(logins.GetFirstEntry(user, 16, password, 16));
  EXPECT_EQ(std::u16string(password), u"pw1");
}

TEST(JobEntryLists, TextCopiesAreBoundedAndTerminated) {
  // Into an entry: cut to the field.
  const std::u16string longId(400, u'i');
  CJobAccountingIDList ids;
  ASSERT_TRUE(ids.AddTail(longId.c_str()));
  std::vector<WCHAR> out(CJobAccountingIDList::kIdChars);
  ASSERT_TRUE(ids.GetFirstText(out.data(), CJobAccountingIDList::kIdChars));
  EXPECT_EQ(std::u16string(out.data()), longId.substr(0, CJobAccountingIDList::kIdChars - 1));

  // Out of an entry: never past the caller's buffer.
  WCHAR small[8];
  EXPECT_FALSE(ids.GetFirstText(small, 8));
  EXPECT_EQ(small[0], 0);

  // An entry image from outside: every text field is terminated and the
  // reserved bytes are cleared.
  std::vector<BYTE> image(CJobEmailList::kEntrySize, 0x41);
  CJobEmailList mails;
  ASSERT_TRUE(mails.AddTailEntry(image.data(), static_cast<DWORD>(image.size())));
  std::vector<WCHAR> address(CJobEmailList::kLongChars);
  ASSERT_TRUE(mails.GetFirstText(address.data(), CJobEmailList::kLongChars));
  EXPECT_EQ(zv::StrLen(address.data()), CJobEmailList::kShortChars - 1);
  ASSERT_TRUE(mails.GetFirstLongText(address.data(), CJobEmailList::kLongChars));
  EXPECT_EQ(zv::StrLen(address.data()), CJobEmailList::kLongChars - 1);
  std::vector<BYTE> entry(CJobEmailList::kEntrySize);
  ASSERT_TRUE(mails.GetCurrent(entry.data()));
  EXPECT_EQ(std::vector<BYTE>(entry.end() - 8, entry.end()), std::vector<BYTE>(8, 0));
}

TEST(JobEntryLists, StoredValueIsUsedOnlyWhenItHoldsTheCountedEntries) {
  constexpr DWORD kE = CUserBoxList::kEntrySize;
  struct Case {
    const char* name;
    DWORD count;
    DWORD size;
    DWORD stride;  // of the records written; 0: none
    bool used;
  };
  const Case cases[] = {
      {"exact", 3, 3 * kE, kE, true},
      {"one byte short", 3, 3 * kE - 1, kE, false},
      {"fewer entries than counted", 3, 2 * kE, kE, false},
      {"count 0", 0, 3 * kE, kE, false},
      {"huge count", 0xFFFFFFFFu, 3 * kE, kE, false},
      {"longer records of a newer layout", 3, 3 * (kE + 8), kE + 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> data(c.size, 0);
    CUserBoxList source;
    for (WORD i = 0; i < 3; ++i) ASSERT_TRUE(source.AddTail(static_cast<WORD>(100 + i), "pw", i));
    std::vector<BYTE> image = Stored(source);
    for (DWORD i = 0; i < 3 && (i + 1) * c.stride <= c.size; ++i)
      std::memcpy(data.data() + i * c.stride, image.data() + i * kE, kE);

    CUserBoxList list;
    list.AddTail(1, "old", 0);
    EXPECT_EQ(list.ReadStored(c.count, data.data(), c.size), c.used);
    EXPECT_EQ(list.GetCount(), c.used ? 3 : 0) << "a refused value leaves the list empty";
    if (!c.used) continue;
    list.Rewind();
    for (WORD i = 0; i < 3; ++i) {
      WORD number = 0;
      char password[18];
      BYTE flag = 9;
      ASSERT_TRUE(list.GetCurrentEntry(&number, password, sizeof(password), &flag));
      EXPECT_EQ(number, 100 + i);
      EXPECT_STREQ(password, "pw");
      EXPECT_EQ(flag, i);
      list.MoveNext();
    }
  }
}

// ---- The lists in the printer's per-user store ---------------------------------------

class JobEntryStoreTest : public pdtest::PrinterFixture {
 protected:
  static void Bind(CPrinterData& pd, const char16_t* printer) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  static void SaveIds(const char16_t* printer, std::initializer_list<const char16_t*> ids) {
    CPrinterData pd;
    Bind(pd, printer);
    CJobAccountingIDList list;
    Fill(list, ids);
    EXPECT_TRUE(pd.SaveJobAccountingIDList(&list));
  }
  static std::vector<std::u16string> LoadIds(const char16_t* printer) {
    CPrinterData pd;
    Bind(pd, printer);
    CJobAccountingIDList list;
    pd.LoadJobAccountingIDList(&list);
    return Ids(list);
  }
};

TEST_F(JobEntryStoreTest, ListsQueuePerUserAndPrinter) {
  {
    zv::settings::ScopedSetting user("User", "alice");
    SaveIds(pdtest::kLocalPrinter, {u"A1", u"A2"});
    SaveIds(pdtest::kConnection, {u"C1"});
  }
  {
    zv::settings::ScopedSetting user("User", "bob");
    EXPECT_TRUE(LoadIds(pdtest::kLocalPrinter).empty()) << "another user has no entries";
    SaveIds(pdtest::kLocalPrinter, {u"B1"});
  }
  zv::settings::ScopedSetting user("User", "alice");
  EXPECT_EQ(LoadIds(pdtest::kLocalPrinter), (std::vector<std::u16string>{u"A1", u"A2"}));
  EXPECT_EQ(LoadIds(pdtest::kConnection), std::vector<std::u16string>{u"C1"});
}

TEST_F(JobEntryStoreTest, StartOfDocumentTakesOneEntryAndKeepsTheRest) {
  struct Case {
    std::initializer_list<const char16_t*> ids;
    bool first;
    const char16_t* taken;
    std::vector<std::u16string> left;
  };
  const Case cases[] = {
      {{u"A", u"B", u"C"}, false, u"C", {u"A", u"B"}},
      {{u"A", u"B", u"C"}, true, u"A", {u"B", u"C"}},
      {{u"A"}, false, u"A", {}},
  };
  for (const Case& c : cases) {
    SaveIds(pdtest::kLocalPrinter, c.ids);
    CPrinterData pd;
    Bind(pd, pdtest::kLocalPrinter);
    CJobAccountingIDList list;
    BYTE entry[CJobAccountingIDList::kEntrySize] = {};
    ASSERT_TRUE(ConsumeJobEntry(&pd, &list, c.first, entry));
    WCHAR text[CJobAccountingIDList::kIdChars];
    ASSERT_TRUE(CJobAccountingIDList::ReadText(entry, text, CJobAccountingIDList::kIdChars));
    EXPECT_EQ(std::u16string(text), c.taken);
    EXPECT_EQ(LoadIds(pdtest::kLocalPrinter), c.left);
    if (c.left.empty()) {
      // The last entry taken: both stored values are gone.
      DWORD cb = 0;
      EXPECT_FALSE(pd.GetUserReg(CJobAccountingIDList::kValueName, nullptr, &cb));
      cb = sizeof(DWORD);
      DWORD count = 0;
      EXPECT_FALSE(pd.GetUserReg(CJobAccountingIDList::kLengthValueName, &count, &cb));
      EXPECT_FALSE(ConsumeJobEntry(&pd, &list, false, entry)) << "nothing left to take";
    }
  }
}

// A take the store cannot write hands over nothing and leaves the stored
// list as it was, both when entries remain and when the last one goes.
TEST_F(JobEntryStoreTest, ATakeTheStoreCannotWriteHandsOverNothingAndKeepsTheList) {
  const std::vector<std::vector<std::u16string>> lists = {{u"A", u"B"}, {u"A"}};
  for (const DWORD fault : {static_cast<DWORD>(ERROR_DISK_FULL), static_cast<DWORD>(ERROR_ACCESS_DENIED)}) {
    for (const std::vector<std::u16string>& ids : lists) {
      SCOPED_TRACE(testing::Message() << "fault " << fault << ", " << ids.size() << " entries");
      CPrinterData pd;
      Bind(pd, pdtest::kLocalPrinter);
      CJobAccountingIDList list;
      for (const std::u16string& id : ids) ASSERT_TRUE(list.AddTail(id.c_str()));
      ASSERT_TRUE(pd.SaveJobAccountingIDList(&list));
      // The store fails from the take on.
      zv::testpoint::SetForTests(kJobEntryTakePoint, [fault] { zv::state::SetStoreWriteFaultForTests(fault); });
      BYTE entry[CJobAccountingIDList::kEntrySize];
      std::memset(entry, 0xA5, sizeof entry);
      const bool bTaken = ConsumeJobEntry(&pd, &list, true, entry);
      zv::testpoint::SetForTests(kJobEntryTakePoint, nullptr);
      zv::state::SetStoreWriteFaultForTests(0);
      EXPECT_FALSE(bTaken);
      EXPECT_EQ(std::count(entry, entry + sizeof entry, 0), static_cast<long>(sizeof entry)) << "no entry handed over";
      EXPECT_EQ(LoadIds(pdtest::kLocalPrinter), ids);
    }
  }
}

TEST_F(JobEntryStoreTest, StoredValueShorterThanItsCountIsRefused) {
  CPrinterData pd;
  Bind(pd, pdtest::kLocalPrinter);
  CPrivatePrintList codes;
  ASSERT_TRUE(codes.AddTail("1111", 0));
  ASSERT_TRUE(codes.AddTail("2222", 0));
  const std::vector<BYTE> two = Stored(codes);
  const DWORD count = 3;
  ASSERT_TRUE(pd.SetUserReg(CPrivatePrintList::kLengthValueName, &count, REG_DWORD, sizeof(count)));
  ASSERT_TRUE(pd.SetUserReg(CPrivatePrintList::kValueName, two.data(), REG_BINARY, static_cast<DWORD>(two.size())));

  CPrivatePrintList loaded;
  loaded.AddTail("9999", 0);
  EXPECT_FALSE(pd.LoadPrivatePrintList(&loaded));
  EXPECT_TRUE(loaded.IsEmpty());
}

}  // namespace
