// Output bin, mailbox and finishing of the settings object (features 60 to 70).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_flag_words_support.h"
#include "settings_accessor_fixture.h"

namespace {

using accessortest::AccessorFixture;
using mdtest::FlagList;
namespace mh = model_header;

// Output-bin capabilities.
constexpr DWORD kStaple = 1, kOffset = 2, kPunch = 4, kFold = 8, kMailbox = 16, kType2 = 32;

// pdMain bits.
constexpr DWORD kReverse = 1u << 3, kRotate = 1u << 6, kCollate = 1u << 7, kOffsetSort = 1u << 10;
constexpr DWORD kDocCaps2 = 1u << 11, kDocCaps32 = 1u << 12, kDocPlainBin = 1u << 19;
constexpr DWORD kJobBuffered = 1u << 16;

struct Bin {
  WORD index;
  DWORD category;
  DWORD caps;
  bool enabled;
  WORD value;
  WORD finisher;
  WORD subValue;
  bool hasRecord = true;
};

struct Model {
  std::vector<Bin> bins;
  std::vector<BYTE> finisherOffsetSorts;  // byte 18 of each finisher record, in list order
  std::vector<WORD> mediaCodes;           // code of media-size records 0, 1, ...
  DWORD h190 = 0, h198 = 0, h202 = 0;
  WORD minMemory = 0;
  WORD mask270 = 0, mask272 = 0;
};

class BinSettings : public AccessorFixture {
 protected:
  void SetUp() override {
    AccessorFixture::SetUp();
    // Bin 0 a plain tray, 1 staples and punches (finisher 1 offset-sorts),
    // 2 a mailbox bin of the second finisher type, 3 folds and staples,
    // 4 staples but is not enabled, 5 a category-74 tray.
    model_.bins = {
        {0, 2, 0, true, 0, 0, 0},
        {1, 3, kStaple | kPunch | kOffset, true, 20, 1, 1},
        {2, 4, kMailbox | kType2, true, 5, 0, 3},
        {3, 5, kFold | kStaple, true, 45, 0, 2},
        {4, 6, kStaple, false, 7, 0, 0},
        {5, 74, 0, true, 0, 0, 0},
    };
    model_.finisherOffsetSorts = {0, 1};
    model_.mediaCodes = {379, 100, 385, 389, 380};
    Apply();
  }
  void Apply() {
    mdtest::ModelImage m;
    const size_t h = m.AddHeader();
    m.Put<WORD>(h + 52, model_.minMemory);
    mdtest::PutFlagWords(m, h, model_);
    m.Put<WORD>(h + 270, model_.mask270);
    m.Put<WORD>(h + 272, model_.mask272);
    std::vector<OutputBinEntry> table;
    std::vector<OutputBinEntryEx> tableEx;
    for (const Bin& b : model_.bins) {
      if (b.hasRecord) {
        const size_t at = m.Add(MD_SECTION_OUTPUT_BIN, b.index, MD_OUTPUT_BIN_SIZE);
        m.Put<WORD>(at + 14, b.value);
        m.Put<WORD>(at + 16, b.finisher);
        m.Put<WORD>(at + 18, b.subValue);
      }
      table.push_back({b.index, b.category, b.caps, b.enabled ? 1u : 0u});
      tableEx.push_back({b.index, 0, b.category, b.caps, b.enabled ? 1u : 0u});
    }
    WORD i = 0;
    for (BYTE sorts : model_.finisherOffsetSorts) {
      const size_t at = m.Add(MD_SECTION_FINISHER, i++, MD_FINISHER_SIZE);
      m.Put<BYTE>(at + 18, sorts);
    }
    i = 0;
    for (WORD code : model_.mediaCodes) {
      const size_t at = m.Add(MD_SECTION_MEDIA_SIZE, i++, MD_MEDIA_SIZE_SIZE);
      m.Put<WORD>(at + 12, code);
    }
    auto* pModel = new CMDXData();
    const std::string file = mdtest::CompiledModelFile(m.Bytes());
    ASSERT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
    DriverControlTestAccess::SetModelData(dc_, pModel);
    DriverControlTestAccess::SetOutputBins(dc_, table.data(), tableEx.data(), static_cast<INT>(table.size()));
  }
  INT Get(INT id, int slot = 0) {
    INT r[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    EXPECT_EQ(dc_.GetData(id, r), 1) << id;
    return r[slot];
  }
  Model model_;
};

// ---- Output bin and mailbox ----------------------------------------------------------

TEST_F(BinSettings, SameBinKeepsFinishing) {
  Main().wOutputBin = 1;
  Main().Staple.wStaple = 0x0305;  // bin staples, on, position 5
  Main().Punch.wPunch = 0xC002;
  Main().wMailbox = 0x1000 | 9;
  Mark();
  EXPECT_TRUE(dc_.SetOutputBin(1, -1));
  ExpectRecorded("SetOutputBin", 0);
  EXPECT_EQ(Main().Staple.wStaple, 0x0305);
  EXPECT_EQ(Main().Punch.wPunch, 0xC002);
  EXPECT_EQ(Main().wMailbox, 0x1009);
}

TEST_F(BinSettings, BinChangeResetsFinishingAndTakesTheNewCapabilities) {
  struct Row {
    INT index;
    WORD staple, punch, mailbox;
    DWORD docBits;
  };
  const Row rows[] = {
      // Staple position 0x25 stays, bit 8 from the bin; punch clears to bit 14.
      {1, 0x0125, 0x4000, 0, kDocCaps2},
      {2, 0x0025, 0, 1u << 13, kDocCaps32},
      {0, 0x0025, 0, 0, kDocPlainBin},
  };
  for (const Row& r : rows) {
    Main().wOutputBin = 3;
    Main().dwFlags = kReverse | kRotate | kOffsetSort | kCollate | kDocCaps2 | kDocCaps32 | kDocPlainBin;
    Main().Staple.wStaple = 0xFF25;
    Main().Punch.wPunch = 0xFFFF;
    Main().wMailbox = 0x3FFF;
    Main().wStapleCount = 0x1234;
    ASSERT_TRUE(dc_.SetOutputBin(r.index, -1)) << r.index;
    EXPECT_EQ(Main().wOutputBin, r.index);
    EXPECT_EQ(Main().Staple.wStaple, r.staple) << r.index;
    EXPECT_EQ(Main().Punch.wPunch, r.punch) << r.index;
    EXPECT_EQ(Main().wMailbox, r.mailbox) << r.index;
    EXPECT_EQ(Main().wStapleCount, 0x1200) << r.index;
    EXPECT_EQ(Main().dwFlags, kCollate | kJobBuffered | r.docBits) << r.index;
  }
}

// The mailbox word's bits 14 and 15 belong to neither the bin nor the
// mailbox: a bin change and the mailbox switch keep them.
TEST_F(BinSettings, BinChangeAndMailboxKeepTheMailboxWordsTopBits) {
  struct Row {
    const char* name;
    INT bin;         // the bin chosen first
    INT mailbox[2];  // then the mailbox record (on, number), or {-1} for none
    WORD expected;
  };
  const Row rows[] = {
      {"to a plain tray", 0, {-1, 0}, 0xC000},
      {"to a mailbox bin", 2, {-1, 0}, 0xE000},
      {"mailbox 7 on", 2, {1, 7}, 0xF007},
      {"mailbox off", 2, {0, 7}, 0xE000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Main().wOutputBin = 3;
    Main().wMailbox = 0xFFFF;
    ASSERT_TRUE(dc_.SetOutputBin(r.bin, -1));
    if (r.mailbox[0] >= 0) {
      INT rec[2] = {r.mailbox[0], r.mailbox[1]};
      ASSERT_EQ(dc_.SetData(62, rec), 1);
    }
    EXPECT_EQ(Main().wMailbox, r.expected);
  }
}

TEST_F(BinSettings, BinRefusals) {
  Main().wOutputBin = 0;
  Mark();
  EXPECT_FALSE(dc_.SetOutputBin(4, -1));  // not enabled
  EXPECT_FALSE(dc_.SetOutputBin(9, -1));  // not in the table
  EXPECT_FALSE(dc_.SetOutputBin(-1, 99));
  ExpectUnrecorded();
  EXPECT_EQ(Main().wOutputBin, 0);
  // A bin in the table without a model-data record.
  model_.bins[2].hasRecord = false;
  Apply();
  EXPECT_FALSE(dc_.SetOutputBin(2, -1));
  ExpectUnrecorded();
  DriverControlTestAccess::SetModelData(dc_, nullptr);
  EXPECT_FALSE(dc_.SetOutputBin(1, -1));
  ExpectRecorded("SetOutputBin", 5);
}

TEST_F(BinSettings, CategoryOneFindsTheAlternativeTray) {
  INT category = 1;
  EXPECT_EQ(dc_.SetData(61, &category), 1);
  EXPECT_EQ(Main().wOutputBin, 5);
  EXPECT_EQ(Get(61), 1);
  category = 4;
  EXPECT_EQ(dc_.SetData(61, &category), 1);
  EXPECT_EQ(Main().wOutputBin, 2);
  EXPECT_EQ(Get(61), 4);
  EXPECT_EQ(Get(60), 2);
  Main().wOutputBin = 42;
  INT r = 0;
  EXPECT_EQ(dc_.GetData(61, &r), 0);
  ExpectRecorded("GetOutputBinByCategory", 20);
}

TEST_F(BinSettings, BinValue) {
  Main().wOutputBin = 3;
  EXPECT_EQ(Get(69), 45);
  INT r = 0;
  Main().wOutputBin = 42;
  EXPECT_EQ(dc_.GetData(69, &r), 0);
  ExpectRecorded("GetOutputBinValue", 133);
  model_.bins[3].hasRecord = false;
  Apply();
  Main().wOutputBin = 3;
  EXPECT_EQ(dc_.GetData(69, &r), 0);
  ExpectRecorded("GetOutputBinValue", 134);
}

TEST_F(BinSettings, Mailbox) {
  Main().wOutputBin = 1;
  Main().wMailbox = 0;
  INT rec[2] = {1, 3};
  Mark();
  EXPECT_EQ(dc_.SetData(62, rec), 0);
  ExpectUnrecorded();
  EXPECT_EQ(Main().wMailbox, 0);

  ASSERT_TRUE(dc_.SetOutputBin(2, -1));
  rec[1] = 5000;  // kept modulo 4096
  EXPECT_EQ(dc_.SetData(62, rec), 1);
  EXPECT_EQ(Main().wMailbox, (1u << 13) | (1u << 12) | (5000 % 4096));
  EXPECT_EQ(Get(62, 0), 1);
  EXPECT_EQ(Get(62, 1), 5000 % 4096);
  rec[0] = 0;
  EXPECT_EQ(dc_.SetData(62, rec), 1);
  EXPECT_EQ(Main().wMailbox, 1u << 13);
  EXPECT_EQ(Get(62, 0), 0);
  EXPECT_EQ(Get(62, 1), -7);  // the number is given only when on
}

// ---- Collation, stapling, punching ------------------------------------------------------

TEST_F(BinSettings, FinishFlags) {
  struct Row {
    INT collate, type, reverse;
    DWORD bits;
    INT typeBack;
  };
  const Row rows[] = {
      {1, 1, 0, kCollate | kRotate | kJobBuffered, 1},
      {0, 2, 1, kOffsetSort | kReverse, 2},
      {1, 3, 0, kCollate | kJobBuffered, 0},
      {0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    Main().dwFlags = kRotate | kOffsetSort | kReverse | kCollate;
    INT rec[3] = {r.collate, r.type, r.reverse};
    ASSERT_EQ(dc_.SetData(63, rec), 1);
    ExpectRecorded("SetFinish", 0);
    EXPECT_EQ(Main().dwFlags, r.bits) << r.type;
    EXPECT_EQ(Dev()->dmCollate, r.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
    EXPECT_EQ(Get(63, 0), r.collate);
    EXPECT_EQ(Get(63, 1), r.typeBack);
    EXPECT_EQ(Get(63, 2), r.reverse);
  }
}

TEST_F(BinSettings, StapleMovesToAStaplingBinWithItsCapabilityBit) {
  ASSERT_TRUE(dc_.SetOutputBin(2, -1));  // no stapling here
  INT rec[2] = {1, 0x1A7};
  ASSERT_EQ(dc_.SetData(64, rec), 1);
  ExpectRecorded("SetStaple", 0);
  EXPECT_EQ(Main().wOutputBin, 1);  // the first enabled stapling bin
  // On, capability bit set for the moved-to bin, low 8 bits of the position.
  EXPECT_EQ(Main().Staple.wStaple, (1u << 9) | (1u << 8) | 0xA7);
  // Only the index and the staple bit change: the mailbox bit stays.
  EXPECT_EQ(Main().wMailbox, 1u << 13);
  EXPECT_EQ(Get(64, 0), 1);
  EXPECT_EQ(Get(64, 1), 0xA7);

  // Off keeps the bin and stores the position.
  rec[0] = 0;
  rec[1] = 3;
  ASSERT_EQ(dc_.SetData(64, rec), 1);
  EXPECT_EQ(Main().wOutputBin, 1);
  EXPECT_EQ(Main().Staple.wStaple, (1u << 8) | 3);
  EXPECT_EQ(Get(64, 0), 0);
  EXPECT_EQ(Get(64, 1), -7);
}

TEST_F(BinSettings, PunchMovesWithItsCapabilityBit) {
  ASSERT_TRUE(dc_.SetOutputBin(3, -1));
  EXPECT_EQ(Main().Punch.wPunch, 0);
  INT rec[2] = {1, 0x7FFF};
  ASSERT_EQ(dc_.SetData(65, rec), 1);
  EXPECT_EQ(Main().wOutputBin, 1);
  EXPECT_EQ(Main().Punch.wPunch, 0xFFFF);
  EXPECT_EQ(Get(65, 1), 0x3FFF);
}

TEST_F(BinSettings, StapleAndPunchRefusals) {
  // No enabled bin can punch except bin 1: take it away.
  model_.bins[1].enabled = false;
  model_.bins[3].enabled = false;
  Apply();
  Main().wOutputBin = 0;
  Main().Staple.wStaple = 0x0012;
  INT rec[2] = {1, 5};
  EXPECT_EQ(dc_.SetData(64, rec), 0);
  ExpectRecorded("SetStaple", 14);
  EXPECT_EQ(dc_.SetData(65, rec), 0);
  ExpectRecorded("SetPunch", 14);
  EXPECT_EQ(Main().wOutputBin, 0);
  EXPECT_EQ(Main().Staple.wStaple, 0x0012);
  EXPECT_EQ(Main().Punch.wPunch, 0);
  // A current bin missing from the table: false, not recorded.
  Main().wOutputBin = 42;
  Mark();
  EXPECT_EQ(dc_.SetData(64, rec), 0);
  ExpectUnrecorded();
  BOOL on = FALSE;
  EXPECT_FALSE(dc_.GetStaple(&on, nullptr));
  ExpectRecorded("GetStaple", 4);
}

// ---- Separation ---------------------------------------------------------------------------

TEST_F(BinSettings, SeparationOffsetNeedsAnOffsetSortingFinisher) {
  INT type = 1;
  Main().wOutputBin = 1;  // finisher 1 offset-sorts
  ASSERT_EQ(dc_.SetData(66, &type), 1);
  EXPECT_EQ(Main().dwFlags & (kOffsetSort | kRotate), kOffsetSort);
  EXPECT_EQ(Get(66), 1);
  Main().wOutputBin = 0;  // finisher 0 does not
  EXPECT_EQ(dc_.SetData(66, &type), 0);
  ExpectRecorded("SetSeparation", 13);
  EXPECT_EQ(Get(66), 1);
  type = 0;
  ASSERT_EQ(dc_.SetData(66, &type), 1);
  EXPECT_EQ(Main().dwFlags & (kOffsetSort | kRotate), 0u);
  type = 3;
  EXPECT_EQ(dc_.SetData(66, &type), 0);
  ExpectRecorded("SetSeparation", 8);
}

TEST_F(BinSettings, SeparationByRotation) {
  struct Row {
    const char* what;
    FlagList flags;
    DWORD options, memory;
    WORD minMemory, mask270, mask272;
    WORD bin, paper;
    bool ok;
  };
  const Row rows[] = {
      {"no rotated-sorting flag", {mh::kDeviceStorage}, 0, 0, 0, 0, 0, 0, 0, false},
      {"no memory", {mh::kRotateSeparation}, 0, 0, 0, 0, 0, 0, 0, false},
      {"memory flag in setup", {mh::kRotateSeparation}, 2, 0, 0, 0, 0, 0, 0, true},
      {"counted memory enough", {mh::kRotateSeparation}, 4, 64, 64, 0, 0, 0, 0, true},
      {"counted memory short", {mh::kRotateSeparation}, 4, 32, 64, 0, 0, 0, 0, false},
      {"header bit 18", {mh::kRotateSeparation, mh::kDeviceStorage2}, 0, 0, 0, 0, 0, 0, 0, true},
      {"paper code 100", {mh::kRotateSeparation, mh::kDeviceStorage}, 0, 0, 0, 0, 0, 0, 1, false},
      {"paper codes 385, 389, 380", {mh::kRotateSeparation, mh::kDeviceStorage}, 0, 0, 0, 0, 0, 0, 3, true},
      {"paper past the list", {mh::kRotateSeparation, mh::kDeviceStorage}, 0, 0, 0, 0, 0, 0, 9, false},
      {"rule flag: 380", {mh::kRotateSeparation, mh::kDeviceStorage, mh::kLimitRc}, 0, 0, 0, 0, 0, 0, 4, true},
      {"rule flag: 379 refused", {mh::kRotateSeparation, mh::kDeviceStorage, mh::kLimitRc}, 0, 0, 0, 0, 0, 0, 0, false},
      {"mask bit of size 1", {mh::kRotateSeparation, mh::kDeviceStorage}, 0, 0, 0, 2, 0, 0, 1, true},
      {"mask without bit of size 0", {mh::kRotateSeparation, mh::kDeviceStorage}, 0, 0, 0, 2, 0, 0, 0, false},
      {"bin pair 20/1", {mh::kRotateSeparation, mh::kDeviceStorage}, 0, 0, 0, 0, 0, 1, 0, true},
      {"bin pair 45/2", {mh::kRotateSeparation, mh::kDeviceStorage}, 0, 0, 0, 0, 0, 3, 0, true},
      {"bin pair 5/3", {mh::kRotateSeparation, mh::kDeviceStorage}, 0, 0, 0, 0, 0, 2, 0, false},
  };
  for (const Row& r : rows) {
    model_.h198 = mdtest::WordOf(r.flags, 198);
    model_.h190 = mdtest::WordOf(r.flags, 190);
    model_.h202 = mdtest::WordOf(r.flags, 202);
    model_.minMemory = r.minMemory;
    model_.mask270 = r.mask270;
    model_.mask272 = r.mask272;
    Apply();
    setup_.dwOptionFlags = r.options;
    setup_.dwInstalledMemory = r.memory;
    Main().wOutputBin = r.bin;
    Main().Paper.wDestPaperSizeIdx = r.paper;
    Main().dwFlags = kOffsetSort;
    INT type = 2;
    EXPECT_EQ(dc_.SetData(66, &type), r.ok ? 1 : 0) << r.what;
    if (r.ok) {
      EXPECT_EQ(Main().dwFlags, kRotate) << r.what;
      EXPECT_EQ(Get(66), 2) << r.what;
    } else {
      ExpectRecorded("SetSeparation", 13, r.what);
      EXPECT_EQ(Main().dwFlags, kOffsetSort) << r.what;
    }
  }
}

// ---- Folding and binding edge -----------------------------------------------------------

TEST_F(BinSettings, Folding) {
  Main().wOutputBin = 0;
  Main().Staple.wStaple = 0;
  INT bi[2] = {1, 70};
  Mark();
  ASSERT_EQ(dc_.SetData(67, bi), 1);
  EXPECT_EQ(Main().wOutputBin, 3);  // the fold bin
  EXPECT_EQ(Main().Fold.dwFold, 1u | (6u << 2));
  EXPECT_EQ(Get(67, 0), 1);
  EXPECT_EQ(Get(67, 1), 6);
  INT tri[4] = {1, 0x41, 1, 0};
  ASSERT_EQ(dc_.SetData(68, tri), 1);
  EXPECT_EQ(Main().Fold.dwFold, 1u | (6u << 2) | 2u | (1u << 8) | (1u << 15));
  EXPECT_EQ(Get(68, 1), 1);
  EXPECT_EQ(Get(68, 2), 1);
  EXPECT_EQ(Get(68, 3), 0);
  bi[0] = 0;
  ASSERT_EQ(dc_.SetData(67, bi), 1);
  EXPECT_EQ(Main().Fold.dwFold & 1u, 0u);

  model_.bins[3].enabled = false;
  Apply();
  Main().wOutputBin = 0;
  const DWORD before = Main().Fold.dwFold;
  bi[0] = 1;
  EXPECT_EQ(dc_.SetData(67, bi), 0);
  ExpectRecorded("SetBiFold", 14);
  EXPECT_EQ(dc_.SetData(68, tri), 0);
  ExpectRecorded("SetTriFold", 14);
  EXPECT_EQ(Main().Fold.dwFold, before);
  EXPECT_EQ(Main().wOutputBin, 0);
}

TEST_F(BinSettings, BindingEdge) {
  struct Row {
    INT set;
    WORD word;
    INT back;
  };
  const Row rows[] = {{1, 0x0200, 1}, {2, 0x0201, 2}, {3, 0x0202, 3}, {4, 0x0203, 4}, {0, 0x0003, 0}};
  Main().wFeedingEdge = 0;
  for (const Row& r : rows) {
    INT v = r.set;
    ASSERT_EQ(dc_.SetData(70, &v), 1) << r.set;
    EXPECT_EQ(Main().wFeedingEdge, r.word) << r.set;
    EXPECT_EQ(Get(70), r.back) << r.set;
  }
  Main().wFeedingEdge = 0x0207;  // an unknown code reads as 1
  EXPECT_EQ(Get(70), 1);
  INT v = 5;
  EXPECT_EQ(dc_.SetData(70, &v), 0);
  ExpectRecorded("SetBindingEdge", 4);
  EXPECT_EQ(Main().wFeedingEdge, 0x0207);
}

}  // namespace
