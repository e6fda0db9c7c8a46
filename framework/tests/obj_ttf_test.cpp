#include "framework/drawing/obj_ttf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD Tag(const char (&t)[5]) {
  return (static_cast<DWORD>(static_cast<BYTE>(t[0])) << 24) | (static_cast<DWORD>(static_cast<BYTE>(t[1])) << 16) |
         (static_cast<DWORD>(static_cast<BYTE>(t[2])) << 8) | static_cast<BYTE>(t[3]);
}

std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

TEST(ObjTtf, TablesArePaddedAndChecksummed) {
  struct Case {
    const char* name;
    std::string bytes;
    DWORD checksum;
  };
  const std::vector<Case> cases = {
      {"five bytes padded with three zeros", "ABCDE", 0x41424344u + 0x45000000u},
      {"whole words", "\x01\x02\x03\x04\x10\x20\x30\x40", 0x11223344u},
      {"empty", "", 0},
      {"sum wraps at 32 bits", std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x02", 8), 1},
  };
  CObjTtf ttf;
  for (const Case& c : cases) {
    const auto b = Bytes(c.bytes);
    ASSERT_TRUE(ttf.AddTable(Tag("test"), b.data(), static_cast<DWORD>(b.size()))) << c.name;
  }
  for (DWORD i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    DWORD tag = 0, length = 0xDEAD, checksum = 0xDEAD;
    const BYTE* data = ttf.GetTableAt(i, &tag, &length, &checksum);
    EXPECT_EQ(tag, Tag("test")) << c.name;
    EXPECT_EQ(length, c.bytes.size()) << c.name;
    EXPECT_EQ(checksum, c.checksum) << c.name;
    if (c.bytes.empty()) continue;
    ASSERT_NE(data, nullptr) << c.name;
    EXPECT_EQ(std::memcmp(data, c.bytes.data(), c.bytes.size()), 0) << c.name;
    for (size_t k = c.bytes.size(); k % 4; ++k) EXPECT_EQ(data[k], 0) << c.name << " padding byte " << k;
  }
  EXPECT_EQ(ttf.GetTableAt(static_cast<DWORD>(cases.size()), nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(ttf.GetTableAt(static_cast<DWORD>(-1), nullptr, nullptr, nullptr), nullptr);
  EXPECT_NE(ttf.GetTableAt(0, nullptr, nullptr, nullptr), nullptr);  // every out parameter may be null
}

TEST(ObjTtf, LookupsByTagAndGlyphId) {
  CObjTtf ttf;
  EXPECT_TRUE(ttf.SetName(7, u"Face"));
  ttf.SetVersion(0x00010000);
  const auto head1 = Bytes("first"), head2 = Bytes("second"), glyph = Bytes("glyph A"), big = Bytes("glyph B bytes");
  ASSERT_TRUE(ttf.AddTable(Tag("head"), head1.data(), 5));
  ASSERT_TRUE(ttf.AddTable(Tag("head"), head2.data(), 6));
  ASSERT_TRUE(ttf.AddGlyph(0x41, glyph.data(), 7));
  ASSERT_TRUE(ttf.AddGlyph(0x42, big.data(), 13));

  EXPECT_EQ(ttf.GetId(), 7u);
  EXPECT_EQ(std::u16string(ttf.GetName()), u"Face");
  EXPECT_EQ(ttf.GetVersion(), 0x00010000u);
  DWORD length = 0;
  const BYTE* found = ttf.FindTable(Tag("head"), &length);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(length, 5u);  // the first of two tables with one tag
  EXPECT_EQ(std::memcmp(found, "first", 5), 0);
  length = 99;
  EXPECT_EQ(ttf.FindTable(Tag("glyf"), &length), nullptr);
  EXPECT_EQ(length, 0u);

  EXPECT_NE(ttf.FindGlyph(0x10041, &length), nullptr);  // ids compare as 16 bits
  EXPECT_EQ(length, 7u);
  length = 99;
  EXPECT_EQ(ttf.FindGlyph(0x43, &length), nullptr);
  EXPECT_EQ(length, 0u);

  const WORD some[] = {0x43, 0x41, 0x42};
  const WORD missing[] = {0x43, 0x44};
  EXPECT_EQ(ttf.GetMaxGlyphSize(some, 3), 13u);
  EXPECT_EQ(ttf.GetMaxGlyphSize(some, 2), 7u);
  EXPECT_EQ(ttf.GetMaxGlyphSize(missing, 2), 0u);
  EXPECT_EQ(ttf.GetMaxGlyphSize(nullptr, 3), 0u);
  EXPECT_FALSE(ttf.AddTable(Tag("bad "), nullptr, 4));  // bytes promised but not given
  EXPECT_EQ(ttf.GetTableCount(), 2u);
}

}  // namespace
