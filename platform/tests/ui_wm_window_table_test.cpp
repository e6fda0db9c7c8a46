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
// The kernel and GDI handle table's form: values never handed out again,
// which pass 2^32 in a long-running process.
using WideTable = zv::wm::WindowTable<int, uint64_t>;

template <class T, class K>
void ExpectSame(T& table, const std::map<K, int>& want, const std::vector<K>& probes) {
  ASSERT_EQ(table.size(), want.size());
  for (K k : probes) {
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
  std::map<K, int> seen;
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

// Some keys kept long and others added and removed in turn: every removal
// must leave the keys after it reachable.
template <class T, class K>
void RunSequence(K first, K step, uint32_t span) {
  std::mt19937 rng(7);
  T t;
  std::map<K, int> want;
  std::vector<K> keys;
  for (uint32_t i = 0; i < span; ++i) {
    const K k = static_cast<K>(first + i * step);
    keys.push_back(k == 0 ? 4 : k);
  }
  for (int round = 0; round < 6000; ++round) {
    const K k = keys[rng() % keys.size()];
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
  for (const auto& [k, v] : std::map<K, int>(want)) {
    t.Erase(k);
    want.erase(k);
  }
  ExpectSame(t, want, keys);
}

// Handles in steps of 4 as windows get them, and keys chosen to share home
// slots.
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
    RunSequence<Table, uint32_t>(c.first, c.step, c.span);
  }
}

TEST(WindowTable, WideKeysAnswerAsAMapDoesThroughAnySequence) {
  struct Case {
    const char* name;
    uint64_t first, step;
    uint32_t span;
  };
  const Case cases[] = {
      {"handles in order", 0x1000u, 4, 4000},
      {"handles passing 2^32", 0xFFFFF000ull, 4, 4000},
      {"keys 2^32 apart, alike in their low half", 0x1000u, uint64_t{1} << 32, 400},
      {"keys a power of two apart", 0x1000u, uint64_t{4} << 12, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSequence<WideTable, uint64_t>(c.first, c.step, c.span);
  }
}

}  // namespace
