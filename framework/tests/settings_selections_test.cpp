// Watermark and security-watermark selections, EMF spooling and the status
// monitor of the settings object (features 110, 120, 130 and 131).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "settings_accessor_fixture.h"

namespace {

using accessortest::AccessorFixture;

// Both watermark pairs take this record. The number goes to the block's page mode, the name to its
// UTF-16 name and the text to its page list, so the byte strings here are converted on the way.
struct SelectionRecord {
  DWORD dwFlags;  // bit 0 on, bit 1 second switch
  DWORD dwNumber;
  char szName[80];
  char szText[80];
};
static_assert(sizeof(SelectionRecord) == 168);

// Each copy is capped at the field's 80 bytes. Shorter strings end in the zeros of the cleared
// record, while a string of 80 characters fills the field and has no terminator, which the refusal
// cases rely on.
SelectionRecord Record(DWORD flags, DWORD number, const std::string& name, const std::string& text) {
  SelectionRecord r{};
  r.dwFlags = flags;
  r.dwNumber = number;
  std::memcpy(r.szName, name.data(), std::min(name.size(), sizeof(r.szName)));
  std::memcpy(r.szText, text.data(), std::min(text.size(), sizeof(r.szText)));
  return r;
}

class SelectionSettings : public AccessorFixture {
 protected:
  // Replaces the blocks behind pdMain with blocks of these ids and sizes.
  void Chain(const std::vector<std::pair<WORD, DWORD>>& blocks) {
    // Clears everything behind pdMain first, so no block of an earlier chain can still be found.
    // An empty list leaves pdMain as the only block.
    std::memset(devMode_.data() + kDevModeWPublicSize + kMainBlockSize, 0, kPrivateAreaSize - kMainBlockSize);
    DWORD at = kMainBlockSize;
    // Offsets here count from the start of the private area, and each call returns where the next
    // block goes. The blocks therefore lie in the order of the list.
    for (const auto& [id, size] : blocks) at = zvtest::PutPrivateBlock(devMode_, at, id, kPrivateBlockVersion, size);
  }
  // Points into devMode_, so writes through it change the live settings. It is null when the chain
  // has no such block.
  BYTE* Block(WORD id) { return reinterpret_cast<BYTE*>(FindDevModeBlock(Dev(), id, 0)); }
  // Copies as many bytes as the block's own header states. An absent block gives an empty vector,
  // so a before-and-after comparison also holds for a block that was never there.
  std::vector<BYTE> BlockBytes(WORD id) {
    BYTE* p = Block(id);
    return p ? std::vector<BYTE>(p, p + reinterpret_cast<PrivateBlockHeader*>(p)->dwSize) : std::vector<BYTE>();
  }
};

TEST_F(SelectionSettings, WatermarkSelectionRoundTripAndOff) {
  Chain({{kBlockIdWatermark, kWatermarkBlockSize}});
  auto* wm = reinterpret_cast<WatermarkBlock*>(Block(kBlockIdWatermark));
  wm->ListIndex = 0x11223344;  // beside the selection fields: never touched
  // Bit 0 becomes Enabled and bit 1 OnCover, which is why both are expected to be 1 below.
  SelectionRecord in = Record(1 | 2, 3, "Confidential", "1,3-5");
  Mark();
  ASSERT_TRUE(dc_.SetWMarkSelection(&in));
  ExpectRecorded("SetWMarkSelection", 0);
  EXPECT_EQ(wm->PageMode, 3);
  EXPECT_EQ(wm->Enabled, 1);
  EXPECT_EQ(std::u16string(wm->Name), u"Confidential");
  EXPECT_STREQ(wm->PageList, "1,3-5");
  EXPECT_EQ(wm->OnCover, 1);
  EXPECT_EQ(wm->ListIndex, 0x11223344u);

  SelectionRecord out;
  // Filled with a pattern so that missing terminators or untouched fields show. The string checks
  // need the getter to write the ends itself.
  std::memset(&out, 0x5A, sizeof(out));
  ASSERT_TRUE(dc_.GetWMarkSelection(&out));
  ExpectRecorded("GetWMarkSelection", 0);
  EXPECT_EQ(out.dwFlags, 3u);
  EXPECT_EQ(out.dwNumber, 3u);
  EXPECT_STREQ(out.szName, "Confidential");
  EXPECT_STREQ(out.szText, "1,3-5");

  // Off keeps number, name and text in the block; the read-back is empty.
  SelectionRecord offRec = Record(0, 9, "Other", "7");
  Mark();
  ASSERT_TRUE(dc_.SetWMarkSelection(&offRec));
  ExpectUnrecorded("off is not recorded");
  // Only the switch changes. The 9, "Other" and "7" of the off record are ignored, so switching on
  // again later would start from the old fields.
  EXPECT_EQ(wm->Enabled, 0);
  EXPECT_EQ(wm->PageMode, 3);
  EXPECT_EQ(std::u16string(wm->Name), u"Confidential");
  EXPECT_STREQ(wm->PageList, "1,3-5");
  std::memset(&out, 0x5A, sizeof(out));
  Mark();
  ASSERT_TRUE(dc_.GetWMarkSelection(&out));
  ExpectUnrecorded("off read back is not recorded");
  // The second switch still shows in the flags; everything else is clear.
  EXPECT_EQ(out.dwFlags, 2u);
  SelectionRecord empty{};
  empty.dwFlags = 2;
  // Compares all 168 bytes, so the getter has to overwrite the whole pattern, including the bytes
  // behind the string ends. Flags of 2 also show that the off record, whose flags were 0, did not
  // clear the second switch.
  EXPECT_EQ(std::memcmp(&out, &empty, sizeof(out)), 0);
}

TEST_F(SelectionSettings, RefusalsLeaveTheBlockUnchanged) {
  Chain({{kBlockIdWatermark, kWatermarkBlockSize}});
  // Gives the block known contents, so that a refused call which clears fields would be noticed as
  // well as one that writes them.
  SelectionRecord first = Record(1, 1, "Draft", "");
  ASSERT_TRUE(dc_.SetWMarkSelection(&first));
  struct Case {
    const char* what;
    SelectionRecord rec;
  } cases[] = {
      {"41-character name", Record(1, 2, std::string(41, 'N'), "")},
      {"80-character name (no terminator)", Record(1, 2, std::string(80, 'N'), "")},
      {"80-byte text (no terminator)", Record(1, 2, "X", std::string(80, 'T'))},
      // The block's text field holds 40 bytes: a longer text would run into
      // the switch and the watermark fields behind it.
      {"text longer than the block's field", Record(1, 2, "X", std::string(40, 'T'))},
  };
  for (const Case& c : cases) {
    // The whole block is compared, not just the field at fault, so a setter that stored the number
    // before testing the strings would fail here.
    const std::vector<BYTE> before = BlockBytes(kBlockIdWatermark);
    Mark();
    EXPECT_FALSE(dc_.SetWMarkSelection(const_cast<SelectionRecord*>(&c.rec))) << c.what;
    ExpectUnrecorded(c.what);
    EXPECT_EQ(BlockBytes(kBlockIdWatermark), before) << c.what;
  }
  // 39 characters and the terminator fit; so does a 39-byte text.
  SelectionRecord fits = Record(1, 2, std::string(39, 'N'), std::string(39, 'T'));
  EXPECT_TRUE(dc_.SetWMarkSelection(&fits));
  SelectionRecord out{};
  ASSERT_TRUE(dc_.GetWMarkSelection(&out));
  // The name passes through UTF-16 and back, so this checks both conversions at the longest length
  // the block takes.
  EXPECT_EQ(std::string(out.szName), std::string(39, 'N'));
  EXPECT_EQ(std::string(out.szText), std::string(39, 'T'));
}

TEST_F(SelectionSettings, MissingObjectsRecordTheirCodes) {
  SelectionRecord rec = Record(1, 1, "A", "");
  Chain({});
  Mark();
  // A missing block is a quiet refusal: FALSE, with no call name or code recorded.
  EXPECT_FALSE(dc_.SetWMarkSelection(&rec));
  ExpectUnrecorded("no block");
  EXPECT_FALSE(dc_.GetWMarkSelection(&rec));
  ExpectUnrecorded("no block");
  // There is still no block at this point, yet the null record is recorded with 4. The pointer is
  // therefore tested before the block is looked up.
  EXPECT_FALSE(dc_.SetWMarkSelection(nullptr));
  ExpectRecorded("SetWMarkSelection", 4);
  EXPECT_FALSE(dc_.GetSWMarkSelection(nullptr));
  ExpectRecorded("GetSWMarkSelection", 4);
  BOOL b = FALSE;
  EXPECT_FALSE(dc_.GetEMFSpooling(nullptr));
  ExpectRecorded("GetEMFSpooling", 4);
  EXPECT_FALSE(dc_.GetStatusMonitor(nullptr));
  ExpectRecorded("GetStatusMonitor", 4);

  // An object without any settings attached answers 5. The arguments here are valid, so the code
  // can only come from the missing settings.
  CDriverControl bare;
  EXPECT_FALSE(bare.SetWMarkSelection(&rec));
  EXPECT_EQ(bare.GetLastErrorCode(), 5u);
  EXPECT_FALSE(bare.GetSWMarkSelection(&rec));
  EXPECT_EQ(bare.GetLastErrorCode(), 5u);
  // The name is checked beside the code because the calls before it also left 5 behind.
  EXPECT_STREQ(bare.GetLastCallName(), "GetSWMarkSelection");
  EXPECT_FALSE(bare.SetEMFSpooling(TRUE));
  EXPECT_STREQ(bare.GetLastCallName(), "SetEMFSpooling");
  EXPECT_EQ(bare.GetLastErrorCode(), 5u);
  EXPECT_FALSE(bare.GetStatusMonitor(&b));
  EXPECT_STREQ(bare.GetLastCallName(), "GetStatusMonitor");
  EXPECT_EQ(bare.GetLastErrorCode(), 5u);
}

// The security watermark is kept in the security package's block 60003: the
// setter writes it (and the older block 60000 as well where a DEVMODE still
// carries one) and the getter reads it, so a selection set is read back.
TEST_F(SelectionSettings, SecurityWatermarkRoundTripsThroughThePackageBlock) {
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> blocks;
    bool ok;
  } cases[] = {
      {"60003 only (as this driver's DEVMODEs)", {{kBlockIdSecurityPackage, kSecurityPackageBlockSize}}, true},
      {"60000 only (nothing to read it back from)", {{kBlockIdSecurityWatermark, kSecurityWatermarkSelectionSize}},
       false},
      {"60003 too short for the switch", {{kBlockIdSecurityPackage, 188}}, false},
      {"both", {{kBlockIdSecurityWatermark, kSecurityWatermarkSelectionSize},
                {kBlockIdSecurityPackage, kSecurityPackageBlockSize}}, true},
      {"both, 60000 too short for the switch: 60003 alone",
       {{kBlockIdSecurityWatermark, 148}, {kBlockIdSecurityPackage, kSecurityPackageBlockSize}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain(c.blocks);
    // The package is filled with values that differ from the record, so a field that was written
    // can be told from one that was left alone. It also lets the refused cases show that the old
    // contents survive.
    if (BYTE* pkg = Block(kBlockIdSecurityPackage)) {
      auto* p = reinterpret_cast<SecurityPackageBlock*>(pkg);
      p->bSecurityOn = 1;
      p->nPageMode = 2;
      // For the u"" literal sizeof counts bytes with the terminator: 11 characters of 2 bytes, 22
      // in all.
      std::memcpy(p->wszDefinitionName, u"Copy guard", sizeof(u"Copy guard"));
      std::strcpy(p->szPageList, "2-4");
      p->bPrintOnCover = 1;
      p->nSecurityType = 1;
      p->nSWMIndex = 7;
    }
    // Taken after the fields are filled in, as the refused cases compare with this state and not
    // with an empty block.
    const std::vector<BYTE> oldBefore = BlockBytes(kBlockIdSecurityWatermark);
    const std::vector<BYTE> pkgBefore = BlockBytes(kBlockIdSecurityPackage);
    SelectionRecord in = Record(1, 3, "Secret", "1,3");
    Mark();
    EXPECT_EQ(dc_.SetSWMarkSelection(&in), c.ok ? TRUE : FALSE);
    if (!c.ok) {
      ExpectUnrecorded(c.what);
      EXPECT_EQ(BlockBytes(kBlockIdSecurityWatermark), oldBefore);
      EXPECT_EQ(BlockBytes(kBlockIdSecurityPackage), pkgBefore);
      SelectionRecord out{};
      // The getter has to refuse the same chains. With block 60000 alone it could find a selection
      // there, but it does not fall back on it.
      EXPECT_FALSE(dc_.GetSWMarkSelection(&out));
      continue;
    }
    ExpectRecorded("SetSWMarkSelection", 0);
    auto* pkg = reinterpret_cast<SecurityPackageBlock*>(Block(kBlockIdSecurityPackage));
    EXPECT_EQ(pkg->nPageMode, 3);
    EXPECT_EQ(pkg->bSecurityOn, 1);
    EXPECT_EQ(std::u16string(pkg->wszDefinitionName), u"Secret");
    EXPECT_STREQ(pkg->szPageList, "1,3");
    // Bit 1 of the record is clear, so the 1 filled in above must be turned to 0. The setter
    // writes the switch both ways.
    EXPECT_EQ(pkg->bPrintOnCover, 0);
    // The package's own choice of definition is not a selection field.
    EXPECT_EQ(pkg->nSecurityType, 1);
    EXPECT_EQ(pkg->nSWMIndex, 7u);
    // In both two-block cases the older block is listed first, so blocks[0] gives its size. With
    // the package alone p is null and the size is never asked for.
    if (BYTE* p = Block(kBlockIdSecurityWatermark); p && c.blocks[0].second >= kSecurityWatermarkSelectionSize) {
      auto* old = reinterpret_cast<SecurityWatermarkBlock*>(p);
      EXPECT_EQ(old->dwFirst, 3u);
      EXPECT_EQ(old->dwOn, 1u);
      EXPECT_EQ(std::u16string(old->wszName), u"Secret");
      EXPECT_STREQ(old->szSecondText, "1,3");
      EXPECT_EQ(old->bSecond, 0);
    } else if (p) {
      EXPECT_EQ(BlockBytes(kBlockIdSecurityWatermark), oldBefore) << "a block too short is treated as absent";
    }
    SelectionRecord out{};
    ASSERT_TRUE(dc_.GetSWMarkSelection(&out));
    // Flags of 1, not 3, agree with the cleared cover switch in the package.
    EXPECT_EQ(out.dwFlags, 1u);
    EXPECT_EQ(out.dwNumber, 3u);
    EXPECT_STREQ(out.szName, "Secret");
    EXPECT_STREQ(out.szText, "1,3");

    // Off keeps the fields; the read-back shows it off.
    SelectionRecord offRec = Record(0, 9, "Other", "7");
    // The record's other fields differ from the stored ones, so the name still reading "Secret"
    // shows that off touches the switch and not the fields.
    ASSERT_TRUE(dc_.SetSWMarkSelection(&offRec));
    EXPECT_EQ(pkg->bSecurityOn, 0);
    EXPECT_EQ(std::u16string(pkg->wszDefinitionName), u"Secret");
    ASSERT_TRUE(dc_.GetSWMarkSelection(&out));
    EXPECT_EQ(out.dwFlags, 0u);
  }
}

// The package's page list holds 79 bytes, the older block's text 39: with
// both blocks a text must fit both, or nothing changes.
TEST_F(SelectionSettings, SecurityWatermarkTextMustFitEveryBlockWritten) {
  // 60 lies between the two limits: it fits the package's 79 bytes but not the older block's 39.
  const std::string text(60, '1');
  Chain({{kBlockIdSecurityPackage, kSecurityPackageBlockSize}});
  SelectionRecord in = Record(1, 3, "Secret", text);
  ASSERT_TRUE(dc_.SetSWMarkSelection(&in));
  SelectionRecord out{};
  ASSERT_TRUE(dc_.GetSWMarkSelection(&out));
  EXPECT_EQ(std::string(out.szText), text);
  // With the package alone the limit is its own. 80 characters fill the record field without a
  // terminator and are one more than the package holds.
  SelectionRecord tooLong = Record(1, 3, "Secret", std::string(80, '1'));
  EXPECT_FALSE(dc_.SetSWMarkSelection(&tooLong));

  Chain({{kBlockIdSecurityWatermark, kSecurityWatermarkSelectionSize},
         {kBlockIdSecurityPackage, kSecurityPackageBlockSize}});
  const std::vector<BYTE> oldBefore = BlockBytes(kBlockIdSecurityWatermark);
  const std::vector<BYTE> pkgBefore = BlockBytes(kBlockIdSecurityPackage);
  // The same record was accepted a moment ago. Both blocks must come out unchanged, so the lengths
  // have to be tested for both before either is written; otherwise the package would already hold
  // the new text.
  EXPECT_FALSE(dc_.SetSWMarkSelection(&in));
  EXPECT_EQ(BlockBytes(kBlockIdSecurityWatermark), oldBefore);
  EXPECT_EQ(BlockBytes(kBlockIdSecurityPackage), pkgBefore);
  SelectionRecord fits = Record(1, 3, "Secret", std::string(39, '1'));
  EXPECT_TRUE(dc_.SetSWMarkSelection(&fits));
}

TEST_F(SelectionSettings, SecurityPackageTextFillsTheRecordField) {
  Chain({{kBlockIdSecurityPackage, kSecurityPackageBlockSize}});
  auto* p = reinterpret_cast<SecurityPackageBlock*>(Block(kBlockIdSecurityPackage));
  p->bSecurityOn = 1;
  std::memset(p->szPageList, '9', sizeof(p->szPageList));  // not terminated
  std::fill(std::begin(p->wszDefinitionName), std::end(p->wszDefinitionName), u'Q');  // nor this
  SelectionRecord out{};
  ASSERT_TRUE(dc_.GetSWMarkSelection(&out));
  // The getter must stop at the end of the array and still terminate the output, so at most 79
  // characters reach the 80-byte field. strnlen keeps the check itself inside the field if the
  // terminator is missing.
  EXPECT_EQ(std::string(out.szText, strnlen(out.szText, 80)), std::string(79, '9'));
  // The stored name has 40 characters and no terminator, and all 40 are returned because the
  // record field has room for 80.
  EXPECT_EQ(std::string(out.szName, strnlen(out.szName, 80)), std::string(40, 'Q'));
}

TEST_F(SelectionSettings, EmfSpoolingAndStatusMonitor) {
  // Starting from zero lets the checks compare the whole word, so a setter that touched any bit
  // other than 27 would fail.
  Main().dwFlags = 0;
  ASSERT_TRUE(dc_.SetEMFSpooling(TRUE));
  ExpectRecorded("SetEMFSpooling", 0);
  EXPECT_EQ(Main().dwFlags, 1u << 27);
  BOOL b = FALSE;
  ASSERT_TRUE(dc_.GetEMFSpooling(&b));
  EXPECT_EQ(b, TRUE);
  ASSERT_TRUE(dc_.SetEMFSpooling(FALSE));
  EXPECT_EQ(Main().dwFlags, 0u);
  ASSERT_TRUE(dc_.GetEMFSpooling(&b));
  EXPECT_EQ(b, FALSE);

  // Only the two low bits count, and only the value 1 means on. 3 therefore reads FALSE although
  // bit 0 is set, and 0xFFFD reads TRUE because its low bits are 01.
  struct Case {
    WORD stored;  // pdMain +998
    BOOL read;
  } cases[] = {{0x0000, FALSE}, {0x0001, TRUE}, {0x0002, FALSE}, {0x0003, FALSE}, {0xFFFD, TRUE}};
  for (const Case& c : cases) {
    Main().wStatusMonitor = c.stored;
    // 7 is neither TRUE nor FALSE, so an output the getter leaves alone is noticed in every case.
    b = 7;
    ASSERT_TRUE(dc_.GetStatusMonitor(&b));
    ExpectRecorded("GetStatusMonitor", 0);
    EXPECT_EQ(b, c.read) << c.stored;
  }
  // Low bits 10 under fourteen set bits, 0xFFFE. Setting 1 has to replace both low bits, giving
  // 0xFFFD; merely setting bit 0 would give 0xFFFF, which reads as off.
  Main().wStatusMonitor = 0xFFFC | 2;
  ASSERT_TRUE(dc_.SetStatusMonitor(1));
  ExpectRecorded("SetStatusMonitor", 0);
  EXPECT_EQ(Main().wStatusMonitor, 0xFFFD) << "the other bits stay";
  ASSERT_TRUE(dc_.GetStatusMonitor(&b));
  EXPECT_EQ(b, TRUE);
  ASSERT_TRUE(dc_.SetStatusMonitor(0));
  EXPECT_EQ(Main().wStatusMonitor, 0xFFFC);
}

// The dispatcher reaches the four features.
TEST_F(SelectionSettings, DispatcherReachesTheFeatures) {
  Chain({{kBlockIdWatermark, kWatermarkBlockSize}});
  // Only the first INT is 1 and the rest are 0. The same buffer serves both switches, which take
  // their value from its first element.
  INT on[4] = {1};
  EXPECT_EQ(dc_.SetData(131, on), 1);
  EXPECT_EQ(Main().wStatusMonitor & 3, 1);
  EXPECT_EQ(dc_.SetData(130, on), 1);
  EXPECT_NE(Main().dwFlags & (1u << 27), 0u);
  // Starts at 7, so the 1 read back must have been written by the dispatcher's getter.
  INT got[4] = {7};
  EXPECT_EQ(dc_.GetData(130, got), 1);
  EXPECT_EQ(got[0], 1);
  SelectionRecord in = Record(1, 4, "Copy", "");
  EXPECT_EQ(dc_.SetData(110, &in), 1);
  // The number arrives as the page mode, so the dispatcher passed the record on to the watermark
  // setter and did not merely report success.
  EXPECT_EQ(reinterpret_cast<WatermarkBlock*>(Block(kBlockIdWatermark))->PageMode, 4);
  SelectionRecord out{};
  EXPECT_EQ(dc_.GetData(110, &out), 1);
  EXPECT_STREQ(out.szName, "Copy");
}

}  // namespace
