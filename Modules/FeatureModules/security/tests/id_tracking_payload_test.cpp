// The ID-tracking payload: the bytes of each writer, the 3200-byte limit,
// every reader error and a round trip of every type.
#include "framework/id_tracking_payload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Copies the payload out, so a snapshot taken before a write can still be compared with the
// payload after it, as the limit test does.
std::vector<BYTE> Bytes(CIDTrackingPayload& p) {
  const BYTE* pData = nullptr;
  const INT n = p.GetPayload(&pData);
  return std::vector<BYTE>(pData, pData + n);
}

// Each case starts from a new payload and expects a type byte, a length byte, then the value.
// Numbers wider than a byte go high byte first: the year 2024 is 0x07E8, written 07 E8. Text is
// UTF-16 in the same order without a terminator, so "abc" has length 6.
TEST(IDTrackingPayload, WritersBytes) {
  struct Case {
    const char* name;
    // std::function lets one table hold plain lambdas next to those that capture the arrays above
    // by reference.
    std::function<INT(CIDTrackingPayload&)> write;
    std::vector<BYTE> bytes;
  };
  const BYTE ip[4] = {192, 168, 0, 7};
  const BYTE mac[6] = {0, 0x11, 0x22, 0x33, 0x44, 0x55};
  const WORD words[8] = {0x2001, 0x0db8, 0, 0, 0, 0, 0, 1};
  const Case cases[] = {
      {"date 2024-03-05", [](CIDTrackingPayload& p) { return p.AddDate(2024, 3, 5); },
       {0x02, 0x04, 0x07, 0xE8, 0x03, 0x05}},
      {"time 09:08:07", [](CIDTrackingPayload& p) { return p.AddTime(9, 8, 7); }, {0x03, 0x03, 0x09, 0x08, 0x07}},
      {"user name abc", [](CIDTrackingPayload& p) { return p.AddUserName(u"abc"); },
       {0x04, 0x06, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63}},
      {"job id", [](CIDTrackingPayload& p) { return p.AddJobId(0x01020304); }, {0x07, 0x04, 1, 2, 3, 4}},
      {"byte", [](CIDTrackingPayload& p) { return p.AddByte(9); }, {0x00, 0x01, 9}},
      {"password", [](CIDTrackingPayload& p) { return p.AddAnsiText("pw"); }, {0x01, 0x02, 'p', 'w'}},
      {"IPv4", [&](CIDTrackingPayload& p) { return p.AddFixed4(10, ip); }, {10, 4, 192, 168, 0, 7}},
      {"MAC", [&](CIDTrackingPayload& p) { return p.AddFixed6(12, mac); }, {12, 6, 0, 0x11, 0x22, 0x33, 0x44, 0x55}},
      {"eight words", [&](CIDTrackingPayload& p) { return p.AddWords8(11, words); },
       {11, 16, 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"empty text", [](CIDTrackingPayload& p) { return p.AddJobName(u""); }, {}},
      {"null text", [](CIDTrackingPayload& p) { return p.AddComputerName(nullptr); }, {}},
      {"null bytes", [](CIDTrackingPayload& p) { return p.AddRaw(nullptr, 4); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIDTrackingPayload p;
    // Empty and null input also return 0; they add no bytes and leave the position at 0.
    EXPECT_EQ(c.write(p), 0);
    EXPECT_EQ(Bytes(p), c.bytes);
    EXPECT_EQ(p.GetPosition(), static_cast<INT>(c.bytes.size()));
  }
}

// A chunk of text carries at most 254 value bytes, that is 127 whole UTF-16 units, so no unit is
// split. 200 characters are 400 bytes: 254 + 146. 127 characters fill one chunk exactly, and no
// empty continuation follows.
TEST(IDTrackingPayload, LongTextsInChunks) {
  struct Case {
    size_t chars;
    std::vector<size_t> chunks;  // value bytes of each chunk
  };
  for (const Case& c : {Case{200, {254, 146}}, Case{127, {254}}, Case{128, {254, 2}}, Case{381, {254, 254, 254}}}) {
    SCOPED_TRACE(c.chars);
    std::u16string text(c.chars, u'x');
    CIDTrackingPayload p;
    ASSERT_EQ(p.AddComputerName(text.c_str()), 0);
    const std::vector<BYTE> b = Bytes(p);
    size_t at = 0, total = 0;
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      ASSERT_LT(at + 1, b.size());
      // Only the first chunk names the item's type, 13 here; later ones carry the continuation
      // marker 254.
      EXPECT_EQ(b[at], i == 0 ? 13 : 254);
      EXPECT_EQ(b[at + 1], c.chunks[i]);
      at += 2 + c.chunks[i];
      total += c.chunks[i];
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(total, 2 * c.chars);
  }
  // Byte strings go in chunks of 255.
  std::vector<BYTE> raw(300, 0xAB);
  CIDTrackingPayload p;
  ASSERT_EQ(p.AddRaw(raw.data(), 300), 0);
  const std::vector<BYTE> b = Bytes(p);
  // 300 value bytes plus two 2-byte chunk headers. The second header stands at 2 + 255 = 257, and
  // its length is 300 - 255 = 45.
  ASSERT_EQ(b.size(), 304u);
  EXPECT_EQ(b[1], 255);
  EXPECT_EQ(b[257], 254);
  EXPECT_EQ(b[258], 45);
}

// A date item takes 6 bytes and a time item 5, and an item fits only while the total stays below
// 3200. From 3194 a date would end at 3200 and is refused, while a time ends at 3199 and is
// accepted.
TEST(IDTrackingPayload, TheLimitAt3194And3195) {
  struct Case {
    INT written;
    bool dateFits;
    bool timeFits;
  };
  for (const Case& c : {Case{3193, true, true}, Case{3194, false, true}, Case{3195, false, false}}) {
    SCOPED_TRACE(c.written);
    // A new payload for each kind, since a write that succeeds changes the length the other one
    // must start from.
    for (const bool bDate : {true, false}) {
      // Whole items up to the length.
      CIDTrackingPayload q;
      INT n = 0;
      std::vector<BYTE> chunk(250, 1);
      // The extra 2 keeps room for the last item's header, so the size of rest can't go negative.
      // For 3193, twelve chunks give 3024 bytes, 169 remain, and rest gets 167 value bytes.
      while (c.written - n >= 252 + 2) {
        ASSERT_EQ(q.AddRaw(chunk.data(), 250), 0);
        n += 252;
      }
      std::vector<BYTE> rest(static_cast<size_t>(c.written - n - 2), 1);
      ASSERT_EQ(q.AddRaw(rest.data(), static_cast<INT>(rest.size())), 0);
      ASSERT_EQ(q.GetLength(), c.written);
      const std::vector<BYTE> full = Bytes(q);
      const INT r = bDate ? q.AddDate(2024, 1, 1) : q.AddTime(1, 2, 3);
      const bool fits = bDate ? c.dateFits : c.timeFits;
      EXPECT_EQ(r, fits ? 0 : -3) << (bDate ? "date" : "time");
      if (!fits) {
        EXPECT_EQ(Bytes(q), full) << "nothing written";
        EXPECT_EQ(q.GetPosition(), c.written);
      }
    }
  }
}

TEST(IDTrackingPayload, ReaderErrors) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    std::vector<INT> results;  // of successive ReadItem calls
  };
  // -4 means no further item, -2 a type byte that can't start an item, -5 a length that doesn't
  // suit the type or the bytes left. A 254 right after an item is read as part of it, so a broken
  // continuation fails the whole item, even a complete time.
  const Case cases[] = {
      {"empty", {}, {-4}},
      {"two bytes", {4, 0}, {-4}},
      {"a continuation first", {254, 2, 0, 0x61}, {-2}},
      {"a type above 15", {16, 1, 0}, {-2}},
      {"a value past the end", {4, 8, 0, 0x61}, {-5}},
      {"an empty value", {4, 0, 0}, {-5}},
      {"a date of 3 bytes", {2, 3, 7, 0xE8, 3}, {-5}},
      {"an odd UTF-16 length", {13, 3, 0, 0x61, 0}, {-5}},
      {"a lone 254 after the last item", {3, 3, 9, 8, 7, 254}, {-5}},
      {"a continuation running past", {3, 3, 9, 8, 7, 254, 9, 1}, {-5}},
      {"two items, then the end", {3, 3, 9, 8, 7, 0, 1, 5}, {0, 0, -4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIDTrackingPayload p;
    // Load accepts malformed bytes; the errors show only when ReadItem reaches them.
    ASSERT_EQ(p.Load(c.bytes.data(), static_cast<INT>(c.bytes.size())), 0);
    for (INT expected : c.results) {
      // Starts as a non-null dummy, so the check below proves that a failing ReadItem sets the
      // pointer to null. FreeItem must then accept that null.
      IDTrackingItem* pItem = reinterpret_cast<IDTrackingItem*>(1);
      EXPECT_EQ(p.ReadItem(&pItem), expected);
      EXPECT_EQ(pItem != nullptr, expected == 0);
      CIDTrackingPayload::FreeItem(&pItem);
      EXPECT_EQ(pItem, nullptr);
    }
  }
  CIDTrackingPayload p;
  std::vector<BYTE> big(3201, 0);
  // Load takes exactly 3200 bytes, one more than the writers can fill. A negative length counts as
  // 0 and drops what was loaded before.
  EXPECT_EQ(p.Load(big.data(), 3201), -1);
  EXPECT_EQ(p.Load(big.data(), 3200), 0);
  EXPECT_EQ(p.GetLength(), 3200);
  EXPECT_EQ(p.Load(big.data(), -5), 0);
  EXPECT_EQ(p.GetLength(), 0);
}

// The items are written in type order 0 to 15, so the read loop can use its counter as the
// expected type. Keep that order when adding a writer.
TEST(IDTrackingPayload, RoundTripOfEveryType) {
  CIDTrackingPayload w;
  const BYTE four[4] = {1, 2, 3, 4};
  const BYTE six[6] = {6, 5, 4, 3, 2, 1};
  const WORD words[8] = {1, 2, 3, 0xFFFF, 5, 6, 7, 8};
  // 300 units are 600 bytes, written as chunks of 254, 254 and 92; the reader must join them into
  // one item with cbValue 600.
  const std::u16string longText(300, u'\u00E9');
  ASSERT_EQ(w.AddByte(7), 0);
  ASSERT_EQ(w.AddAnsiText("secret"), 0);
  ASSERT_EQ(w.AddDate(2024, 3, 5), 0);
  ASSERT_EQ(w.AddTime(23, 59, 58), 0);
  ASSERT_EQ(w.AddUserName(u"user"), 0);
  ASSERT_EQ(w.AddWideText5(u"five"), 0);
  ASSERT_EQ(w.AddJobName(longText.c_str()), 0);
  ASSERT_EQ(w.AddJobId(0xDEADBEEF), 0);
  ASSERT_EQ(w.AddFixed4(8, four), 0);
  ASSERT_EQ(w.AddWords8(9, words), 0);
  ASSERT_EQ(w.AddFixed4(10, four), 0);
  ASSERT_EQ(w.AddWords8(11, words), 0);
  ASSERT_EQ(w.AddFixed6(12, six), 0);
  ASSERT_EQ(w.AddComputerName(u"host"), 0);
  ASSERT_EQ(w.AddCustomText(u"\u4E2D\u6587"), 0);
  ASSERT_EQ(w.AddRaw(six, 6), 0);

  const BYTE* pData = nullptr;
  const INT n = w.GetPayload(&pData);
  CIDTrackingPayload r;
  ASSERT_EQ(r.Load(pData, n), 0);
  // Stops at the first zero unit, so it relies on the reader ending text with a terminator that
  // the payload itself doesn't carry.
  auto wide = [](const IDTrackingItem* p) { return std::u16string(reinterpret_cast<const char16_t*>(p->uValue)); };
  auto bytes = [](const IDTrackingItem* p) {
    const BYTE* b = reinterpret_cast<const BYTE*>(p->uValue);
    return std::vector<BYTE>(b, b + p->cbValue);
  };
  for (INT type = 0; type <= 15; ++type) {
    SCOPED_TRACE(type);
    IDTrackingItem* p = nullptr;
    ASSERT_EQ(r.ReadItem(&p), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nType, type);
    // uValue holds the number itself for types 0 and 7, and for the others the address of the
    // value's bytes.
    switch (type) {
      case 0: EXPECT_EQ(p->uValue, 7u); break;
      case 1: EXPECT_STREQ(reinterpret_cast<const char*>(p->uValue), "secret"); break;
      case 2: {
        const BYTE* b = reinterpret_cast<const BYTE*>(p->uValue);
        WORD year = 0;
        // The reader returns the year in the machine's own byte order, followed by the month and
        // day bytes.
        std::memcpy(&year, b, 2);
        EXPECT_EQ(year, 2024);
        EXPECT_EQ(b[2], 3);
        EXPECT_EQ(b[3], 5);
        break;
      }
      case 3: EXPECT_EQ(bytes(p), (std::vector<BYTE>{23, 59, 58})); break;
      case 4: EXPECT_EQ(wide(p), u"user"); break;
      case 5: EXPECT_EQ(wide(p), u"five"); break;
      case 6: EXPECT_EQ(wide(p), longText); EXPECT_EQ(p->cbValue, 600); break;
      case 7: EXPECT_EQ(p->uValue, 0xDEADBEEFu); break;
      case 8: case 10: EXPECT_EQ(bytes(p), std::vector<BYTE>(four, four + 4)); break;
      case 9: case 11: {
        const WORD* pw = reinterpret_cast<const WORD*>(p->uValue);
        EXPECT_EQ(std::vector<WORD>(pw, pw + 8), std::vector<WORD>(words, words + 8));
        break;
      }
      case 12: case 15: EXPECT_EQ(bytes(p), std::vector<BYTE>(six, six + 6)); break;
      case 13: EXPECT_EQ(wide(p), u"host"); break;
      case 14: EXPECT_EQ(wide(p), u"\u4E2D\u6587"); break;
    }
    CIDTrackingPayload::FreeItem(&p);
  }
  IDTrackingItem* p = nullptr;
  // After the sixteenth item nothing may be left over.
  EXPECT_EQ(r.ReadItem(&p), -4);
}

}  // namespace
