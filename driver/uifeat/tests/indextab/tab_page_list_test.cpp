// The index-tab page lists: the strict parser's result codes, the lenient
// reader's corrections, both on the same texts, and the sort.
#include "indextab/tab_page_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zv::indextab::kTabPageSlots;

std::vector<WORD> Pages(const WORD (&pages)[kTabPageSlots]) {
  std::vector<WORD> v;
  for (WORD p : pages) {
    if (!p) break;
    v.push_back(p);
  }
  return v;
}

std::vector<WORD> PagesFrom(WORD from, WORD to) {
  std::vector<WORD> v;
  for (WORD p = from; p <= to; ++p) v.push_back(p);
  return v;
}

TEST(TabPageList, StrictAndLenientOnTheSameTexts) {
  struct Case {
    std::string text;
    bool bCover;
    INT strict;
    std::vector<WORD> strictPages;  // when the result is 0
    INT lenient;
    std::vector<WORD> lenientPages;
    bool overflow;
  };
  std::string fifty;
  for (int i = 2; i <= 51; ++i) fifty += std::to_string(i) + ",";
  const Case cases[] = {
      {"2-4,7", false, 0, {2, 3, 4, 7}, 0, {2, 3, 4, 7}, false},
      {"4-2", false, 0, {2, 3, 4}, 0, {2, 3, 4}, false},
      {"2 4", false, 1, {}, 0, {2, 3, 4}, false},
      {"2, 4", false, 0, {2, 4}, 0, {2, 4}, false},
      {"2 - 4", false, 0, {2, 3, 4}, 0, {2, 3, 4}, false},
      {"1", false, 3, {}, 0, {1}, false},
      {"2", true, 6, {}, 0, {2}, false},
      {"3,2", true, 6, {}, 0, {3, 2}, false},
      {"123456789012", false, 3, {}, 0, {65535}, false},
      {"2-60", false, 2, {}, 0, PagesFrom(2, 51), true},
      {"", false, 4, {}, 0, {}, false},
      {" ", false, 4, {}, 0, {}, false},
      {",,", false, 4, {}, 0, {}, false},
      {"-5", false, 1, {}, 1, {}, false},
      {"3,-5,7", false, 1, {}, 1, {3}, false},
      {"2-3-4", false, 1, {}, 0, {2, 3}, false},
      {"5,5,2-5", false, 0, {5, 2, 3, 4}, 0, {5, 2, 3, 4}, false},
      {"0", false, 3, {}, 0, {1}, false},
      {"70000", false, 3, {}, 0, {65535}, false},
      {"x", false, 3, {}, 0, {1}, false},
      {"2\t3\n4", false, 0, {2, 3, 4}, 0, {2, 3, 4}, false},
      {fifty, false, 0, PagesFrom(2, 51), 0, PagesFrom(2, 51), false},
      {fifty + "52", false, 2, {}, 0, PagesFrom(2, 51), false},
      {"2-50,60", false, 0, [] { auto v = PagesFrom(2, 50); v.push_back(60); return v; }(), 0,
       [] { auto v = PagesFrom(2, 50); v.push_back(60); return v; }(), false},
      {"2-50,60,61", false, 2, {}, 0, [] { auto v = PagesFrom(2, 50); v.push_back(60); return v; }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" cover " << c.bCover);
    WORD pages[kTabPageSlots];
    std::fill(pages, pages + kTabPageSlots, WORD{9});
    const INT r = zv::indextab::ParsePageListText(c.text.c_str(), c.bCover, pages);
    EXPECT_EQ(r, c.strict);
    if (r == 0) {
      EXPECT_EQ(Pages(pages), c.strictPages);
    }
    bool overflow = false;
    INT count = -1;
    EXPECT_EQ(zv::indextab::ReadPageListText(c.text.c_str(), c.bCover, pages, &overflow, &count), c.lenient);
    EXPECT_EQ(Pages(pages), c.lenientPages);
    EXPECT_EQ(count, static_cast<INT>(c.lenientPages.size()));
    EXPECT_EQ(overflow, c.overflow);
  }
}

TEST(TabPageList, ABlankErrorLeavesTheListAlone) {
  WORD pages[kTabPageSlots] = {7, 8};
  EXPECT_EQ(zv::indextab::ParsePageListText("2 4", false, pages), 1);
  EXPECT_EQ(pages[0], 7);
  EXPECT_EQ(zv::indextab::ParsePageListText("1", false, pages), 3);
  EXPECT_EQ(pages[0], 0) << "other failures empty it";
}

TEST(TabPageList, PageNumberLimits) {
  struct Case {
    long long page;
    bool bCover;
    INT result;
  };
  const Case cases[] = {{1, false, 1}, {2, false, 0}, {65535, false, 0}, {65536, false, 1}, {0, true, 1},
                        {2, true, 2},  {3, true, 0},  {-3, false, 1}};
  for (const Case& c : cases) EXPECT_EQ(zv::indextab::CheckPageNumber(c.page, c.bCover), c.result) << c.page;
}

TEST(TabPageList, SortIsAscendingUpToTheFirstGap) {
  WORD pages[kTabPageSlots] = {9, 5, 3, 7};
  zv::indextab::SortPageList(pages);
  EXPECT_EQ(Pages(pages), (std::vector<WORD>{3, 5, 7, 9}));
  WORD gap[kTabPageSlots] = {9, 5, 0, 3, 1};
  zv::indextab::SortPageList(gap);
  EXPECT_EQ(gap[0], 5);
  EXPECT_EQ(gap[1], 9);
  EXPECT_EQ(gap[3], 1);
  EXPECT_EQ(gap[4], 3);
}

}  // namespace

namespace {

using zv::indextab::TabCoverFields;
using zv::indextab::TabRowPages;

TabRowPages Row(bool bTextTab, WORD kind, std::vector<WORD> pages) {
  TabRowPages r;
  r.bTextTab = bTextTab;
  r.wInsertKind = kind;
  std::copy(pages.begin(), pages.end(), r.wPages);
  return r;
}
TabRowPages Text(WORD kind, std::vector<WORD> pages) { return Row(true, kind, std::move(pages)); }
TabRowPages Plain(WORD kind, std::vector<WORD> pages) { return Row(false, kind, std::move(pages)); }

// Every code once, and the accepted pairs beside them.
TEST(TabConflicts, EveryCodeOnce) {
  struct Case {
    const char* name;
    std::vector<TabRowPages> rows;
    TabCoverFields cover;
    std::vector<INT> codes;  // per row
  };
  const TabCoverFields none{};
  const Case cases[] = {
      {"1: several pages against a plain insert of the same class", {Text(2, {5, 6}), Plain(3, {6})}, none, {1, 0}},
      {"2: several pages against a text tab's page", {Text(2, {5, 6}), Text(2, {6})}, none, {2, 0}},
      {"4 and 32: a plain insert lists the text tab's page", {Plain(2, {3, 5}), Text(2, {5})}, none, {32, 4}},
      {"8: two text tabs at page 5 of kind 1", {Text(1, {5}), Text(1, {5})}, none, {8, 8}},
      {"kinds 1 and 2 at page 5 are accepted", {Text(1, {5}), Text(2, {5})}, none, {0, 0}},
      {"16: plain inserts of kinds 1 and 3", {Plain(1, {4}), Plain(3, {7}), Plain(3, {})}, none, {16, 16, 0}},
      {"other kind classes do not conflict", {Plain(1, {5}), Text(2, {5})}, none, {0, 0}},
      {"64: page 2 with both cover bits", {Text(1, {2})}, {true, true, true}, {64}},
      {"page 1 of kind 1 with both cover bits", {Text(1, {1})}, {true, true, true}, {0}},
      {"64: page 1 of kind 2 with one cover bit", {Text(2, {1})}, {true, false, true}, {64}},
      {"page 2 with one cover bit", {Text(2, {2})}, {true, true, false}, {0}},
      {"no cover: no cover rule", {Text(2, {1})}, {false, true, true}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(zv::indextab::FindTabConflictIn(c.rows, i, c.cover), c.codes[i]) << "row " << i;
  }
  EXPECT_EQ(zv::indextab::FindTabConflictIn({}, 0, none), -1);
}

TEST(TabConflicts, PlainInsertsMergeIntoTheFirst) {
  std::vector<TabRowPages> rows = {Text(2, {4}), Plain(1, {5, 9}), Text(2, {8}), Plain(1, {3, 5})};
  EXPECT_EQ(zv::indextab::MergePlainInserts(&rows), std::vector<size_t>{3});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Pages(rows[1].wPages), (std::vector<WORD>{3, 5, 9}));
  // A full list takes no more; the kind is the one of the row nearest the first.
  std::vector<WORD> fifty = PagesFrom(2, 51);
  rows = {Plain(1, fifty), Plain(2, {70}), Plain(3, {2, 80})};
  EXPECT_EQ(zv::indextab::MergePlainInserts(&rows), (std::vector<size_t>{2, 1}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Pages(rows[0].wPages), fifty);
  EXPECT_EQ(rows[0].wInsertKind, 2);
}

}  // namespace
