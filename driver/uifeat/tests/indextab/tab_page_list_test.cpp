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
