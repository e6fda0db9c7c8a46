// The popup record's bytes and the popup and reply mailslot names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/popup_record.h"
#include "platform/strings.h"

namespace {

using zv::popup::PrinterNames;

std::string U8(const std::u16string& s) { return zv::Utf16ToUtf8(s); }

template <typename T>
T At(const std::vector<unsigned char>& bytes, size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

std::vector<unsigned char> Bytes(const PopupMailslotRecord& r) {
  std::vector<unsigned char> bytes(sizeof r);
  std::memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

TEST(PopupRecord, FieldsSitWhereThePopupManagerReadsThem) {
  const PopupMailslotRecord r = zv::popup::MakeRecord(0x50011, u"Cap", u"one\ntwo", u"\\\\.\\mailslot\\Office\\x");
  const std::vector<unsigned char> b = Bytes(r);
  ASSERT_EQ(b.size(), 1660u);
  EXPECT_EQ(At<int32_t>(b, 0), 1660);
  EXPECT_EQ(At<int32_t>(b, 4), 0);
  EXPECT_EQ(At<uint32_t>(b, 8), 0x50011u);
  EXPECT_EQ(At<uint32_t>(b, 12), 0u);  // list mode clear
  EXPECT_EQ(At<uint32_t>(b, 16), 0u);
  EXPECT_EQ(At<char16_t>(b, 20), u'C');
  EXPECT_EQ(At<char16_t>(b, 26), 0);
  EXPECT_EQ(At<char16_t>(b, 540), u'o');
  EXPECT_EQ(At<char16_t>(b, 546), u'\n');
  EXPECT_EQ(At<char16_t>(b, 1140), u'\\');
  // Every byte no field fills is zero.
  size_t nonZero = 0;
  for (size_t i = 0; i < b.size(); ++i) nonZero += b[i] != 0;
  EXPECT_EQ(nonZero, 2u /*size*/ + 2u /*style*/ + 3u + 7u + 21u /*the texts' low bytes*/);
}

TEST(PopupRecord, TextsAreCutToTheirFields) {
  struct Case {
    size_t captionChars, textChars, pathChars;
    size_t captionKept, textKept, pathKept;
  };
  for (const Case& c : {Case{259, 299, 259, 259, 299, 259}, Case{260, 300, 260, 259, 299, 259},
                        Case{0, 0, 0, 0, 0, 0}, Case{1000, 1000, 1000, 259, 299, 259}}) {
    const std::u16string caption(c.captionChars, u'c'), text(c.textChars, u't'), path(c.pathChars, u'p');
    const PopupMailslotRecord r = zv::popup::MakeRecord(1, caption, text, path);
    auto got = zv::popup::ReadRecord(&r, sizeof r);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->caption.size(), c.captionKept) << c.captionChars;
    EXPECT_EQ(got->text.size(), c.textKept) << c.textChars;
    EXPECT_EQ(got->replyPath.size(), c.pathKept) << c.pathChars;
    EXPECT_EQ(r.szCaption[259], 0);
    EXPECT_EQ(r.szText[299], 0);
    EXPECT_EQ(r.szReplyPath[259], 0);
  }
}

TEST(PopupRecord, ReaderRefusesOtherSizes) {
  PopupMailslotRecord r = zv::popup::MakeRecord(0x30, u"A", u"B", u"\\\\.\\mailslot\\C");
  std::vector<unsigned char> b = Bytes(r);
  EXPECT_TRUE(zv::popup::ReadRecord(b.data(), b.size()));
  EXPECT_FALSE(zv::popup::ReadRecord(b.data(), 1659));
  b.push_back(0);
  EXPECT_FALSE(zv::popup::ReadRecord(b.data(), b.size()));
  b.pop_back();
  for (int32_t size : {0, 1659, 1661, -1660}) {
    std::memcpy(b.data(), &size, 4);
    EXPECT_FALSE(zv::popup::ReadRecord(b.data(), b.size())) << size;
  }
  // Fields without a NUL end at the end of the field.
  std::memset(&r, 0x41, sizeof r);
  r.lSize = 1660;
  auto got = zv::popup::ReadRecord(&r, sizeof r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->caption.size(), 260u);
  EXPECT_EQ(got->text.size(), 300u);
  EXPECT_EQ(got->replyPath.size(), 260u);
}

// The popup manager reads one flags byte at 12; the bytes up to the caption
// are not read, whatever they hold.
TEST(PopupRecord, OnlyTheFlagsByteIsRead) {
  const PopupMailslotRecord r = zv::popup::MakeRecord(0x40, u"A", u"B", u"\\\\.\\mailslot\\C");
  std::vector<unsigned char> b = Bytes(r);
  for (size_t i = 13; i < 20; ++i) b[i] = 0xFF;
  for (const unsigned char flags : {0x00, 0x01}) {
    b[12] = flags;
    auto got = zv::popup::ReadRecord(b.data(), b.size());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bFlags, flags);
    EXPECT_EQ((got->bFlags & kPopupListMode) != 0, flags == 0x01);
  }
}

TEST(PopupRecord, OnlyLocalMailslotsTakeAnswers) {
  EXPECT_TRUE(zv::popup::IsLocalMailslotPath(u"\\\\.\\mailslot\\Office\\1.2.3.4"));
  EXPECT_TRUE(zv::popup::IsLocalMailslotPath(u"\\\\.\\MAILSLOT\\Office"));
  for (const char16_t* p : {u"", u"\\\\.\\mailslot\\", u"\\\\srv\\mailslot\\Office", u"C:\\Windows\\x",
                            u"\\\\.\\pipe\\Office", u"\\\\*\\mailslot\\Office"})
    EXPECT_FALSE(zv::popup::IsLocalMailslotPath(p)) << U8(p);
}

// The names of the Part's printers, and of the connections of a server.
TEST(PopupRecord, MailslotNames) {
  struct Case {
    const char* name;
    PrinterNames names;
    std::optional<std::u16string> dsSpooler;  // the DsSpooler value
    std::u16string shortName, reply, target;
    std::u16string dsKey;  // the key asked for, empty when none
  };
  const std::u16string kSlot = u"\\\\.\\mailslot\\";
  const std::u16string kPm = u"\\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\";
  const std::u16string kCsr = u"\\\\CSR|srv\\{1234-AB}";
  const Case cases[] = {
      {"local printer", {u"Office", u"", true, std::nullopt, u"Office", true, std::nullopt}, std::nullopt,
       u"Office", kSlot + u"Office", kPm + u"Office", u""},
      {"connection", {u"\\\\srv\\Office", u"", true, u"\\\\srv", u"\\\\srv\\Office", true, u"\\\\srv"},
       std::nullopt, u"Office", kSlot + u"\\\\srv\\Office", kPm + u"\\\\srv\\Office", u""},
      {"no level-4 information", {u"Office", u"", false, std::nullopt, u"", true, std::nullopt}, std::nullopt,
       u"Office", kSlot + u"Office", kPm + u"Office", u""},
      {"no level-2 information", {u"Lab", u"", true, std::nullopt, u"Office", false, std::nullopt}, std::nullopt,
       u"Office", kSlot + u"Office", kPm + u"Lab", u""},
      {"client-side rendering, connection name", {u"P", u"Floor 2", true, u"\\\\CSR|srv", kCsr, true, std::nullopt},
       std::nullopt, u"Floor 2", kSlot + u"\\\\srv\\Floor 2", kPm + u"Floor 2", u""},
      {"client-side rendering, DsSpooler name", {u"P", u"", true, u"\\\\CSR|srv", kCsr, true, std::nullopt},
       u"srv\\Floor 3", u"Floor 3", kSlot + u"\\\\srv\\Floor 3", kPm + u"Floor 3",
       u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print "
       u"Provider\\Servers\\srv\\Printers\\{1234-AB}\\DsSpooler"},
      {"server-side rendering, no DsSpooler key", {u"P", u"", true, u"\\\\SSR|srv", u"\\\\SSR|srv\\{9}", false,
       std::nullopt},
       std::nullopt, u"P", kSlot + u"\\\\SSR|srv\\P", kPm + u"P",
       u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Server Side Rendering Print "
       u"Provider\\Servers\\srv\\Printers\\{9}\\DsSpooler"},
      {"empty printer name of level 4", {u"Office", u"", true, std::nullopt, u"", true, std::nullopt},
       std::nullopt, u"Office", kSlot + u"Office", kPm + u"Office", u""},
  };
  for (const Case& c : cases) {
    std::u16string asked;
    auto reader = [&](const std::u16string& key) {
      asked = key;
      return c.dsSpooler;
    };
    const zv::popup::ReplyMailslot reply = zv::popup::ReplyMailslotName(c.names, reader, u"\\u");
    EXPECT_EQ(U8(reply.shortName), U8(c.shortName)) << c.name;
    EXPECT_EQ(U8(reply.name), U8(c.reply + u"\\u")) << c.name;
    EXPECT_EQ(U8(asked), U8(c.dsKey)) << c.name;
    EXPECT_EQ(U8(zv::popup::PopupMailslotName(c.names, reply.shortName)), U8(c.target)) << c.name;
  }
  // What a popup manager started for the printer serves.
  EXPECT_EQ(U8(zv::popup::PopupMailslotName(zv::popup::NamesOfPrinter(u"\\\\srv\\Office"), u"")), U8(kPm + u"\\\\srv\\Office"));
  EXPECT_EQ(U8(zv::popup::PopupMailslotName(zv::popup::NamesOfPrinter(u"Office"), u"")), U8(kPm + u"Office"));
}

TEST(PopupRecord, ReplyNamesAreUniqueAndFitTheRecord) {
  const std::u16string a = zv::popup::UniqueReplySuffix(12, 34, 1, 0xABCDEF0123456789ull);
  EXPECT_EQ(U8(a), "\\12.34.1.abcdef0123456789");
  EXPECT_NE(a, zv::popup::UniqueReplySuffix(12, 34, 2, 0xABCDEF0123456789ull));
  EXPECT_NE(a, zv::popup::UniqueReplySuffix(12, 35, 1, 0xABCDEF0123456789ull));
  // A long printer name leaves the distinguishing end whole.
  PrinterNames names{std::u16string(400, u'L'), u"", true, std::nullopt, std::u16string(400, u'L'), true, std::nullopt};
  const zv::popup::ReplyMailslot reply = zv::popup::ReplyMailslotName(names, nullptr, a);
  EXPECT_EQ(reply.name.size(), 259u);
  EXPECT_EQ(reply.name.compare(0, 13, u"\\\\.\\mailslot\\"), 0);
  EXPECT_EQ(reply.name.substr(reply.name.size() - a.size()), a);
}

}  // namespace
