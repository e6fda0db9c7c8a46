// The page-list routines the security module's tab and the watermark module
// share: membership of a page, the typing filter, the item and list checks
// and the text operations.
#include "framework/page_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(PageList, MembershipOfPages) {
  struct Case {
    const char* list;
    std::vector<DWORD> listed;    // pages that are listed
    std::vector<DWORD> unlisted;  // pages that are not
  };
  const Case cases[] = {
      {"1,3,5-7", {1, 3, 5, 6, 7}, {0, 2, 4, 8, 100}},
      {"8-5", {}, {4, 5, 6, 8, 9}},  // a reversed range selects nothing
      {"5-5", {}, {5}},
      {"5-", {5, 6, 1000}, {1, 4}},  // an open range
      {"1-3-5", {1, 2, 3, 4, 5}, {6}},
      {"2-4-6", {2, 3, 4, 5, 6}, {1, 7}},
      {"", {}, {0, 1, 2}},
      {"0", {}, {0, 1}},
      {" 1 , 3 ", {1, 3}, {2}},  // blanks are skipped
      {"12,", {12}, {1, 2}},
      {",,4", {4}, {1}},
      {"99999999999", {}, {1, 4294967295u - 1}},  // beyond 32 bits: the largest value
      {"99999999999", {4294967295u}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.list + "\"");
    for (DWORD page : c.listed) EXPECT_TRUE(IsPageInList(page, c.list, 80)) << page;
    for (DWORD page : c.unlisted) EXPECT_FALSE(IsPageInList(page, c.list, 80)) << page;
  }
  EXPECT_FALSE(IsPageInList(1, nullptr, 80));
  // The bound holds for a text without a terminator.
  const char unterminated[4] = {'1', ',', '2', '3'};
  EXPECT_TRUE(IsPageInList(23, unterminated, 4));
  EXPECT_TRUE(IsPageInList(2, unterminated, 3));
  EXPECT_FALSE(IsPageInList(23, unterminated, 3));
  EXPECT_FALSE(IsPageInList(1, unterminated, 0));
}

TEST(PageList, Ranges) {
  struct Case {
    DWORD page, last, first;
    bool in;
  };
  const Case cases[] = {
      {5, 8, 5, true}, {8, 8, 5, true}, {4, 8, 5, false}, {9, 8, 5, false}, {6, 5, 8, false},
      {5, 5, 5, false}, {5, 0, 5, true}, {4, 0, 5, false}, {7, 0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPageInRange(c.page, c.last, c.first), c.in) << c.page << " in " << c.first << "-" << c.last;
}

TEST(PageList, TypingFilter) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"", true},     {"1", true},      {"1,3,5-12", true}, {"0", false},  {"01", false},
      {"1 2", false}, {"1;2", false},   {"1,0", false},      {"10,20-30", true}, {"10,20", true},
      {"1-0", false},  {"12-05", false}, {"2,05", false},    {"-", true},   {"a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPageListChars(c.text), c.ok) << '"' << c.text << '"';
  EXPECT_TRUE(CheckPageListChars(nullptr));
}

TEST(PageList, ItemAndListChecks) {
  struct Case {
    const char* text;
    bool item;  // CheckPageRangeItem
    bool list;  // CheckPageList
  };
  const std::string side33(33, '1');
  const std::string side34(34, '1');
  const std::string longItem = side33 + "-" + side33;
  const std::string tooLong = side34 + "-1";
  const std::string listLong = "1," + longItem;
  const Case cases[] = {
      {"12", true, true},
      {"  12", true, true},
      {"3-7", true, true},
      {" 3 - 7 ", true, true},
      {"-3", false, false},
      {"3-", false, false},
      {"1-2-3", false, false},
      {"1a", false, false},
      {"", true, false},  // an empty item passes on its own; an empty list does not
      {"   ", true, false},
      {"1,3,5-12", false, true},
      {",1", false, false},
      {"1,", false, false},
      {"1,,2", false, false},
      {"1, 3", false, true},
      {longItem.c_str(), true, true},  // each side fits; alone the list takes it
      {listLong.c_str(), false, false},  // as an item of a longer list it is too long
      {tooLong.c_str(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::string item = c.text;
    EXPECT_EQ(CheckPageRangeItem(item.data()), c.item);
    std::string list = c.text;
    EXPECT_EQ(CheckPageList(list.data()), c.list);
  }
  EXPECT_FALSE(CheckPageRangeItem(nullptr));
  EXPECT_FALSE(CheckPageList(nullptr));
  // An item without "-" is trimmed in place.
  char item[] = "  12 34";
  EXPECT_TRUE(CheckPageRangeItem(item));
  EXPECT_STREQ(item, "12");
}

TEST(PageList, TextOperations) {
  struct Case {
    const char* text;
    const char* leading;  // TrimLeadingSpaces
    const char* cut;      // CutAtSpace
    const char* both;     // TrimSpaces
    bool digits;
  };
  const Case cases[] = {
      {"  12 34", "12 34", "", "12", false},
      {"12", "12", "12", "12", true},
      {"", "", "", "", true},
      {"   ", "", "", "", false},
      {"1 ", "1 ", "1", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::string a = c.text, b = c.text, d = c.text;
    EXPECT_STREQ(TrimLeadingSpaces(a.data()), c.leading);
    EXPECT_STREQ(CutAtSpace(b.data()), c.cut);
    EXPECT_STREQ(TrimSpaces(d.data()), c.both);
    EXPECT_EQ(IsDigitsOnly(c.text), c.digits);
  }
  EXPECT_EQ(TrimLeadingSpaces(nullptr), nullptr);
  EXPECT_TRUE(IsDigitsOnly(nullptr));
}

}  // namespace
