// The page-list texts: every parse case, the bounds, the tidier within its
// buffer and the text of stored numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "publishing/page_lists.h"
#include "publishing/publishing_tab.h"

namespace {

using namespace publishing;

// Calls the page-list functions, TabsPerSet and SortByKey directly on local buffers, with no page
// or window. Most parse cases are rows of one table that a single loop feeds to ParsePageList; the
// other tests cover the limits, the rewriting in place and the text made from stored numbers. The
// tests share no state.
struct ParseCase {
  const char* name;
  const char* text;
  bool bChapter;
  bool bBothFaces;
  bool bOn;
  INT result;
  std::vector<INT> pages;
};

std::string LongRange(INT from, INT to) {
  std::string s;
  for (INT i = from; i <= to; ++i) s += (s.empty() ? "" : ",") + std::to_string(i);
  return s;
}

TEST(PageListParse, Table) {
  // Page 1 is out of range, so the lists start at 2: 2 to 51 is exactly the fifty an insert list
  // holds. Both strings must outlive the table, which keeps their c_str() pointers.
  const std::string fiftyOne = LongRange(2, 52);
  const std::string fifty = LongRange(2, 51);
  // Entries are cut to 11 characters before they are read: "00000000003456" becomes "00000000003",
  // page 3, and "000000000007" becomes eleven zeros, which is out of range. 4294967298 is 2 to the
  // power 32 plus 2 and would pass as page 2 if it wrapped.
  const ParseCase cases[] = {
      {"comma list", "3,7,12", false, false, true, kPageListOk, {3, 7, 12}},
      {"comma and blank", "3, 7-9", false, false, true, kPageListOk, {3, 7, 8, 9}},
      {"blank separator", "3 7", false, false, true, kPageListSyntax, {}},
      {"blank before the comma", "3 ,7", false, false, true, kPageListSyntax, {}},
      {"range five to three", "5-3", false, false, true, kPageListOk, {3, 4, 5}},
      {"two hyphens", "2-4-6", false, false, true, kPageListSyntax, {}},
      {"leading hyphen", "-4", false, false, true, kPageListSyntax, {}},
      {"two commas count as one", "3,,4", false, false, true, kPageListOk, {3, 4}},
      {"duplicates once", "4,4,3-5", false, false, true, kPageListOk, {4, 3, 5}},
      {"page 1 is out of range", "1", false, false, true, kPageListOutOfRange, {}},
      {"page 2 with both front faces", "2", false, true, true, kPageListCoverRange, {}},
      {"page 3 with both front faces", "3", false, true, true, kPageListOk, {3}},
      {"chapter 1000", "1000", true, false, true, kPageListOutOfRange, {}},
      {"chapter 999", "999", true, false, true, kPageListOk, {999}},
      {"insert 65535", "65535", false, false, true, kPageListOk, {65535}},
      {"insert 65536 is no wrap", "65536", false, false, true, kPageListOutOfRange, {}},
      {"a huge number is no wrap", "4294967298", false, false, true, kPageListOutOfRange, {}},
      {"range one to sixty", "2-61", false, false, true, kPageListTooMany, {}},
      {"fifty pages", fifty.c_str(), false, false, true, kPageListOk, {}},
      {"fifty-one pages", fiftyOne.c_str(), false, false, true, kPageListTooMany, {}},
      {"empty, section on", "", false, false, true, kPageListEmpty, {}},
      {"empty, section off", "", false, false, false, kPageListEmpty, {}},
      {"blanks only", "   ", false, false, false, kPageListEmpty, {}},
      {"entry cut to 11 characters", "12345678-123456", false, false, true, kPageListOutOfRange, {}},
      {"cut drops the last digit", "3,000000000007", false, false, true, kPageListOutOfRange, {}},
      {"cut entry within bounds", "00000000003456", false, false, true, kPageListOk, {3}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<INT> numbers(c.bChapter ? 100 : 50, 0);
    INT nTaken = -1;
    const INT r = ParsePageList(c.text, c.bChapter ? kChapterPageLimits : kInsertPageLimits, c.bOn, c.bBothFaces,
                                numbers.data(), &nTaken);
    EXPECT_EQ(r, c.result);
    // A row without pages, such as the fifty-page one, has just its result checked.
    if (r == kPageListOk && !c.pages.empty()) {
      ASSERT_EQ(nTaken, static_cast<INT>(c.pages.size()));
      for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(numbers[i], c.pages[i]) << i;
      // A 0 ends the stored numbers. This reads one past the listed pages, so a row that fills the
      // whole buffer must leave its pages out.
      EXPECT_EQ(numbers[c.pages.size()], 0);
    }
  }
}

// 2 to 101 is 100 pages and fills the buffer to its last element; one more is refused.
TEST(PageListParse, ChapterHoldsAHundred) {
  std::vector<INT> numbers(100, 0);
  INT n = 0;
  EXPECT_EQ(ParsePageList("2-101", kChapterPageLimits, true, false, numbers.data(), &n), kPageListOk);
  EXPECT_EQ(n, 100);
  EXPECT_EQ(numbers[99], 101);
  EXPECT_EQ(ParsePageList("2-102", kChapterPageLimits, true, false, numbers.data(), &n), kPageListTooMany);
}

// 0 accepts the page. With both front faces on, a refusal gives 2 instead of 1, even for 1000,
// which is past the chapter limit.
TEST(PageListCheck, Bounds) {
  EXPECT_EQ(CheckPage(kInsertPageLimits, 2, false), 0);
  EXPECT_EQ(CheckPage(kInsertPageLimits, 1, false), 1);
  EXPECT_EQ(CheckPage(kInsertPageLimits, 2, true), 2);
  EXPECT_EQ(CheckPage(kChapterPageLimits, 1000, true), 2);
  EXPECT_EQ(CheckPage(kChapterPageLimits, 999, true), 0);
}

// Blanks are allowed, but a tab character is not.
TEST(PageListText, Characters) {
  EXPECT_TRUE(IsPageListText("3, 7-9,12"));
  EXPECT_TRUE(IsPageListText(""));
  EXPECT_FALSE(IsPageListText("3a"));
  EXPECT_FALSE(IsPageListText("3;4"));
  EXPECT_FALSE(IsPageListText("3\t4"));
}

// A blank alone separates items here, so "2-4 5" gains a comma, while ParsePageList refuses "3 7"
// as a syntax error.
TEST(PageListNormalize, Items) {
  const std::pair<const char*, const char*> cases[] = {
      {"3,7-9 ,, 12", "3, 7-9, 12"}, {"2-4 5", "2-4, 5"}, {" , ,", ""}, {"", ""}, {"7", "7"},
  };
  for (const auto& [in, out] : cases) {
    char buf[kPageListTextBytes] = {};
    std::snprintf(buf, sizeof(buf), "%s", in);
    NormalizePageList(buf, sizeof(buf));
    EXPECT_STREQ(buf, out) << in;
  }
}

// The 16 bytes of 'X' behind the stated size show any write past it. The last character must be a
// whole item, not a comma or blank.
TEST(PageListNormalize, NeverWritesPastItsBuffer) {
  // 255 items "1,1,1,..." of 509 characters grow to 763 with ", ": the text
  // keeps the items that fit.
  std::vector<char> buf(kPageListTextBytes + 16, 'X');
  std::string text;
  while (text.size() + 2 <= kPageListTextBytes - 1) text += text.empty() ? "1" : ",1";
  ASSERT_LE(text.size(), kPageListTextBytes - 1);
  std::memcpy(buf.data(), text.c_str(), text.size() + 1);
  NormalizePageList(buf.data(), kPageListTextBytes);
  const std::string out(buf.data());
  EXPECT_LT(out.size(), kPageListTextBytes);
  EXPECT_EQ(out.substr(0, 7), "1, 1, 1");
  EXPECT_EQ(out.back(), '1');
  for (size_t i = kPageListTextBytes; i < buf.size(); ++i) EXPECT_EQ(buf[i], 'X') << i;
}

TEST(PageListFormat, StoredNumbers) {
  // The 0 ends the list, so 44 does not appear.
  const WORD stored[50] = {3, 7, 12, 0, 44};
  char buf[kPageListTextBytes];
  FormatPageList(stored, 50, buf, sizeof(buf));
  EXPECT_STREQ(buf, "3,7,12");
  const INT none[3] = {0, 5, 6};
  FormatPageList(none, 3, buf, sizeof(buf));
  EXPECT_STREQ(buf, "");
  // A text cut on a number.
  char small[6];
  // "3,7,12" needs 7 bytes with its terminator. "3,7,1" would fit into 6 but show a wrong page, so
  // the whole number is dropped.
  FormatPageList(stored, 50, small, sizeof(small));
  EXPECT_STREQ(small, "3,7");
}

// The custom count of 9 differs from every fixed count, so it shows up for kind 1 alone.
TEST(PublishingTabsPerSet, Kinds) {
  EXPECT_EQ(TabsPerSet(2, 9), 5);
  EXPECT_EQ(TabsPerSet(3, 9), 8);
  EXPECT_EQ(TabsPerSet(8, 9), 6);
  EXPECT_EQ(TabsPerSet(11, 9), 10);
  EXPECT_EQ(TabsPerSet(10, 9), 12);
  EXPECT_EQ(TabsPerSet(1, 9), 9);
  // The two keys of 5 carry 10 and 13 and must stay in that order.
  INT keys[] = {5, 0, 3, 5, 1};
  INT values[] = {10, 11, 12, 13, 14};
  SortByKey(keys, values, 5);
  EXPECT_EQ(std::vector<INT>(values, values + 5), (std::vector<INT>{11, 14, 12, 10, 13}));
}

}  // namespace
