// The main control-set collection's checks and conversions of pdMain, driven
// directly on a printer-data object whose current DEVMODE, model header,
// setup record and printer-data values the tests set.
#include "uifeat/main_control_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "printer_data_model_test_support.h"
#include "framework/private_block.h"
#include "platform/settings.h"
#include "values_printer_data.h"

namespace {

// Stands for "no block" in the wVersion column of the conversion cases. The versions written into
// blocks here start at 283, so zero cannot be mistaken for a real one.
constexpr WORD kNoBlock = 0;

// A wide DEVMODE with a private area of cbArea bytes.
std::vector<BYTE> DevMode(WORD cbArea) {
  // The buffer starts zeroed, so an area no block is written to has no valid header and reads as
  // an empty chain. With cbArea 0 there is no private area at all, and the vector's last byte
  // belongs to the public part.
  std::vector<BYTE> dm(kDevModeWPublicSize + cbArea, 0);
  auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
  p->dmSpecVersion = 0x401;
  p->dmSize = kDevModeWPublicSize;
  p->dmDriverExtra = cbArea;
  return dm;
}

// Writes a block header (and fills the block with `fill`) at an offset of the
// private area; returns the offset after it.
DWORD PutBlock(std::vector<BYTE>& dm, DWORD offset, WORD id, WORD version, DWORD size, BYTE fill = 0) {
  // Nothing here checks the bounds. The caller keeps offset + size within the area made by
  // DevMode, and size at least as large as the header. The fill runs over the header's place too,
  // so the header has to be copied in after it.
  BYTE* pArea = dm.data() + kDevModeWPublicSize;
  std::memset(pArea + offset, fill, size);
  const PrivateBlockHeader header{kPrivateBlockSignature, id, 0, version, 0, size};
  std::memcpy(pArea + offset, &header, sizeof(header));
  return offset + size;
}

// areaOffset counts from the start of the private area, not from a block. An offsetof(PDMAIN, ...)
// therefore fits directly only when pdMain is the first block; otherwise the block's own offset is
// added, as ConvertsTheInputBlockIntoTheOutput does. The width written is that of T, so callers
// name T explicitly. memcpy keeps unaligned offsets valid.
template <typename T>
void PutAt(std::vector<BYTE>& dm, DWORD areaOffset, T value) {
  std::memcpy(dm.data() + kDevModeWPublicSize + areaOffset, &value, sizeof(T));
}

// The pointer leads into the DEVMODE that pd holds now. Fetch it again after CheckPrivateData,
// which may drop the old block and append a new one elsewhere in the chain.
PDMAIN* MainOf(CPrinterData& pd) { return reinterpret_cast<PDMAIN*>(pd.FindPrivateBlock(kPdMainId, 0)); }

// The blocks of the current DEVMODE's chain, as (id, version) pairs.
std::vector<std::pair<WORD, WORD>> Chain(CPrinterData& pd) {
  std::vector<std::pair<WORD, WORD>> chain;
  DEVMODEW* p = pd.GetDevModeW();
  const BYTE* pArea = GetPrivateArea(p);
  DWORD offset = 0;
  // The walk ends at the first header that is not sound or whose block would pass dmDriverExtra,
  // so the zeroed rest of the area ends the list. A block behind a damaged header is not listed.
  // Copying the header out first avoids reading it at an unaligned address.
  while (offset + sizeof(PrivateBlockHeader) <= p->dmDriverExtra) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + offset, sizeof(h));
    if (!IsPrivateBlockHeaderSound(&h) || offset + h.dwSize > p->dmDriverExtra) break;
    chain.emplace_back(h.wMainID, h.wVersion);
    offset += h.dwSize;
  }
  return chain;
}

class MainControlSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // UseSetup comes before the write to pd.setup. The PDL id 3 set here is what
    // DefaultBlockHoldsTheStatedValues expects back in wPdlId.
    pd.UseSetup();
    pd.setup.bPdlId = 3;
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
  }
  // Passing false for bVerifying makes the printer data refuse changes to the block chain, which
  // OldBlockStaysWhenNoNewOneCanBeWritten relies on.
  void Use(const std::vector<BYTE>& dm, bool bVerifying = true) {
    pd.UseDevMode(dm);
    pd.SetVerifyingForTest(bVerifying);
  }

  // Declared before sets and so destroyed after it, because SetUp hands sets the address of pd.
  ValuesPrinterData pd;
  CMainControlSets sets{nullptr};
};

// ---- Older layouts and private-area sizes ----------------------------------

struct ConversionCase {
  // cbBlock is the size the old layout really had in the case. Fields past it belong to the block
  // behind or to empty space, so the conversion must not read them as settings. lastByte is the
  // last byte of the whole area, well outside both blocks.
  const char* name;
  WORD cbArea;
  WORD wVersion;  // kNoBlock: the area is empty
  DWORD cbBlock;
  BYTE lastByte;  // the DEVMODE's last byte (old TrueType marker)
  bool bOldFlag31;
};
// gtest finds this by argument-dependent lookup and prints the case name instead of a dump of the
// struct's bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class MainConversionTest : public MainControlSetsTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(MainConversionTest, CheckLeavesOneCurrentBlockWithTheOldSettings) {
  const ConversionCase& c = GetParam();
  std::vector<BYTE> dm = DevMode(c.cbArea);
  if (c.wVersion != kNoBlock) {
    // pdMain goes first so that plain PDMAIN offsets work with PutAt. The watermark block behind
    // it has a non-zero fill, so a conversion that reads past the old block would pick up 0x5A
    // bytes instead of harmless zeros.
    const DWORD end = PutBlock(dm, 0, kPdMainId, c.wVersion, c.cbBlock);
    PutBlock(dm, end, kBlockIdWatermark, kPrivateBlockVersion, 64, 0x5A);
    PutAt<WORD>(dm, offsetof(PDMAIN, Nup.wPagesPerSheet), 4);
    PutAt<WORD>(dm, offsetof(PDMAIN, Scale.wScalePercent), 150);
    // Bit 7 (0x80) is the collate setting checked below. Bit 31 is set on its own terms, so that
    // it can disagree with the marker byte and show which of the two wins.
    PutAt<DWORD>(dm, offsetof(PDMAIN, dwFlags), (c.bOldFlag31 ? 0x80000000u : 0) | 0x80u);
    // The packed insert list of older layouts: pages 5, 9, 12 / 20, 21, 22 /
    // 30 / 40, with inserts and front printing on.
    PutAt<DWORD>(dm, 128, 0x3u | (5u << 3) | (9u << 12) | (12u << 21));
    PutAt<DWORD>(dm, 132, 20u | (21u << 9) | (22u << 18));
    PutAt<DWORD>(dm, 136, 30u);
    PutAt<DWORD>(dm, 140, 40u);
  }
  // Without a private area, back() would hit the last byte of the public DEVMODE, hence the guard.
  if (c.cbArea) dm.back() = c.lastByte;
  Use(dm);

  sets.CheckPrivateData(&pd);

  // Read after the check, since the area may have grown: every case must end at kPrivateAreaSize,
  // even those that start with 0 or 2048 bytes.
  DEVMODEW* p = pd.GetDevModeW();
  ASSERT_EQ(p->dmDriverExtra, kPrivateAreaSize);
  const PDMAIN* pMain = MainOf(pd);
  ASSERT_NE(pMain, nullptr);
  EXPECT_EQ(pMain->header.wVersion, kPdMainVersion);
  EXPECT_EQ(pMain->header.dwSize, kPdMainSize);
  // Nothing (the old marker byte included) stays behind the chain.
  const DWORD cbUsed = pd.GetPrivateDataUsedSize(p);
  // Counting zeros from the end of the chain to the end of the area must give the full length of
  // that stretch. A single marker byte left at the end would make the count one short.
  const BYTE* pArea = GetPrivateArea(p);
  EXPECT_EQ(std::count(pArea + cbUsed, pArea + kPrivateAreaSize, 0), static_cast<long>(kPrivateAreaSize - cbUsed));

  if (c.wVersion == kNoBlock) {
    EXPECT_EQ(Chain(pd), (std::vector<std::pair<WORD, WORD>>{{kPdMainId, kPdMainVersion}}));
    EXPECT_EQ(pMain->Nup.wPagesPerSheet, 1);
    return;
  }
  // The other block stays; pdMain is in the chain once.
  EXPECT_EQ(Chain(pd), (std::vector<std::pair<WORD, WORD>>{{kBlockIdWatermark, kPrivateBlockVersion},
                                                           {kPdMainId, kPdMainVersion}}));
  EXPECT_EQ(pMain->Nup.wPagesPerSheet, 4);
  EXPECT_EQ(pMain->Scale.wScalePercent, 150);
  EXPECT_TRUE(pMain->dwFlags & kPdMainFlagCollate);
  // Fields the old layout does not reach take their defaults.
  if (c.cbBlock <= offsetof(PDMAIN, bImageCompression)) {
    EXPECT_EQ(pMain->bImageCompression, 1);
  }

  const std::vector<WORD> pages(std::begin(pMain->wInsertPages), std::end(pMain->wInsertPages));
  // Before version 326 the pages are packed as 9-bit numbers: three above the 3 flag bits in the
  // first DWORD, then three in each following one. The DWORD holding 30 thus gives 30, 0, 0 and
  // the next one starts with 40; the zeros keep their places. The flags shrink to 0x3 and the old
  // list is cleared. From 326 on the first DWORD is carried over unchanged.
  if (c.wVersion < 326) {
    std::vector<WORD> expected = {5, 9, 12, 20, 21, 22, 30, 0, 0, 40};
    expected.resize(50, 0);
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(pMain->Insert.dwFlags, 0x3u);
    EXPECT_EQ(pMain->Insert.dwOldPageList[0], 0u);
  } else {
    EXPECT_EQ(pMain->Insert.dwFlags, 0x3u | (5u << 3) | (9u << 12) | (12u << 21));
  }

  // For versions below 327 in an area of at least 2048 bytes the marker byte decides, whatever bit
  // 31 said: V325Area2048Unmarked has bit 31 set but marker 0, so the flag ends up clear. From 327
  // on the bit itself counts: V345Area9216 has marker 1 but bit 31 clear, and stays clear.
  bool bExpectFlag31 = c.bOldFlag31;
  if (c.wVersion < 327 && c.cbArea >= 2048) bExpectFlag31 = c.lastByte == 1;
  EXPECT_EQ((pMain->dwFlags & kPdMainFlagTrueTypeRuleDone) != 0, bExpectFlag31);
}

// The rows sit on both sides of the limits used in the test: 325 and 326 for the insert list, 326
// and 345 for the marker. Version 284 is the lowest one converted here; 283 is refused in the
// bad-block cases.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MainConversionTest,
    ::testing::Values(ConversionCase{"Empty0", 0, kNoBlock, 0, 0, false},
                      ConversionCase{"Empty2048", 2048, kNoBlock, 0, 0, false},
                      ConversionCase{"Empty10172", kPrivateAreaSize, kNoBlock, 0, 0, false},
                      ConversionCase{"V284Area2048Marked", 2048, 284, 1024, 1, false},
                      ConversionCase{"V325Area2048Unmarked", 2048, 325, 1500, 0, true},
                      ConversionCase{"V326Area9216Marked", 9216, 326, 4000, 1, false},
                      ConversionCase{"V345Area9216", 9216, 345, 4656, 1, false},
                      ConversionCase{"V345Area10172", kPrivateAreaSize, 345, 4656, 0, true},
                      ConversionCase{"V300Area10172Marked", kPrivateAreaSize, 300, 2400, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainControlSetsTest, CurrentBlockIsKeptInPlace) {
  std::vector<BYTE> dm = DevMode(kPrivateAreaSize);
  PutBlock(dm, 0, kPdMainId, kPdMainVersion, kPdMainSize);
  PutAt<WORD>(dm, offsetof(PDMAIN, Nup.wPagesPerSheet), 9);
  // Both modes hold decided values, so the check has no reason to write to the block and the
  // DEVMODE can stay unmodified.
  PutAt<WORD>(dm, offsetof(PDMAIN, wStatusMonitor), 1);
  PutAt<WORD>(dm, offsetof(PDMAIN, wPrintNotify), 0);
  PutBlock(dm, kPdMainSize, kBlockIdWatermark, kPrivateBlockVersion, 64);
  Use(dm);

  sets.CheckPrivateData(&pd);

  EXPECT_FALSE(pd.IsDevModeModified());
  EXPECT_EQ(Chain(pd).front(), (std::pair<WORD, WORD>{kPdMainId, kPdMainVersion}));
  EXPECT_EQ(MainOf(pd)->Nup.wPagesPerSheet, 9);
  // Compares the whole area, so the watermark block and the unused tail are covered as well as
  // pdMain.
  EXPECT_EQ(0, std::memcmp(GetPrivateArea(pd.GetDevModeW()), dm.data() + kDevModeWPublicSize, kPrivateAreaSize));
}

// ---- Bad blocks -------------------------------------------------------------

struct BadCase {
  const char* name;
  WORD wVersion;
  DWORD cbBlock;
  bool bBadSignature;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class MainBadBlockTest : public MainControlSetsTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(MainBadBlockTest, IsRebuiltFromDefaults) {
  const BadCase& c = GetParam();
  std::vector<BYTE> dm = DevMode(kPrivateAreaSize);
  // The 0x77 fill makes any byte taken over from the bad block show up in the comparison with the
  // defaults.
  PutBlock(dm, 0, kPdMainId, c.wVersion, c.cbBlock, 0x77);
  // The signature is the header's first member. Breaking it leaves the chain without a readable
  // first block, although version and size are right.
  if (c.bBadSignature) PutAt<DWORD>(dm, 0, 0x12345678u);
  Use(dm);

  sets.CheckPrivateData(&pd);

  const PDMAIN* pMain = MainOf(pd);
  ASSERT_NE(pMain, nullptr);
  PDMAIN expected;
  // memcmp covers every byte of the struct, so BuildDefaultPdMain has to fill all of an
  // uninitialised PDMAIN. No StatusMonitor or PrintNotify value is set here, so both sides keep
  // undecided modes.
  BuildDefaultPdMain(&pd, &expected);
  EXPECT_EQ(0, std::memcmp(pMain, &expected, sizeof(PDMAIN)));
  EXPECT_EQ(Chain(pd), (std::vector<std::pair<WORD, WORD>>{{kPdMainId, kPdMainVersion}}));
}

// Version and size must fit together: 346 is rejected with 1000 or 5000 bytes, and 400 is rejected
// although its 4656 bytes suit a 346 block.
INSTANTIATE_TEST_SUITE_P(Blocks, MainBadBlockTest,
                         ::testing::Values(BadCase{"NotDriverData283", 283, 2000, false},
                                           BadCase{"CurrentVersionTooSmall", 346, 1000, false},
                                           BadCase{"CurrentVersionTooLarge", 346, 5000, false},
                                           BadCase{"NewerVersion", 400, 4656, false},
                                           BadCase{"WrongSignature", 346, 4656, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainControlSetsTest, OldBlockStaysWhenNoNewOneCanBeWritten) {
  // Not verifying: the printer data refuses to change the chain.
  std::vector<BYTE> dm = DevMode(2048);
  PutBlock(dm, 0, kPdMainId, 300, 1024);
  Use(dm, false);
  // A failed check returns false and leaves the old version 300 block readable, so the user's
  // settings are not lost when the replacement cannot be stored.
  EXPECT_FALSE(sets.CheckPrivateData(&pd));
  EXPECT_EQ(Chain(pd), (std::vector<std::pair<WORD, WORD>>{{kPdMainId, 300}}));

  // No room: other blocks fill the area beyond what pdMain needs.
  dm = DevMode(kPrivateAreaSize);
  // Giving up the old 1024 bytes does not free enough room, because the 6000-byte block stays. The
  // check must find this out before it removes anything, or both the old and the new pdMain would
  // be gone.
  const DWORD end = PutBlock(dm, 0, kPdMainId, 300, 1024);
  PutBlock(dm, end, kBlockIdPlugIn, kPrivateBlockVersion, 6000);
  Use(dm);
  EXPECT_FALSE(sets.CheckPrivateData(&pd));
  EXPECT_EQ(Chain(pd), (std::vector<std::pair<WORD, WORD>>{{kPdMainId, 300}, {kBlockIdPlugIn, kPrivateBlockVersion}}));
}

// ---- Defaults -------------------------------------------------------------------

TEST_F(MainControlSetsTest, DefaultBlockHoldsTheStatedValues) {
  Use(DevMode(kPrivateAreaSize));
  sets.CheckPrivateData(&pd);
  const PDMAIN* p = MainOf(pd);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Chain(pd).size(), 1u);
  EXPECT_EQ(p->header.wReserved, 0);
  EXPECT_EQ(p->dwQualityMode, -1);
  EXPECT_EQ(p->wPaperCode, 999);
  EXPECT_EQ(p->QuickPrintControlIds[0], 0);
  EXPECT_EQ(p->wStatusMonitor, kPdMainModeUndecided);
  EXPECT_EQ(p->wPrintNotify, kPdMainModeUndecided);
  EXPECT_EQ(p->Nup.wPagesPerSheet, 1);
  EXPECT_EQ(p->Scale.wScalePercent, 100);
  EXPECT_EQ(p->wFitScale, 100);
  EXPECT_FLOAT_EQ(p->fEffectiveScale, 1.0f);
  EXPECT_TRUE(p->dwPrintSize & 0x80000000u);
  EXPECT_EQ(p->wPdlId, 3);
  EXPECT_EQ(p->bImageCompression, 1);
  EXPECT_EQ(p->dwResolution, 600u);
  EXPECT_EQ(p->MonitorSim.wTemperature >> 4, 3);
  // Compares seven 32-bit values in one go starting at dwRedX, so it also depends on these fields
  // staying adjacent and in this order.
  const LONG sRgb[] = {640, 330, 300, 600, 150, 60, 22};
  EXPECT_EQ(0, std::memcmp(&p->MonitorSim.dwRedX, sRgb, sizeof(sRgb)));
  EXPECT_EQ(GetLeanPrintLevel(*p), 0);
  EXPECT_EQ(p->dwHalftoneFlags & 0x7u, 0x5u);
  for (const auto& screen : p->HalftoneScreens) EXPECT_EQ(screen.wAngle, 450);
}

// The first group is input: model header words, language, region and PDL id. The second group is
// what BuildDefaultPdMain must derive from them.
struct ModelDefaultCase {
  const char* name;
  WORD wLanguage;
  WORD wDefResolutionPos;
  DWORD dw198;
  DWORD dw214;
  WORD wThinLine;  // model header +314
  const char* geo;
  BYTE bPdl;
  // Expected:
  WORD wFrequency;
  bool bPerInch;
  bool bImageOptimization;
  bool bCie;
  WORD wExpectThinLine;
  BYTE bExpectBarcode;
};
void PrintTo(const ModelDefaultCase& c, std::ostream* os) { *os << c.name; }

class MainModelDefaultsTest : public MainControlSetsTest, public ::testing::WithParamInterface<ModelDefaultCase> {};

TEST_P(MainModelDefaultsTest, FollowModelLanguageAndNation) {
  const ModelDefaultCase& c = GetParam();
  mdtest::ModelImage image;
  const size_t h = image.AddHeader();
  image.Put<WORD>(h + 30, c.wDefResolutionPos);
  // This header word comes back as wQualityIdx, the same in all cases.
  image.Put<WORD>(h + 44, 7);
  image.Put<DWORD>(h + 198, c.dw198);
  image.Put<DWORD>(h + 214, c.dw214);
  image.Put<WORD>(h + 314, c.wThinLine);
  pd.UseImage(image);
  pd.wLanguage = c.wLanguage;
  pd.setup.bPdlId = c.bPdl;
  // A named object, so the region setting stays in force until after BuildDefaultPdMain has run.
  zv::settings::ScopedSetting geo("UserGeoId", c.geo);

  PDMAIN d;
  BuildDefaultPdMain(&pd, &d);

  EXPECT_EQ(d.wQualityIdx, 7);
  // The two rows with resolution position 2 show the unit: the 1033 row expects 600 with the
  // per-inch flag, the 2052 row 236 without it, which is 600 / 2.54 cut to a whole number.
  // Changing the flag without the frequency would alter the screen.
  for (const auto& screen : d.HalftoneScreens) EXPECT_EQ(screen.wFrequency, c.wFrequency);
  EXPECT_EQ((d.dwHalftoneFlags & 0x8u) != 0, c.bPerInch);
  EXPECT_EQ((d.Graphics.wFlags >> 6) & 0xF, c.bImageOptimization ? 1 : 0);
  EXPECT_EQ(d.wPdlOptions & 0x1u, c.bCie ? 1u : 0u);
  EXPECT_EQ(d.wThinLine, c.wExpectThinLine);
  EXPECT_EQ(d.bBarcodeWidthAdjust, c.bExpectBarcode);
  EXPECT_EQ(d.wPdlId, c.bPdl);
}

INSTANTIATE_TEST_SUITE_P(
    Models, MainModelDefaultsTest,
    ::testing::Values(
        ModelDefaultCase{"Res1200EnglishUs", 1033, 0, 0x8, 0, 0x23, "244", 3, 857, true, true, true, 0, 0},
        ModelDefaultCase{"Res300German", 1031, 3, 0, 0, 0, "94", 3, 209, false, false, true, 0, 0},
        ModelDefaultCase{"Res600Xps", 1033, 2, 0, 0, 0, "244", 11, 600, true, false, false, 0, 0},
        ModelDefaultCase{"ChinaTakesThinLineAndBarcode", 2052, 2, 0, 1u << 30, 0x23, "45", 0, 236, false, false,
                         true, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Status monitor and print notifications ---------------------------------------

struct ModeCase {
  // wBlockMode is the mode in the low two bits, where 2 means undecided. The expected mode is
  // given without bit 2, which the test adds on both sides.
  const char* name;
  const char* value;     // "StatusMonitor" or "PrintNotify"
  WORD wBlockMode;       // in the block before the check (bit 2 set as well)
  bool bValuePresent;
  DWORD dwValue;
  WORD wExpectMode;
  bool bExpectValueKept;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class MainModesTest : public MainControlSetsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MainModesTest, UndecidedModeFollowsThePrinterValue) {
  const ModeCase& c = GetParam();
  const bool bMonitor = std::string(c.value) == "StatusMonitor";
  const DWORD offset = bMonitor ? offsetof(PDMAIN, wStatusMonitor) : offsetof(PDMAIN, wPrintNotify);
  std::vector<BYTE> dm = DevMode(kPrivateAreaSize);
  PutBlock(dm, 0, kPdMainId, kPdMainVersion, kPdMainSize);
  PutAt<WORD>(dm, offsetof(PDMAIN, wStatusMonitor), 0x4 | 1);
  PutAt<WORD>(dm, offsetof(PDMAIN, wPrintNotify), 0x4 | 1);
  // Overwrites one of the two modes just set to 1, so the other stays decided whichever value the
  // case is about.
  PutAt<WORD>(dm, offset, static_cast<WORD>(0x4 | c.wBlockMode));
  Use(dm);
  if (c.bValuePresent) pd.SetDword(c.value, c.dwValue);
  // The value 0 disagrees with the block's mode 1. As that mode is decided, the value must still
  // be there afterwards.
  pd.SetDword(bMonitor ? "PrintNotify" : "StatusMonitor", 0);  // the other mode is decided already

  sets.CheckPrivateData(&pd);

  WORD wMode = 0;
  std::memcpy(&wMode, reinterpret_cast<BYTE*>(MainOf(pd)) + offset, sizeof(wMode));
  // Bit 2 has to survive: an undecided 0x4 | 2 with printer value 1 becomes 0x4 | 1, not plain 1.
  EXPECT_EQ(wMode, 0x4 | c.wExpectMode);
  EXPECT_EQ(pd.values.count(c.value) != 0, c.bExpectValueKept);
  EXPECT_EQ(pd.values.count(bMonitor ? "PrintNotify" : "StatusMonitor"), 1u);
}

// A printer value is used up when it decides the mode: 1, 0 and 0x101 (low bits 1) are removed.
// Value 2 decides nothing and is kept, and a mode already at 0 ignores the value 1 and leaves it
// in place.
INSTANTIATE_TEST_SUITE_P(Values, MainModesTest,
                         ::testing::Values(ModeCase{"MonitorOn", "StatusMonitor", 2, true, 1, 1, false},
                                           ModeCase{"MonitorOff", "StatusMonitor", 2, true, 0, 0, false},
                                           ModeCase{"MonitorHighBitsIgnored", "StatusMonitor", 2, true, 0x101, 1,
                                                    false},
                                           ModeCase{"MonitorMissing", "StatusMonitor", 2, false, 0, 2, false},
                                           ModeCase{"MonitorValueUndecided", "StatusMonitor", 2, true, 2, 2, true},
                                           ModeCase{"MonitorDecidedKeepsValue", "StatusMonitor", 0, true, 1, 0, true},
                                           ModeCase{"NotifyOn", "PrintNotify", 2, true, 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainControlSetsTest, NewDefaultBlockIsDecidedAtOnce) {
  pd.SetDword("StatusMonitor", 1);
  pd.SetDword("PrintNotify", 0);
  // There is no private area, so one check has to create the block with undecided modes and then
  // settle both from the printer values, which are removed in the process.
  Use(DevMode(0));
  sets.CheckPrivateData(&pd);
  ASSERT_NE(MainOf(pd), nullptr);
  EXPECT_EQ(MainOf(pd)->wStatusMonitor, 1);
  EXPECT_EQ(MainOf(pd)->wPrintNotify, 0);
  EXPECT_TRUE(pd.values.empty());
}

// ---- Conversion between DEVMODEs -----------------------------------------------

TEST_F(MainControlSetsTest, ConvertsTheInputBlockIntoTheOutput) {
  Use(DevMode(kPrivateAreaSize));
  std::vector<BYTE> in = DevMode(2048);
  PutBlock(in, 0, kPdMainId, 320, 1200);
  PutAt<WORD>(in, offsetof(PDMAIN, Nup.wPagesPerSheet), 16);
  // Flag bit 0 plus page 7 in the first 9-bit slot, which is why wInsertPages[0] must become 7.
  PutAt<DWORD>(in, 128, 1u | (7u << 3));
  in.back() = 1;  // TrueType marker of the old layout

  std::vector<BYTE> out = DevMode(kPrivateAreaSize);
  // pdMain is placed second, at offset 1252. Here the output's block is overwritten where it
  // stands, unlike CheckPrivateData, which removes an older block and appends the new one to the
  // chain.
  DWORD end = PutBlock(out, 0, kBlockIdPdlSetting, kPrivateBlockVersion, 1252, 0x11);
  PutBlock(out, end, kPdMainId, kPdMainVersion, kPdMainSize);
  PutAt<WORD>(out, end + offsetof(PDMAIN, Nup.wPagesPerSheet), 2);
  // Both pointers lead into the vectors' storage, so neither vector may be resized from here on.
  auto* pIn = reinterpret_cast<DEVMODEW*>(in.data());
  auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());

  EXPECT_TRUE(sets.ConvertPrivateData(&pd, pIn, pOut));

  const auto* pMain = reinterpret_cast<const PDMAIN*>(pd.FindPrivateBlockIn(pOut, kPdMainId, 0));
  ASSERT_NE(pMain, nullptr);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(pMain), out.data() + kDevModeWPublicSize + 1252) << "replaced in place";
  EXPECT_EQ(pMain->header.wVersion, kPdMainVersion);
  // The input's 16 replaces the 2 already in the output: the source DEVMODE wins over the target's
  // own setting.
  EXPECT_EQ(pMain->Nup.wPagesPerSheet, 16);
  EXPECT_EQ(pMain->wInsertPages[0], 7);
  EXPECT_TRUE(pMain->dwFlags & kPdMainFlagTrueTypeRuleDone);
  EXPECT_NE(pd.FindPrivateBlockIn(pOut, kBlockIdPdlSetting, 0), nullptr);
  EXPECT_EQ(reinterpret_cast<const PrivateBlockHeader*>(in.data() + kDevModeWPublicSize)->wVersion, 320)
      << "the input stays as it was";
}

TEST_F(MainControlSetsTest, OutputIsLeftAloneWithoutAConvertibleInputBlock) {
  Use(DevMode(kPrivateAreaSize));
  std::vector<BYTE> out = DevMode(kPrivateAreaSize);
  PutBlock(out, 0, kPdMainId, kPdMainVersion, kPdMainSize, 0x33);
  const std::vector<BYTE> before = out;
  auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());

  // Version 0 stands for an input with no block at all, 283 for one too old to convert. In both
  // cases the call returns false without touching a byte of the output.
  for (WORD wVersion : {WORD{0}, WORD{283}}) {
    std::vector<BYTE> in = DevMode(2048);
    if (wVersion) PutBlock(in, 0, kPdMainId, wVersion, 1000);
    EXPECT_FALSE(sets.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(in.data()), pOut)) << wVersion;
    EXPECT_EQ(out, before) << wVersion;
  }
}

// ---- Collection state ------------------------------------------------------------

TEST_F(MainControlSetsTest, DevModeChangedFetchesTheCurrentBlock) {
  std::vector<BYTE> dm = DevMode(kPrivateAreaSize);
  PutBlock(dm, 0, kPdMainId, 300, 1000);
  Use(dm);
  // The collection keeps a pointer to the block rather than a copy, so DevModeChanged has to run
  // again after the check has replaced the block. Until then GetMainBlock does not see the new
  // one.
  sets.DevModeChanged(&pd);
  EXPECT_EQ(sets.GetMainBlock(), nullptr) << "an older block is not handed out";
  sets.CheckPrivateData(&pd);
  sets.DevModeChanged(&pd);
  EXPECT_EQ(sets.GetMainBlock(), MainOf(pd));
  // Drops the stored pointer, so nothing can reach into a DEVMODE that is about to go away; a new
  // DevModeChanged is needed to get a block again.
  sets.InvalidateDevMode();
  EXPECT_EQ(sets.GetMainBlock(), nullptr);
}

}  // namespace
