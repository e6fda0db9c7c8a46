// The stored colour-adjustment list: reading it by the stride rule from the
// printer's data or the user's per-printer key, the older value names,
// saving, and the in-memory list the dialogs edit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "colour/color_adj_list.h"
#include "colour/color_list_store.h"
#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kLocalPrinter;

// A printer-data object on the test printer that can act as a client of a
// shared printer (values go to the user's per-printer key).
class TestPrinterData : public CPrinterData {
 public:
  // Tests switch this between calls to send reads and saves to the user's per-printer key or to
  // the printer's own data, without a second object.
  bool bClient = false;
  bool IsThisClient() override { return bClient; }
};

// The six hue shifts count up from first and fBlue is twice it, so entries built from different
// values can't be mistaken for one another. MakeEntry(2, 1, 7.5f), for example, has shifts 7.5 to
// 12.5 and fBlue 15. InitEntry runs before the assignments so that they override its values.
ColorAdjEntry MakeEntry(INT id, INT mode, FLOAT first) {
  ColorAdjEntry e;
  CColorAdjList::InitEntry(&e);
  e.nId = id;
  e.nMode = mode;
  e.nHue = 5;
  e.nSample = 1;
  e.values.nHueRotation = -90;
  for (int i = 0; i < 6; ++i) e.values.fHueShift[i] = first + static_cast<FLOAT>(i);
  e.values.fBlue = first * 2;
  return e;
}

// Entries laid out with a given stride (bytes past 92 of each slot are 0x5A).
std::vector<BYTE> Packed(const std::vector<ColorAdjEntry>& entries, size_t stride, size_t total = 0) {
  // A nonzero total replaces the computed size; with 0, four entries at stride 105 give 420 bytes.
  std::vector<BYTE> bytes(total ? total : entries.size() * stride, 0x5A);
  // Taking the smaller of stride and 92 keeps an entry from running into the next slot, and leaves
  // the 0x5A filler in place from byte 92 on.
  for (size_t i = 0; i < entries.size(); ++i)
    std::memcpy(&bytes[i * stride], &entries[i], std::min<size_t>(stride, kColorAdjEntryUsed));
  return bytes;
}

// Holds one printer-data object on the local test printer, with helpers that write raw registry
// values past ColorListStore, so that a test can set up records Save would not write. A failed
// ASSERT in SetUp keeps the test body from running.
class ColorListStoreTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(pd_.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }

  // SetUserReg takes the data before the type, SetPrinterRegData the type before the data. An
  // ASSERT in these helpers leaves only the helper: the failure is recorded, but the calling test
  // goes on.
  void PutDword(const char* name, DWORD v, bool user = false) {
    if (user)
      ASSERT_TRUE(pd_.SetUserReg(name, &v, REG_DWORD, sizeof(v)));
    else
      ASSERT_TRUE(pd_.SetPrinterRegData(name, REG_DWORD, &v, sizeof(v)));
  }
  void PutBytes(const char* name, const std::vector<BYTE>& bytes, bool user = false) {
    if (user)
      ASSERT_TRUE(pd_.SetUserReg(name, bytes.data(), REG_BINARY, static_cast<DWORD>(bytes.size())));
    else
      ASSERT_TRUE(pd_.SetPrinterRegData(name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())));
  }
  // Writes a complete record with check value 1. Tests that need a missing or zero check value, or
  // a count without entries, call PutDword and PutBytes themselves.
  void PutList(const std::vector<BYTE>& bytes, DWORD count, bool user = false, bool legacy = false) {
    PutDword(legacy ? kLegacyColorListCheckName : kColorListCheckName, 1, user);
    PutDword(legacy ? kLegacyColorListLengthName : kColorListLengthName, count, user);
    PutBytes(legacy ? kLegacyColorListName : kColorListName, bytes, user);
  }
  // Asks for the size with a null buffer, then reads. A missing value, an empty one and a failed
  // read all come back as an empty vector, which is how tests see that a value was deleted.
  std::vector<BYTE> Stored(const char* name) {
    DWORD cb = 0;
    pd_.GetPrinterRegData(name, nullptr, &cb);
    std::vector<BYTE> bytes(cb);
    if (cb == 0 || !pd_.GetPrinterRegData(name, bytes.data(), &cb)) bytes.clear();
    return bytes;
  }
  // Entry 77 is put in first so that Load has to replace the list's contents: if it appended, 77
  // would show up in the ids. The result {-100} stands for a failed Load and can't be confused
  // with a list that loaded but is empty.
  std::vector<INT> LoadedIds() {
    CColorAdjList list;
    list.Add(77, {}, 0, 0, 0, nullptr);
    if (!ColorListStore::Load(&pd_, &list)) return {-100};
    std::vector<INT> ids;
    for (const ColorAdjEntry& e : list.Entries()) ids.push_back(e.nId);
    return ids;
  }

  TestPrinterData pd_;
};

// Which stored forms make a usable list, and which entries they give.
TEST_F(ColorListStoreTest, StrideRuleDecidesWhatIsReadable) {
  // The third entry has id -1, which loading drops; that is why a fully readable record gives {0,
  // 1, 3}.
  const std::vector<ColorAdjEntry> four = {MakeEntry(0, 3, 0), MakeEntry(1, 1, 1), MakeEntry(-1, 1, 2),
                                           MakeEntry(3, 3, 3)};
  // The stride is the byte count divided by the stored count, and must be at least the 92 bytes an
  // entry uses. 420 / 4 = 105 and 368 / 4 = 92 are readable, 416 / 5 = 83 is not. With 416 / 2 =
  // 208 the reader lands on offsets 0 and 208, the first and third entries, and the third is
  // dropped for its id.
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    DWORD count;
    DWORD check;
    std::vector<INT> ids;  // {-100}: no usable list
  } cases[] = {
      {"saved stride 104", Packed(four, 104), 4, 1, {0, 1, 3}},
      {"stride 105 (420 bytes)", Packed(four, 105), 4, 1, {0, 1, 3}},
      {"stride 92", Packed(four, 92), 4, 1, {0, 1, 3}},
      {"count 5 over 416 bytes (stride 83)", Packed(four, 104), 5, 1, {-100}},
      {"count 0", Packed(four, 104), 0, 1, {-100}},
      {"check value 0", Packed(four, 104), 4, 0, {-100}},
      {"count 2 over 416 bytes (stride 208: entries 0 and 2)", Packed(four, 104), 2, 1, {0}},
  };
  // Each pass overwrites all three values, so no case depends on the one before it.
  for (const Case& c : cases) {
    PutDword(kColorListCheckName, c.check);
    PutDword(kColorListLengthName, c.count);
    PutBytes(kColorListName, c.bytes);
    EXPECT_EQ(LoadedIds(), c.ids) << c.what;
  }
}

TEST_F(ColorListStoreTest, EntriesAtOddStridesKeepTheirValues) {
  const ColorAdjEntry want = MakeEntry(2, 1, 7.5f);
  // The wanted entry comes last, at 3 x 105 = 315, which is not a multiple of 4. A reader that
  // assumed 104-byte slots would start three bytes early and get wrong values.
  PutList(Packed({MakeEntry(0, 3, 0), MakeEntry(1, 3, 0), MakeEntry(5, 3, 0), want}, 105), 4);
  ColorAdjEntry got;
  // The fill pattern makes an untouched nId read as 0x11111111, which the second half of the test
  // relies on.
  std::memset(&got, 0x11, sizeof(got));
  ASSERT_TRUE(ColorListStore::FindEntry(&pd_, 2, &got));
  EXPECT_EQ(std::memcmp(&got, &want, kColorAdjEntryUsed), 0) << "the entry at offset 315";

  // An id no entry carries: read, and the caller's entry stays as it was.
  std::memset(&got, 0x11, sizeof(got));
  // True means that a usable list was read, not that the id was found. Callers have to set up the
  // entry beforehand to tell the two apart.
  ASSERT_TRUE(ColorListStore::FindEntry(&pd_, 9, &got));
  EXPECT_EQ(got.nId, 0x11111111);
}

TEST_F(ColorListStoreTest, NothingStoredFailsAndLeavesTheCallerAlone) {
  CColorAdjList list;
  // This entry has to survive the failed Load: the list may be changed only once a stored one has
  // been read.
  ASSERT_TRUE(list.Add(3, {}, 1, 0, 0, nullptr));
  EXPECT_FALSE(ColorListStore::Load(&pd_, &list));
  EXPECT_EQ(list.GetCount(), 1);
  ColorAdjEntry e{};
  e.nId = 42;
  EXPECT_FALSE(ColorListStore::FindEntry(&pd_, 0, &e));
  EXPECT_EQ(e.nId, 42);
  EXPECT_FALSE(ColorListStore::Load(nullptr, &list));

  // The plug-ins' check value and count without entries are no list either.
  PutDword(kColorListCheckName, 1);
  PutDword(kColorListLengthName, 4);
  EXPECT_FALSE(ColorListStore::Load(&pd_, &list));
}

TEST_F(ColorListStoreTest, OlderNamesAreReadAndASaveReplacesThem) {
  // Only the older names exist at this point, so the ids below can come only from the fallback to
  // them.
  PutList(Packed({MakeEntry(1, 3, 0), MakeEntry(2, 3, 0)}, 104), 2, false, true);
  EXPECT_EQ(LoadedIds(), (std::vector<INT>{1, 2}));

  CColorAdjList list;
  ASSERT_TRUE(ColorListStore::Load(&pd_, &list));
  ASSERT_TRUE(ColorListStore::Save(&pd_, list));
  // Saving moves the record to the current names and removes all three older values, not just the
  // entries.
  for (const char* old : {kLegacyColorListCheckName, kLegacyColorListLengthName, kLegacyColorListName})
    EXPECT_TRUE(Stored(old).empty()) << old;
  // Two entries at the saved stride of 104 bytes.
  EXPECT_EQ(Stored(kColorListName).size(), 208u);
  EXPECT_EQ(LoadedIds(), (std::vector<INT>{1, 2}));
}

TEST_F(ColorListStoreTest, SaveWritesCountCheckAndZeroPaddedEntries) {
  CColorAdjList list;
  PDMAIN pd{};
  // Besides filling the list, this writes the default mode and sample into pd, which is checked
  // further down.
  ASSERT_TRUE(ColorListStore::CreateDefaultList(&pd, &list));
  ASSERT_EQ(list.GetCount(), 4);
  ASSERT_TRUE(ColorListStore::Save(&pd_, list));
  // DWORDs are stored with the low byte first, so a count of 4 reads as 4, 0, 0, 0.
  EXPECT_EQ(Stored(kColorListLengthName), (std::vector<BYTE>{4, 0, 0, 0}));
  EXPECT_EQ(Stored(kColorListCheckName), (std::vector<BYTE>{1, 0, 0, 0}));
  const std::vector<BYTE> bytes = Stored(kColorListName);
  ASSERT_EQ(bytes.size(), 416u);
  for (int i = 0; i < 4; ++i) {
    ColorAdjEntry e;
    std::memcpy(&e, &bytes[i * 104], sizeof(e));
    EXPECT_EQ(e.nId, i);
    EXPECT_EQ(e.nMode, 3);
    EXPECT_EQ(e.nSample, 2);
    EXPECT_NEAR(e.fHuePoints[5], 243.3333, 0.01);
    // Bytes 92 to 103 of each slot lie past the used part and must be stored as zeros, whatever
    // the entry in memory holds there.
    for (int k = 92; k < 104; ++k) EXPECT_EQ(bytes[i * 104 + k], 0) << "entry " << i << " byte " << k;
  }
  // The low two bits hold the mode and the next three the hue, so 3 means mode 3 with hue 0.
  EXPECT_EQ(pd.ColorAdj.dwMode & 0x1F, 3u);
  EXPECT_EQ(pd.ColorAdj.nSample, 2);

  // An empty list writes nothing and leaves the stored record.
  CColorAdjList empty;
  // Refusing an empty list means a caller can't clear the stored record by saving one.
  EXPECT_FALSE(ColorListStore::Save(&pd_, empty));
  EXPECT_EQ(Stored(kColorListName).size(), 416u);
}

TEST_F(ColorListStoreTest, ClientsUseTheirOwnKeyFirst) {
  PutList(Packed({MakeEntry(1, 3, 0)}, 104), 1);
  pd_.bClient = true;
  EXPECT_EQ(LoadedIds(), (std::vector<INT>{1})) << "nothing per user: the printer's list";

  // Only a count per user: the per-user entries, without a check value.
  PutDword(kColorListLengthName, 2, true);
  PutBytes(kColorListName, Packed({MakeEntry(2, 3, 0), MakeEntry(3, 3, 0)}, 104), true);
  EXPECT_EQ(LoadedIds(), (std::vector<INT>{2, 3}));

  // A per-user check value of 0 is no list, whatever the printer holds.
  PutDword(kColorListCheckName, 0, true);
  EXPECT_EQ(LoadedIds(), (std::vector<INT>{-100}));

  // A client's save goes to its own key.
  CColorAdjList list;
  ASSERT_TRUE(list.Add(9, {}, 1, 0, 0, nullptr));
  // The save also has to replace the check value of 0 written above, otherwise the next load would
  // still find no list.
  ASSERT_TRUE(ColorListStore::Save(&pd_, list));
  EXPECT_EQ(LoadedIds(), (std::vector<INT>{9}));
  pd_.bClient = false;
  // The printer's own record still holds entry 1, so the client's save did not touch it.
  EXPECT_EQ(LoadedIds(), (std::vector<INT>{1}));
}

// A printer-data object whose writes fail.
class ReadOnlyPrinterData : public TestPrinterData {
 public:
  // Both write routes are overridden because Save picks one by IsThisClient; the test below tries
  // each in turn.
  bool SetPrinterReg(LPCSTR, DWORD, LPCVOID, DWORD, HANDLE) override { return false; }
  bool SetUserReg(LPCSTR, LPCVOID, DWORD, DWORD) override { return false; }
};

TEST_F(ColorListStoreTest, FailedWritesAreReported) {
  ReadOnlyPrinterData ro;
  ASSERT_TRUE(ro.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  CColorAdjList list;
  ASSERT_TRUE(list.Add(0, {}, 3, 0, 2, nullptr));
  EXPECT_FALSE(ColorListStore::Save(&ro, list));
  ro.bClient = true;
  EXPECT_FALSE(ColorListStore::Save(&ro, list));
}

// A printer-data object whose writes succeed until a given number of them
// has been made; every later one fails.
class FailingPrinterData : public TestPrinterData {
 public:
  // Counts attempts, not successes: the decrement happens before the base call, and refused calls
  // lower it further. With 1, the first write goes through and every later one is refused,
  // including any that tries to put old values back through these two functions.
  int nWritesLeft = 0;
  bool SetPrinterReg(LPCSTR pszName, DWORD dwType, LPCVOID pData, DWORD cb, HANDLE h) override {
    return nWritesLeft-- > 0 && TestPrinterData::SetPrinterReg(pszName, dwType, pData, cb, h);
  }
  bool SetUserReg(LPCSTR pszName, LPCVOID pData, DWORD dwType, DWORD cb) override {
    return nWritesLeft-- > 0 && TestPrinterData::SetUserReg(pszName, pData, dwType, cb);
  }
};

// A save that fails after 0, 1 or 2 of its three writes keeps the stored
// list, under the current names or only under the older ones, whole.
TEST_F(ColorListStoreTest, ASaveThatFailsHalfwayKeepsTheStoredList) {
  for (const bool bLegacy : {false, true}) {
    for (int nWrites = 0; nWrites < 3; ++nWrites) {
      const std::string what = std::string(bLegacy ? "older names" : "current names") + ", failing after " +
                               std::to_string(nWrites) + " writes";
      // Clears both sets of names, since a record left by an earlier pass could satisfy the checks
      // of this one.
      for (const char* name : {kColorListCheckName, kColorListLengthName, kColorListName, kLegacyColorListCheckName,
                               kLegacyColorListLengthName, kLegacyColorListName})
        pd_.DeletePrinterRegData(name);
      // Stored through pd_, whose writes are not limited, so the starting record is always
      // complete.
      PutList(Packed({MakeEntry(1, 3, 0), MakeEntry(2, 3, 0)}, 104), 2, false, bLegacy);

      FailingPrinterData failing;
      ASSERT_TRUE(failing.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
      failing.nWritesLeft = nWrites;
      CColorAdjList list;
      // Four new entries against two stored ones make a partial save visible. A count of 4 over
      // the old 208 bytes, for instance, would give a stride of 52 and no usable list.
      for (INT id : {5, 6, 7, 8}) ASSERT_TRUE(list.Add(id, {}, 1, 0, 0, nullptr));
      EXPECT_FALSE(ColorListStore::Save(&failing, list)) << what;

      // Read back through pd_. In the older-names pass this also shows that a half-written current
      // record does not hide the older one.
      EXPECT_EQ(LoadedIds(), (std::vector<INT>{1, 2})) << what;
      if (bLegacy) {
        // The older values may be deleted only after every new one has been written.
        EXPECT_EQ(Stored(kLegacyColorListName).size(), 208u) << what;
        EXPECT_EQ(Stored(kLegacyColorListLengthName), (std::vector<BYTE>{2, 0, 0, 0})) << what;
        EXPECT_EQ(Stored(kLegacyColorListCheckName), (std::vector<BYTE>{1, 0, 0, 0})) << what;
      } else {
        EXPECT_EQ(Stored(kColorListName).size(), 208u) << what;
        EXPECT_EQ(Stored(kColorListLengthName), (std::vector<BYTE>{2, 0, 0, 0})) << what;
      }
    }
  }
}

TEST(ColorAdjList, CursorAddRemoveFindAndCopy) {
  CColorAdjList list;
  // Negative ids are refused, in line with loading, which drops them.
  EXPECT_FALSE(list.Add(-1, {}, 0, 0, 0, nullptr));
  EXPECT_FALSE(list.RemoveCurrent());
  ASSERT_TRUE(list.Add(1, {}, 0, 0, 0, nullptr));
  ASSERT_TRUE(list.Add(3, {}, 0, 0, 0, nullptr));
  // With the cursor back on entry 1, the next Add inserts behind it and not at the end, giving 1,
  // 2, 3.
  list.MoveFirst();
  ASSERT_TRUE(list.Add(2, {}, 0, 0, 0, nullptr));  // after the cursor
  std::vector<INT> ids;
  for (const ColorAdjEntry& e : list.Entries()) ids.push_back(e.nId);
  EXPECT_EQ(ids, (std::vector<INT>{1, 2, 3}));

  // A failed Find still moves the cursor, so a caller that needs its old position must look it up
  // again.
  EXPECT_FALSE(list.Find(7));
  ColorAdjEntry e;
  ASSERT_TRUE(list.GetCurrent(&e));
  EXPECT_EQ(e.nId, 1) << "a failed find leaves the cursor on the first entry";
  ASSERT_TRUE(list.Find(3));
  EXPECT_TRUE(list.IsLast());
  ASSERT_TRUE(list.RemoveCurrent());
  ASSERT_TRUE(list.GetCurrent(&e));
  EXPECT_EQ(e.nId, 2) << "removing the last entry moves the cursor back";

  // CopyFrom has to carry over the mode and the cursor as well as the entries: the copy's current
  // entry is 2, not the first one.
  list.SetMode(5);
  CColorAdjList copy;
  ASSERT_TRUE(copy.CopyFrom(list));
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetMode(), 5u);
  ASSERT_TRUE(copy.GetCurrent(&e));
  EXPECT_EQ(e.nId, 2);
  copy.RemoveAll();
  EXPECT_FALSE(copy.GetCurrent(&e));
}

}  // namespace

namespace {

TEST(ColorAdjEntryHelpers, CopyTakesTheSettingsAndNoLinkAndFreeLeavesTheEntry) {
  ColorAdjEntry source = MakeEntry(3, 1, 2.5f);
  // The link bytes of source and copy get different nonzero fills, so zeros afterwards can only
  // come from CopyEntry clearing them.
  std::memset(source.abLink, 0xA5, sizeof source.abLink);
  ColorAdjEntry copy;
  std::memset(&copy, 0x77, sizeof copy);
  CColorAdjList::CopyEntry(&copy, &source);
  EXPECT_EQ(std::memcmp(&copy, &source, offsetof(ColorAdjEntry, abLink)), 0);
  for (BYTE b : copy.abLink) EXPECT_EQ(b, 0);
  // Missing entries: nothing happens.
  CColorAdjList::CopyEntry(nullptr, &source);
  CColorAdjList::CopyEntry(&copy, nullptr);
  const ColorAdjEntry before = copy;
  // FreeEntry must not change a single byte, link included, so the whole structure is compared.
  CColorAdjList::FreeEntry(&copy);
  EXPECT_EQ(std::memcmp(&copy, &before, sizeof copy), 0);
}

}  // namespace
