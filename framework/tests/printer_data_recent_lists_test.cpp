// Recent-entry lists of the printer-data object: stored per user and per
// printer, in order, secrets in stored form, the form of codes and addresses
// chosen by the model, damaged values refused, and kept across a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "framework/job_entry_lists.h"
#include "framework/modeldata/record.h"
#include "framework/hand_over_seal.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "platform/registry.h"
#include "printer_data_test_printers.h"
#include "test_state_dir.h"

namespace {

using pdtest::kConnection;
using pdtest::kLocalPrinter;

constexpr char kChildEnv[] = "ZV_RECENT_LISTS_CHILD";

// A printer-data object whose model header the test describes.
struct ModelChoice {
  bool bLongCodes = false;
  DWORD dwDeviceClass = 0;
  WORD wFamily = 0;  // kept in word 250
};

class CListPrinterData : public CPrinterData {
 public:
  explicit CListPrinterData(ModelChoice model = {}) {
    std::vector<BYTE> image(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(image.data(), &header, sizeof(header));
    const DWORD h214 = model.bLongCodes ? 1u << 31 : 0;
    const DWORD h194 = model.dwDeviceClass << 5;
    const DWORD h198 = 1u << 30;  // the family is in word 250
    std::memcpy(&image[214], &h214, 4);
    std::memcpy(&image[194], &h194, 4);
    std::memcpy(&image[198], &h198, 4);
    std::memcpy(&image[250], &model.wFamily, 2);
    EXPECT_TRUE(SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  }
  ModelDataRecord* GetModelHeader() override { return GetMDRecord(MD_SECTION_HEADER, 0); }
};

void Bind(CPrinterData& pd, const char16_t* printer) {
  ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
}

std::u16string UserKey(const char16_t* printer) {
  std::u16string name = printer;
  for (char16_t& c : name)
    if (c == u'\\') c = u',';
  return std::u16string(pdtest::kPerUserRoot) + u"\\" + name;
}

bool ReadUserValue(const char16_t* printer, const char16_t* value, std::vector<BYTE>* pData) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, UserKey(printer).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  DWORD cb = 0, type = 0;
  LONG rc = RegQueryValueExW(h, value, nullptr, &type, nullptr, &cb);
  if (rc == ERROR_SUCCESS && pData) {
    pData->resize(cb);
    rc = RegQueryValueExW(h, value, nullptr, &type, pData->data(), &cb);
  }
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

// A hand-over list value as stored: sealed for the user (the raw bytes are
// not the list's), opened to the list's stored records.
void ReadSealedUserValue(const char16_t* printer, const char16_t* value, std::vector<BYTE>* pData) {
  std::vector<BYTE> raw;
  ASSERT_TRUE(ReadUserValue(printer, value, &raw));
  OpenHandOverValue(raw.data(), static_cast<DWORD>(raw.size()), pData);
  EXPECT_NE(*pData, raw) << "kept unsealed";
}

void WriteUserValue(const char16_t* printer, const char16_t* value, DWORD type, const void* p, DWORD cb) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UserKey(printer).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, value, 0, type, static_cast<const BYTE*>(p), cb), ERROR_SUCCESS);
  RegCloseKey(h);
}

void WriteStoredList(const char16_t* printer, const char16_t* name, DWORD nCount, const std::vector<BYTE>& data) {
  WriteUserValue(printer, (std::u16string(name) + u"Length").c_str(), REG_DWORD, &nCount, sizeof(nCount));
  WriteUserValue(printer, name, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
}

std::vector<std::u16string> Ids(const CJobAccountingIDList& list) {
  std::vector<std::u16string> ids;
  CJobAccountingIDList& l = const_cast<CJobAccountingIDList&>(list);
  l.Rewind();
  for (INT i = 0; i < l.GetCount(); ++i) {
    WCHAR sz[CJobAccountingIDList::kIdChars] = {};
    EXPECT_TRUE(l.GetCurrentText(sz, CJobAccountingIDList::kIdChars));
    ids.emplace_back(sz);
    l.MoveNext();
  }
  return ids;
}

class RecentListsTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    if (std::getenv(kChildEnv)) GTEST_SKIP() << "parent process only";
    pdtest::PrinterFixture::SetUp();
  }
};

}  // namespace

// The list keeps its order in the per-user key of its own printer, one
// 528-byte record per entry, and a new process reads it back.
TEST_F(RecentListsTest, JobAccountingIdsKeepTheirOrderPerPrinterAndSurviveARestart) {
  CListPrinterData pd;
  Bind(pd, kLocalPrinter);
  CJobAccountingIDList list;
  for (const char16_t* id : {u"A-100", u"B-200", u"C-300"}) ASSERT_TRUE(list.AddTail(id));
  ASSERT_TRUE(pd.SaveJobAccountingIDList(&list));

  std::vector<BYTE> count, data;
  ASSERT_TRUE(ReadUserValue(kLocalPrinter, u"JobAccountingIDListLength", &count));
  ASSERT_EQ(count.size(), 4u);
  EXPECT_EQ(count[0], 3);
  ASSERT_TRUE(ReadUserValue(kLocalPrinter, u"JobAccountingIDList", &data));
  ASSERT_EQ(data.size(), 3u * 528u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&data[528])), u"B-200");

  CJobAccountingIDList loaded;
  ASSERT_TRUE(pd.LoadJobAccountingIDList(&loaded));
  EXPECT_EQ(Ids(loaded), (std::vector<std::u16string>{u"A-100", u"B-200", u"C-300"}));

  // Another printer has its own (empty) list.
  CListPrinterData other;
  Bind(other, kConnection);
  CJobAccountingIDList none;
  EXPECT_FALSE(other.LoadJobAccountingIDList(&none));
  EXPECT_TRUE(none.IsEmpty());

  setenv(kChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("RecentListsChild.*");
  unsetenv(kChildEnv);
  EXPECT_EQ(status, 0);
}

TEST(RecentListsChild, ANewProcessReadsTheSavedList) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in a child process";
  CListPrinterData pd;
  Bind(pd, kLocalPrinter);
  CJobAccountingIDList loaded;
  ASSERT_TRUE(pd.LoadJobAccountingIDList(&loaded));
  EXPECT_EQ(Ids(loaded), (std::vector<std::u16string>{u"A-100", u"B-200", u"C-300"}));
}

TEST_F(RecentListsTest, SavingAnEmptyListDeletesBothValues) {
  CListPrinterData pd;
  Bind(pd, kLocalPrinter);
  CJobStorageList list;
  ASSERT_TRUE(list.AddTail("1234", 0));
  ASSERT_TRUE(pd.SaveJobStorageList(&list));
  ASSERT_TRUE(ReadUserValue(kLocalPrinter, u"JobStorageList", nullptr));

  list.RemoveAll();
  EXPECT_FALSE(pd.SaveJobStorageList(&list));
  EXPECT_FALSE(ReadUserValue(kLocalPrinter, u"JobStorageList", nullptr));
  EXPECT_FALSE(ReadUserValue(kLocalPrinter, u"JobStorageListLength", nullptr));
  ASSERT_TRUE(list.AddTail("9", 0));
  EXPECT_FALSE(pd.LoadJobStorageList(&list));
  EXPECT_TRUE(list.IsEmpty());
}

// Login passwords are stored only in stored form and come back unchanged; a
// password that an older driver kept as UTF-16 text is put into stored form
// by the next load and save.
TEST_F(RecentListsTest, LoginPasswordsAreStoredEncipheredAndOldClearOnesAreConverted) {
  CListPrinterData pd;
  Bind(pd, kLocalPrinter);
  CUserLoginList list;
  ASSERT_TRUE(list.AddTail(u"alice", u"s\u00e9cret-1"));
  ASSERT_TRUE(list.AddTail(u"bob", u""));
  ASSERT_TRUE(pd.SaveUserLoginList(&list));

  std::vector<BYTE> data;
  ASSERT_TRUE(ReadUserValue(kLocalPrinter, u"UserLoginList", &data));
  ASSERT_EQ(data.size(), 2u * 2608u);
  EXPECT_TRUE(IsStoredForm(&data[2080], 520));
  EXPECT_EQ(ReadStoredPassword(&data[2080], 520), "s\xc3\xa9" "cret-1");

  CUserLoginList loaded;
  ASSERT_TRUE(pd.LoadUserLoginList(&loaded));
  ASSERT_EQ(loaded.GetCount(), 2);
  WCHAR user[1040], password[260];
  ASSERT_TRUE(loaded.GetFirstEntry(user, 1040, password, 260));
  EXPECT_EQ(std::u16string(user), u"alice");
  EXPECT_EQ(std::u16string(password), u"s\u00e9cret-1");

  // An entry of an older driver: the password as UTF-16 text.
  std::vector<BYTE> old(2608, 0);
  std::memcpy(old.data(), u"carol", 10);
  std::memcpy(&old[2080], u"pw-old", 12);
  WriteStoredList(kLocalPrinter, u"UserLoginList", 1, old);
  ASSERT_TRUE(pd.LoadUserLoginList(&loaded));
  ASSERT_TRUE(loaded.GetFirstEntry(user, 1040, password, 260));
  EXPECT_EQ(std::u16string(password), u"pw-old");
  ASSERT_TRUE(pd.SaveUserLoginList(&loaded));
  ASSERT_TRUE(ReadUserValue(kLocalPrinter, u"UserLoginList", &data));
  ASSERT_EQ(data.size(), 2608u);
  EXPECT_EQ(ReadStoredPassword(&data[2080], 520), "pw-old");
  EXPECT_TRUE(IsStoredForm(&data[2080], 520));
}

// Entries of older drivers whose clear secret fills its whole field (the
// longest code, box password or login password there is) cannot take the
// stored form: they keep their stored bytes through a load and a save, and
// still read back as their text.
TEST_F(RecentListsTest, LongestOldClearSecretsSurviveALoadAndASave) {
  const std::string longCode = "abcdefghijklmnopqrstuvwxyz0123456";  // 33 characters
  std::vector<BYTE> shortCode(48, 0), longName(48, 0);
  std::memcpy(&shortCode[0], "12345", 5);
  shortCode[38] = 1;
  std::memcpy(&longName[5], longCode.data(), 33);
  longName[38] = 2;
  for (const auto& [bLong, record, text] :
       {std::tuple{false, shortCode, std::string("12345")}, std::tuple{true, longName, longCode}}) {
    SCOPED_TRACE(text);
    CListPrinterData pd(ModelChoice{bLong});
    Bind(pd, kLocalPrinter);
    WriteStoredList(kLocalPrinter, u"PrivatePrintList", 1, record);
    CPrivatePrintList list;
    ASSERT_TRUE(pd.LoadPrivatePrintList(&list));
    char code[40] = {};
    BYTE bFlag = 0;
    ASSERT_TRUE(bLong ? list.GetFirstLongEntry(code, sizeof(code), &bFlag) : list.GetFirstEntry(code, sizeof(code), &bFlag));
    EXPECT_EQ(std::string(code), text);
    EXPECT_EQ(bFlag, record[38]);
    ASSERT_TRUE(pd.SavePrivatePrintList(&list));
    std::vector<BYTE> data;
    ReadSealedUserValue(kLocalPrinter, u"PrivatePrintList", &data);
    EXPECT_EQ(data, record);
  }

  CListPrinterData pd;
  Bind(pd, kLocalPrinter);
  std::vector<BYTE> box(32, 0);
  const WORD wBox = 7;
  std::memcpy(&box[0], &wBox, 2);
  std::memcpy(&box[2], "ABCDEFGHIJKLMNOPQ", 17);
  box[19] = 1;
  WriteStoredList(kLocalPrinter, u"UserBoxList", 1, box);
  CUserBoxList boxes;
  ASSERT_TRUE(pd.LoadUserBoxList(&boxes));
  WORD wNumber = 0;
  char password[18] = {};
  BYTE bFlag = 0;
  ASSERT_TRUE(boxes.GetFirstEntry(&wNumber, password, sizeof(password), &bFlag));
  EXPECT_EQ(wNumber, 7);
  EXPECT_STREQ(password, "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(bFlag, 1);
  ASSERT_TRUE(pd.SaveUserBoxList(&boxes));
  std::vector<BYTE> data;
  ReadSealedUserValue(kLocalPrinter, u"UserBoxList", &data);
  EXPECT_EQ(data, box);

  // A UTF-16 password of 259 characters whose UTF-8 form exceeds the field.
  std::vector<BYTE> login(2608, 0);
  std::memcpy(login.data(), u"dave", 8);
  const std::u16string longPassword(259, u'\u20ac');
  std::memcpy(&login[2080], longPassword.data(), longPassword.size() * 2);
  WriteStoredList(kLocalPrinter, u"UserLoginList", 1, login);
  CUserLoginList logins;
  ASSERT_TRUE(pd.LoadUserLoginList(&logins));
  WCHAR user[1040], loginPassword[261];
  ASSERT_TRUE(logins.GetFirstEntry(user, 1040, loginPassword, 261));
  EXPECT_EQ(std::u16string(user), u"dave");
  EXPECT_EQ(std::u16string(loginPassword), longPassword);
  ASSERT_TRUE(pd.SaveUserLoginList(&logins));
  ASSERT_TRUE(ReadUserValue(kLocalPrinter, u"UserLoginList", &data));
  EXPECT_EQ(data, login);
}

// One stored code record read for a model with long codes and for one
// without: each takes only its own form, with the flag.
TEST_F(RecentListsTest, TheModelChoosesTheFormOfStoredCodes) {
  std::vector<BYTE> record(48, 0);
  ASSERT_TRUE(WriteStoredPassword(&record[0], 5, "1234"));
  ASSERT_TRUE(WriteStoredPassword(&record[5], 33, "a-long-access-code-of-32-chars!!"));
  record[38] = 1;

  struct Case {
    bool bLong;
    const char* code;
  };
  for (const Case& c : {Case{true, "a-long-access-code-of-32-chars!!"}, Case{false, "1234"}}) {
    SCOPED_TRACE(c.bLong ? "long codes" : "short codes");
    CListPrinterData pd(ModelChoice{c.bLong});
    Bind(pd, kLocalPrinter);
    for (const char16_t* name : {u"PrivatePrintList", u"JobStorageList"})
      WriteStoredList(kLocalPrinter, name, 1, record);

    CPrivatePrintList privatePrint;
    CJobStorageList storage;
    ASSERT_TRUE(pd.LoadPrivatePrintList(&privatePrint));
    ASSERT_TRUE(pd.LoadJobStorageList(&storage));
    for (CJobCodeList* pList : {static_cast<CJobCodeList*>(&privatePrint), static_cast<CJobCodeList*>(&storage)}) {
      char used[34] = {}, unused[34] = {};
      BYTE bFlag = 0;
      ASSERT_TRUE(c.bLong ? pList->GetFirstLongEntry(used, sizeof(used), &bFlag)
                          : pList->GetFirstEntry(used, sizeof(used), &bFlag));
      EXPECT_STREQ(used, c.code);
      EXPECT_EQ(bFlag, 1);
      ASSERT_TRUE(c.bLong ? pList->GetFirstEntry(unused, sizeof(unused), nullptr)
                          : pList->GetFirstLongEntry(unused, sizeof(unused), nullptr));
      EXPECT_STREQ(unused, "");
    }
  }
}

// Device class 3, model family 36 reads the long address at 258; other
// models the general one at 0.
TEST_F(RecentListsTest, TheModelChoosesTheFormOfEmailAddresses) {
  std::vector<BYTE> record(784, 0);
  std::memcpy(&record[0], u"short@x", 14);
  std::memcpy(&record[258], u"long@example.org", 32);

  struct Case {
    ModelChoice model;
    bool bLong;
  };
  for (const Case& c : {Case{{false, 3, 36}, true}, Case{{false, 3, 35}, false}, Case{{false, 2, 36}, false}}) {
    SCOPED_TRACE(testing::Message() << "class " << c.model.dwDeviceClass << " family " << c.model.wFamily);
    CListPrinterData pd(c.model);
    Bind(pd, kLocalPrinter);
    WriteStoredList(kLocalPrinter, u"JobEmailList", 1, record);
    CJobEmailList list;
    ASSERT_TRUE(pd.LoadJobEmailList(&list));
    WCHAR shortForm[129] = {}, longForm[259] = {};
    ASSERT_TRUE(list.GetFirstText(shortForm, 129));
    ASSERT_TRUE(list.GetFirstLongText(longForm, 259));
    EXPECT_EQ(std::u16string(shortForm), c.bLong ? u"" : u"short@x");
    EXPECT_EQ(std::u16string(longForm), c.bLong ? u"long@example.org" : u"");
  }
}

TEST_F(RecentListsTest, UserBoxesKeepNumberPasswordAndFlag) {
  CListPrinterData pd;
  Bind(pd, kLocalPrinter);
  CUserBoxList list;
  ASSERT_TRUE(list.AddTail(65535, "sixteen-chars-pw", 1));
  ASSERT_TRUE(list.AddTail(7, nullptr, 0));
  ASSERT_TRUE(pd.SaveUserBoxList(&list));

  std::vector<BYTE> data;
  ReadSealedUserValue(kLocalPrinter, u"UserBoxList", &data);
  ASSERT_EQ(data.size(), 64u);
  EXPECT_TRUE(IsStoredForm(&data[2], 17));
  EXPECT_EQ(data[19], 1);

  CUserBoxList loaded;
  ASSERT_TRUE(pd.LoadUserBoxList(&loaded));
  ASSERT_EQ(loaded.GetCount(), 2);
  WORD wNumber = 0;
  char password[18] = {};
  BYTE bFlag = 0;
  ASSERT_TRUE(loaded.GetFirstEntry(&wNumber, password, sizeof(password), &bFlag));
  EXPECT_EQ(wNumber, 65535);
  EXPECT_STREQ(password, "sixteen-chars-pw");
  EXPECT_EQ(bFlag, 1);
}

// Stored values that cannot be what their count says are not used.
TEST_F(RecentListsTest, DamagedStoredValuesLoadNothing) {
  CListPrinterData pd;
  Bind(pd, kLocalPrinter);
  std::vector<BYTE> three(3 * 528, 0);
  std::memcpy(three.data(), u"X", 2);

  struct Case {
    const char* name;
    bool bCount;
    DWORD nCount;
    bool bData;
    size_t cbData;
  };
  const Case cases[] = {
      {"no count value", false, 0, true, three.size()},
      {"count 0", true, 0, true, three.size()},
      {"no data value", true, 3, false, 0},
      {"data shorter than the count says", true, 3, true, three.size() - 1},
      {"count far beyond the data", true, 0xFFFFFFFFu, true, three.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pd.DeleteUserReg("JobAccountingIDList");
    pd.DeleteUserReg("JobAccountingIDListLength");
    if (c.bCount)
      WriteUserValue(kLocalPrinter, u"JobAccountingIDListLength", REG_DWORD, &c.nCount, sizeof(c.nCount));
    if (c.bData)
      WriteUserValue(kLocalPrinter, u"JobAccountingIDList", REG_BINARY, three.data(), static_cast<DWORD>(c.cbData));
    CJobAccountingIDList list;
    ASSERT_TRUE(list.AddTail(u"stale"));
    EXPECT_FALSE(pd.LoadJobAccountingIDList(&list));
    EXPECT_TRUE(list.IsEmpty());
  }

  // Records of a longer layout: each keeps its first 528 bytes.
  std::vector<BYTE> wide(2 * 600, 0);
  std::memcpy(&wide[0], u"first", 10);
  std::memcpy(&wide[600], u"second", 12);
  WriteStoredList(kLocalPrinter, u"JobAccountingIDList", 2, wide);
  CJobAccountingIDList list;
  ASSERT_TRUE(pd.LoadJobAccountingIDList(&list));
  EXPECT_EQ(Ids(list), (std::vector<std::u16string>{u"first", u"second"}));
}

// The hand-over lists are stored sealed: neither the clear codes nor their
// stored form are found in the store; they load back, and a list sealed by
// another user is not taken as this user's.
TEST_F(RecentListsTest, HandOverListsAreSealedInTheStore) {
  CListPrinterData pd(ModelChoice{true});
  Bind(pd, kLocalPrinter);
  CPrivatePrintList privatePrint;
  CJobStorageList storage;
  CUserBoxList boxes;
  ASSERT_TRUE(privatePrint.AddTailName("PrivateCode4711", 1));
  ASSERT_TRUE(storage.AddTailName("StorageCode0815", 1));
  ASSERT_TRUE(boxes.AddTail(42, "BoxSecret99", 0));
  ASSERT_TRUE(pd.SavePrivatePrintList(&privatePrint));
  ASSERT_TRUE(pd.SaveJobStorageList(&storage));
  ASSERT_TRUE(pd.SaveUserBoxList(&boxes));

  struct Case {
    const char16_t* value;
    std::string secret;
    DWORD cbField;
    DWORD offset;
  };
  for (const Case& c : {Case{u"PrivatePrintList", "PrivateCode4711", 33, 5}, Case{u"JobStorageList", "StorageCode0815", 33, 5},
                        Case{u"UserBoxList", "BoxSecret99", 17, 2}}) {
    SCOPED_TRACE(std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value)));
    std::vector<BYTE> raw, opened;
    ASSERT_TRUE(ReadUserValue(kLocalPrinter, c.value, &raw));
    const std::string rawText(raw.begin(), raw.end());
    EXPECT_EQ(rawText.find(c.secret), std::string::npos);
    ReadSealedUserValue(kLocalPrinter, c.value, &opened);
    ASSERT_GE(opened.size(), c.offset + c.cbField);
    EXPECT_TRUE(IsStoredForm(&opened[c.offset], c.cbField));
    const std::string storedField(opened.begin() + c.offset, opened.begin() + c.offset + c.cbField);
    EXPECT_EQ(rawText.find(storedField), std::string::npos);
  }

  CPrivatePrintList loaded;
  ASSERT_TRUE(pd.LoadPrivatePrintList(&loaded));
  char code[34] = {};
  ASSERT_TRUE(loaded.GetFirstLongEntry(code, sizeof(code), nullptr));
  EXPECT_STREQ(code, "PrivateCode4711");
  CUserBoxList loadedBoxes;
  ASSERT_TRUE(pd.LoadUserBoxList(&loadedBoxes));
  char password[18] = {};
  WORD wNumber = 0;
  ASSERT_TRUE(loadedBoxes.GetFirstEntry(&wNumber, password, sizeof(password), nullptr));
  EXPECT_EQ(wNumber, 42);
  EXPECT_STREQ(password, "BoxSecret99");

  // Bytes that are a seal's but changed are not opened; taken as an old
  // clear value they do not hold the records the count says.
  std::vector<BYTE> raw;
  ASSERT_TRUE(ReadUserValue(kLocalPrinter, u"JobStorageList", &raw));
  raw[raw.size() / 2] ^= 0x5A;
  WriteUserValue(kLocalPrinter, u"JobStorageList", REG_BINARY, raw.data(), static_cast<DWORD>(raw.size()));
  CJobStorageList damaged;
  if (pd.LoadJobStorageList(&damaged)) {
    char got[34] = {};
    ASSERT_TRUE(damaged.GetFirstLongEntry(got, sizeof(got), nullptr));
    EXPECT_STRNE(got, "StorageCode0815");
  }
}
