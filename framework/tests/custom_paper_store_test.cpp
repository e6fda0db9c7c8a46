// The custom paper list's node chains and writers: where each writer writes
// (printer data, the user's branch, nowhere), the record forms and sizes, the
// order of the two values, failed writes, and what the one reader reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "custom_paper_store_fake.h"
#include "framework/custom_paper_store.h"

namespace {

using cpstest::CStorePrinterData;

// The record starts zeroed and strncpy copies at most sizeof - 1 bytes, so a long name is cut but
// still ends in a zero. The zero bytes after the name also matter to WrittenRecordsReadBack, which
// compares whole records with memcmp.
CPSRecord Rec(const char* name, int32_t w, int32_t l, int32_t unit, int32_t sel = 0) {
  CPSRecord r{};
  std::strncpy(r.szName, name, sizeof(r.szName) - 1);
  r.nWidth = w;
  r.nLength = l;
  r.nUnit = unit;
  r.bSelected = sel;
  return r;
}

// The name length is in UTF-16 units while memcpy takes bytes, hence the factor 2. At most 31
// units are copied, so the zero left by the initialisation ends the name.
CPSRecordW RecW(const std::u16string& name, int32_t w, int32_t l, int32_t unit, int32_t sel = 0) {
  CPSRecordW r{};
  std::memcpy(r.wszName, name.data(), 2 * std::min<size_t>(name.size(), 31));
  r.nWidth = w;
  r.nLength = l;
  r.nUnit = unit;
  r.bSelected = sel;
  return r;
}

// This has to return void because ASSERT_NE returns from the function on failure; the calling test
// then carries on with a shorter chain. Entry i is 1000 + i by 2000 + i in unit 2, and the second
// entry is the selected one.
void FillNarrow(CPSNode* head, int n) {
  for (int i = 0; i < n; ++i)
    ASSERT_NE(CpsAppend(head, Rec(("Size_" + std::to_string(i)).c_str(), 1000 + i, 2000 + i, 2, i == 1)), nullptr);
}

// Entry 0 is Khổ_A with length 11000, entry 1 is Khổ_B with length 11001, and so on; the first one
// is selected. The names hold a letter outside ASCII, so reading this list into a narrow chain
// needs a real conversion.
void FillWide(CPSNodeW* head, int n) {
  for (int i = 0; i < n; ++i) {
    std::u16string name = u"Khổ_";
    name += static_cast<char16_t>(u'A' + i);
    ASSERT_NE(CpsAppend(head, RecW(name, 8500, 11000 + i, 0, i == 0)), nullptr);
  }
}

// Owns a PDMAIN that is all zero apart from the per-user flag, so a reader handed it sees no other
// option set. The flag has to agree with the perUser argument given to the writer, or reader and
// writer would look in different places.
struct Main {
  std::unique_ptr<PDMAIN> p = std::make_unique<PDMAIN>();
  explicit Main(bool perUser) {
    std::memset(p.get(), 0, sizeof(PDMAIN));
    p->bCustomSizesPerUser = perUser ? 1 : 0;
  }
};

}  // namespace

TEST(CustomPaperStore, ChainOperations) {
  // The head is an anchor on the stack that holds no entry itself: a new head counts 0, and index
  // 0 is the first node appended behind it.
  CPSNode head;
  EXPECT_EQ(CpsCount(&head), 0u);
  EXPECT_EQ(CpsNth(&head, 0), nullptr);
  FillNarrow(&head, 3);
  ASSERT_EQ(CpsCount(&head), 3u);
  EXPECT_STREQ(CpsNth(&head, 0)->rec.szName, "Size_0");
  EXPECT_STREQ(CpsNth(&head, 2)->rec.szName, "Size_2");
  EXPECT_EQ(CpsNth(&head, 3), nullptr);
  // A null head is refused with a null result. The cast gives the argument the narrow node type,
  // which a bare nullptr does not carry.
  EXPECT_EQ(CpsAppend(static_cast<CPSNode*>(nullptr), Rec("x", 1, 1, 2)), nullptr);
  // CpsFree releases the nodes behind the head and resets pNext, so the head is an empty chain
  // again and can still be counted.
  CpsFree(&head);
  EXPECT_EQ(head.pNext, nullptr);
  EXPECT_EQ(CpsCount(&head), 0u);

  CPSNodeW headW;
  FillWide(&headW, 2);
  EXPECT_EQ(CpsCount(&headW), 2u);
  EXPECT_EQ(CpsNth(&headW, 1)->rec.nLength, 11001);
  CpsFree(&headW);
  EXPECT_EQ(headW.pNext, nullptr);
}

// Where the writers write, how much, in which order, and what they answer.
TEST(CustomPaperStore, WritersByPlace) {
  // ok is the writer's answer, log the expected writes in order, and cbData the size of JtCPSData
  // in the place examined. A narrow record takes 48 bytes and a wide one 80, so 20 entries give
  // 960 or 1600 bytes and 3 entries give 144 or 240.
  struct Case {
    const char* name;
    bool wide, client, perUser, handle;
    int entries;
    bool ok;
    std::vector<std::string> log;
    size_t cbData;
  } cases[] = {
      {"20 narrow in the printer data", false, false, false, true, 20, true,
       {"printer:JtCPSData", "printer:JtCPSCount"}, 960},
      {"20 wide in the printer data", true, false, false, true, 20, true,
       {"printer:JtCPSData", "printer:JtCPSCount"}, 1600},
      {"client with per-user sizes: only the user's branch", false, true, true, true, 3, true,
       {"user:JtCPSData", "user:JtCPSCount"}, 144},
      {"wide, client with per-user sizes", true, true, true, true, 3, true, {"user:JtCPSData", "user:JtCPSCount"}, 240},
      {"client without the option: nothing to write", false, true, false, true, 3, true, {}, 0},
      {"wide client without the option: nothing to write", true, true, false, true, 3, true, {}, 0},
      {"no write permission: nothing written, false", false, false, false, false, 3, false, {}, 0},
      {"per-user option on a server is the printer data", false, false, true, true, 1, true,
       {"printer:JtCPSData", "printer:JtCPSCount"}, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStorePrinterData pd;
    pd.bClient = c.client;
    pd.bHandle = c.handle;
    bool ok;
    if (c.wide) {
      CPSNodeW head;
      FillWide(&head, c.entries);
      ok = SaveCPSListW(&pd, c.perUser, &head, c.entries);
      CpsFree(&head);
    } else {
      CPSNode head;
      FillNarrow(&head, c.entries);
      ok = SaveCPSList(&pd, c.perUser, &head, c.entries);
      CpsFree(&head);
    }
    // Writing nothing has two meanings: a client without the per-user option answers true, while a
    // missing full-access handle answers false.
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(pd.log, c.log);
    // The user's branch is the target only when the process is a client and the option is set. In
    // the cases that write nothing this picks the printer data, which must then still be empty.
    const auto& store = (c.client && c.perUser) ? pd.user : pd.printer;
    EXPECT_EQ(pd.DataSize(store), c.cbData);
    // With no write expected there is no stored count, and Count would answer its 0xDEAD marker.
    if (!c.log.empty()) {
      EXPECT_EQ(pd.Count(store), static_cast<DWORD>(c.entries));
    }
  }
}

// A failed write answers false and never leaves a count naming records that
// were not written.
TEST(CustomPaperStore, FailedWritesAnswerFalseAndLeaveTheCount) {
  struct Case {
    const char* name;
    bool client;
    const char* refusePrinter;
    const char* refuseUser;
    DWORD countAfter;  // the stored count after the save (0xDEAD: none)
  } cases[] = {
      {"data refused: the old count stays", false, "JtCPSData", "", 2},
      {"count refused after the data", false, "JtCPSCount", "", 2},
      {"every printer write refused", false, "*", "", 2},
      {"user branch refuses the data", true, "", "JtCPSData", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStorePrinterData pd;
    pd.bClient = c.client;
    CPSNode old;
    FillNarrow(&old, 2);
    // A good save of two entries comes first, while no write is refused yet; that is where the
    // expected count of 2 comes from. Passing c.client as the per-user flag sends the client row
    // to the user's branch.
    ASSERT_TRUE(SaveCPSList(&pd, c.client, &old, 2));
    CpsFree(&old);
    pd.refusePrinter = c.refusePrinter;
    pd.refuseUser = c.refuseUser;
    CPSNode head;
    FillNarrow(&head, 5);
    // Both writers run against the same store, so the count checked below has survived two failed
    // saves. When just the count is refused, the data may already hold the five new records, and
    // the old count of 2 still names records that exist.
    EXPECT_FALSE(SaveCPSList(&pd, c.client, &head, 5));
    CPSNodeW headW;
    FillWide(&headW, 5);
    EXPECT_FALSE(SaveCPSListW(&pd, c.client, &headW, 5));
    CpsFree(&head);
    CpsFree(&headW);
    EXPECT_EQ(pd.Count(c.client ? pd.user : pd.printer), c.countAfter);
  }
}

TEST(CustomPaperStore, EmptyListWritesTheCountAloneAndStaleDataReadsAsNoList) {
  CStorePrinterData pd;
  CPSNode head;
  FillNarrow(&head, 2);
  ASSERT_TRUE(SaveCPSList(&pd, false, &head, 2));
  // Drops the two writes of the first save, so the log below shows what the empty save does on its
  // own.
  pd.log.clear();
  // The count argument decides, not the chain, which still has two nodes here. The answer is false
  // even though the count write goes through.
  EXPECT_FALSE(SaveCPSList(&pd, false, &head, 0)) << "nothing was written out";
  EXPECT_EQ(pd.log, std::vector<std::string>{"printer:JtCPSCount"});
  EXPECT_EQ(pd.Count(pd.printer), 0u);
  EXPECT_EQ(pd.DataSize(pd.printer), 96u) << "the data keeps its bytes";
  CPSNode loaded;
  // The 96 bytes left over are two old records of 48; with a count of 0 they are ignored. Loading
  // still answers true and gives an empty chain.
  EXPECT_TRUE(LoadCPSList(&pd, nullptr, &loaded));
  EXPECT_EQ(CpsCount(&loaded), 0u);

  pd.refusePrinter = "*";
  EXPECT_FALSE(SaveEmptyCPSList(&pd, false));
  pd.refusePrinter.clear();
  pd.bClient = true;
  pd.log.clear();
  // Unlike SaveCPSList with a count of 0, this answers true once the zero count is stored. On a
  // client with per-user sizes it goes to the user's branch.
  EXPECT_TRUE(SaveEmptyCPSList(&pd, true));
  EXPECT_EQ(pd.log, std::vector<std::string>{"user:JtCPSCount"});
  CpsFree(&head);
}

// What the writers write, the one reader reads back record for record; an
// inch entry converts to tenths of a millimetre with rounding.
TEST(CustomPaperStore, WrittenRecordsReadBack) {
  for (bool client : {false, true}) {
    SCOPED_TRACE(client ? "client, per user" : "printer data");
    CStorePrinterData pd;
    pd.bClient = client;
    // The flag matches the writer's perUser argument. In the client round the printer data stays
    // empty, so the entries can only come from the user's branch.
    Main main(client);
    CPSNode head;
    ASSERT_NE(CpsAppend(&head, Rec("Letter-ish", 8500, 11000, 0, 1)), nullptr);
    ASSERT_NE(CpsAppend(&head, Rec("Card", 1000, 1480, 2)), nullptr);
    ASSERT_TRUE(SaveCPSList(&pd, client, &head, 2));
    CustomPaperList list;
    ASSERT_TRUE(ReadCustomPaperList(&pd, main.p.get(), 0x0409, &list));
    ASSERT_EQ(list.dwCount, 2u);
    EXPECT_FALSE(list.bWide);
    EXPECT_STREQ(list.entries[0].szName, "Letter-ish");
    EXPECT_EQ(list.entries[0].bSelected, 1);
    // Unit 0 counts thousandths of an inch: 8500 is 8.5 inches, and 8500 x 254 / 1000 gives 2159
    // tenths of a millimetre. The Card entry has unit 2, already tenths, so its 1480 comes back
    // unchanged.
    EXPECT_EQ(CustomPaperEntryTenthMm(list.entries[0], list.entries[0].nWidth), 2159);
    EXPECT_EQ(CustomPaperEntryTenthMm(list.entries[0], list.entries[0].nLength), 2794);
    EXPECT_EQ(CustomPaperEntryTenthMm(list.entries[1], list.entries[1].nLength), 1480);

    CPSNode loaded;
    ASSERT_TRUE(LoadCPSList(&pd, main.p.get(), &loaded));
    ASSERT_EQ(CpsCount(&loaded), 2u);
    for (size_t i = 0; i < 2; ++i)
      EXPECT_EQ(std::memcmp(&CpsNth(&loaded, i)->rec, &CpsNth(&head, i)->rec, sizeof(CPSRecord)), 0);
    CpsFree(&loaded);
    CpsFree(&head);
  }

  // The wide form of a Vietnamese UI: 80-byte records, read back whole; a
  // narrow chain takes the list over with converted names.
  CStorePrinterData pd;
  CPSNodeW headW;
  FillWide(&headW, 20);
  ASSERT_TRUE(SaveCPSListW(&pd, false, &headW, 20));
  EXPECT_EQ(pd.DataSize(pd.printer), 1600u);
  CPSNodeW loadedW;
  // Reading printer data works with a null PDMAIN.
  ASSERT_TRUE(LoadCPSListW(&pd, nullptr, &loadedW));
  ASSERT_EQ(CpsCount(&loadedW), 20u);
  for (size_t i = 0; i < 20; ++i)
    EXPECT_EQ(std::memcmp(&CpsNth(&loadedW, i)->rec, &CpsNth(&headW, i)->rec, sizeof(CPSRecordW)), 0);
  CPSNode narrow;
  // The same stored wide records are loaded into a narrow chain. Sizes carry over as they are, so
  // entry 3 keeps 11000 + 3, and a converted name must still fit its field with the terminator.
  ASSERT_TRUE(LoadCPSList(&pd, nullptr, &narrow));
  ASSERT_EQ(CpsCount(&narrow), 20u);
  EXPECT_EQ(CpsNth(&narrow, 3)->rec.nLength, 11003);
  EXPECT_LT(std::strlen(CpsNth(&narrow, 3)->rec.szName), 32u);
  CpsFree(&narrow);
  CpsFree(&loadedW);
  CpsFree(&headW);
}

// A shorter chain than the count leaves zeroed records at the end.
TEST(CustomPaperStore, ShortChainLeavesZeroedRecords) {
  CStorePrinterData pd;
  CPSNode head;
  FillNarrow(&head, 1);
  // The count sets the size of the data, not the chain: 3 records of 48 bytes make 144, of which
  // one node fills the first 48.
  ASSERT_TRUE(SaveCPSList(&pd, false, &head, 3));
  ASSERT_EQ(pd.DataSize(pd.printer), 144u);
  // The size check above has to come first: operator[] would insert an empty value if the name
  // were absent, and data.begin() + 48 needs at least 48 bytes.
  const std::vector<BYTE>& data = pd.printer["JtCPSData"];
  EXPECT_TRUE(std::all_of(data.begin() + 48, data.end(), [](BYTE b) { return b == 0; }));
  CpsFree(&head);
}
