// Covers, page inserts, transparency interleaving, carbon copies and chapter
// inserts of the settings object (features 8 to 11 and 15).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "settings_accessor_fixture.h"

namespace {

using accessortest::AccessorFixture;

// Shared by the cover and transparency calls, which read it as raw memory, so field order and
// sizes matter. Its flag bits are not those of pdMain: record flag 2 is stored as bit 2, value 4,
// in Cover.dwFlags.
struct CoverRecord {
  DWORD dwFlags, dwForm;
  INT nValue;
};
// Fifty 16-bit pages fill exactly 100 bytes, so dwForm lands at offset 104 without padding and the
// whole is 4 + 100 + 4 + 4 bytes.
struct InsertRecord {
  DWORD dwFlags;
  WORD wPages[50];
  DWORD dwForm;
  INT nValue;
};
static_assert(sizeof(InsertRecord) == 112);

// Pages not given stay 0, which ends the list. There is no bounds check, so pass at most 50.
InsertRecord Inserts(DWORD flags, std::initializer_list<WORD> pages, DWORD form = 0, INT value = 5) {
  InsertRecord r{};
  r.dwFlags = flags;
  size_t i = 0;
  for (WORD p : pages) r.wPages[i++] = p;
  r.dwForm = form;
  r.nValue = value;
  return r;
}

class CoverSettings : public AccessorFixture {};

// Every refusal of the three setters leaves pdMain as it was and records
// nothing.
TEST_F(CoverSettings, RefusalsAreUnrecordedAndChangeNothing) {
  Dev()->dmMediaType = 1;  // plain paper
  // The insert rows show that a page may not repeat and that a 0 may not come before a page.
  // Descending order is fine: {5, 3} is accepted further down.
  struct Case {
    const char* what;
    std::function<BOOL(CDriverControl&)> call;
  } cases[] = {
      {"back-cover printing without both covers",
       [](CDriverControl& dc) { CoverRecord r{1 | 16, 0, 3}; return dc.SetCoverMode(&r); }},
      {"cover form 2", [](CDriverControl& dc) { CoverRecord r{1 | 2, 2, 3}; return dc.SetCoverMode(&r); }},
      {"insert pages {3, 3}",
       [](CDriverControl& dc) { InsertRecord r = Inserts(1, {3, 3}); return dc.SetPageInsert(&r); }},
      {"insert pages {0, 5}",
       [](CDriverControl& dc) { InsertRecord r = Inserts(1, {0, 5}); return dc.SetPageInsert(&r); }},
      {"insert form 7",
       [](CDriverControl& dc) { InsertRecord r = Inserts(1, {5}, 7); return dc.SetPageInsert(&r); }},
      {"transparencies on plain paper",
       [](CDriverControl& dc) { CoverRecord r{1, 1, 3}; return dc.SetOhpInsert(&r); }},
  };
  for (const Case& c : cases) {
    // Copied afresh for each case, so a change is pinned on the call that made it.
    const std::vector<BYTE> before(devMode_);
    Mark();
    EXPECT_FALSE(c.call(dc_)) << c.what;
    ExpectUnrecorded(c.what);
    EXPECT_EQ(devMode_, before) << c.what;
  }
  // Transparency paper, form 0 and value 2 is refused too.
  Dev()->dmMediaType = 2;
  // Taken after the media type is changed, because that field is itself part of the compared
  // bytes.
  const std::vector<BYTE> before(devMode_);
  CoverRecord r{1, 0, 2};
  Mark();
  EXPECT_FALSE(dc_.SetOhpInsert(&r));
  ExpectUnrecorded();
  EXPECT_EQ(devMode_, before);
}

TEST_F(CoverSettings, CoversRoundTripThroughTheSelectorWords) {
  // Starts as two-sided so that the fall back to DMDUP_SIMPLEX, a side effect of switching covers
  // on, can be seen.
  Dev()->dmDuplex = 2;
  CoverRecord r{1 | 2 | 8 | 32, 1, 0x1234};
  ASSERT_TRUE(dc_.SetCoverMode(&r));
  ExpectRecorded("SetCoverMode", 0);
  EXPECT_EQ(Main().Cover.dwFlags & 7u, 1u | 4u) << "on, front and back";
  // Form 1 puts the value in wSource, one bit up, with bit 0 as the selected mark: 0x1234 becomes
  // 0x2469. Bit 0 of wMediaType must then be clear.
  EXPECT_EQ(Main().Cover.wSource, (0x1234 << 1) | 1);
  EXPECT_EQ(Main().Cover.wMediaType & 1, 0);
  EXPECT_EQ(Main().Cover.dwPrintSides & 0x7C, (8u | 32u) | 0x40) << "bit 6 from bit 3";
  EXPECT_EQ(Dev()->dmDuplex, DMDUP_SIMPLEX);

  // Filled with 99 so that a field the getter skips is noticed.
  CoverRecord out{99, 99, 99};
  ASSERT_TRUE(dc_.GetCoverMode(&out));
  // The getter turns the stored bit 2 back into record flag 2 and leaves out the derived bit 6.
  EXPECT_EQ(out.dwFlags, 1u | 2u | 8u | 32u);
  EXPECT_EQ(out.dwForm, 1u);
  EXPECT_EQ(out.nValue, 0x1234);

  // Off: only the on bit goes; the getter then gives no form or value.
  CoverRecord off{};
  // The side flags survive switching off, so only flag 1 is missing from the result.
  ASSERT_TRUE(dc_.SetCoverMode(&off));
  ASSERT_TRUE(dc_.GetCoverMode(&out));
  EXPECT_EQ(out.dwFlags, 2u | 8u | 32u);
  EXPECT_EQ(out.dwForm, 0u);
  EXPECT_EQ(out.nValue, 0);
}

TEST_F(CoverSettings, ABookletMakesCoversFrontAndBack) {
  DriverControlTestAccess::SetDeviceCaps(dc_, 4);
  ASSERT_TRUE(dc_.SetBooklet(1));
  // The same record is refused above without a booklet. Flag 2 is not set here, yet front and back
  // is stored because the booklet forces it.
  CoverRecord r{1 | 16, 0, 3};
  ASSERT_TRUE(dc_.SetCoverMode(&r)) << "back-cover printing is allowed with a booklet";
  EXPECT_EQ(Main().Cover.dwFlags & 6u, 4u);
  // The record has 16 but not 32, so bit 6 stays clear.
  EXPECT_EQ(Main().Cover.dwPrintSides & 0x40, 0u) << "with a booklet bit 6 follows bit 5, not bit 4";
}

TEST_F(CoverSettings, PageInsertsKeepTheirListAndForm) {
  InsertRecord r = Inserts(1 | 4, {5, 3});
  // Forty equal pages would break the rule against repeats if this part of the list were checked.
  for (int i = 10; i < 50; ++i) r.wPages[i] = 1;  // past the first ten: stored as given
  r.nValue = 0x2ABC;
  ASSERT_TRUE(dc_.SetPageInsert(&r));
  ExpectRecorded("SetPageInsert", 0);
  EXPECT_EQ(Main().Insert.dwFlags & 7u, 1u | 4u);
  // The value moves up two bits here, not one as for covers, to make room for both marks: 0x2ABC
  // becomes 0xAAF0, and with the marks 0xAAF3.
  EXPECT_EQ(Main().Insert.wMediaType, (0x2ABC << 2) | 2 | 1) << "value, selected, record flag 4";
  EXPECT_EQ(Main().wInsertPages[49], 1);

  InsertRecord out{};
  ASSERT_TRUE(dc_.GetPageInsert(&out));
  EXPECT_EQ(out.dwFlags, 1u | 4u);
  EXPECT_EQ(out.dwForm, 0u);
  EXPECT_EQ(out.nValue, 0x2ABC);
  EXPECT_EQ(std::memcmp(out.wPages, r.wPages, sizeof(r.wPages)), 0);

  // Off with an all-zero record: the list is not looked at.
  InsertRecord zero{};
  ASSERT_TRUE(dc_.SetPageInsert(&zero));
  EXPECT_EQ(Main().Insert.dwFlags & 1u, 0u);
}

TEST_F(CoverSettings, TransparenciesSwitchInsertsAndCoversOff) {
  InsertRecord ins = Inserts(1, {4});
  CoverRecord cover{1 | 2, 0, 1};
  // Inserts and covers have to be switched on first; otherwise their cleared bits at the end would
  // prove nothing.
  ASSERT_TRUE(dc_.SetPageInsert(&ins));
  ASSERT_TRUE(dc_.SetCoverMode(&cover));
  Dev()->dmMediaType = 2;
  CoverRecord r{1 | 2, 1, 2};
  ASSERT_TRUE(dc_.SetOhpInsert(&r));
  ExpectRecorded("SetOhpInsert", 0);
  EXPECT_EQ(Main().Interleave.dwFlags & 3u, 3u);
  EXPECT_EQ(Main().Interleave.wSource, (2 << 1) | 1);
  EXPECT_EQ(Main().Insert.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().Cover.dwFlags & 1u, 0u);
  CoverRecord out{};
  ASSERT_TRUE(dc_.GetOhpInsert(&out));
  EXPECT_EQ(out.dwFlags, 3u);
  EXPECT_EQ(out.dwForm, 1u);
  EXPECT_EQ(out.nValue, 2);
}

TEST_F(CoverSettings, ResettingRecordsEachCalleeAndTurnsEverythingOff) {
  InsertRecord ins = Inserts(1, {4});
  CoverRecord cover{1 | 2, 0, 1};
  ASSERT_TRUE(dc_.SetPageInsert(&ins));
  ASSERT_TRUE(dc_.SetCoverMode(&cover));
  // Set directly, because SetOhpInsert would switch off the inserts and covers that this test
  // needs to be on.
  Main().Interleave.dwFlags = 1;
  ASSERT_TRUE(dc_.ResetInsertsAndCovers());
  // The reset works through the single setters, and the last one to record is SetCoverMode. The
  // name of the reset itself does not appear.
  ExpectRecorded("SetCoverMode", 0);
  EXPECT_EQ(Main().Insert.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().Interleave.dwFlags & 1u, 0u);
  EXPECT_EQ(Main().Cover.dwFlags & 1u, 0u);
}

TEST_F(CoverSettings, CarbonCopies) {
  struct Record {
    DWORD dwOn, dwCount;
    PDMAIN_CARBON_COPY entries[16];
  };
  // This is the number the getter must return when asked with count 0.
  DriverControlTestAccess::InputBinCount(dc_) = 3;

  // On with count 0 and no stored copies: entry 0 gets one copy.
  Record r{1, 0, {}};
  ASSERT_TRUE(dc_.SetCarbonCopies(&r));
  ExpectRecorded("SetCarbonCopies", 0);
  EXPECT_EQ(Main().bCarbonCopy, 1);
  EXPECT_EQ(Main().CarbonCopies[0].dwCopies, 1u);

  // Count 2 replaces entries 0 and 1 only.
  Main().CarbonCopies[2].dwCopies = 9;
  r = Record{1, 2, {{2, 7, 1}, {3, 8, 2}}};
  ASSERT_TRUE(dc_.SetCarbonCopies(&r));
  EXPECT_EQ(Main().CarbonCopies[1].dwSource, 8u);
  EXPECT_EQ(Main().CarbonCopies[2].dwCopies, 9u);

  // A count above 16 takes 16 entries and no more.
  Record big{0, 1000, {}};
  for (DWORD i = 0; i < 16; ++i) big.entries[i] = {i + 1, 0, 0};
  ASSERT_TRUE(dc_.SetCarbonCopies(&big));
  EXPECT_EQ(Main().CarbonCopies[15].dwCopies, 16u);
  EXPECT_EQ(Main().bCarbonCopy, 0);

  Record out{};
  ASSERT_TRUE(dc_.GetCarbonCopies(&out));
  EXPECT_EQ(out.dwOn, 0u);
  EXPECT_EQ(out.dwCount, 3u) << "count 0 asks for the number of paper sources";
  // On input the count limits how many entries are filled. Entry 2 has 3 copies stored but must
  // stay 0 in the output.
  out = Record{0, 2, {}};
  ASSERT_TRUE(dc_.GetCarbonCopies(&out));
  EXPECT_EQ(out.entries[1].dwCopies, 2u);
  EXPECT_EQ(out.entries[2].dwCopies, 0u);
}

TEST_F(CoverSettings, ChapterInsertsRecordOnlyRefusals) {
  struct Record {
    DWORD dwOn;
    WORD wPages[100];
  };
  // First pages 1 and 1000 are refused, 999 is accepted, and so is 2 further down. Any non-zero on
  // word, such as 2, sets the bit. The off row follows the on rows, so its 0 shows a real
  // clearing.
  struct Case {
    DWORD on;
    WORD first;
    BOOL ok;
    bool recorded;
    DWORD bit;
  } cases[] = {
      {1, 1000, FALSE, true, 0}, {1, 1, FALSE, true, 0}, {1, 999, TRUE, false, 1}, {2, 5, TRUE, false, 1},
      {0, 5, TRUE, false, 0},
  };
  for (const Case& c : cases) {
    Record r{c.on, {c.first}};
    Mark();
    EXPECT_EQ(dc_.SetChapterPageInsert(&r), c.ok) << c.on << "/" << c.first;
    if (c.recorded)
      ExpectRecorded("SetChapterPageInsert", 4);
    else
      ExpectUnrecorded();
    EXPECT_EQ(Main().ChapterInsert.dwFlags & 1u, c.bit) << c.on << "/" << c.first;
  }
  // Filled with 7, which the getter must replace with 0 because the last case switched the inserts
  // off.
  Record out{7, {7}};
  Mark();
  ASSERT_TRUE(dc_.GetChapterPageInsert(&out));
  ExpectUnrecorded();
  EXPECT_EQ(out.dwOn, 0u);
  Record on{1, {2, 3}};
  ASSERT_TRUE(dc_.SetChapterPageInsert(&on));
  ASSERT_TRUE(dc_.GetChapterPageInsert(&out));
  EXPECT_EQ(out.dwOn, 1u);
  EXPECT_EQ(out.wPages[1], 3);
}

TEST_F(CoverSettings, MissingObjectsAndRecords) {
  EXPECT_FALSE(dc_.SetCoverMode(nullptr));
  ExpectRecorded("SetCoverMode", 4);
  EXPECT_FALSE(dc_.GetPageInsert(nullptr));
  ExpectRecorded("GetPageInsert", 4);
  // The record is valid here, so code 5 stands for the missing device mode, as opposed to 4 for a
  // missing record.
  CDriverControl empty;
  CoverRecord r{};
  EXPECT_FALSE(empty.SetOhpInsert(&r));
  EXPECT_STREQ(empty.GetLastCallName(), "SetOhpInsert");
  EXPECT_EQ(empty.GetLastErrorCode(), 5u);
}

}  // namespace

namespace {

// What a save replays of each call: the bytes of the record the setter reads,
// for carbon copies the on word, the count and at most 16 entries.
TEST_F(CoverSettings, TheChangeLogKeepsTheBytesEachSetterReads) {
  DriverControlTestAccess::SetDeviceCaps(dc_, 4);
  // The sizes follow from the records: 12 for three 32-bit fields, 112 for an insert record, 204
  // for an on word and 100 pages. Two carbon copies log 32 bytes; a count of 0xFFFFFFFF is cut to
  // 16 entries, or 200 bytes.
  struct Case {
    INT id;
    std::vector<DWORD> record;
    size_t logged;
  } cases[] = {
      {8, {1 | 2, 0, 3}, 12},
      {9, {0}, 112},
      {11, {1, 2}, 8 + 2 * 12},
      {11, {1, 0xFFFFFFFF}, 8 + 16 * 12},
      {15, {0}, 204},
      {23, {1}, 4},
  };
  for (const Case& c : cases) {
    // The setters read whole records whatever the row lists, so the short lists are padded with
    // zeros to 256 bytes, more than the longest read of 204.
    std::vector<DWORD> record(64, 0);
    std::copy(c.record.begin(), c.record.end(), record.begin());
    ASSERT_EQ(dc_.SetData(c.id, record.data()), 1) << c.id;
    // Must stop the test here, since back() on an empty log is undefined.
    ASSERT_FALSE(dc_.GetChangeLog().empty());
    EXPECT_EQ(dc_.GetChangeLog().back().record.size(), c.logged) << c.id;
  }
}

}  // namespace
