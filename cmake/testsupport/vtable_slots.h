// Positions of virtual operations, for the tests of interfaces that modules
// built separately call by their entry in the table of virtual operations.
//
// Under the Itanium C++ ABI a pointer to a virtual member function holds
// 1 + the byte offset of the function's entry in its first word and the
// this-adjustment in its second. A virtual destructor takes two entries (the
// complete-object and the deleting destructor), so the operation declared
// right after it sits at entry 2.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace zv::test {

// What SlotOf answers for a function that is not virtual or needs a
// this-adjustment (not an entry of the primary table).
inline constexpr size_t kNotASlot = static_cast<size_t>(-1);

template <typename F>
size_t SlotOf(F pmf) {
  static_assert(sizeof(F) == 2 * sizeof(uintptr_t), "a pointer to a member function");
  uintptr_t words[2];
  std::memcpy(words, &pmf, sizeof(words));
  if ((words[0] & 1) == 0 || words[1] != 0) return kNotASlot;
  return (words[0] - 1) / sizeof(void*);
}

struct Slot {
  const char* name;
  size_t entry;
};

// One row of a slot table: the operation's name and its entry.
#define ZV_SLOT_OF(Class, name) \
  ::zv::test::Slot { #name, ::zv::test::SlotOf(&Class::name) }

// The operations sit at consecutive entries from `first` (2 for those
// declared after a virtual destructor at the top).
inline void ExpectConsecutiveSlots(std::initializer_list<Slot> rows, size_t first) {
  size_t expected = first;
  for (const Slot& row : rows) {
    EXPECT_EQ(row.entry, expected) << row.name;
    ++expected;
  }
}

}  // namespace zv::test
