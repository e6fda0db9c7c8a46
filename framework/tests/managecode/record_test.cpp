// The stored management-code record: what a read takes from stored bytes
// and the one form a record is written in.
#include "framework/manage_code_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<ManageCodeRecordW> Blank() {
  auto e = std::make_unique<ManageCodeRecordW>();
  std::memset(e.get(), 0, sizeof *e);
  return e;
}

void Put(WCHAR* pField, const std::u16string& text) { std::copy(text.begin(), text.end(), pField); }

std::vector<BYTE> Bytes(const ManageCodeRecordW& e) {
  std::vector<BYTE> b(sizeof e);
  std::memcpy(b.data(), &e, sizeof e);
  return b;
}

TEST(ManageCodeRecord, ReadEndsEveryTextWithinItsField) {
  auto stored = Blank();
  Put(stored->szCode, u"12345678");
  Put(stored->szDescription, u"Sales");
  Put(stored->szUserNames[0], u"alice");
  Put(stored->szUserNames[1], std::u16string(128, u'b'));  // no terminator: cut
  Put(stored->szUserNames[3], u"eve");                     // after the empty slot 2
  stored->dwPad = 0xFFFFFFFF;
  stored->qwLink = 0x1234;
  const std::vector<BYTE> bytes = Bytes(*stored);

  auto got = Blank();
  ReadManageCodeRecord(bytes.data(), bytes.size(), got.get());
  EXPECT_EQ(std::u16string(got->szCode), u"12345678");
  EXPECT_EQ(std::u16string(got->szDescription), u"Sales");
  EXPECT_EQ(std::u16string(got->szUserNames[0]), u"alice");
  EXPECT_EQ(std::u16string(got->szUserNames[1]), std::u16string(127, u'b'));
  EXPECT_EQ(got->szUserNames[3][0], 0) << "the names end at the first empty slot";
  EXPECT_EQ(got->dwPad, 0u);
  EXPECT_EQ(got->qwLink, 0u);

  // A code or description that fills its field is no text.
  std::fill(std::begin(stored->szCode), std::end(stored->szCode), u'9');
  std::fill(std::begin(stored->szDescription), std::end(stored->szDescription), u'x');
  const std::vector<BYTE> full = Bytes(*stored);
  ReadManageCodeRecord(full.data(), full.size(), got.get());
  EXPECT_EQ(got->szCode[0], 0);
  EXPECT_EQ(got->szDescription[0], 0);
  EXPECT_EQ(std::u16string(got->szUserNames[0]), u"alice");
}

TEST(ManageCodeRecord, AShortRecordGivesOnlyTheFieldsItHolds) {
  auto stored = Blank();
  Put(stored->szCode, u"42");
  Put(stored->szDescription, u"Desk");
  Put(stored->szUserNames[0], u"one");
  Put(stored->szUserNames[1], u"two");
  const std::vector<BYTE> bytes = Bytes(*stored);
  struct Case {
    size_t cb;
    const char16_t* code;
    const char16_t* description;
    const char16_t* first;
    const char16_t* second;
  };
  const Case cases[] = {
      {0, u"", u"", u"", u""},
      {4, u"", u"", u"", u""},            // the code's terminator is not there
      {6, u"42", u"", u"", u""},          // "42" and its terminator
      {84, u"42", u"Desk", u"", u""},
      {84 + 256, u"42", u"Desk", u"one", u""},
      {84 + 256 + 4, u"42", u"Desk", u"one", u"tw"},  // a name cut by the record's end
      {bytes.size(), u"42", u"Desk", u"one", u"two"},
  };
  for (const Case& c : cases) {
    auto got = Blank();
    std::memset(got.get(), 0x5A, sizeof *got);
    ReadManageCodeRecord(bytes.data(), c.cb, got.get());
    EXPECT_EQ(std::u16string(got->szCode), c.code) << c.cb;
    EXPECT_EQ(std::u16string(got->szDescription), c.description) << c.cb;
    EXPECT_EQ(std::u16string(got->szUserNames[0]), c.first) << c.cb;
    EXPECT_EQ(std::u16string(got->szUserNames[1]), c.second) << c.cb;
  }
}

TEST(ManageCodeRecord, WriteGivesTheStoredFormThatReadsBack) {
  auto e = Blank();
  std::memset(e.get(), 0x41, sizeof *e);  // every field full, nothing terminated
  Put(e->szUserNames[2], std::u16string(1, u'\0'));
  std::vector<BYTE> record(kManageCodeEntrySize, 0xEE);
  WriteManageCodeRecord(*e, record.data());
  auto back = Blank();
  ReadManageCodeRecord(record.data(), record.size(), back.get());
  EXPECT_EQ(back->szCode[0], 0);
  EXPECT_EQ(back->szDescription[0], 0);
  EXPECT_EQ(std::u16string(back->szUserNames[0]).size(), 127u);
  EXPECT_EQ(std::u16string(back->szUserNames[1]).size(), 127u);
  EXPECT_EQ(back->szUserNames[2][0], 0);
  EXPECT_EQ(back->szUserNames[3][0], 0);
  // Every byte past the two names is zero.
  const size_t namesEnd = offsetof(ManageCodeRecordW, szUserNames) + 2 * sizeof e->szUserNames[0];
  EXPECT_TRUE(std::all_of(record.begin() + namesEnd, record.end(), [](BYTE b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(record.begin(), record.begin() + offsetof(ManageCodeRecordW, szUserNames),
                          [](BYTE b) { return b == 0; }));
}

}  // namespace
