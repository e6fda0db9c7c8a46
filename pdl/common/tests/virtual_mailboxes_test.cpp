/*
 * Checks how CPDLInit turns mailbox lists into a bit mask and loads the 98-byte records that carry
 * those lists. The first test feeds list texts straight to the parser and reads the mask back as
 * numbers. The fixture tests put a count and up to two data values into the printer table, load
 * them, and inspect the joined records. Selected records then go through the same parser, which
 * links both halves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "job_info_fixture.h"

using jitest::JobInfoTest;

namespace {

// Lays out one record: up to 31 UTF-16 units of name at byte 0, a zero unit at 62, the list from
// byte 64. A list of 34 characters fills the record to its end and leaves no terminator.
std::string Record(const std::u16string& name, const std::string& list) {
  std::string r(CPDLInit::kVmbRecordSize, '\0');
  std::memcpy(r.data(), name.data(), std::min<size_t>(name.size(), 31) * 2);
  std::memcpy(r.data() + 64, list.data(), std::min<size_t>(list.size(), 34));
  return r;
}

std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Mailbox n is bit (n - 1) % 32 of word (n - 1) / 32, so mailbox 33 is bit 0 of word 1.
std::vector<int> Mailboxes(const CPDLInit& base) {
  std::vector<int> boxes;
  for (int n = 1; n <= 256; ++n)
    if (base.m_dwMailboxMask[(n - 1) / 32] & (1u << ((n - 1) % 32))) boxes.push_back(n);
  return boxes;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int n = first; n <= last; ++n) v.push_back(n);
  return v;
}

}  // namespace

TEST(MailboxList, ParsesNumbersAndRanges) {
  // One malformed item voids the whole list: "1,-3" loses the valid 1 too. An open range stops at
  // 255, while a written end is cut at 256, so "7-" leaves out mailbox 256 and "250-300" includes
  // it.
  const struct {
    const char* list;
    std::vector<int> expected;
  } cases[] = {
      {"2", {2}},
      {"  2  ", {2}},
      {"1,3-4", {1, 3, 4}},
      {"1, 3 - 4 ,6", {1, 3, 4, 6}},
      {"7-", Range(7, 255)},
      {"250-300", Range(250, 256)},
      {"-3", {}},
      {"1,-3", {}},
      {"1-2-3", {}},
      {"1,a", {}},
      {"x", {}},
      {"0", {}},
      {"5-3", {}},
      {"", {}},
      {"   ", {}},
      {"1,,2", {1, 2}},
      {"257", {}},
      {"99999999999999999999", {}},
      {"1;2", {}},
      {"1,2\r\n", {}},
      {"1,12345678901234567890123456789012", {}},  // an item over 31 characters
      {"1,1234567890123456789012345678901", {1}},  // 31 characters: a number far beyond the mask
  };
  for (const auto& c : cases) {
    // A new object per case keeps bits of an earlier list out of the comparison.
    CPDLInit base;
    base.ParseMailboxList(c.list);
    EXPECT_EQ(Mailboxes(base), c.expected) << '"' << c.list << '"';
  }
  // Starts at 9 so that both ends must be written by the call to pass.
  DWORD range[2] = {9, 9};
  EXPECT_TRUE(CPDLInit::ParseMailboxRange(" 12 - ", range));
  EXPECT_EQ(range[0], 12u);
  EXPECT_EQ(range[1], 255u);
  EXPECT_FALSE(CPDLInit::ParseMailboxRange("3-x", range));
  char text[] = "   ab c";
  EXPECT_STREQ(CPDLInit::TrimLeadingSpace(text), "ab c");
  char blanks[] = "   ";
  EXPECT_STREQ(CPDLInit::TrimLeadingSpace(blanks), "");
}

class MailboxLoadTest : public JobInfoTest {
 protected:
  CPDLInit base;
  std::string Name(DWORD i) {
    return std::string(reinterpret_cast<const char*>(base.m_pVmbRecords + i * CPDLInit::kVmbRecordSize));
  }
  // Reads up to a zero byte, so it depends on the loader having terminated the list.
  std::string List(DWORD i) {
    return std::string(reinterpret_cast<const char*>(base.m_pVmbRecords + i * CPDLInit::kVmbRecordSize + 64));
  }
};

TEST_F(MailboxLoadTest, ThreeRecordsAcrossTwoValues) {
  const std::string records = Record(u"A", "1,3") + Record(u"Bb", "5-8") + Record(u"Ccc", "2");
  job->pd.printer["JtVMBCount"] = Dword(3);
  // Three records are 294 bytes; the cut at 196 falls between the second and the third.
  job->pd.printer["JtVMBData"] = records.substr(0, 196);
  job->pd.printer["JtVMBData2"] = records.substr(196);
  ASSERT_TRUE(base.LoadVirtualMailboxes(job.get()));
  ASSERT_EQ(base.m_dwVmbCount, 3u);
  EXPECT_EQ(List(0), "1,3");
  EXPECT_EQ(List(1), "5-8");
  EXPECT_EQ(List(2), "2");
  EXPECT_EQ(Name(2), "C");  // UTF-16 "Ccc" read as bytes
  EXPECT_EQ(std::memcmp(base.m_pVmbRecords + 2 * 98, u"Ccc", 8), 0);

  // The job's chosen records fill the mask.
  Main().Vmb.dwBoxBits[0] = 0b101;
  // Parsing adds to the mask, so it has to start at zero. Bits 0 and 2 select "1,3" and "2",
  // giving 1, 2 and 3; the unselected "5-8" stays out.
  std::memset(base.m_dwMailboxMask, 0, sizeof base.m_dwMailboxMask);
  for (DWORD i = 0; i < base.m_dwVmbCount; ++i)
    if (CPDLInit::IsVirtualMailboxSelected(i, &Main()))
      base.ParseMailboxList(reinterpret_cast<const char*>(base.m_pVmbRecords + i * 98 + 64));
  EXPECT_EQ(Mailboxes(base), (std::vector<int>{1, 2, 3}));
  // Bit 31 of word 7 is index 7 * 32 + 31 = 255, the last one; 256 is refused.
  Main().Vmb.dwBoxBits[7] = 1u << 31;
  EXPECT_TRUE(CPDLInit::IsVirtualMailboxSelected(255, &Main()));
  EXPECT_FALSE(CPDLInit::IsVirtualMailboxSelected(256, &Main()));
}

TEST_F(MailboxLoadTest, HostileValuesLeaveAnEmptyList) {
  const std::string one = Record(u"A", "1");
  // Count times 98 bounds the data: with count 2 the limit is 196 bytes, and 98 + 196 = 294 fails.
  // Too little data only lowers the count, unless no whole record remains, as with 50 bytes.
  const struct {
    const char* what;
    std::string count;
    std::string data;
    std::string data2;
    bool bLoads;
    DWORD count_after;
  } cases[] = {
      {"no count", "", one, "", false, 0},
      {"count of 2 bytes", std::string("\1\0", 2), one, "", false, 0},
      {"count 0", Dword(0), one, "", false, 0},
      {"no data", Dword(1), "", "", false, 0},
      {"data longer than the count says", Dword(1), one + one, "", false, 0},
      {"second part overflows", Dword(2), one, one + one, false, 0},
      // Only the records the stored bytes hold whole are taken.
      {"huge count, little data", Dword(0xFFFFFFFF), one, "", true, 1},
      {"short data", Dword(2), one.substr(0, 50), "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A good load first, so a failure must also drop the old list.
    job->pd.printer = {{"JtVMBCount", Dword(1)}, {"JtVMBData", one}};
    ASSERT_TRUE(base.LoadVirtualMailboxes(job.get()));
    job->pd.printer.clear();
    if (!c.count.empty()) job->pd.printer["JtVMBCount"] = c.count;
    if (!c.data.empty()) job->pd.printer["JtVMBData"] = c.data;
    if (!c.data2.empty()) job->pd.printer["JtVMBData2"] = c.data2;
    EXPECT_EQ(base.LoadVirtualMailboxes(job.get()) != 0, c.bLoads);
    EXPECT_EQ(base.m_dwVmbCount, c.count_after);
    // A failed load leaves a null pointer along with the zero count.
    EXPECT_EQ(base.m_pVmbRecords != nullptr, c.bLoads);
  }
  // A list longer than the 256 mailboxes the selection set names: its first
  // 256 records are taken, the rest is not.
  std::string first, second;
  for (int i = 0; i < 150; ++i) first += Record(u"F", "1");
  for (int i = 0; i < 150; ++i) second += Record(u"S", "2");
  job->pd.printer = {{"JtVMBCount", Dword(300)}, {"JtVMBData", first}, {"JtVMBData2", second}};
  ASSERT_TRUE(base.LoadVirtualMailboxes(job.get()));
  EXPECT_EQ(base.m_dwVmbCount, 256u);
  // Record 255 is number 105 of the second value, which shows that the cut comes after joining.
  EXPECT_EQ(base.m_pVmbRecords[255 * 98], 'S');
  // Unterminated fields: the list keeps at most 32 characters.
  std::string full(98, 'z');
  job->pd.printer = {{"JtVMBCount", Dword(1)}, {"JtVMBData", full}};
  ASSERT_TRUE(base.LoadVirtualMailboxes(job.get()));
  // Of the 34 list bytes the last two are given up, so the text ends inside the record.
  EXPECT_EQ(List(0), std::string(32, 'z'));
  EXPECT_EQ(base.m_pVmbRecords[62], 0);
  EXPECT_EQ(base.m_pVmbRecords[63], 0);
}
