// The index-tab list: its operations, block 60004 (a 16-byte private block
// header and one zlib stream of 1672-byte entries) and the bounds on what a
// stored block may bring in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "framework/tab_print.h"
#include "printer_data_model_test_support.h"
#include "vtable_slots.h"

namespace {

// Fields not set here are zero. Text goes to the first line only, cut at kTabTextChars characters;
// each takes two bytes, hence the factor 2.
TabEntry Entry(WORD wPage, BYTE bPrint = 1, const std::u16string& line1 = u"", SHORT sPosition = 1) {
  TabEntry e{};
  e.wPage = wPage;
  e.bPrint = bPrint;
  e.sPosition = sPosition;
  e.sInsertMode = 1;
  std::memcpy(e.szLine[0], line1.data(), std::min<size_t>(line1.size(), kTabTextChars) * 2);
  return e;
}

// compressBound gives the largest size the stream can have; compress2 then puts the real size in
// cb and the buffer shrinks to it. EXPECT is used because a gtest ASSERT needs a function that
// returns void.
std::vector<BYTE> Deflate(const std::vector<BYTE>& in, int level) {
  uLongf cb = compressBound(static_cast<uLong>(in.size()));
  std::vector<BYTE> out(cb);
  EXPECT_EQ(compress2(out.data(), &cb, in.data(), static_cast<uLong>(in.size()), level), Z_OK);
  out.resize(cb);
  return out;
}

// Inflates with zlib directly, so saved blocks are checked without the class's own reader. The
// output buffer of 4 << 20 bytes (4 MB) bounds what it can take; a longer result fails with
// Z_BUF_ERROR.
std::vector<BYTE> Inflate(const BYTE* p, size_t n) {
  std::vector<BYTE> out(4 << 20);
  uLongf cb = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &cb, p, static_cast<uLong>(n)), Z_OK);
  out.resize(cb);
  return out;
}

std::vector<BYTE> Records(const std::vector<TabEntry>& entries) {
  std::vector<BYTE> bytes(entries.size() * sizeof(TabEntry));
  // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
  if (!entries.empty()) std::memcpy(bytes.data(), entries.data(), bytes.size());
  return bytes;
}

// A printer-data object over a DEVMODE that holds pdMain and, when given,
// block 60004 with the payload written byte by byte from its layout.
class TabData {
 public:
  // A null pPayload leaves the block out, while an empty vector gives a block that is a bare
  // 16-byte header. The tests need both, as loading adds a block where there is none.
  explicit TabData(const std::vector<BYTE>* pPayload = nullptr) {
    std::vector<BYTE> devmode = mdtest::MakeDevMode();
    if (pPayload) {
      const size_t at = kDevModeWPublicSize + kMainBlockSize;
      // The size counts the header too: 100 bytes of payload give 116. The whole block must fit in
      // the room behind pdMain.
      const DWORD size = static_cast<DWORD>(16 + pPayload->size());
      BYTE* p = &devmode[at];
      // The signature 'JtPd' as the little-endian DWORD the header holds.
      const DWORD signature = ('J' << 24) | ('t' << 16) | ('P' << 8) | 'd';
      std::memcpy(p, &signature, 4);
      const WORD id = 60004, sub = 0, version = 346, reserved = 0;
      std::memcpy(p + 4, &id, 2);
      std::memcpy(p + 6, &sub, 2);
      std::memcpy(p + 8, &version, 2);
      std::memcpy(p + 10, &reserved, 2);
      std::memcpy(p + 12, &size, 4);
      if (!pPayload->empty()) std::memcpy(p + 16, pPayload->data(), pPayload->size());
    }
    pd.UseDevMode(devmode);
  }
  const PrivateBlockHeader* Block() { return pd.FindPrivateBlock(kBlockIdTabPrint, 0); }
  // Gives an empty vector both for a missing block and for a bare header; check Block() where the
  // difference matters.
  std::vector<BYTE> Payload() {
    const PrivateBlockHeader* b = Block();
    if (!b) return {};
    const BYTE* p = reinterpret_cast<const BYTE*>(b);
    return std::vector<BYTE>(p + 16, p + b->dwSize);
  }
  mdtest::CTestPrinterData pd;
};

// Code built against the interface finds its virtual functions by slot, so moving or inserting one
// would make it call the wrong function.
TEST(TabPrintSlots, TheFeatureSetOperationsThenThePageHookAndTheHistory) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiTabPrint, SetPrintJob),
          ZV_SLOT_OF(CApiTabPrint, DevModeChanged),
          ZV_SLOT_OF(CApiTabPrint, SetIndex),
          ZV_SLOT_OF(CApiTabPrint, GetIndex),
          ZV_SLOT_OF(CApiTabPrint, GetEventTable),
          ZV_SLOT_OF(CApiTabPrint, IsKind),
          ZV_SLOT_OF(CApiTabPrint, OnPdlEvent),
          ZV_SLOT_OF(CApiTabPrint, SetHistory),
      },
      2);
}

TEST(TabPrint, SettingsCopyKindAndHistory) {
  std::vector<BYTE> pdMain(kMainBlockSize, 0);
  // Each settings byte holds its index plus 1, with 0xEE on both sides. A copy that starts one
  // byte early gives 0xEE at index 0 instead of 1, and one that starts a byte late gives 2.
  for (size_t i = 0; i < kTabSettingsSize; ++i) pdMain[kTabSettingsOffset + i] = static_cast<BYTE>(i + 1);
  pdMain[kTabSettingsOffset - 1] = 0xEE;
  pdMain[kTabSettingsOffset + kTabSettingsSize] = 0xEE;
  const std::vector<BYTE> before = pdMain;

  CTabPrint* pTab = CTabPrint::CTabPrintFromData(pdMain.data(), nullptr);
  ASSERT_NE(pTab, nullptr);
  ASSERT_NE(pTab->Settings(), nullptr);
  EXPECT_EQ(pTab->Settings()[0], 1);
  EXPECT_EQ(pTab->Settings()[kTabSettingsSize - 1], static_cast<BYTE>(kTabSettingsSize));
  EXPECT_EQ(pTab->GetTabCount(), 0);

  INT historyA[kTabHistorySlots] = {}, historyB[kTabHistorySlots] = {};
  INT nA = 3, nB = 4;
  // The pointers are kept as passed, so the arrays and counters must outlive their use by the
  // object.
  EXPECT_EQ(pTab->SetHistory(historyA, &nA, historyB, &nB), pTab);
  EXPECT_EQ(pTab->HistoryA(), historyA);
  EXPECT_EQ(pTab->CountA(), &nA);
  EXPECT_EQ(pTab->HistoryB(), historyB);
  EXPECT_EQ(pTab->CountB(), &nB);

  // The job never dispatches events to it, and it answers no kind; the base
  // answers kind 11.
  EXPECT_EQ(pTab->GetEventTable(), nullptr);
  for (DWORD kind : {kFeatureSetKindMain, kFeatureSetKindPoster, kFeatureSetKindTabPrint, DWORD{0}})
    EXPECT_FALSE(pTab->IsKind(kind)) << kind;
  EXPECT_TRUE(pTab->CApiTabPrint::IsKind(kFeatureSetKindTabPrint));
  EXPECT_FALSE(pTab->CApiTabPrint::IsKind(kFeatureSetKindMain));
  // The caller owns the object, and deleting it through the base needs a virtual destructor there.
  // pdMain is compared afterwards, so a write made by the destructor would show too.
  delete static_cast<CApiCommonFeatureSet*>(pTab);
  EXPECT_EQ(pdMain, before);  // the copy is never written back

  CTabPrint bare;
  EXPECT_FALSE(bare.LoadSettings(nullptr));
  EXPECT_EQ(bare.Settings(), nullptr);
}

// Each case runs on a fresh CTabPrint, so the cases do not depend on their order. An ASSERT that
// fails inside a lambda leaves that lambda, and the loop goes on with the next case.
TEST(TabPrint, ListOperations) {
  struct Case {
    const char* what;
    void (*run)(CTabPrint& t);
  };
  const Case cases[] = {
      {"add appends copies in order and clears the saved flag",
       [](CTabPrint& t) {
         TabEntry a = Entry(1), b = Entry(2);
         ASSERT_TRUE(t.AddTab(&a));
         ASSERT_TRUE(t.AddTab(&b));
         a.wPage = 9;  // the list holds its own copy
         EXPECT_EQ(t.GetTabCount(), 2);
         EXPECT_EQ(t.GetTab(0)->wPage, 1);
         EXPECT_EQ(t.GetTab(1)->wPage, 2);
         EXPECT_FALSE(t.AddTab(nullptr));
         EXPECT_FALSE(t.IsSaved());
       }},
      {"remove at the count fails, the list unchanged; a negative index gets nothing",
       [](CTabPrint& t) {
         TabEntry a = Entry(1), b = Entry(2), c = Entry(3);
         t.AddTab(&a), t.AddTab(&b), t.AddTab(&c);
         EXPECT_FALSE(t.RemoveTab(3));
         EXPECT_FALSE(t.RemoveTab(-1));
         EXPECT_EQ(t.GetTabCount(), 3);
         EXPECT_EQ(t.GetTab(-1), nullptr);
         EXPECT_EQ(t.GetTab(3), nullptr);
         EXPECT_TRUE(t.RemoveTab(1));
         EXPECT_EQ(t.GetTabCount(), 2);
         // The entry behind the removed one moves up: page 3 was at index 2 and is now at index 1.
         EXPECT_EQ(t.GetTab(1)->wPage, 3);
       }},
      {"remove on an empty list fails",
       [](CTabPrint& t) {
         EXPECT_FALSE(t.RemoveTab(0));
         EXPECT_EQ(t.GetTab(0), nullptr);
       }},
      {"remove-all empties the list, which takes entries again",
       [](CTabPrint& t) {
         TabEntry a = Entry(1);
         t.AddTab(&a), t.AddTab(&a);
         t.RemoveAllTabs();
         EXPECT_EQ(t.GetTabCount(), 0);
         EXPECT_TRUE(t.AddTab(&a));
         EXPECT_EQ(t.GetTabCount(), 1);
       }},
      {"clear lets the list head go: add fails, save stores nothing",
       [](CTabPrint& t) {
         TabEntry a = Entry(1);
         t.AddTab(&a);
         t.Clear();
         EXPECT_EQ(t.GetTabCount(), 0);
         EXPECT_EQ(t.Settings(), nullptr);
         EXPECT_FALSE(t.AddTab(&a));
         TabData data;
         EXPECT_FALSE(t.SaveTabData(&data.pd));
         EXPECT_EQ(data.Block(), nullptr);
       }},
      {"a list holds at most 50 entries",
       [](CTabPrint& t) {
         TabEntry a = Entry(1);
         for (int i = 0; i < kTabMaxEntries; ++i) ASSERT_TRUE(t.AddTab(&a));
         EXPECT_FALSE(t.AddTab(&a));
         EXPECT_EQ(t.GetTabCount(), kTabMaxEntries);
       }},
      {"copy replaces every entry, also of a longer list, and the settings",
       [](CTabPrint& t) {
         TabEntry a = Entry(1), b = Entry(2);
         // Four entries here against one in the source: a copy that replaced just the first would
         // leave a count of 4.
         for (int i = 0; i < 4; ++i) t.AddTab(&a);
         CTabPrint other;
         other.AddTab(&b);
         std::vector<BYTE> pdMain(kMainBlockSize, 0x5A);
         other.LoadSettings(pdMain.data());
         EXPECT_TRUE(t.CopyFrom(&other));
         EXPECT_EQ(t.GetTabCount(), 1);
         EXPECT_EQ(t.GetTab(0)->wPage, 2);
         EXPECT_EQ(t.Settings()[0], 0x5A);
         EXPECT_FALSE(t.CopyFrom(nullptr));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTabPrint t;
    c.run(t);
  }
}

TEST(TabPrintBlock, ADevModeWithoutTheBlockGetsAnEmptyOne) {
  TabData data;
  ASSERT_EQ(data.Block(), nullptr);
  CTabPrint t;
  // A missing block is no failure: the load returns 1 and adds a block with a header and no
  // payload.
  EXPECT_EQ(t.LoadTabList(&data.pd), 1);
  EXPECT_EQ(t.GetTabCount(), 0);
  const PrivateBlockHeader* b = data.Block();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->dwSize, 16u);
  EXPECT_EQ(b->wVersion, 346);
  EXPECT_EQ(std::memcmp(&b->dwSignature, "dPtJ", 4), 0);

  // Both outputs start with other values, so null and 0 prove that ReadTabData wrote them. The
  // address of t serves as a non-null pointer and is not read through.
  BYTE* p = reinterpret_cast<BYTE*>(&t);
  DWORD cb = 77;
  t.ReadTabData(&data.pd, &p, &cb);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(cb, 0u);
}

TEST(TabPrintBlock, SaveKeepsOnlyMarkedEntriesInOrder) {
  TabData data;
  CTabPrint t;
  const TabEntry entries[] = {Entry(1, 1, u"One"), Entry(2, 0, u"Skipped"), Entry(3, 1, u"Three"),
                              Entry(4, 1, u"Four")};
  for (const TabEntry& e : entries) ASSERT_TRUE(t.AddTab(&e));
  ASSERT_TRUE(t.SaveTabData(&data.pd));
  EXPECT_TRUE(t.IsSaved());
  const std::vector<BYTE> payload = data.Payload();
  ASSERT_GE(payload.size(), 2u);
  EXPECT_EQ(payload[0], 0x78);  // a zlib stream
  // Pages 1, 3 and 4 are left, 3 * 1672 = 5016 bytes, compared byte for byte.
  EXPECT_EQ(Inflate(payload.data(), payload.size()), Records({entries[0], entries[2], entries[3]}));

  CTabPrint back;
  back.LoadTabList(&data.pd);
  ASSERT_EQ(back.GetTabCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GetTab(i)->bPrint, 1);
  EXPECT_EQ(back.GetTab(0)->wPage, 1);
  EXPECT_EQ(back.GetTab(1)->wPage, 3);
  EXPECT_EQ(back.GetTab(2)->wPage, 4);
  EXPECT_EQ(back.GetTab(1)->szLine[0][0], u'T');

  // No marked entry: a stream of zero bytes, read back as an empty list.
  CTabPrint none;
  TabEntry unmarked = Entry(1, 0);
  none.AddTab(&unmarked);
  ASSERT_TRUE(none.SaveTabData(&data.pd));
  // Saving succeeds here, yet the saved flag is clear: the return value and IsSaved differ when no
  // entry is marked.
  EXPECT_FALSE(none.IsSaved());
  const std::vector<BYTE> empty = data.Payload();
  // A zlib stream has a header and a checksum even for no data, so the payload itself is not
  // empty.
  ASSERT_FALSE(empty.empty());
  EXPECT_TRUE(Inflate(empty.data(), empty.size()).empty());
  // The object still holds three entries from the load above, so a count of 0 shows that a load
  // replaces the list instead of adding to it.
  back.LoadTabList(&data.pd);
  EXPECT_EQ(back.GetTabCount(), 0);
}

TEST(TabPrintBlock, StoredPayloadsReadBack) {
  std::vector<TabEntry> three = {Entry(5, 1, u"A"), Entry(6, 1, u"B"), Entry(7, 1, u"C")};
  std::vector<TabEntry> fiftyOne(51, Entry(2));
  for (size_t i = 0; i < fiftyOne.size(); ++i) fiftyOne[i].wPage = static_cast<WORD>(i + 1);
  std::vector<BYTE> twoAndABit = Records({Entry(8), Entry(9)});
  // 2 * 1672 + 100 = 3444 bytes: two whole entries and a rest of 100.
  twoAndABit.resize(twoAndABit.size() + 100, 0x33);
  // 0x78 0x9C is a valid zlib header, and 0xFF then opens a block of the reserved type 3, so
  // inflating fails after the header has been accepted.
  std::vector<BYTE> garbage = {0x78, 0x9C, 0xFF, 0xFF, 0x00};
  std::vector<BYTE> overMb(kTabMaxInflated + 1, 0);
  std::vector<BYTE> stream = Deflate(Records(three), 6);
  // The last four bytes of a zlib stream are its checksum; cutting five also takes a byte of the
  // compressed data.
  std::vector<BYTE> truncated(stream.begin(), stream.end() - 5);

  struct Case {
    const char* what;
    std::vector<BYTE> payload;
    int nExpected;
    WORD wFirstPage;
  };
  const Case cases[] = {
      {"an empty block", {}, 0, 0},
      {"level 1", Deflate(Records(three), 1), 3, 5},
      {"level 9", Deflate(Records(three), 9), 3, 5},
      {"a trailing part shorter than an entry is ignored", Deflate(twoAndABit, 6), 2, 8},
      {"51 entries: 50 used", Deflate(Records(fiftyOne), 6), 50, 1},
      {"a stream that does not inflate", garbage, 0, 0},
      {"a stream cut short", truncated, 0, 0},
      {"a stream inflating beyond 1 MB", Deflate(overMb, 9), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TabData data(&c.payload);
    ASSERT_NE(data.Block(), nullptr);
    CTabPrint t;
    // Loading returns 1 for broken streams too, so a caller learns of them from the count, not
    // from the result.
    EXPECT_EQ(t.LoadTabList(&data.pd), 1);
    EXPECT_EQ(t.GetTabCount(), c.nExpected);
    if (c.nExpected) {
      EXPECT_EQ(t.GetTab(0)->wPage, c.wFirstPage);
    }
  }
}

// Every page loads the list again: each load gives the list of its own
// block, also after another block, one of the same size that differs in one
// entry, or a stream that does not inflate.
TEST(TabPrintBlock, EachLoadReadsItsOwnBlock) {
  // Level 0 stores the data uncompressed, so a and b get the same size although one page number
  // differs. The two ASSERTs below hold that precondition.
  const std::vector<BYTE> a = Deflate(Records({Entry(5, 1, u"A"), Entry(6, 1, u"B")}), 0);
  const std::vector<BYTE> b = Deflate(Records({Entry(5, 1, u"A"), Entry(7, 1, u"B")}), 0);
  const std::vector<BYTE> c = Deflate(Records({Entry(9), Entry(10), Entry(11)}), 6);
  const std::vector<BYTE> garbage = {0x78, 0x9C, 0xFF, 0xFF, 0x00};
  ASSERT_EQ(a.size(), b.size());
  ASSERT_NE(a, b);
  struct Step {
    const std::vector<BYTE>* payload;
    int nExpected;
    WORD wLastPage;
  };
  // The order covers a repeat, a change to a block of equal size, a return to an earlier block,
  // and good blocks after a broken one.
  const Step steps[] = {{&a, 2, 6}, {&a, 2, 6}, {&b, 2, 7}, {&a, 2, 6}, {&c, 3, 11},
                        {&garbage, 0, 0}, {&c, 3, 11}, {&garbage, 0, 0}, {&b, 2, 7}};
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(++n);
    TabData data(step.payload);
    CTabPrint t;
    EXPECT_EQ(t.LoadTabList(&data.pd), 1);
    ASSERT_EQ(t.GetTabCount(), step.nExpected);
    if (step.nExpected) {
      // The lists a and b differ in their last entry, page 6 against 7, so the last page tells
      // them apart.
      EXPECT_EQ(t.GetTab(step.nExpected - 1)->wPage, step.wLastPage);
    }
    // A list changed after its load does not change what the next load reads.
    const TabEntry extra = Entry(99);
    t.AddTab(&extra);
  }
}

TEST(TabPrintZlib, StreamsAreBoundedByTheirInputLength) {
  std::vector<BYTE> records = Records({Entry(1, 1, u"x"), Entry(2, 1, u"y")});
  BYTE* pStream = nullptr;
  // The variable goes in as the input length and comes back as the stream length.
  DWORD cb = static_cast<DWORD>(records.size());
  ASSERT_EQ(CTabPrint::CompressData(records.data(), &pStream, &cb), 0);
  std::unique_ptr<BYTE[]> stream(pStream);
  EXPECT_EQ(Inflate(stream.get(), cb), records);

  // Only the given length is read: the stream inside a larger buffer reads,
  // and one byte short of its end it is a data error, outputs untouched.
  std::vector<BYTE> padded(stream.get(), stream.get() + cb);
  padded.resize(cb + 64, 0xAB);
  BYTE* pOut = nullptr;
  DWORD cbOut = 0;
  ASSERT_EQ(CTabPrint::DecompressData(padded.data(), cb, &pOut, &cbOut), 0);
  std::unique_ptr<BYTE[]> out(pOut);
  EXPECT_EQ(std::vector<BYTE>(pOut, pOut + cbOut), records);
  BYTE* pNone = reinterpret_cast<BYTE*>(&cb);
  DWORD cbNone = 99;
  EXPECT_EQ(CTabPrint::DecompressData(padded.data(), cb - 1, &pNone, &cbNone), Z_DATA_ERROR);
  EXPECT_EQ(pNone, reinterpret_cast<BYTE*>(&cb));
  EXPECT_EQ(cbNone, 99u);
  EXPECT_EQ(CTabPrint::CompressData(nullptr, &pNone, &cbNone), -1);
  // A stream asking for a dictionary is a data error.
  const BYTE dict[] = {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(CTabPrint::DecompressData(dict, sizeof(dict), &pNone, &cbNone), Z_DATA_ERROR);

  // Large inputs go in 16 KB chunks and come back whole.
  std::vector<BYTE> big(100000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 7 + i / 300);
  DWORD cbBig = static_cast<DWORD>(big.size());
  ASSERT_EQ(CTabPrint::CompressData(big.data(), &pStream, &cbBig), 0);
  std::unique_ptr<BYTE[]> bigStream(pStream);
  EXPECT_EQ(Inflate(bigStream.get(), cbBig), big);
}

TEST(TabPrintBlock, SavingAListThatDoesNotFitKeepsTheOldBlock) {
  // A saved list, then a DEVMODE filled up behind it: a new list too large
  // for the room left leaves the old block in place.
  TabData data;
  CTabPrint t;
  TabEntry a = Entry(1, 1, u"Kept");
  t.AddTab(&a);
  ASSERT_TRUE(t.SaveTabData(&data.pd));
  const std::vector<BYTE> kept = data.Payload();
  ASSERT_FALSE(kept.empty());
  // Fill the rest of the private area with one block.
  DEVMODEW* pDm = data.pd.GetDevModeW();
  BYTE* pArea = reinterpret_cast<BYTE*>(pDm) + pDm->dmSize;
  size_t used = 0;
  // Each block gives its length at offset 12, which leads to the next one. The walk stops at the
  // first place without the signature; a size below 16 stops it too, as a size of 0 would loop
  // forever.
  while (used + 16 <= kPrivateAreaSize) {
    DWORD size;
    std::memcpy(&size, pArea + used + 12, 4);
    if (std::memcmp(pArea + used, "dPtJ", 4) != 0 || size < 16) break;
    used += size;
  }
  ASSERT_GT(used, size_t{kMainBlockSize});
  // Leaves 40 bytes free behind the filler. Just its header is written, since the size in it is
  // what claims the room.
  const DWORD filler = static_cast<DWORD>(kPrivateAreaSize - used - 40);
  const PrivateBlockHeader header{kPrivateBlockSignature, 40000, 0, kPrivateBlockVersion, 0, filler};
  std::memcpy(pArea + used, &header, sizeof(header));

  CTabPrint big;
  for (int i = 0; i < 50; ++i) {
    TabEntry e = Entry(static_cast<WORD>(i + 1));
    // Text that does not deflate to nothing.
    for (int k = 0; k < kTabTextChars; ++k) e.szLine[0][k] = static_cast<WCHAR>(0x4E00 + (i * 977 + k * 131) % 5000);
    big.AddTab(&e);
  }
  // The call returns true although the new list is not stored, so the result does not tell whether
  // the block was replaced; the payload has to be compared.
  ASSERT_TRUE(big.SaveTabData(&data.pd));
  EXPECT_EQ(data.Payload(), kept);
  CTabPrint back;
  back.LoadTabList(&data.pd);
  ASSERT_EQ(back.GetTabCount(), 1);
  EXPECT_EQ(back.GetTab(0)->szLine[0][0], u'K');
}

}  // namespace
