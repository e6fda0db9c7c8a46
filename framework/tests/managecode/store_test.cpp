// The management-code store on a spooler printer: the generation and the
// capacity, every reader rule, both writers, and both list files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/manage_code_list.h"
#include "framework/modeldata/record.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kPrinter[] = u"Code List Printer";
constexpr char16_t kDriver[] = u"Morvade Code List";

std::unique_ptr<ManageCodeRecordW> Code(const std::u16string& code, const std::u16string& desc,
                                        const std::vector<std::u16string>& users = {}) {
  std::unique_ptr<ManageCodeRecordW> e = NewManageCodeRecord();
  std::copy(code.begin(), code.end(), e->szCode);
  std::copy(desc.begin(), desc.end(), e->szDescription);
  for (size_t i = 0; i < users.size(); ++i) std::copy(users[i].begin(), users[i].end(), e->szUserNames[i]);
  return e;
}

ManageCodeList Numbered(int n) {
  ManageCodeList list;
  for (int i = 0; i < n; ++i)
    list.push_back(Code(zv::Utf8ToUtf16(std::to_string(1000 + i)), zv::Utf8ToUtf16("Dept " + std::to_string(i))));
  return list;
}

std::vector<std::u16string> Codes(const ManageCodeList& list) {
  std::vector<std::u16string> out;
  for (const auto& e : list) out.push_back(e->szCode);
  return out;
}

// Narrow records, the description at descAt, at a stride of the test's choice.
std::vector<BYTE> Narrow(const std::vector<std::pair<std::string, std::string>>& recs, size_t descAt,
                         size_t stride = 56) {
  std::vector<BYTE> out(recs.size() * stride, 0);
  for (size_t i = 0; i < recs.size(); ++i) {
    std::memcpy(&out[i * stride], recs[i].first.data(), std::min(recs[i].first.size(), descAt));
    std::memcpy(&out[i * stride + descAt], recs[i].second.data(),
                std::min(recs[i].second.size(), std::min<size_t>(stride, 56) - descAt));
  }
  return out;
}

std::vector<BYTE> Wide(const ManageCodeList& list, size_t stride = kManageCodeEntrySize) {
  std::vector<BYTE> out(list.size() * stride, 0);
  for (size_t i = 0; i < list.size(); ++i)
    std::memcpy(&out[i * stride], list[i].get(), std::min<size_t>(stride, kManageCodeEntrySize));
  return out;
}

class CodeStore : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::spooler::SetAdministrator(true);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"CODES.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(std::u16string_view(kPrinter), kDriver, u"LPT1:"));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h, &all));
  }
  void TearDown() override {
    zv::spooler::ClearDenials();
    ClosePrinter(h);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  void Put(const std::string& name, DWORD type, const void* p, size_t cb) {
    ASSERT_EQ(SetPrinterDataW(h, zv::Utf8ToUtf16(name).c_str(), type, static_cast<const BYTE*>(p),
                              static_cast<DWORD>(cb)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void Put(const std::string& name, const std::vector<BYTE>& v) { Put(name, REG_BINARY, v.data(), v.size()); }
  void PutCount(const std::string& name, DWORD n) { Put(name, REG_DWORD, &n, sizeof n); }
  bool Get(const std::string& name, std::vector<BYTE>* pData) {
    DWORD type = 0, cb = 0;
    GetPrinterDataW(h, zv::Utf8ToUtf16(name).c_str(), &type, nullptr, 0, &cb);
    pData->assign(cb, 0);
    return GetPrinterDataW(h, zv::Utf8ToUtf16(name).c_str(), &type, pData->empty() ? nullptr : pData->data(), cb,
                           &cb) == ERROR_SUCCESS;
  }
  bool Has(const std::string& name) {
    std::vector<BYTE> v;
    return Get(name, &v);
  }
  // The printer-data reader's rules: a buffer of another size fails with the
  // stored size.
  ManageCodeValueGetter Getter() {
    return [this](const char* pszName, void* pData, DWORD* pcb) {
      DWORD type = 0, needed = 0;
      const DWORD rc =
          GetPrinterDataW(h, zv::Utf8ToUtf16(pszName).c_str(), &type, static_cast<BYTE*>(pData), *pcb, &needed);
      *pcb = needed;
      return rc == ERROR_SUCCESS;
    };
  }
  bool Read(ManageCodeGeneration gen, bool bWide, ManageCodeList* pList, INT nCapacity = 100) {
    return ReadManageCodeList(Getter(), gen, nCapacity, bWide, 1252, pList);
  }

  HANDLE h = nullptr;
};

TEST(ManageCodeModel, GenerationAndCapacityComeFromTheModelHeader) {
  struct Case {
    DWORD dwFlagWord;  // the header word at 198
    WORD wMaxCodes;    // the header word at 248
    ManageCodeGeneration gen;
    INT capacity;
  };
  const Case cases[] = {
      {0, 0, ManageCodeGeneration::kFirst, 100},
      {0x8000, 0, ManageCodeGeneration::kSecond, 100},
      {0x7FFF, 250, ManageCodeGeneration::kFirst, 250},
      {0xFFFF8000u, 1, ManageCodeGeneration::kSecond, 1},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> header(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord head{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(header.data(), &head, sizeof head);
    std::memcpy(header.data() + 198, &c.dwFlagWord, 4);
    std::memcpy(header.data() + 248, &c.wMaxCodes, 2);
    const auto* p = reinterpret_cast<const ModelDataRecord*>(header.data());
    EXPECT_EQ(ManageCodeGenerationOf(p), c.gen) << c.dwFlagWord;
    EXPECT_EQ(ManageCodeCapacityOf(p), c.capacity) << c.wMaxCodes;
  }
  EXPECT_EQ(ManageCodeCapacityOf(nullptr), 100);
  EXPECT_EQ(ManageCodeChunkValueName(ManageCodeGeneration::kSecond, 1), "JtManageList2B");
  EXPECT_EQ(ManageCodeWideValueName(ManageCodeGeneration::kFirst), "JtManageListW");
}

// Rule 1: the count and its older name.
TEST_F(CodeStore, TheCountFallsBackToItsOlderNameAndTheOldestListIsRead) {
  ManageCodeList list;
  EXPECT_FALSE(Read(ManageCodeGeneration::kFirst, false, &list)) << "no count: no stored list";
  PutCount("ManageListCount", 2);
  Put("ManageList", Narrow({{"1234567", "Old one"}, {"7654321", "Old two"}}, 8));
  ASSERT_TRUE(Read(ManageCodeGeneration::kFirst, false, &list));
  EXPECT_EQ(Codes(list), (std::vector<std::u16string>{u"1234567", u"7654321"}));
  EXPECT_EQ(std::u16string(list[1]->szDescription), u"Old two");
  // An empty "JtManageListCount" still falls back.
  Put("JtManageListCount", REG_DWORD, nullptr, 0);
  ASSERT_TRUE(Read(ManageCodeGeneration::kSecond, true, &list));
  EXPECT_EQ(list.size(), 2u);
  // A count of 0 is an empty list.
  PutCount("JtManageListCount", 0);
  ASSERT_TRUE(Read(ManageCodeGeneration::kFirst, false, &list));
  EXPECT_TRUE(list.empty());
}

// Rules 2 to 6, one stored form a row.
TEST_F(CodeStore, ReaderRules) {
  const std::string desc32 = "Thirty-two bytes of description!";
  ASSERT_EQ(desc32.size(), 32u);
  struct Case {
    const char* name;
    ManageCodeGeneration gen;
    bool bWide;
    DWORD count;
    std::map<std::string, std::vector<BYTE>> values;
    std::vector<std::u16string> codes;
    std::u16string lastDescription;
  };
  ManageCodeList two;
  two.push_back(Code(u"11", u"wide one", {u"ann"}));
  two.push_back(Code(u"12345678", zv::Utf8ToUtf16(desc32), {u"bob"}));
  const Case cases[] = {
      {"second generation chunk, description at 9", ManageCodeGeneration::kSecond, false, 2,
       {{"JtManageList2A", Narrow({{"12345678", "a"}, {"87654321", "b"}}, 9)}}, {u"12345678", u"87654321"}, u"b"},
      {"first generation chunk, description at 8", ManageCodeGeneration::kFirst, false, 1,
       {{"JtManageListA", Narrow({{"1234567", "first"}}, 8)}}, {u"1234567"}, u"first"},
      {"the second generation converts a first-generation chunk", ManageCodeGeneration::kSecond, false, 1,
       {{"JtManageListA", Narrow({{"1234567", "converted"}}, 8)}}, {u"1234567"}, u"converted"},
      {"read again at the stored size: older 64-byte records", ManageCodeGeneration::kSecond, false, 2,
       {{"JtManageList2A", Narrow({{"1", "x"}, {"2", "stride 64"}}, 9, 64)}}, {u"1", u"2"}, u"stride 64"},
      {"short strides leave the missing fields empty", ManageCodeGeneration::kSecond, false, 2,
       {{"JtManageList2A", Narrow({{"1", "x"}, {"2", "y"}}, 9, 9)}}, {u"1", u"2"}, u""},
      {"wide records with a 31-character cut", ManageCodeGeneration::kSecond, true, 2,
       {{"JtManageList2W", Wide(two)}}, {u"11", u"12345678"}, zv::Utf8ToUtf16(desc32.substr(0, 31))},
      {"narrow descriptions of 32 bytes keep 31", ManageCodeGeneration::kFirst, false, 1,
       {{"JtManageListA", Narrow({{"4444", desc32}}, 8)}}, {u"4444"}, zv::Utf8ToUtf16(desc32.substr(0, 31))},
      {"wide records of an older, smaller size", ManageCodeGeneration::kFirst, true, 2,
       {{"JtManageListW", Wide(two, 25600)}}, {u"11", u"12345678"}, zv::Utf8ToUtf16(desc32.substr(0, 31))},
      {"a wide reader without its W value reads the chunks", ManageCodeGeneration::kFirst, true, 1,
       {{"JtManageListA", Narrow({{"7777777", "narrow"}}, 8)}}, {u"7777777"}, u"narrow"},
      {"the count is bounded by the capacity", ManageCodeGeneration::kSecond, false, 0xFFFFFFFFu,
       {{"JtManageList2A", Narrow({{"1", "a"}, {"2", "b"}, {"3", "c"}}, 9)}}, {u"1", u"2", u"3"}, u"c"},
      {"an 8-byte code field full of digits is a code of 8", ManageCodeGeneration::kFirst, false, 1,
       {{"JtManageListA", Narrow({{"99999999", "full"}}, 8)}}, {u"99999999"}, u"full"},
      {"a 9-byte code field full of digits is no code", ManageCodeGeneration::kSecond, false, 1,
       {{"JtManageList2A", Narrow({{"123456789", "nine"}}, 9)}}, {u""}, u"nine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    PutCount(kManageListCountValue, c.count);
    for (const auto& v : c.values) Put(v.first, v.second);
    ManageCodeList list;
    ASSERT_TRUE(Read(c.gen, c.bWide, &list, c.count == 0xFFFFFFFFu ? 3 : 100));
    EXPECT_EQ(Codes(list), c.codes);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(std::u16string(list.back()->szDescription), c.lastDescription);
    if (c.bWide && c.values.count("JtManageList2W")) {
      EXPECT_EQ(std::u16string(list[0]->szUserNames[0]), u"ann");
    }
  }
}

TEST_F(CodeStore, AMissingChunkFailsAndLeavesTheListAlone) {
  PutCount(kManageListCountValue, 150);
  Put("JtManageList2A", Narrow(std::vector<std::pair<std::string, std::string>>(100, {"5", "five"}), 9));
  ManageCodeList list = Numbered(1);
  EXPECT_FALSE(Read(ManageCodeGeneration::kSecond, false, &list, 200));
  EXPECT_EQ(Codes(list), std::vector<std::u16string>{u"1000"});
}

TEST_F(CodeStore, TheNarrowWriterStoresChunksOfAHundred) {
  Put("ManageList", std::vector<BYTE>(56, 1));
  Put("JtManageList2C", std::vector<BYTE>(56, 1));
  PutCount("ManageListCount", 3);
  const ManageCodeList list = Numbered(150);
  ASSERT_TRUE(WriteManageCodeListNarrow(ManageCodeSinkOf(h), ManageCodeGeneration::kSecond, list, 1252));
  std::vector<BYTE> a, b, count;
  ASSERT_TRUE(Get("JtManageList2A", &a));
  ASSERT_TRUE(Get("JtManageList2B", &b));
  ASSERT_TRUE(Get(kManageListCountValue, &count));
  EXPECT_EQ(a.size(), 100u * 56);
  EXPECT_EQ(b.size(), 50u * 56);
  DWORD n = 0;
  std::memcpy(&n, count.data(), 4);
  EXPECT_EQ(n, 150u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[49 * 56])), "1149");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[49 * 56 + 9])), "Dept 149");
  EXPECT_EQ(b[49 * 56 + 9 + 8], 0) << "zero after the text";
  for (const char* gone : {"ManageList", "JtManageList2C", "ManageListCount"}) EXPECT_FALSE(Has(gone)) << gone;
  ManageCodeList back;
  ASSERT_TRUE(Read(ManageCodeGeneration::kSecond, false, &back, 200));
  EXPECT_EQ(Codes(back), Codes(list));

  // The empty list: a count of 0 and chunk A with no bytes; B goes.
  ASSERT_TRUE(WriteManageCodeListNarrow(ManageCodeSinkOf(h), ManageCodeGeneration::kSecond, {}, 1252));
  ASSERT_TRUE(Get("JtManageList2A", &a));
  EXPECT_TRUE(a.empty());
  EXPECT_FALSE(Has("JtManageList2B"));
  ASSERT_TRUE(Read(ManageCodeGeneration::kSecond, false, &back));
  EXPECT_TRUE(back.empty());
}

TEST_F(CodeStore, TheWideWriterStoresOneValueAndRemovesTheChunks) {
  Put("JtManageListA", Narrow({{"1", "old"}}, 8));
  ManageCodeList list;
  list.push_back(Code(u"1234567", u"with users", {u"ann", u"bob"}));
  ASSERT_TRUE(WriteManageCodeListWide(ManageCodeSinkOf(h), ManageCodeGeneration::kFirst, list));
  std::vector<BYTE> w;
  ASSERT_TRUE(Get("JtManageListW", &w));
  EXPECT_EQ(w.size(), size_t{kManageCodeEntrySize});
  EXPECT_FALSE(Has("JtManageListA"));
  ManageCodeList back;
  ASSERT_TRUE(Read(ManageCodeGeneration::kFirst, true, &back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(std::u16string(back[0]->szUserNames[1]), u"bob");
}

TEST_F(CodeStore, AFailedWriteAnswersFalseAndKeepsTheStoredList) {
  for (const bool bWide : {false, true}) {
    SCOPED_TRACE(bWide);
    TearDown();
    SetUp();
    PutCount(kManageListCountValue, 1);
    Put("JtManageList2A", Narrow({{"4242", "kept"}}, 9));
    zv::spooler::DenyPrinterData(std::u16string_view(kPrinter), true);
    const ManageCodeList list = Numbered(3);
    EXPECT_FALSE(bWide ? WriteManageCodeListWide(ManageCodeSinkOf(h), ManageCodeGeneration::kSecond, list)
                       : WriteManageCodeListNarrow(ManageCodeSinkOf(h), ManageCodeGeneration::kSecond, list, 1252));
    zv::spooler::ClearDenials();
    ManageCodeList back;
    ASSERT_TRUE(Read(ManageCodeGeneration::kSecond, false, &back));
    EXPECT_EQ(Codes(back), std::vector<std::u16string>{u"4242"});
  }
}

// ---- Files ------------------------------------------------------------------------

std::string BinaryFile(DWORD n, const std::vector<std::pair<std::string, std::string>>& recs, size_t cbRecord,
                       const std::vector<std::vector<std::string>>* pUsers = nullptr) {
  std::string out(20, '\0');
  std::memcpy(out.data(), "MGMTCODE", 8);
  std::memcpy(out.data() + 16, &n, 4);
  const size_t cbCode = cbRecord - 33;
  for (const auto& r : recs) {
    std::string rec(cbRecord, '\0');
    std::memcpy(rec.data(), r.first.data(), std::min(r.first.size(), cbCode));
    std::memcpy(rec.data() + cbCode, r.second.data(), std::min<size_t>(r.second.size(), 33));
    out += rec;
  }
  if (pUsers)
    for (const auto& names : *pUsers) {
      std::string block(12804, '\0');
      for (size_t s = 0; s < names.size(); ++s) std::memcpy(block.data() + 128 * s, names[s].data(), names[s].size());
      const DWORD count = static_cast<DWORD>(names.size());
      std::memcpy(block.data() + 12800, &count, 4);
      out += block;
    }
  return out;
}

INT ParseBinary(const std::string& bytes, size_t cbRecord, bool bUsers, ManageCodeList* pList) {
  ManageCodeBinaryFile::Form form;
  form.cbRecord = cbRecord;
  form.bUserNames = bUsers;
  form.uCodePage = 1252;
  return ManageCodeBinaryFile::Parse(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), form, pList);
}

TEST(ManageCodeBinaryFile, ReaderResults) {
  const std::vector<std::vector<std::string>> users = {{"ann", "bob"}, {std::string(25, 'u')}};
  const std::string desc33(33, 'd');
  struct Case {
    const char* name;
    std::string bytes;
    size_t cbRecord;
    bool bUsers;
    INT result;
    size_t codes;
  };
  const Case cases[] = {
      {"n 0 is an empty list", BinaryFile(0, {}, 42), 42, false, 0, 0},
      {"n 0 in the administrator's reader", BinaryFile(0, {}, 42), 42, true, 0, 0},
      {"41-byte records in the first-generation reader", BinaryFile(1, {{"1234567", "d"}}, 41), 41, false, 0, 1},
      {"41-byte records in another reader", BinaryFile(1, {{"1234567", "d"}}, 41), 42, false, 1, 0},
      {"42-byte records in the first-generation reader", BinaryFile(1, {{"12345678", "d"}}, 42), 41, false, 1, 0},
      {"user-name blocks in a list dialog", BinaryFile(2, {{"1", "a"}, {"2", "b"}}, 42, &users), 42, false, 1, 0},
      {"no blocks in the administrator's reader", BinaryFile(2, {{"1", "a"}, {"2", "b"}}, 42), 42, true, 0, 2},
      {"blocks in the administrator's reader", BinaryFile(2, {{"1", "a"}, {"2", "b"}}, 42, &users), 42, true, 0, 2},
      {"above the capacity", BinaryFile(101, {}, 42), 42, false, 2, 0},
      {"n far beyond the bytes", BinaryFile(100, {{"1", "a"}}, 42), 42, false, 1, 0},
      {"a wrong magic", "MGMTCODF" + BinaryFile(0, {}, 42).substr(8), 42, false, 1, 0},
      {"no zero after the magic", "MGMTCODEX" + BinaryFile(0, {}, 42).substr(9), 42, false, 1, 0},
      {"a short header", BinaryFile(0, {}, 42).substr(0, 19), 42, false, 1, 0},
      {"a byte after the records", BinaryFile(1, {{"1", "a"}}, 42) + "x", 42, false, 1, 0},
      {"an unterminated description is cut to 32 bytes", BinaryFile(1, {{"1", desc33}}, 42), 42, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManageCodeList list = Numbered(1);
    const INT r = ParseBinary(c.bytes, c.cbRecord, c.bUsers, &list);
    EXPECT_EQ(r, c.result);
    if (r == 0) {
      EXPECT_EQ(list.size(), c.codes);
    } else {
      EXPECT_EQ(Codes(list), std::vector<std::u16string>{u"1000"}) << "the list is unchanged";
    }
  }
  ManageCodeList list;
  ASSERT_EQ(ParseBinary(BinaryFile(2, {{"1", "a"}, {"2", "b"}}, 42, &users), 42, true, &list), 0);
  EXPECT_EQ(std::u16string(list[0]->szUserNames[1]), u"bob");
  EXPECT_EQ(std::u16string(list[1]->szUserNames[0]), std::u16string(20, u'u')) << "names keep 20 bytes";
  ASSERT_EQ(ParseBinary(BinaryFile(1, {{"1", desc33}}, 42), 42, false, &list), 0);
  EXPECT_EQ(std::u16string(list[0]->szDescription).size(), 32u);
  // A block missing at the end leaves the later codes without names.
  std::string cut = BinaryFile(2, {{"1", "a"}, {"2", "b"}}, 42, &users);
  cut.resize(cut.size() - 100);
  ASSERT_EQ(ParseBinary(cut, 42, true, &list), 0);
  EXPECT_EQ(std::u16string(list[0]->szUserNames[0]), u"ann");
  EXPECT_EQ(list[1]->szUserNames[0][0], 0);
}

class ManageCodeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    WCHAR temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    folder = std::u16string(temp) + u"Code Files";
    host = zv::fs::ToHostPath(folder);
    std::filesystem::remove_all(host);
    std::filesystem::create_directories(host);
  }
  void TearDown() override { std::filesystem::remove_all(host); }
  std::u16string Path(const char16_t* name) const { return folder + u"\\" + name; }

  std::u16string folder;
  std::string host;
};

TEST_F(ManageCodeFiles, BothFilesWriteAndReadBack) {
  ManageCodeList list;
  list.push_back(Code(u"12345678", u"A \"quoted\", comma'd text of 32!!", {u"ann", u"bob"}));
  list.push_back(Code(u"42", u"", {}));
  ASSERT_EQ(std::u16string(list[0]->szDescription).size(), 32u);
  for (const bool bUsers : {false, true}) {
    SCOPED_TRACE(bUsers);
    ManageCodeBinaryFile::Form bf;
    bf.bUserNames = bUsers;
    bf.uCodePage = 1252;
    ASSERT_TRUE(ManageCodeBinaryFile::Write(Path(u"codes.bin").c_str(), bf, list));
    EXPECT_EQ(std::filesystem::file_size(host + "/codes.bin"), 20u + 2 * 42 + (bUsers ? 2 * 12804u : 0u));
    ManageCodeList back;
    ASSERT_EQ(ManageCodeBinaryFile::Read(Path(u"codes.bin").c_str(), bf, &back), 0);
    EXPECT_EQ(Codes(back), Codes(list));
    EXPECT_EQ(std::u16string(back[0]->szDescription), std::u16string(list[0]->szDescription));
    EXPECT_EQ(std::u16string(back[0]->szUserNames[1]), bUsers ? u"bob" : u"");

    ManageCodeListFile::Form cf;
    cf.bUserNames = bUsers;
    cf.uCodePage = 1252;
    ASSERT_TRUE(ManageCodeListFile::Write(Path(u"codes.csv").c_str(), cf, {u"Morvade Demo", u"Codes of"}, list));
    back.clear();
    ASSERT_EQ(ManageCodeListFile::Read(Path(u"codes.csv").c_str(), cf, &back), 0);
    EXPECT_EQ(Codes(back), Codes(list));
    // The list dialogs keep 31 bytes of a description, the administrator 32.
    EXPECT_EQ(std::u16string(back[0]->szDescription),
              std::u16string(list[0]->szDescription).substr(0, bUsers ? 32 : 31));
    EXPECT_EQ(std::u16string(back[0]->szUserNames[0]), bUsers ? u"ann" : u"");
  }
  ManageCodeList back;
  EXPECT_EQ(ManageCodeBinaryFile::Read(Path(u"missing.bin").c_str(), {}, &back), 1);
  EXPECT_EQ(ManageCodeListFile::Read(Path(u"missing.csv").c_str(), {}, &back), 1);
  EXPECT_FALSE(ManageCodeBinaryFile::Write(Path(u"no folder\\codes.bin").c_str(), {}, list));
}

TEST(ManageCodeListFile, TheWrittenFormIsLineForLine) {
  ManageCodeList list;
  list.push_back(Code(u"7", u"Say \"hi\"", {u"ann"}));
  ManageCodeListFile::Form form;
  EXPECT_EQ(ManageCodeListFile::Format(form, {u"Drv", u"Text"}, list),
            "Drv,\r\nText,\r\n\r\n\r\nManagement Codes:,1\r\nDescription,Code\r\n\"'Say \"\"hi\"\"\",\"'7\"\r\n");
  form.bUserNames = true;
  EXPECT_EQ(ManageCodeListFile::Format(form, {u"Drv", u"Text"}, list),
            "Drv,\r\nText,\r\n\r\n\r\nManagement Codes:,1\r\nDescription,Code,Count Usernames,Usernames\r\n"
            "\"'Say \"\"hi\"\"\",\"'7\",\"'1\",\"'ann\",\r\n");
}

TEST(ManageCodeListFile, ReaderResults) {
  const std::string head = "Driver,\r\nText,\r\n\r\n\r\n";
  auto file = [&](const std::string& count, const std::vector<std::string>& rows,
                  const std::string& columns = "Description,Code\r\n") {
    std::string s = head + "Management Codes:," + count + "\r\n" + columns;
    for (const auto& r : rows) s += r + "\r\n";
    return s;
  };
  const std::string userCols = "Description,Code,Count Usernames,Usernames\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool bAdmin;
    bool bFirstGen;
    INT result;
    std::vector<std::u16string> codes;
  };
  const Case cases[] = {
      {"two plain rows", file("2", {"\"'One\",\"'1\"", "Two,2"}), false, false, 0, {u"1", u"2"}},
      {"count 0", file("0", {}), false, false, 2, {}},
      {"a count not a number reads as 0", file("many", {}), false, false, 2, {}},
      {"above the capacity", file("101", {"a,1"}), false, false, 2, {}},
      {"a code of 9 digits", file("1", {"a,123456789"}), false, false, 1, {}},
      {"a code with a letter", file("1", {"a,12a4"}), false, false, 1, {}},
      {"an empty code", file("1", {"a,"}), false, false, 1, {}},
      {"a repeated code", file("2", {"a,5", "b,5"}), false, false, 1, {}},
      {"an extra line", file("1", {"a,5", "b,6"}), false, false, 1, {}},
      {"a partial line after the rows is no line", file("1", {"a,5"}) + "tail", false, false, 0, {u"5"}},
      {"fewer rows than the count", file("2", {"a,5"}), false, false, 1, {}},
      {"a last row without CR LF", file("1", {}) + "a,5", false, false, 1, {}},
      {"line 3 not empty", "D,\r\nT,\r\nx\r\n\r\nManagement Codes:,1\r\nDescription,Code\r\na,1\r\n", false, false, 1,
       {}},
      {"a wrong header word", head + "Management codes:,1\r\nDescription,Code\r\na,1\r\n", false, false, 1, {}},
      {"wrong column heads", file("1", {"a,1"}, "Code,Description\r\n"), false, false, 1, {}},
      {"first-generation codes of 7 digits", file("1", {"a,1234567"}), false, true, 0, {u"1234567"}},
      {"first-generation codes of 5 digits", file("1", {"a,12345"}), false, true, 1, {}},
      {"first-generation codes of 4 digits", file("1", {"a,1234"}), false, true, 0, {u"1234"}},
      {"the user-name variant in a list dialog", file("1", {"\"'d\",\"'9\",\"'2\",\"'ann\",\"'bob\","}, userCols),
       false, false, 0, {u"9"}},
      {"the plain variant in the administrator's reader", file("1", {"d,9"}), true, false, 0, {u"9"}},
      {"other column heads in the administrator's reader", file("1", {"d,9"}, "Description,Code,Users\r\n"), true,
       false, 1, {}},
      {"a header line of 256 bytes", std::string(254, 'x') + "\r\n" + file("1", {"a,1"}).substr(9), false, false, 1,
       {}},
      {"a row longer than 255 bytes in a list dialog", file("1", {std::string(260, 'd') + ",1"}), false, false, 1,
       {}},
      {"the same row in the administrator's reader", file("1", {std::string(260, 'd') + ",1"}), true, false, 0,
       {u"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManageCodeListFile::Form form;
    form.bUserNames = c.bAdmin;
    form.bFirstGenerationCodes = c.bFirstGen;
    form.uCodePage = 1252;
    ManageCodeList list = Numbered(1);
    const INT r =
        ManageCodeListFile::Parse(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), form, &list);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(Codes(list), r == 0 ? c.codes : std::vector<std::u16string>{u"1000"});
  }
  ManageCodeListFile::Form admin;
  admin.bUserNames = true;
  const std::string users = file("1", {"\"'d\",\"'9\",\"'2\",\"'ann\",\"'" + std::string(30, 'b') + "\","}, userCols);
  ManageCodeList list;
  ASSERT_EQ(ManageCodeListFile::Parse(reinterpret_cast<const BYTE*>(users.data()), users.size(), admin, &list), 0);
  EXPECT_EQ(std::u16string(list[0]->szUserNames[0]), u"ann");
  EXPECT_EQ(std::u16string(list[0]->szUserNames[1]), std::u16string(20, u'b'));
}

TEST(ManageCodeListFile, TheFieldSplitter) {
  struct Case {
    std::string row;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"\"'a,b\",\"'1\"\r\n", {"a,b", "1"}},
      {"\"'say \"\"hi\"\"\",7\r\n", {"say \"hi\"", "7"}},
      {"plain,'12\r\n", {"plain", "12"}},
      {",5\r\n", {"", "5"}},
      {"\"'open quote,5\r\n", {"open quote,5"}},
      {"a,b,\r\n", {"a", "b", ""}},
      {"lone\rcr,1\r\n", {"lone"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ManageCodeListFile::SplitRow(c.row), c.fields) << c.row;
}

}  // namespace
