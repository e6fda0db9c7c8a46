// The page order of buffered documents: reverse output, pages per sheet,
// duplex and manual duplex, without a job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/page_order.h"

namespace {

struct Settings {
  DWORD dwFlags = 0;  // +16
  WORD wDuplex = 0;   // +64
  WORD wPps = 1;      // +500
};

std::vector<BYTE> MainBlock(const Settings& s) {
  std::vector<BYTE> main(4656, 0);
  const DWORD cb = 4656;
  std::memcpy(main.data() + 12, &cb, 4);
  std::memcpy(main.data() + 16, &s.dwFlags, 4);
  std::memcpy(main.data() + 64, &s.wDuplex, 2);
  std::memcpy(main.data() + 500, &s.wPps, 2);
  return main;
}

std::string Describe(const PageOrderEntry* p, DWORD n) {
  std::string out;
  for (DWORD i = 0; i < n; ++i) {
    if (i) out += ",";
    out += std::to_string(p[i].dwPage);
    if (p[i].dwFlags & kEntryLastSheet) out += "L";
    if (p[i].dwFlags & kEntrySecondPass) out += "S";
  }
  return out;
}

constexpr DWORD kReverse = 1u << 3;
constexpr DWORD kFaceUp = 1u << 12;

TEST(PageOrderTest, Orders) {
  struct Case {
    const char* name;
    Settings settings;
    DWORD pages;
    const char* order;  // L: last sheet, S: second pass
  };
  const Case cases[] = {
      {"simplex", {}, 3, "1,2,3L"},
      {"simplex reverse", {kReverse, 0, 1}, 3, "3,2,1L"},
      {"one page", {}, 1, "1L"},
      {"duplex face-up reverse", {kFaceUp, 1, 1}, 3, "3,0,1L,2"},
      {"duplex reverse", {kReverse, 1, 1}, 3, "0,3,2L,1"},
      {"duplex, no reverse", {0, 1, 1}, 3, "1,2L,3"},
      {"2 per sheet reverse", {kReverse, 0, 2}, 5, "5,0,3,4,1,2L"},
      {"2 per sheet duplex reverse", {kReverse, 1, 2}, 5, "5,0,0,0,1,2,3L,4"},
      {"manual duplex", {0, 2, 1}, 5, "2,4,1S,3,5L"},
      {"manual duplex with blank side", {0, 2 | 4, 1}, 5, "2,4,0S,1,3,5L"},
      {"manual duplex 2 per sheet", {0, 2, 2}, 5, "3,4,1S,2,5,0L"},
      {"manual duplex one page", {0, 2, 1}, 1, "1L"},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> main = MainBlock(c.settings);
    CPageOrder order(c.pages, main.data(), static_cast<DWORD>(main.size()), nullptr);
    DWORD n = 0;
    bool bWarning = true;
    const PageOrderEntry* p = order.Plan(&n, &bWarning, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(Describe(p, n), c.order) << c.name;
    EXPECT_FALSE(bWarning) << c.name;
    PageOrderEntry* pCopy = order.CopyTable();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(Describe(pCopy, n), c.order) << c.name;
    // The copy goes to the job as its page list: the end entry follows.
    EXPECT_EQ(pCopy[n].dwPage, kPageListEndPage) << c.name;
    EXPECT_EQ(pCopy[n].dwFlags, kPageListEndFlags) << c.name;
    std::free(pCopy);
  }
}

TEST(PageOrderTest, NoSettingsAndNoPages) {
  CPageOrder none(3, nullptr, 0, nullptr);
  DWORD n = 7;
  EXPECT_EQ(none.Plan(&n, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(n, 0u);
  std::vector<BYTE> main = MainBlock({});
  CPageOrder empty(0, main.data(), static_cast<DWORD>(main.size()), nullptr);
  EXPECT_EQ(empty.Plan(&n, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(empty.CopyTable(), nullptr);
}

// A page with another paper source starts a sheet when the order is
// reversed for face-up duplex output.
TEST(PageOrderTest, SourceChangesOnFaceUpDuplex) {
  std::vector<BYTE> main = MainBlock({kFaceUp, 1, 1});
  BYTE changes[4] = {0, 0, 1, 0};  // page 3 changes the source
  INT sources[4] = {1, 1, 2, 2};
  bool bChanged = false;
  CPageOrder order(4, main.data(), static_cast<DWORD>(main.size()), nullptr);
  DWORD n = 0;
  const PageOrderEntry* p = order.Plan(&n, nullptr, changes, &bChanged, sources, nullptr);
  ASSERT_NE(p, nullptr);
  // 1,2,3,4 is already even: page 3 opens a sheet, no blank needed.
  EXPECT_EQ(Describe(p, n), "3,4,1L,2");
  BYTE odd[4] = {0, 1, 0, 0};  // page 2 changes the source
  CPageOrder second(4, main.data(), static_cast<DWORD>(main.size()), nullptr);
  p = second.Plan(&n, nullptr, odd, &bChanged, sources, nullptr);
  ASSERT_NE(p, nullptr);
  // A blank before page 2 (it would be a back side), one more to even
  // out; the sheets then come last first: (4, blank), (2, 3), (1, blank).
  EXPECT_EQ(Describe(p, n), "4,0,2,3,1L,0");
  // Without face-up reverse the planner inserts no blank for it.
  std::vector<BYTE> plain = MainBlock({0, 1, 1});
  CPageOrder third(4, plain.data(), static_cast<DWORD>(plain.size()), nullptr);
  p = third.Plan(&n, nullptr, odd, &bChanged, sources, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Describe(p, n), "1,2,3L,4");
}

}  // namespace
