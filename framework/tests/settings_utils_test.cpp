// Shared utilities of the settings accessors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/settings/driver_control.h"

namespace {

TEST(SettingsUtils, PageLists) {
  struct Case {
    std::vector<WORD> pages;
    bool insert;
    bool chapter;
  };
  const Case cases[] = {
      {{3, 5}, true, true},
      {{3, 0, 5}, false, false},   // a page after a zero
      {{1}, false, false},         // page 1
      {{3, 3}, false, false},      // repeated
      {{}, false, false},          // all zero
      {{2, 1000}, true, false},    // chapters end at 999
      {{999, 2, 4, 6, 8, 10, 12, 14, 16, 18}, true, true},
  };
  for (const Case& c : cases) {
    WORD list[10] = {};
    std::copy(c.pages.begin(), c.pages.end(), list);
    EXPECT_EQ(IsValidInsertPageList(list), c.insert) << ::testing::PrintToString(c.pages);
    EXPECT_EQ(IsValidChapterPageList(list), c.chapter) << ::testing::PrintToString(c.pages);
  }
  EXPECT_FALSE(IsValidInsertPageList(nullptr));
}

TEST(SettingsUtils, RotatedNupCounts) {
  for (INT n : {2, 6, 12}) EXPECT_TRUE(IsRotatedNupCount(n)) << n;
  for (INT n : {1, 4, 9, 16}) EXPECT_FALSE(IsRotatedNupCount(n)) << n;
}

// A DEVMODE followed by private blocks given as (id, sub-id, size, signature).
struct Block {
  WORD id;
  WORD sub;
  DWORD size;
  DWORD signature = kPrivateBlockSignature;
};
std::vector<BYTE> DevModeWithBlocks(const std::vector<Block>& blocks, WORD extraSlack = 0) {
  // A block whose size claims more than the area takes only its header.
  auto room = [](const Block& b) -> DWORD { return b.size < 16 || b.size > 0xF000 ? 16 : b.size; };
  DWORD extra = extraSlack;
  for (const Block& b : blocks) extra += room(b);
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(extra);
  size_t at = sizeof(DEVMODEW);
  for (const Block& b : blocks) {
    PrivateBlockHeader h{b.signature, b.id, b.sub, kPrivateBlockVersion, 0, b.size};
    std::memcpy(bytes.data() + at, &h, sizeof(h));
    at += room(b);
  }
  return bytes;
}

TEST(SettingsUtils, FindDevModeBlockWalksOnlyTheDriversBlocks) {
  auto bytes = DevModeWithBlocks({{1, 0, kPdMainSize}, {10000, 0, 32}, {60001, 7, 24}});
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  EXPECT_EQ(reinterpret_cast<BYTE*>(FindMainBlock(dm)), bytes.data() + sizeof(DEVMODEW));
  EXPECT_EQ(reinterpret_cast<BYTE*>(FindDevModeBlock(dm, 60001, 7)), bytes.data() + sizeof(DEVMODEW) + kPdMainSize + 32);
  EXPECT_EQ(FindDevModeBlock(dm, 60001, 8), nullptr);

  dm->dmDriverExtra = 0;
  EXPECT_EQ(FindMainBlock(dm), nullptr);

  // A block of size 0, a foreign signature or a size past the area ends the walk.
  for (const Block& bad : {Block{2, 0, 0}, Block{2, 0, 16, 0x12345678u}, Block{2, 0, 0x7FFFFFF0u}}) {
    auto b = DevModeWithBlocks({bad, {10000, 0, 32}});
    EXPECT_EQ(FindDevModeBlock(reinterpret_cast<DEVMODEW*>(b.data()), 10000, 0), nullptr) << bad.size;
  }
  // A main block shorter than pdMain is not taken as one.
  auto shortMain = DevModeWithBlocks({{1, 0, 64}});
  EXPECT_EQ(FindMainBlock(reinterpret_cast<DEVMODEW*>(shortMain.data())), nullptr);
}

TEST(SettingsUtils, XmlElements) {
  WCHAR buf[64] = {};
  WriteXmlElement(buf, 64, u"AuthMode", u"2");
  AppendXmlElement(buf, 64, u"Auth", u"SHA");
  EXPECT_EQ(std::u16string(buf), u"<AuthMode>2</AuthMode><Auth>SHA</Auth>");

  WCHAR out[16] = {u'x'};
  ASSERT_TRUE(ReadXmlElement(buf, 64, u"Auth", out, 16));
  EXPECT_EQ(std::u16string(out), u"SHA");
  ASSERT_TRUE(ReadXmlElement(buf, 64, u"AuthMode", out, 16));
  EXPECT_EQ(std::u16string(out), u"2");
  EXPECT_FALSE(ReadXmlElement(buf, 64, u"auth", out, 16)) << "tags match with case";
  EXPECT_EQ(out[0], 0) << "the destination is cleared";
  EXPECT_FALSE(ReadXmlElement(buf, 0, u"Auth", out, 16));

  // A full destination keeps one character for the terminator; an empty
  // element is still found.
  const char16_t* src = u"<Name>abcdefgh</Name><Empty></Empty>";
  WCHAR small[4];
  ASSERT_TRUE(ReadXmlElement(src, 40, u"Name", small, 4));
  EXPECT_EQ(std::u16string(small), u"abc");
  EXPECT_TRUE(ReadXmlElement(src, 40, u"Empty", small, 4));
  EXPECT_EQ(small[0], 0);
  // The source length bounds the scan.
  EXPECT_FALSE(ReadXmlElement(src, 5, u"Name", small, 4));

  // An element that does not fit is not written.
  WCHAR tiny[12] = u"keep";
  WriteXmlElement(tiny, 12, u"Tag", u"text");  // needs 16 with the terminator
  EXPECT_EQ(std::u16string(tiny), u"keep");
  AppendXmlElement(tiny, 12, u"A", u"");
  EXPECT_EQ(std::u16string(tiny), u"keep<A></A>");
}

TEST(SettingsUtils, LanguageStringIds) {
  const std::pair<WORD, UINT> cases[] = {{1033, 711}, {1031, 712}, {1046, 719}, {2070, 739},
                                         {1049, 0},   {192, 729},  {193, 730},  {0x041F, 734}};
  for (auto [lang, id] : cases) EXPECT_EQ(GetLanguageStringId(lang), id) << lang;
}

// Entries of the three list forms with an id and a second text.
std::vector<BYTE> ApiEntry(const std::u16string& id, const std::u16string& second) {
  std::vector<BYTE> e(kApiListEntrySize);
  std::memcpy(e.data(), id.data(), std::min<size_t>(id.size(), 9) * 2);
  std::memcpy(e.data() + 18, second.data(), std::min<size_t>(second.size(), 33) * 2);
  return e;
}

TEST(SettingsUtils, ListConvertersKeepFieldsThatFitAndEmptyOthers) {
  const std::u16string fits(32, u'a');
  const std::u16string tooLong(33, u'b');
  for (const auto& [second, kept] : {std::pair{fits, true}, std::pair{tooLong, false}}) {
    std::vector<BYTE> api = ApiEntry(u"ID12", second);
    BYTE* w = ApiListToManageList2W(1, api.data());
    BYTE* a = ApiListToManageList2A(1, api.data());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(a, nullptr);
    BYTE* wa = ManageList2WToManageList2A(1, w);
    BYTE* aw = ManageList2AToManageList2W(1, a);
    BYTE* back1 = ManageList2WToApiList(1, aw);
    BYTE* back2 = ManageList2AToApiList(1, wa);
    const std::u16string expectSecond = kept ? second : u"";
    for (BYTE* wide : {w, aw, back1, back2}) {
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide)), u"ID12");
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide + 18)), expectSecond);
    }
    for (BYTE* ansi : {a, wa}) {
      EXPECT_STREQ(reinterpret_cast<const char*>(ansi), "ID12");
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(ansi + 9)), kept ? std::string(32, 'a') : "");
    }
    for (BYTE* p : {w, a, wa, aw, back1, back2}) std::free(p);
  }
  std::vector<BYTE> api = ApiEntry(u"ID", u"x");
  EXPECT_EQ(ApiListToManageList2W(0, api.data()), nullptr);
  EXPECT_EQ(ManageList2AToApiList(2, nullptr), nullptr);
}

TEST(SettingsUtils, ListFindersGiveTheFirstMatchOrTheCount) {
  std::vector<BYTE> list;
  for (const char16_t* id : {u"A1", u"B2", u"b2", u"B2"}) {
    std::vector<BYTE> e = ApiEntry(id, u"");
    list.insert(list.end(), e.begin(), e.end());
  }
  INT index = -1;
  EXPECT_EQ(FindApiListEntry(list.data(), 4, u"B2", &index), list.data() + kApiListEntrySize);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(FindApiListEntry(list.data(), 4, u"C3", &index), nullptr);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(FindApiListEntry(list.data(), 0, u"A1", &index), nullptr);

  std::vector<BYTE> boxes(3 * kCustomBoxEntrySize);
  std::memcpy(boxes.data() + kCustomBoxEntrySize + 388, "00042", 5);
  std::vector<BYTE> key(kCustomBoxEntrySize);
  std::memcpy(key.data() + 388, "00042", 5);
  EXPECT_EQ(FindCustomBoxEntry(boxes.data(), 3, key.data(), &index), boxes.data() + kCustomBoxEntrySize);
  EXPECT_EQ(index, 1);

  std::vector<BYTE> users(2 * kUserLoginEntrySize);
  std::vector<BYTE> user(kUserLoginEntrySize);
  std::memcpy(user.data(), "alice", 5);
  std::memcpy(users.data() + kUserLoginEntrySize, "alice", 5);
  EXPECT_EQ(FindUserLoginEntry(users.data(), 2, user.data(), &index), users.data() + kUserLoginEntrySize);
  user[0] = 'A';
  EXPECT_EQ(FindUserLoginEntry(users.data(), 2, user.data(), &index), nullptr);
  EXPECT_EQ(index, 2);
}

TEST(SettingsUtils, TextCopies) {
  WCHAR w[4];
  EXPECT_EQ(SafeCopyW(w, 4, u"abc"), w);
  EXPECT_EQ(SafeCopyW(w, 4, u"abcd"), nullptr);
  EXPECT_EQ(w[0], 0);
  WCHAR cat[6] = u"ab";
  EXPECT_EQ(SafeCatW(cat, 6, u"cde"), cat);
  EXPECT_EQ(std::u16string(cat), u"abcde");
  EXPECT_EQ(SafeCatW(cat, 6, u"f"), nullptr);
  char a[3];
  EXPECT_EQ(SafeCopyA(a, 3, "abc"), nullptr);
  EXPECT_EQ(a[0], 0);

  WCHAR conv[8];
  CopyString(conv, 8, "D\xfc"
                      "sseldorf");  // does not fit: empty
  EXPECT_EQ(conv[0], 0);
  CopyString(conv, 8, "K\xf6ln");
  EXPECT_EQ(std::u16string(conv), u"K\u00f6ln");
  char back[8];
  CopyString(back, 8, conv);
  EXPECT_STREQ(back, "K\xf6ln");
  LPSTR dup = ToAnsiString(u"K\u00f6ln");
  LPWSTR wdup = ToWideString("K\xf6ln");
  EXPECT_STREQ(dup, "K\xf6ln");
  EXPECT_EQ(std::u16string(wdup), u"K\u00f6ln");
  std::free(dup);
  std::free(wdup);
}

}  // namespace
