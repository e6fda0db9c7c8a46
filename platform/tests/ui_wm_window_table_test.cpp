// The table of windows by handle: after any sequence of additions,
// replacements and removals it answers exactly the keys it holds, with their
// values, however the keys crowd together in the array.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "ui/wm/window_table.h"

namespace {

using Table = zv::wm::WindowTable<int>;

void ExpectSame(Table& table, const std::map<uint32_t, int>& want, const std::vector<uint32_t>& probes) {
  ASSERT_EQ(table.size(), want.size());
  for (uint32_t k : probes) {
    const auto it = want.find(k);
    const std::shared_ptr<int>* got = table.Find(k);
    if (it == want.end()) {
      EXPECT_EQ(got, nullptr) << "key " << k;
      EXPECT_FALSE(table.Contains(k));
    } else {
      ASSERT_NE(got, nullptr) << "key " << k;
      EXPECT_EQ(**got, it->second) << "key " << k;
    }
  }
  std::map<uint32_t, int> seen;
  for (auto& [k, v] : table) seen[k] = *v;
  EXPECT_EQ(seen, want);
}

TEST(WindowTable, EmptyTableHoldsNothing) {
  Table t;
  EXPECT_EQ(t.Find(0x20000u), nullptr);
  EXPECT_EQ(t.Find(0), nullptr);
  EXPECT_EQ(t.begin(), t.end());
  t.Erase(0x20000u);
  t.Put(0, std::make_shared<int>(1));  // 0 is no handle
  EXPECT_EQ(t.size(), 0u);
}

TEST(WindowTable, PutReplacesTheValueOfAKeyItHolds) {
  Table t;
  t.Put(0x20004u, std::make_shared<int>(1));
  t.Put(0x20004u, std::make_shared<int>(2));
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(**t.Find(0x20004u), 2);
}

// Handles in steps of 4 as windows get them, some kept long and others
// made and destroyed in turn, and keys chosen to share home slots: every
// removal must leave the keys after it reachable.
TEST(WindowTable, AnswersAsAMapDoesThroughAnySequence) {
  struct Case {
    const char* name;
    uint32_t first, step, span;
  };
  const Case cases[] = {
      {"handles in order", 0x20000u, 4, 4000},
      {"handles wrapping past the last", 0x7FFFF000u, 4, 4000},
      {"keys a power of two apart", 0x20000u, 4u << 12, 400},
      {"dense low keys", 4, 4, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(7);
    Table t;
    std::map<uint32_t, int> want;
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < c.span; ++i) {
      const uint32_t k = c.first + i * c.step;
      keys.push_back(k == 0 ? 4 : k);
    }
    for (int round = 0; round < 6000; ++round) {
      const uint32_t k = keys[rng() % keys.size()];
      if (rng() % 3 == 0) {
        t.Erase(k);
        want.erase(k);
      } else {
        t.Put(k, std::make_shared<int>(round));
        want[k] = round;
      }
      if (round % 500 == 0) ExpectSame(t, want, keys);
    }
    ExpectSame(t, want, keys);
    // Emptied one by one, in the order they were added.
    for (const auto& [k, v] : std::map<uint32_t, int>(want)) {
      t.Erase(k);
      want.erase(k);
    }
    ExpectSame(t, want, keys);
  }
}

}  // namespace
