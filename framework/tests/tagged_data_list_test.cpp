/*
 * Checks a list of byte blocks kept under signed ids, and the flat form it is written to and read
 * back from. The expected bytes are put together by hand, so the writer is compared with an
 * independent encoding and not just with its own reader. An entry is a 4-byte id, a 4-byte size
 * and then the block, with the low byte first. Reading replaces what the list held, and at a
 * faulty entry it stops, keeps the complete entries before it and answers false.
 */
#include "framework/tagged_data_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The size is passed apart from the payload, so a test can write a header that claims more, or
// less, than what follows.
void PutEntry(Bytes& out, int32_t id, int32_t size, const std::string& payload) {
  auto put32 = [&](int32_t v) {
    // Goes through uint32_t so that negative values shift cleanly. 7 becomes 07 00 00 00 on
    // whatever machine runs the test.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  };
  put32(id);
  put32(size);
  out.insert(out.end(), payload.begin(), payload.end());
}

Bytes Serialized(const CTaggedDataList& list) {
  // The first call, without a buffer, returns the length needed; the second fills the buffer and
  // must return the same length.
  Bytes out(list.Serialize(nullptr));
  EXPECT_EQ(list.Serialize(out.data()), out.size());
  return out;
}

std::string Block(const CTaggedDataList& list, INT id) {
  // A missing id and an empty block both give an empty string here; Find tells them apart.
  std::string s(static_cast<size_t>(list.GetSize(id)), '\0');
  EXPECT_EQ(list.Get(id, s.data()), static_cast<INT>(s.size()));
  return s;
}

// (id, block) pairs in list order.
std::vector<std::pair<INT, std::string>> Entries(const CTaggedDataList& list) {
  std::vector<std::pair<INT, std::string>> out;
  for (const TaggedDataNode* n = list.First(); n; n = n->next)
    out.emplace_back(n->id, std::string(reinterpret_cast<const char*>(n->data), static_cast<size_t>(n->size)));
  return out;
}

TEST(TaggedDataList, NewListIsEmpty) {
  CTaggedDataList list;
  EXPECT_EQ(list.Serialize(nullptr), 0u);
  uint8_t dest[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(list.Get(0, dest), 0);
  EXPECT_EQ(list.Get(42, dest), 0);
  EXPECT_EQ(dest[0], 0xAA);
  EXPECT_EQ(list.Find(0), nullptr);
}

TEST(TaggedDataList, SetReplacesInPlaceAndAppendsNewIds) {
  CTaggedDataList list;
  list.Set(5, "first", 5);
  list.Set(7, "seven", 5);
  // The longer block takes over the old position, so id 5 stays ahead of id 7.
  list.Set(5, "second!", 7);
  using E = std::vector<std::pair<INT, std::string>>;
  EXPECT_EQ(Entries(list), (E{{5, "second!"}, {7, "seven"}}));
  EXPECT_EQ(list.GetSize(5), 7);
  EXPECT_EQ(list.GetSize(99), 0);

  Bytes expect;
  PutEntry(expect, 5, 7, "second!");
  PutEntry(expect, 7, 5, "seven");
  EXPECT_EQ(Serialized(list), expect);
}

TEST(TaggedDataList, SetKeepsCallerBufferIndependent) {
  CTaggedDataList list;
  char buf[] = "abc";
  list.Set(1, buf, 3);
  buf[0] = 'X';
  EXPECT_EQ(Block(list, 1), "abc");
}

TEST(TaggedDataList, EmptyBlockIsKept) {
  CTaggedDataList list;
  list.Set(3, nullptr, 0);
  list.Set(4, "x", 1);
  ASSERT_NE(list.Find(3), nullptr);
  // An empty block still has a non-null data pointer, so a node can be read without a special
  // case.
  EXPECT_NE(list.Find(3)->data, nullptr);
  EXPECT_EQ(list.GetSize(3), 0);
  Bytes expect;
  PutEntry(expect, 3, 0, "");
  PutEntry(expect, 4, 1, "x");
  EXPECT_EQ(Serialized(list), expect);
}

TEST(TaggedDataList, InvalidSetStoresNothing) {
  CTaggedDataList list;
  // Set reports no error. That a negative size, or a null pointer with a size above 0, was ignored
  // shows in the serialized length.
  list.Set(1, "abc", -1);
  list.Set(2, nullptr, 4);
  EXPECT_EQ(list.Serialize(nullptr), 0u);
}

TEST(TaggedDataList, RoundTripKeepsIdsSizesBytesAndOrder) {
  CTaggedDataList list;
  list.Set(INT_MIN, "min", 3);
  // The block starts with a zero byte, so it must be handled by length and not as a string. The
  // temporary is gone after this statement, so the list needs its own copy.
  list.Set(0, std::string("\0\1\2", 3).data(), 3);
  list.Set(-1, nullptr, 0);
  list.Set(INT_MAX, "max", 3);
  Bytes bytes = Serialized(list);

  CTaggedDataList copy;
  ASSERT_TRUE(copy.Deserialize(bytes.data(), bytes.size()));
  EXPECT_EQ(Entries(copy), Entries(list));
  EXPECT_EQ(Serialized(copy), bytes);
}

TEST(TaggedDataList, DeserializeKeepsRepeatedIdsAndGetReturnsFirst) {
  Bytes in;
  PutEntry(in, 9, 3, "one");
  PutEntry(in, 9, 3, "two");
  CTaggedDataList list;
  // Set would have replaced the first block; reading keeps both, and writing gives both back.
  ASSERT_TRUE(list.Deserialize(in.data(), in.size()));
  EXPECT_EQ(Entries(list).size(), 2u);
  EXPECT_EQ(Block(list, 9), "one");
  EXPECT_EQ(Serialized(list), in);
}

TEST(TaggedDataList, DeserializeReplacesPreviousContent) {
  CTaggedDataList list;
  list.Set(1, "old", 3);
  list.Set(2, "old", 3);
  Bytes in;
  PutEntry(in, 3, 3, "new");
  ASSERT_TRUE(list.Deserialize(in.data(), in.size()));
  using E = std::vector<std::pair<INT, std::string>>;
  EXPECT_EQ(Entries(list), (E{{3, "new"}}));
}

// Faulty serial forms: parsing stops at the faulty entry, keeping the
// complete ones before it.
TEST(TaggedDataList, DeserializeStopsAtFaultyEntry) {
  Bytes good;
  PutEntry(good, 1, 2, "ok");
  PutEntry(good, 2, 3, "yes");

  struct Case {
    const char* name;
    Bytes tail;
  };
  auto entryHeader = [](int32_t id, int32_t size, size_t payload) {
    Bytes b;
    PutEntry(b, id, size, std::string(payload, 'p'));
    return b;
  };
  // INT_MAX - 7 is chosen for the header: adding its 8 bytes passes INT_MAX, so a sum in 32-bit
  // signed arithmetic would overflow and could slip past a bounds check.
  const Case cases[] = {
      {"declares 100, 60 left", entryHeader(3, 100, 60)},
      {"negative size", entryHeader(3, -1, 10)},
      {"INT32_MIN size", entryHeader(3, INT_MIN, 10)},
      {"INT32_MAX size", entryHeader(3, INT_MAX, 10)},
      {"INT32_MAX-7 size", entryHeader(3, INT_MAX - 7, 0)},
      {"one byte past the end", entryHeader(3, 5, 4)},
      {"header cut after 7 bytes", Bytes{3, 0, 0, 0, 1, 0, 0}},
      {"header cut after 1 byte", Bytes{3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes in = good;
    in.insert(in.end(), c.tail.begin(), c.tail.end());
    CTaggedDataList list;
    EXPECT_FALSE(list.Deserialize(in.data(), in.size()));
    // Exactly the two complete entries remain, with no part of the faulty one.
    EXPECT_EQ(Serialized(list), good);
  }
}

TEST(TaggedDataList, ShortInputGivesFalseAndEmptyList) {
  // One header: id 1 and size 0. Lengths 0 to 7 cut it short.
  const uint8_t bytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  for (size_t n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    CTaggedDataList list;
    // The old block shows that a failed read empties the list too.
    list.Set(1, "x", 1);
    EXPECT_FALSE(list.Deserialize(bytes, n));
    EXPECT_EQ(list.Serialize(nullptr), 0u);
  }
  CTaggedDataList list;
  EXPECT_FALSE(list.Deserialize(nullptr, 16));
  // Exactly one header with size 0 is a complete entry.
  EXPECT_TRUE(list.Deserialize(bytes, 8));
  EXPECT_EQ(list.GetSize(1), 0);
  EXPECT_NE(list.Find(1), nullptr);
}

}  // namespace
