// The watermark module's control-set collection: block 20000 made, upgraded,
// repaired and converted in the printer data's DEVMODEs, its counts, and
// its table of virtual operations.
#include "watermark/control_set_watermark.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "block_collection_test_support.h"
#include "devmode_blocks_test_support.h"
#include "printer_data_model_test_support.h"

namespace {

using zvtest::BlockAt;
using zvtest::DevModeWithArea;
using zvtest::PutPrivateBlock;

// Windows language identifiers. The tests use them both for the UI language and for the override
// language in the setup data.
constexpr WORD kJapanese = 0x0411;
constexpr WORD kEnglish = 0x0409;

// Printer data whose string 1910 reads "Watermark", with a lookup by id
// that offers any block with the id (as another printer-data object may).
class WatermarkPrinterData : public mdtest::CTestPrinterData {
 public:
  // Off, the lookup is the one CPrinterData provides; on, it is the raw one. The tests that damage
  // a header and then convert turn it on, so that the damaged block still reaches the conversion.
  bool bRawById = false;
  // Returns the length without the terminator. The terminator must fit too: "Watermark" has 9
  // characters, so a buffer of 9 gives 0 and stays untouched, while 10 is enough. Any other id
  // writes an empty string, which also returns 0.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    const std::u16string text = uStringId == 1910 ? u"Watermark" : u"";
    if (cchBuffer <= text.size()) return 0;
    std::memcpy(pszBuffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<INT>(text.size());
  }
  PrivateBlockHeader* FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) override {
    if (!bRawById) return CPrinterData::FindPrivateBlockById(pDevMode, wMainID);
    return zvtest::FindPrivateBlockByIdRaw(pDevMode, wMainID);
  }
};

// Stops at 40 characters because a name may fill the whole array with no terminator, as some
// conversion cases make it do.
std::u16string NameOf(const WatermarkBlock& b) {
  size_t n = 0;
  while (n < 40 && b.Name[n]) ++n;
  return std::u16string(b.Name, n);
}

// The fields a user has set, written within a block of cbBlock bytes.
void PutUserFields(BYTE* pBlock, DWORD cbBlock) {
  // Fields not set below are written as zeros. The header of this local block is never copied, so
  // the id, version, size and signature already in pBlock stay.
  WatermarkBlock b{};
  b.PageMode = 3;
  b.Enabled = 1;
  std::memcpy(b.Name, u"Mine", sizeof(u"Mine"));
  std::strcpy(b.PageList, "1,3");
  b.OnCover = 1;
  b.ListIndex = 1;
  std::memcpy(b.Text, u"Draft", sizeof(u"Draft"));
  std::strcpy(b.FontName, "Arial");
  b.Color = 0x0000FF;
  b.FontSize = 72;
  b.Angle = 45;
  b.ImageScale = 150;
  b.ImageOpacity = 40;
  // Limits the copy to the smaller of the target block and the current layout, so a 196-byte block
  // gets only the fields that fit. cbBlock must be at least the header size, since the subtraction
  // is unsigned and would wrap.
  const DWORD cb = std::min<DWORD>(cbBlock, sizeof(b)) - kPrivateBlockHeaderSize;
  std::memcpy(pBlock + kPrivateBlockHeaderSize, reinterpret_cast<const BYTE*>(&b) + kPrivateBlockHeaderSize, cb);
}

class WatermarkCollectionTest : public testing::Test {
 protected:
  void SetUp() override {
    pd.UseSetup();
    coln.SetPrinterData(&pd);
  }
  // Makes dm the printer data's own DEVMODE, which CheckPrivateData and DevModeChanged then work
  // on. The conversion tests skip this and pass their two DEVMODEs directly.
  void Use(const std::vector<BYTE>& dm) {
    pd.UseDevMode(dm);
    pd.SetVerifyingForTest(true);
  }
  // Returns a list rather than one block, so that a test can tell a missing block or a leftover
  // duplicate from the single block it expects.
  std::vector<WatermarkBlock> Blocks() {
    return zvtest::BlocksWithId<WatermarkBlock>(pd.GetDevModeW(), kBlockIdWatermark);
  }
  // A current DEVMODE: pdMain, then block 20000 of the version and size
  // with the user's fields.
  std::vector<BYTE> WithBlock(WORD version, DWORD size, DWORD signature = kPrivateBlockSignature) {
    std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
    // PutPrivateBlock returns the offset just after the block it wrote. The watermark block
    // therefore starts at kMainBlockSize, the offset the tests use when they patch it later.
    const DWORD end = PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    PutPrivateBlock(dm, end, kBlockIdWatermark, version, size, 0, signature);
    PutUserFields(BlockAt(dm, end), size);
    return dm;
  }

  WatermarkPrinterData pd;
  // Declared after pd so that it is destroyed first; SetUp hands it the address of pd.
  CControlSetWatermark coln{nullptr};
};

TEST(WatermarkCollectionSlots, TwentyOperationsInTheirOrder) {
  zvtest::ExpectBlockCollectionSlots<CControlSetWatermark>();
}

// The collection counts its one page on the document sheet; the page is
// answered for index 0 of either sheet.
TEST(WatermarkCollectionSheets, CountsOnTheDocumentSheetOnly) {
  // An arbitrary value, not a loaded module; the test only checks that it is handed back.
  CControlSetWatermark coln(reinterpret_cast<HINSTANCE>(0x10));
  EXPECT_EQ(coln.GetModuleInstance(), reinterpret_cast<HINSTANCE>(0x10));
  const struct {
    DWORD flags;
    // Bit 2 decides: with it the count is 1, even beside other bits (3, 0x10002). Bit 1 alone
    // gives 0, a known sheet without a page here. Flags with neither bit give -1, which keeps an
    // unknown sheet apart from an empty one.
    INT count;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}, {0, -1}, {0x10000, -1}, {0x10002, 1}};
  for (const auto& c : cases) EXPECT_EQ(coln.GetCount(c.flags), c.count) << std::hex << c.flags;
  EXPECT_NE(coln.GetControlSet(0, 2), nullptr);
  // Index 1 is already out of range, as there is a single page; below, index 0 fails as well when
  // the flags name no sheet.
  EXPECT_EQ(coln.GetControlSet(1, 2), nullptr);
  EXPECT_EQ(coln.GetControlSet(0, 0x10000), nullptr);
  EXPECT_EQ(coln.GetSettingNodes(), nullptr);
}

struct CheckCase {
  const char* name;
  WORD uiLanguage;
  // Goes into bUserSetChange. When it is set, overrideLanguage replaces uiLanguage in the choice
  // of the default name; when it is 0, overrideLanguage has no effect.
  BYTE overrideOn;
  WORD overrideLanguage;
  WORD version;  // 0: no block
  DWORD size;
  DWORD signature;
  bool kept;  // the user's fields stay
  // "Mine" if the block is kept. A fresh block takes its name from string 1910: unchanged in
  // Japanese, with " 1" appended in English.
  const char16_t* expectedName;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class WatermarkCheckTest : public WatermarkCollectionTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(WatermarkCheckTest, LeavesOneCurrentBlock) {
  const CheckCase& c = GetParam();
  pd.wLanguage = c.uiLanguage;
  pd.setup.bUserSetChange = c.overrideOn;
  pd.setup.dwUserLangID = c.overrideLanguage;
  std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
  PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  // Replaces the whole DEVMODE, pdMain included, so the block prepared above remains alone only in
  // the cases without a watermark block.
  if (c.version) dm = WithBlock(c.version, c.size, c.signature);
  Use(dm);

  // TRUE is expected in every case, also where the block was absent or had to be replaced: the
  // result speaks for the state afterwards, not for what was found.
  EXPECT_TRUE(coln.CheckPrivateData(&pd));

  const std::vector<WatermarkBlock> blocks = Blocks();
  // An ASSERT, because blocks[0] is read next and an empty list must end the test here.
  ASSERT_EQ(blocks.size(), 1u);
  const WatermarkBlock& b = blocks[0];
  EXPECT_EQ(b.header.dwSignature, kPrivateBlockSignature);
  EXPECT_EQ(b.header.wVersion, 346);
  EXPECT_EQ(b.header.dwSize, 836u);
  EXPECT_EQ(NameOf(b), c.expectedName);
  if (c.kept) {
    EXPECT_EQ(b.PageMode, 3);
    EXPECT_EQ(b.Enabled, 1);
    EXPECT_STREQ(b.PageList, "1,3");
    EXPECT_EQ(b.OnCover, 1);
    EXPECT_EQ(b.FontSize, 72);
    EXPECT_EQ(b.ImageOpacity, 40);
  } else {
    // A fresh block is zero in these fields; only its name is filled in. None of the user's values
    // may leak through from the rejected block.
    EXPECT_EQ(b.Enabled, 0);
    EXPECT_EQ(b.PageMode, 0);
    EXPECT_EQ(b.ListIndex, 0u);
    EXPECT_EQ(b.PageList[0], 0);
    EXPECT_EQ(b.FontSize, 0);
  }
  EXPECT_NE(coln.GetBlockReference(), nullptr);
}

// Version and size are judged together: 340 with 836 bytes is upgraded and keeps its fields, but
// 300 with 700 bytes is not. Versions 283 and 347 lie outside the accepted range on either side,
// and a current version does not rescue a wrong size or signature.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatermarkCheckTest,
    testing::Values(
        CheckCase{"no block, English", kEnglish, 0, 0, 0, 0, kPrivateBlockSignature, false, u"Watermark 1"},
        CheckCase{"no block, Japanese", kJapanese, 0, 0, 0, 0, kPrivateBlockSignature, false, u"Watermark"},
        CheckCase{"Japanese override", kEnglish, 1, kJapanese, 0, 0, kPrivateBlockSignature, false, u"Watermark"},
        CheckCase{"English override over a Japanese UI", kJapanese, 1, kEnglish, 0, 0, kPrivateBlockSignature,
                  false, u"Watermark 1"},
        CheckCase{"current block", kEnglish, 0, 0, 346, 836, kPrivateBlockSignature, true, u"Mine"},
        CheckCase{"version 340 of 836 bytes is upgraded", kEnglish, 0, 0, 340, 836, kPrivateBlockSignature, true,
                  u"Mine"},
        CheckCase{"version 300 of 700 bytes is replaced", kEnglish, 0, 0, 300, 700, kPrivateBlockSignature,
                  false, u"Watermark 1"},
        CheckCase{"version 283", kEnglish, 0, 0, 283, 836, kPrivateBlockSignature, false, u"Watermark 1"},
        CheckCase{"version 347", kEnglish, 0, 0, 347, 836, kPrivateBlockSignature, false, u"Watermark 1"},
        CheckCase{"current version, 800 bytes", kEnglish, 0, 0, 346, 800, kPrivateBlockSignature, false,
                  u"Watermark 1"},
        CheckCase{"bad signature", kEnglish, 0, 0, 346, 836, 0x4A745065u, false, u"Watermark 1"}));

TEST_F(WatermarkCollectionTest, UpgradeReversesTheListIndexOfOlderVersions) {
  struct Case {
    WORD version;
    DWORD listIndex;
    DWORD expected;
  };
  // Below version 307 an index from 0 to 3 becomes 3 minus itself: 1 gives 2, 0 gives 3, 3 gives
  // 0. An index such as 7 is left alone. Versions 306 and 307 pin the boundary. For 293 the stored
  // 2 is dropped to 0 first and so ends as 3, not 1.
  for (const Case& c : {Case{300, 1, 2}, Case{300, 0, 3}, Case{300, 3, 0}, Case{300, 7, 7}, Case{306, 2, 1},
                        Case{307, 1, 1}, Case{310, 1, 1}, Case{293, 2, 3}}) {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.listIndex));
    std::vector<BYTE> dm = WithBlock(c.version, 836);
    const DWORD listIndex = c.listIndex;
    // Overwrites the index 1 that PutUserFields stored.
    std::memcpy(BlockAt(dm, kMainBlockSize) + offsetof(WatermarkBlock, ListIndex), &listIndex, sizeof(listIndex));
    Use(dm);
    ASSERT_TRUE(coln.CheckPrivateData(&pd));
    const std::vector<WatermarkBlock> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].ListIndex, c.expected);
    EXPECT_EQ(blocks[0].header.wVersion, 346);
  }
}

// The conversion from one DEVMODE into another, with the block check on
// the source.
struct ConvertCase {
  const char* name;
  WORD sourceVersion;
  DWORD sourceSize;
  // Patches the raw source block after the user's fields are in place; null leaves them as they
  // are.
  std::function<void(BYTE*)> editSource;
  bool converted;
  // Looks at the destination block after the call, also when nothing was converted; it then has to
  // find the destination's own values.
  std::function<void(const WatermarkBlock&)> expect;
};

TEST_F(WatermarkCollectionTest, ConvertChecksTheSourceAndCopiesIntoTheDestination) {
  // The type of the argument sets how many bytes are written, which is why the callers spell out
  // INT, WORD or DWORD.
  auto put = [](BYTE* p, size_t offset, auto value) { std::memcpy(p + offset, &value, sizeof(value)); };
  const ConvertCase cases[] = {
      {"a current block is copied", 346, 836, nullptr, true,
       [](const WatermarkBlock& b) {
         EXPECT_EQ(NameOf(b), u"Mine");
         EXPECT_EQ(b.ImageScale, 150);
         EXPECT_EQ(b.ListIndex, 1u);
       }},
      {"version 300: list index 1 becomes 2", 300, 836, nullptr, true,
       [](const WatermarkBlock& b) { EXPECT_EQ(b.ListIndex, 2u); }},
      {"version 310: list index stays 1", 310, 836, nullptr, true,
       [](const WatermarkBlock& b) { EXPECT_EQ(b.ListIndex, 1u); }},
      {"version 290, off: the name is emptied", 290, 836,
       [put](BYTE* p) { put(p, offsetof(WatermarkBlock, Enabled), INT{0}); }, true,
       [](const WatermarkBlock& b) {
         EXPECT_EQ(NameOf(b), u"");
         // Set to 0 as an index these versions lacked, then turned round
         // with the other versions before 307.
         EXPECT_EQ(b.ListIndex, 3u);
       }},
      {"version 290, on: the name stays", 290, 836, nullptr, true,
       [](const WatermarkBlock& b) {
         EXPECT_EQ(NameOf(b), u"Mine");
         // The stored index 1 is not what gets reversed, as that would give 2; it is reset to 0
         // and then becomes 3, whether the watermark is on or off.
         EXPECT_EQ(b.ListIndex, 3u);
       }},
      {"196-byte source: 188 and 192 give OnCover and ListIndex", 320, 196,
       [put](BYTE* p) {
         // This short layout places its fields differently from the current one. The 9 at offset
         // 144 must not come through, and the DWORD at 192 is the last that fits in 196 bytes.
         put(p, 144, DWORD{9});
         put(p, 188, DWORD{1});
         put(p, 192, DWORD{2});
       },
       true,
       [](const WatermarkBlock& b) {
         EXPECT_EQ(b.dwReserved144, 0u);
         EXPECT_EQ(b.OnCover, 1);
         EXPECT_EQ(b.ListIndex, 2u);
         EXPECT_EQ(b.FontSize, 55) << "the destination's fields past the source stay";
       }},
      {"192-byte source: ListIndex 0", 320, 192, [put](BYTE* p) { put(p, 188, DWORD{1}); }, true,
       [](const WatermarkBlock& b) {
         // The source ends at offset 192, right after OnCover, so there is no list index to read.
         EXPECT_EQ(b.OnCover, 1);
         EXPECT_EQ(b.ListIndex, 0u);
       }},
      {"image scale 5000 and opacity -1 read as 0", 333, 836,
       [put](BYTE* p) {
         // Version 333 is the first whose image fields are checked; the next case shows 332
         // passing the same 5000 through. An out-of-range value becomes 0 and is not clamped to
         // the nearest limit.
         put(p, offsetof(WatermarkBlock, ImageScale), INT{5000});
         put(p, offsetof(WatermarkBlock, ImageOpacity), INT{-1});
         put(p, offsetof(WatermarkBlock, ImageColor), INT{-3});
       },
       true,
       [](const WatermarkBlock& b) {
         EXPECT_EQ(b.ImageScale, 0);
         EXPECT_EQ(b.ImageOpacity, 0);
         EXPECT_EQ(b.ImageColor, 0);
       }},
      {"image fields of version 332 are not checked", 332, 836,
       [put](BYTE* p) { put(p, offsetof(WatermarkBlock, ImageScale), INT{5000}); }, true,
       [](const WatermarkBlock& b) { EXPECT_EQ(b.ImageScale, 5000); }},
      {"page mode 4, negative Enabled and OnCover", 346, 836,
       [put](BYTE* p) {
         // 4 is just past the range, since mode 3 is kept in the check test above.
         put(p, offsetof(WatermarkBlock, PageMode), INT{4});
         put(p, offsetof(WatermarkBlock, Enabled), INT{-1});
         put(p, offsetof(WatermarkBlock, OnCover), INT{-2});
       },
       true,
       [](const WatermarkBlock& b) {
         EXPECT_EQ(b.PageMode, 0);
         EXPECT_EQ(b.Enabled, 0);
         EXPECT_EQ(b.OnCover, 0);
       }},
      {"unterminated page list is emptied", 346, 836,
       [](BYTE* p) { std::memset(p + offsetof(WatermarkBlock, PageList), '1', 40); }, true,
       [](const WatermarkBlock& b) { EXPECT_EQ(b.PageList[0], 0); }},
      {"unterminated name: the default name, list index 0", 346, 836,
       [](BYTE* p) {
         // Copies one character at a time without its terminator, filling all 40 places.
         for (int i = 0; i < 40; ++i) std::memcpy(p + offsetof(WatermarkBlock, Name) + 2 * i, u"x", 2);
       },
       true,
       [](const WatermarkBlock& b) {
         // The index is reset along with the name, although the source held a valid 1.
         EXPECT_EQ(NameOf(b), u"Watermark 1");
         EXPECT_EQ(b.ListIndex, 0u);
       }},
      {"version 300: unterminated name kept", 300, 836,
       [](BYTE* p) {
         for (int i = 0; i < 40; ++i) std::memcpy(p + offsetof(WatermarkBlock, Name) + 2 * i, u"x", 2);
       },
       true, [](const WatermarkBlock& b) { EXPECT_EQ(b.Name[39], u'x'); }},
      {"damaged source header: nothing copied", 346, 836,
       [put](BYTE* p) { put(p, offsetof(PrivateBlockHeader, wSubID), WORD{1}); }, false,
       [](const WatermarkBlock& b) { EXPECT_EQ(b.FontSize, 55); }},
      {"version 283: nothing copied", 283, 836, nullptr, false,
       [](const WatermarkBlock& b) { EXPECT_EQ(b.FontSize, 55); }},
  };
  // The lookup no longer screens out bad blocks, so the damaged and the too old source have to be
  // refused by the conversion itself.
  pd.bRawById = true;
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> source = WithBlock(c.sourceVersion, c.sourceSize);
    if (c.editSource) c.editSource(BlockAt(source, kMainBlockSize));
    std::vector<BYTE> dest = DevModeWithArea(kPrivateAreaSize);
    const DWORD end = PutPrivateBlock(dest, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    PutPrivateBlock(dest, end, kBlockIdWatermark, 346, 836);
    // Differs from the 72 in the source, so FontSize shows whether that part of the block was
    // copied.
    const SHORT size55 = 55;
    std::memcpy(BlockAt(dest, end) + offsetof(WatermarkBlock, FontSize), &size55, sizeof(size55));
    EXPECT_EQ(coln.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(source.data()),
                                      reinterpret_cast<DEVMODEW*>(dest.data())),
              c.converted);
    WatermarkBlock b;
    std::memcpy(&b, BlockAt(dest, end), sizeof(b));
    EXPECT_EQ(b.header.wVersion, 346) << "the destination's header is not touched";
    c.expect(b);
  }
}

TEST_F(WatermarkCollectionTest, ConvertRefusesPrivateAreasOfUnknownSize) {
  for (WORD cbArea : {WORD{1000}, WORD{4096}, WORD{10171}}) {
    SCOPED_TRACE(cbArea);
    std::vector<BYTE> source = DevModeWithArea(cbArea);
    // The block itself is current and well formed, which leaves the size of the area as the only
    // reason for refusal.
    PutPrivateBlock(source, 0, kBlockIdWatermark, 346, 836);
    PutUserFields(BlockAt(source, 0), 836);
    std::vector<BYTE> dest = DevModeWithArea(kPrivateAreaSize);
    PutPrivateBlock(dest, 0, kBlockIdWatermark, 346, 836);
    EXPECT_FALSE(CheckWatermarkBlock(&pd, reinterpret_cast<DEVMODEW*>(source.data())));
    EXPECT_FALSE(coln.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(source.data()),
                                         reinterpret_cast<DEVMODEW*>(dest.data())));
    // The source has Enabled set to 1, so a 0 here shows that the refused conversion wrote nothing
    // to this field.
    EXPECT_EQ(BlockAt(dest, 0)[offsetof(WatermarkBlock, Enabled)], 0);
  }
  // A block of a version from 324 on needs the large area: 2048 bytes hold
  // only the older layouts.
  std::vector<BYTE> small = DevModeWithArea(2048);
  PutPrivateBlock(small, 0, kBlockIdWatermark, 330, 836);
  EXPECT_FALSE(CheckWatermarkBlock(&pd, reinterpret_cast<DEVMODEW*>(small.data())));
  // Written over the previous block at offset 0 with the same 836 bytes, so only the version
  // decides between the two results.
  PutPrivateBlock(small, 0, kBlockIdWatermark, 320, 836);
  EXPECT_TRUE(CheckWatermarkBlock(&pd, reinterpret_cast<DEVMODEW*>(small.data())));
}

// A destination whose header is unusable is written no further than its
// area: a large source block at the end of the destination's area stops
// at the area's end, and the bytes beyond stay.
TEST_F(WatermarkCollectionTest, ConvertIntoAnUnusableHeaderStaysInsideTheDestinationArea) {
  pd.bRawById = true;
  struct Case {
    const char* name;
    DWORD sourceSize;
    DWORD destOffset;
  };
  // The first case leaves room for 836 of 2000 bytes, the second for 100 of 836. Copying the full
  // source would overrun the area by 1164 and 736 bytes.
  for (const Case& c : {Case{"source of 2000 bytes, 836 at the end", 2000, kPrivateAreaSize - 836},
                        Case{"source of 836, 100 bytes before the end", 836, kPrivateAreaSize - 100}}) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> source = DevModeWithArea(kPrivateAreaSize);
    PutPrivateBlock(source, 0, kBlockIdWatermark, 346, c.sourceSize, 0x00);
    PutUserFields(BlockAt(source, 0), 836);
    // Marks the surplus with a value other than the 0xEE of the guard bytes, so that an overrun
    // shows. The condition keeps the length at 0 for a source with no surplus.
    std::memset(BlockAt(source, 0) + 836, 0x5A, c.sourceSize > 836 ? c.sourceSize - 836 : 0);
    // The 64 extra bytes lie behind the private area and serve as the guard checked at the end.
    std::vector<BYTE> dest = DevModeWithArea(kPrivateAreaSize, 64);
    // A chain of filler blocks up to the destination block, whose signature
    // is damaged.
    DWORD offset = 0;
    while (offset + 4000 <= c.destOffset) offset = PutPrivateBlock(dest, offset, 7, 346, 4000);
    // A shorter last filler makes the chain end exactly at destOffset.
    if (offset < c.destOffset) offset = PutPrivateBlock(dest, offset, 7, 346, c.destOffset - offset);
    // With size 0 and a bad signature the header gives no usable limit for the copy; only the end
    // of the area can.
    PutPrivateBlock(dest, offset, kBlockIdWatermark, 346, 0, 0, 0x12345678u);
    // The result is left unchecked, because the test is about where bytes are written and not
    // about whether the conversion counts as done.
    coln.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(source.data()),
                            reinterpret_cast<DEVMODEW*>(dest.data()));
    const std::vector<BYTE> tail(dest.end() - 64, dest.end());
    EXPECT_EQ(tail, std::vector<BYTE>(64, 0xEE)) << "nothing past the private area";
  }
}

TEST_F(WatermarkCollectionTest, DevModeChangedRefreshesTheWorkingCopy) {
  Use(WithBlock(346, 836));
  coln.DevModeChanged(&pd);
  EXPECT_EQ(NameOf(coln.GetWorkingCopy()), u"Mine");
  EXPECT_EQ(static_cast<DWORD>(coln.GetWorkingCopy().header.dwSize), 836u);
  std::vector<BYTE> none = DevModeWithArea(kPrivateAreaSize);
  PutPrivateBlock(none, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  Use(none);
  coln.DevModeChanged(&pd);
  // With no block 20000 the reference must be cleared, or it would still point at the block of the
  // previous DEVMODE. Unlike CheckPrivateData, this call does not supply a new block.
  EXPECT_EQ(coln.GetBlockReference(), nullptr);
}

// A block past the end of an oddly sized area is not kept as a valid one.
TEST_F(WatermarkCollectionTest, ABlockPastTheAreaIsNotTakenForAValidOne) {
  // The lambda lends the helper this fixture's protected Use. Versions 340 and 346 cover both a
  // block that would be upgraded and one that is already current.
  zvtest::ExpectABlockPastTheAreaIsNotTaken<CControlSetWatermark>(
      &pd, [this](const std::vector<BYTE>& dm) { Use(dm); },
      5375, kBlockIdWatermark, 836, {340, 346}, IsWatermarkBlockValid);
}

}  // namespace
