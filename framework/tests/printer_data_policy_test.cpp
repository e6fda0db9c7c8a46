// Print policies: each operation forces one setting on a DEVMODE, changes
// the public fields that mirror it, and records in pdMain's applied word only
// what it actually changed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "model_flag_words_support.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/settings.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

using mdtest::CTestPrinterData;
using mdtest::ModelImage;
namespace mh = model_header;

// Policy bits (+1816) and applied bits (+1828).
constexpr DWORD kMono = 1u << 1, kPrintSize = 1u << 2, kNup = 1u << 3, kLean = 1u << 5, kDuplex = 1u << 6,
                kCarbon = 1u << 8;
// The applied bits are numbered apart from the policy bits: mono is policy bit 1 but applied bit
// 0. Restricting carbon copies sets two of them, 0x40 and 0x100.
constexpr DWORD kAppliedMono = 0x1, kAppliedLean = 0x2, kAppliedDuplex = 0x4, kAppliedSize = 0x8,
                kAppliedNup = 0x20, kAppliedCarbon = 0x40, kAppliedJobStorage = 0x80, kAppliedCarbon2 = 0x100;

// Media sizes of the model: index, paper id, size in tenths of a millimetre.
constexpr WORD kLetter = 0, kA4 = 1, kA3 = 2, kB4 = 3;
// The position in this table is the model's size index and the value is the DEVMODE paper id. The
// two are easily mixed up: Vqpm.wPrintSize takes an id (A4 is 9), while the Paper fields take an
// index (A4 is 1).
constexpr WORD kSizeIds[] = {1, 9, 8, 12};

// The defaults describe a colour model that can print A4 on both sides, so a test changes just the
// property it is about. It must do so before Start, which builds the image from these values.
struct Model {
  DWORD h190 = 1;  // colour model
  DWORD colorClass = 2;
  // Bit 7 lets custom sizes be printed on both sides; the duplex test clears it to see them
  // refused.
  DWORD h198 = 1u << 7;
  DWORD h202 = 0;
  DWORD h214 = 0;
  // At 0 the LeanPrint level depends on the flag words instead; see the cases of the LeanPrint
  // test.
  WORD wLeanPrintLevels = 0;
  WORD minWidth = 551;  // hundredths of an inch: 140.0 mm
  BYTE mediaTypeDuplex = 1;
  BYTE sourceDuplex = 1;
};

// Builds the header, four paper sizes with their printable areas, one media type and one paper
// source. The offsets passed to Put are relative to the record that Add has just returned.
ModelImage PolicyModel(const Model& m) {
  ModelImage image;
  const size_t h = image.AddHeader();
  mdtest::PutFlagWords(image, h, m);
  // The class occupies the bits from 26 up, so class 2 is stored as 0x08000000.
  image.Put<DWORD>(h + 194, m.colorClass << 26);
  // Sizes for both sides in hundredths of an inch: 148.1 mm, 320.0 mm,
  // 457.2 mm.
  image.Put<WORD>(h + 230, m.minWidth);
  image.Put<WORD>(h + 232, 583);
  image.Put<WORD>(h + 234, 1260);
  image.Put<WORD>(h + 236, 1800);
  image.Put<WORD>(h + 296, m.wLeanPrintLevels);
  const WORD widths[] = {2159, 2100, 2970, 2570}, lengths[] = {2794, 2970, 4200, 3640};
  for (WORD i = 0; i < 4; ++i) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(at + 12, static_cast<WORD>(1100 + i));
    image.Put<WORD>(at + 16, kSizeIds[i]);
    image.Put<WORD>(at + 24, widths[i]);
    image.Put<WORD>(at + 26, lengths[i]);
    image.Put<BYTE>(at + 45, 1);
  }
  // Printable areas in PDL 0: the whole page.
  for (WORD i = 0; i < 4; ++i) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE_PDL, i, MD_MEDIA_SIZE_PDL_SIZE);
    image.Put<WORD>(at + 14, kSizeIds[i]);
    image.Put<WORD>(at + 20, widths[i]);
    image.Put<WORD>(at + 22, lengths[i]);
    // The second pair is the same page turned, hence length before width. As the printable area
    // equals the page, fit scales can be worked out from the paper sizes alone.
    image.Put<WORD>(at + 28, lengths[i]);
    image.Put<WORD>(at + 30, widths[i]);
  }
  image.Put<BYTE>(image.Add(MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE) + 17, m.mediaTypeDuplex);
  image.Put<BYTE>(image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE) + 44, m.sourceDuplex);
  return image;
}

class PolicyTest : public pdtest::PrinterFixture {
 protected:
  // Replaces the object of an earlier loop pass, so each case begins with fresh state. A test that
  // sets the host process does it before calling this.
  void Start(const Model& model = Model{}, SHORT paper = 9) {
    pd = std::make_unique<CTestPrinterData>();
    ASSERT_TRUE(pd->Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd->UseSetup();
    image = PolicyModel(model);
    pd->UseImage(image);
    std::vector<BYTE> devmode = mdtest::MakeDevMode(paper);
    // pdMain lies directly behind the public part of the DEVMODE.
    PDMAIN* pMain = reinterpret_cast<PDMAIN*>(devmode.data() + kDevModeWPublicSize);
    pMain->Nup.wPagesPerSheet = 1;
    pMain->Scale.wScalePercent = 100;
    pMain->wFitScale = 100;
    // Both indices start at A4 whatever the paper argument is, so a test of another size sets them
    // itself.
    pMain->Paper.wPaperSizeIdx = kA4;
    pMain->Paper.wDestPaperSizeIdx = kA4;
    pd->UseDevMode(devmode);
  }
  DEVMODEW* DevMode() { return pd->GetDevModeW(); }
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()); }
  DWORD Applied() { return Main().Vqpm.dwPolicyRestrictions; }
  // Adds a private block of the given id and size to the current DEVMODE.
  PrivateBlockHeader* AddBlock(WORD id, DWORD size) {
    std::vector<BYTE> block(size, 0);
    // The size in the header is that of the whole block, header included.
    const PrivateBlockHeader header{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, size};
    std::memcpy(block.data(), &header, sizeof(header));
    // Verification is on just while the block is added, so the policy under test runs with it off.
    pd->SetVerifyingForTest(true);
    EXPECT_TRUE(pd->AddPrivateBlock(reinterpret_cast<PrivateBlockHeader*>(block.data())));
    pd->SetVerifyingForTest(false);
    // The result points into the current DEVMODE and not into the local buffer, so a test can
    // write to the block and have the policy see it.
    return pd->FindPrivateBlockById(DevMode(), id);
  }
  // The offset counts from the start of the block header. Copying the bytes avoids any demand on
  // alignment.
  static DWORD BlockWord(const PrivateBlockHeader* p, DWORD offset) {
    DWORD v = 0;
    std::memcpy(&v, reinterpret_cast<const BYTE*>(p) + offset, sizeof(v));
    return v;
  }
  static void PutBlockWord(PrivateBlockHeader* p, DWORD offset, DWORD v) {
    std::memcpy(reinterpret_cast<BYTE*>(p) + offset, &v, sizeof(v));
  }

  std::unique_ptr<CTestPrinterData> pd;  // made by Start, after a test's process settings
  ModelImage image;
};

TEST_F(PolicyTest, EveryPolicyIgnoresMissingDevModeOrMainBlock) {
  Start();
  std::vector<BYTE> bare(kDevModeWSize, 0);
  auto* pBare = reinterpret_cast<DEVMODEW*>(bare.data());
  // The sizes announce a private area, but its bytes are all zero and so carry no block signature.
  // That tests the search for pdMain rather than the size check.
  pBare->dmSize = kDevModeWPublicSize;
  pBare->dmDriverExtra = kPrivateAreaSize;  // a private area without pdMain
  const std::vector<BYTE> before = bare;
  // The list shares one member-pointer type, so an operation added here needs the same signature.
  for (auto op : {&CPrinterData::ApplyForceMonoPolicy, &CPrinterData::ApplyForceNupPolicy,
                  &CPrinterData::SetPrintSizePolicy, &CPrinterData::ApplyForceLeanPrintPolicy,
                  &CPrinterData::ApplyDuplexPolicy, &CPrinterData::ApplyRestrictCarbonCopyPolicy,
                  &CPrinterData::ApplyPrintMgmtPolicy}) {
    (pd.get()->*op)(nullptr);
    (pd.get()->*op)(pBare);
  }
  // Comparing the whole buffer catches a write to the public fields as well as one to the private
  // area.
  EXPECT_EQ(bare, before);
}

TEST_F(PolicyTest, ForceMonoSetsModeFeatureBitsAndPublicColour) {
  struct Case {
    const char* name;
    DWORD policy;
    WORD mode;  // colour mode before
    DWORD colorClass;
    mdtest::FlagList flags;
    WORD flagsBefore;  // +428
    WORD flagsAfter;
    WORD modeAfter;
    bool applied;
    SHORT dmColor;
  };
  // Starting with these bits set makes both cleared and kept bits visible in the result.
  const WORD all = 0x10F8;  // bits 3-7 and 12
  // From 0x10F8, classes 2 and 4 end at 0x00C0. Class 5 gives 0x10D0, or 0x10C0 with header bit
  // 25, so the two differ in bit 4. The other class loses bit 7 and gives 0x1078. A document that
  // is already monochrome has its flags rewritten too, but the policy is not recorded as applied.
  const Case cases[] = {
      {"class 2", kMono, 5, 2, {}, all, 0x0080 | 0x40, 2, true, 1},
      {"already monochrome", kMono, 2, 4, {}, all, 0x0080 | 0x40, 2, false, 1},
      {"class 5, header bit 25 clear", kMono, 0, 5, {}, all, (all & ~0x28u) | 0x1050, 2, true, 1},
      {"class 5, header bit 25 set", kMono, 0, 5, {mh::kNoOption1711}, all, (all & ~0x38u) | 0x1040, 2, true, 1},
      {"other class", kMono, 1, 3, {}, all, (all & ~0x80u) | 0x40, 2, true, 1},
      {"no policy", 0, 5, 2, {}, all, all, 5, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    model.colorClass = c.colorClass;
    mdtest::SetFlags(model, c.flags);
    Start(model);
    Main().Vqpm.dwPolicyFlags = c.policy;
    SetColorMode(Main(), c.mode);
    Main().Color.wFlags = c.flagsBefore;
    pd->ApplyForceMonoPolicy(DevMode());
    EXPECT_EQ(Main().Color.wFlags, c.flagsAfter);
    EXPECT_EQ(GetColorMode(Main()), c.modeAfter);
    EXPECT_EQ((Applied() & kAppliedMono) != 0, c.applied);
    EXPECT_EQ(DevMode()->dmColor, c.dmColor);
  }
}

TEST_F(PolicyTest, ForceMonoTurnsOffColourCorrectionAndTheColourTable) {
  Model model;
  model.colorClass = 4;
  Start(model);
  Main().Vqpm.dwPolicyFlags = kMono;
  Main().Color.dwColorCorrection = 0xE | (1u << 8);
  Main().Color.dwMonitorSimulation = 0x3;
  Main().wColorTableId = 21;
  pd->ApplyForceMonoPolicy(DevMode());
  // The low four bits go from 0xE to 1, while bit 8 outside them is kept.
  EXPECT_EQ(Main().Color.dwColorCorrection, 0x1u | (1u << 8));
  // Bit 0 is cleared and bit 1 stays, so 3 becomes 2.
  EXPECT_EQ(Main().Color.dwMonitorSimulation, 0x2u);
  EXPECT_EQ(Main().wColorTableId, 0);
}

TEST_F(PolicyTest, PublicColourIsLeftAloneInPowerPoint) {
  // The host is set before Start so that the object is created under it.
  zv::settings::ScopedSetting host("HostImage", "C:\\Program Files\\Office\\POWERPNT.EXE");
  Start();
  DevMode()->dmColor = 2;
  Main().Vqpm.dwPolicyFlags = kMono;
  pd->ApplyForceMonoPolicy(DevMode());
  // The same number means opposite things here: colour mode 2 is monochrome, while dmColor 2 is
  // still colour. pdMain is forced to mono and the public field is not.
  EXPECT_EQ(GetColorMode(Main()), 2);
  EXPECT_EQ(DevMode()->dmColor, 2);
}

TEST_F(PolicyTest, ForceNupRaisesOnlyOneUpPages) {
  struct Case {
    BYTE forced;
    WORD before;
    WORD after;
    bool applied;
    bool turned;
  };
  // Sheets of 2 and 6 pages turn the page, recorded in bit 3 of the N-up flags, and a sheet of 4
  // does not. A count of 4 chosen by the user wins over the forced 9.
  const Case cases[] = {
      {30, 1, 2, true, true},   // out of range: 2
      {1, 1, 2, true, true},    // below 2: 2
      {6, 1, 6, true, true},
      {4, 1, 4, true, false},
      {9, 4, 4, false, false},  // already N-up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forced);
    Start();
    Main().Vqpm.dwPolicyFlags = kNup;
    Main().Vqpm.bNup = c.forced;
    Main().Nup.wPagesPerSheet = c.before;
    pd->ApplyForceNupPolicy(DevMode());
    EXPECT_EQ(Main().Nup.wPagesPerSheet, c.after);
    EXPECT_EQ((Applied() & kAppliedNup) != 0, c.applied);
    EXPECT_EQ((Main().Nup.dwFlags & 0x8) != 0, c.turned);
    // The order is set to 12 even in the last case, where the page count itself is not changed.
    EXPECT_EQ(Main().Nup.wOrder, 12);
  }
}

// Without the policy the pages-per-sheet count and the page order the user
// chose stay: a sheet's OK or a job's check does not put the order back.
TEST_F(PolicyTest, WithoutTheNupPolicyThePageOrderStays) {
  for (const WORD wPages : {WORD{1}, WORD{4}}) {
    SCOPED_TRACE(wPages);
    Start();
    Main().Vqpm.dwPolicyFlags = 0;
    Main().Nup.wPagesPerSheet = wPages;
    // An order other than the forced 12, so that a reset would be noticed.
    Main().Nup.wOrder = 5;
    pd->ApplyForceNupPolicy(DevMode());
    EXPECT_EQ(Main().Nup.wPagesPerSheet, wPages);
    EXPECT_EQ(Main().Nup.wOrder, 5);
    EXPECT_EQ(Applied() & kAppliedNup, 0u);
  }
}

TEST_F(PolicyTest, NupExcludesZoomPosterBookletAndInserts) {
  Start();
  PrivateBlockHeader* pPoster = AddBlock(kBlockIdPoster, 304);
  ASSERT_NE(pPoster, nullptr);
  // The poster block is filled in before the second block is added and is looked up again after
  // the policy, because adding a block changes the DEVMODE the pointer leads into.
  PutBlockWord(pPoster, 28, 0x00020002);
  PutBlockWord(pPoster, 300, 4);
  PrivateBlockHeader* pSecurity = AddBlock(kBlockIdSecurityPackage, 204);
  ASSERT_NE(pSecurity, nullptr);
  PutBlockWord(pSecurity, 16, 7);
  Main().Vqpm.dwPolicyFlags = kNup;
  Main().Vqpm.bNup = 4;
  Main().Scale.wScalePercent = 150;
  Main().wFitScale = 80;
  // Bit 28 marks poster printing; the expected flags below no longer contain it.
  Main().dwFlags = 1u << 28;
  Main().Booklet.wFlags = 0x3;
  Main().Cover.dwFlags = 0x3;
  Main().Insert.dwFlags = 0x1;
  Main().Interleave.dwFlags = 0x1;
  Main().wFullBleed = 0x3;
  DevMode()->dmCollate = 0;

  pd->ApplyForceNupPolicy(DevMode());
  EXPECT_EQ(Main().Scale.wScalePercent, 100);
  // The effective scale is the product of both percentages after the zoom is reset: 100 % x 80 % =
  // 0.8. The old zoom would have given 1.2.
  EXPECT_FLOAT_EQ(Main().fEffectiveScale, 0.8f);
  EXPECT_EQ(Main().dwFlags, (1u << 7) | (1u << 15)) << "poster off, collation bits on";
  pPoster = pd->FindPrivateBlockById(DevMode(), kBlockIdPoster);
  EXPECT_EQ(BlockWord(pPoster, 28), 0x00010001u);
  EXPECT_EQ(BlockWord(pPoster, 300), 1u);
  EXPECT_EQ(BlockWord(pd->FindPrivateBlockById(DevMode(), kBlockIdSecurityPackage), 16), 0u);
  EXPECT_EQ(Main().Booklet.wFlags, 0) << "no booklet at 4 pages per sheet";
  // Bit 0 goes and bit 1 stays, so 3 becomes 2; the full-bleed word below behaves alike.
  EXPECT_EQ(Main().Cover.dwFlags, 0x2u);
  EXPECT_EQ(Main().Insert.dwFlags, 0u);
  EXPECT_EQ(Main().Interleave.dwFlags, 0u);
  EXPECT_EQ(Main().wFullBleed, 0x2);
  // The public field follows the collation bits set in pdMain, 1 being DMCOLLATE_TRUE.
  EXPECT_EQ(DevMode()->dmCollate, 1);
}

TEST_F(PolicyTest, TwoUpBookletStaysAndDerivesItsPrintedSides) {
  Start();
  // The test sets no policy bit: the sheet already has two pages, and the booklet and cover rules
  // follow from that count.
  Main().Nup.wPagesPerSheet = 2;
  Main().Booklet.wFlags = 0x1;
  Main().Cover.dwFlags = 0x1;
  Main().Cover.dwPrintSides = 1u << 5;
  pd->ApplyForceNupPolicy(DevMode());
  EXPECT_EQ(Main().Booklet.wFlags, 0x1);
  // Bit 6 is added to bit 5, taking the word from 0x20 to 0x60.
  EXPECT_EQ(Main().Cover.dwPrintSides, (1u << 5) | (1u << 6));
  EXPECT_EQ(Main().Cover.dwFlags, 0x1u) << "covers stay with a booklet";
}

TEST_F(PolicyTest, PrintSizePolicyReducesA3AndB4Documents) {
  struct Case {
    const char* name;
    const char* host;
    SHORT dmPaper;
    WORD paperIndex;
    WORD printIndex;
    bool forced;
  };
  // Outside the shell the DEVMODE's paper and the size index must both name a large format, so an
  // A3 DEVMODE over a Letter index is left alone. In Explorer the print size index decides by
  // itself, whatever the document's paper is.
  const Case cases[] = {
      {"A3 document", nullptr, 8, kA3, kA3, true},
      {"B4 document", nullptr, 12, kB4, kB4, true},
      {"Letter document", nullptr, 1, kLetter, kLetter, false},
      {"A3 DEVMODE over a Letter index", nullptr, 8, kLetter, kLetter, false},
      {"shell printing an A3 print size", "C:\\Windows\\explorer.exe", 1, kLetter, kA3, true},
      {"shell printing a Letter print size", "C:\\Windows\\explorer.exe", 8, kA3, kLetter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<zv::settings::ScopedSetting> host;
    if (c.host) host = std::make_unique<zv::settings::ScopedSetting>("HostImage", c.host);
    Start(Model{}, c.dmPaper);
    Main().Vqpm.dwPolicyFlags = kPrintSize;
    Main().Vqpm.wPrintSize = 9;  // A4
    Main().Paper.wPaperSizeIdx = c.paperIndex;
    Main().Paper.wDestPaperSizeIdx = c.printIndex;
    DWORD width = 0, length = 0;
    // The expected scale has to be computed before the policy runs, while the print size is still
    // the original one. The snapshot comes after it, so that the comparison covers the policy
    // alone.
    const DWORD scale = pd->ComputeFitScale(kA4, &width, &length, false);
    const PDMAIN before = Main();

    pd->SetPrintSizePolicy(DevMode());
    if (!c.forced) {
      EXPECT_EQ(std::memcmp(&before, &Main(), sizeof(PDMAIN)), 0) << "nothing changes";
      continue;
    }
    EXPECT_EQ(Main().Paper.wDestPaperSizeIdx, kA4);
    EXPECT_TRUE(Applied() & kAppliedSize);
    // The fit scale has a floor of 20 %.
    EXPECT_EQ(Main().wFitScale, scale < 20 ? 20 : scale);
    // dwPrintSize packs the width into bits 7 to 18, the length into bits 19 to 30, and in bit 31
    // whether the source paper is already the forced size.
    EXPECT_EQ((Main().dwPrintSize >> 7) & 0xFFF, width);
    EXPECT_EQ((Main().dwPrintSize >> 19) & 0xFFF, length);
    EXPECT_EQ(Main().dwPrintSize >> 31, c.paperIndex == kA4 ? 1u : 0u);
  }
}

TEST_F(PolicyTest, ReducedPageIsCentredOnTheAxisWithRoomToSpare) {
  Start(Model{}, 8);
  Main().Vqpm.dwPolicyFlags = kPrintSize;
  Main().Vqpm.wPrintSize = 1;  // Letter
  Main().Paper.wPaperSizeIdx = kA3;
  Main().Paper.wDestPaperSizeIdx = kA3;
  Main().Scale.wScalePercent = 50;
  pd->SetPrintSizePolicy(DevMode());
  // A3 297 x 420 mm onto Letter 215.9 x 279.4 mm (the model's 2159 x 2794):
  // width 2159 / 2970 = 72 %, length 2794 / 4200 = 66 %; the scale is 66 %,
  // so the page is centred across: (1 - 66 / 72) x 50 = 4.1667 %.
  EXPECT_EQ(Main().Paper.wDestPaperSizeIdx, kLetter);
  // The percentages are cut off, not rounded: 66.5 becomes 66 and 72.7 becomes 72. The centring
  // offset is computed from these whole numbers.
  EXPECT_EQ(Main().wFitScale, 66);
  EXPECT_NEAR(Main().fCenterOffsetX, 4.1667f, 1e-3);
  // The length is the axis that limits the scale, so it has no room left to share out.
  EXPECT_EQ(Main().fCenterOffsetY, 0.0f);
  // The user's zoom of 50 % remains and multiplies the fit: 0.50 x 0.66 = 0.33.
  EXPECT_FLOAT_EQ(Main().fEffectiveScale, 0.33f);
}

TEST_F(PolicyTest, PrintSizePolicyAlreadyInForceClearsItsAppliedBit) {
  Start(Model{}, 8);
  Main().Vqpm.dwPolicyFlags = kPrintSize;
  Main().Vqpm.wPrintSize = 9;
  // The bit is set beforehand, so the test sees it being cleared and not just left unset.
  Main().Vqpm.dwPolicyRestrictions = kAppliedSize;
  Main().Paper.wPaperSizeIdx = kA3;
  Main().Paper.wDestPaperSizeIdx = kA4;
  pd->SetPrintSizePolicy(DevMode());
  EXPECT_EQ(Main().Paper.wDestPaperSizeIdx, kA4);
  EXPECT_FALSE(Applied() & kAppliedSize) << "the print size was already the forced one";
}

TEST_F(PolicyTest, ForceLeanPrintChoosesTheLevelTheModelAllows) {
  struct Case {
    const char* name;
    WORD wLeanPrintLevels;
    mdtest::FlagList flags;
    BYTE levelBefore;
    BYTE levelAfter;
    WORD restore;  // +1004
    bool applied;
  };
  // The policy counts as applied when LeanPrint was off before; the second case goes from level 2
  // to 1 without being recorded. With several levels, or a nonzero header value, a level already
  // chosen is kept and 0 becomes 3. The restore level is filled in when the header value is set
  // and the level was 0.
  const Case cases[] = {
      {"header value 0, bit 22 clear", 0, {}, 0, 1, 0, true},
      {"header value 0, bits 15 and 22 set", 0, {mh::kQualityRecordLift, mh::kSeveralLeanPrintLevels}, 2, 1, 0, false},
      {"header value 0, bit 22 set", 0, {mh::kSeveralLeanPrintLevels}, 0, 3, 0, true},
      {"header value 0, bit 22 set, level kept", 0, {mh::kSeveralLeanPrintLevels}, 4, 4, 0, false},
      {"header value set", 5, {}, 0, 3, 3, true},
      {"header value set, level kept", 5, {}, 2, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    model.wLeanPrintLevels = c.wLeanPrintLevels;
    mdtest::SetFlags(model, c.flags);
    Start(model);
    PrivateBlockHeader* pSecurity = AddBlock(kBlockIdSecurityPackage, 204);
    PutBlockWord(pSecurity, 20, 9);
    Main().Vqpm.dwPolicyFlags = kLean;
    // The level is held in two places, which the policy has to keep equal, so both are set before
    // and checked after.
    SetLeanPrintLevel(Main(), c.levelBefore);
    Main().LeanPrint.bLevel = c.levelBefore;
    Main().Color.wFlags = 0xFFFF;
    pd->ApplyForceLeanPrintPolicy(DevMode());
    EXPECT_EQ(GetLeanPrintLevel(Main()), c.levelAfter);
    EXPECT_EQ(Main().LeanPrint.bLevel, c.levelAfter);
    EXPECT_EQ(Main().wLeanPrintRestoreLevel, c.restore);
    EXPECT_EQ((Applied() & kAppliedLean) != 0, c.applied);
    EXPECT_EQ(Main().dwQualityMode, 3);
    // Of sixteen set bits just bit 5 is cleared, leaving 0xFFDF.
    EXPECT_EQ(Main().Color.wFlags, 0xFFFF & ~0x20);
    EXPECT_EQ(BlockWord(pd->FindPrivateBlockById(DevMode(), kBlockIdSecurityPackage), 20), 0u);
  }
}

TEST_F(PolicyTest, DuplexPolicyFollowsWhatThePageCanTake) {
  struct Case {
    const char* name;
    Model model;
    bool custom;  // a custom print size of 100 x 150 mm
    WORD duplexBefore;
    bool duplexAfter;
    bool applied;
  };
  Model narrow;  // minimum width 140 mm
  Model wide;
  wide.minWidth = 354;  // 89.9 mm
  Model noBothSides;
  noBothSides.h198 = 0;
  // The minimum width is lowered here as well, so the 100 mm sheet would fit and the refusal can
  // come only from the cleared header bit.
  noBothSides.minWidth = 354;
  Model mediaType;
  mediaType.mediaTypeDuplex = 0;
  Model source;
  source.sourceDuplex = 0;
  // The 100 mm wide custom sheet fails against a minimum of 140.0 mm and passes against 89.9 mm.
  // Duplex that the sheet, media type or source cannot take is switched off even if the user chose
  // it, and this is not recorded as applied.
  const Case cases[] = {
      {"A4 is forced to duplex", Model{}, false, 0, true, true},
      {"duplex already on", Model{}, false, 0x9, true, false},
      {"custom size below the minimum width", narrow, true, 0x9, false, false},
      {"custom size within the limits", wide, true, 0, true, true},
      {"custom sizes not for both sides", noBothSides, true, 0, false, false},
      {"media type single-sided", mediaType, false, 0x9, false, false},
      {"paper source single-sided", source, false, 0x9, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.model);
    Main().Vqpm.dwPolicyFlags = kDuplex;
    Main().Duplex.wFlags = c.duplexBefore;
    Main().dwFlags = 1u << 28;
    if (c.custom) {
      // The model lists indices 0 to 3, so 4 selects the custom size filled in below.
      Main().Paper.wDestPaperSizeIdx = 4;  // past the listed sizes
      Main().DestCustomPaper.dwWidth = 1000;
      Main().DestCustomPaper.dwLength = 1500;
      Main().DestCustomPaper.dwUnit = 2;  // tenths of a millimetre
    }
    pd->ApplyDuplexPolicy(DevMode());
    // Bits 0 and 3 belong together. The two checks fail if a policy leaves one of them set without
    // the other.
    EXPECT_EQ((Main().Duplex.wFlags & 0x9) == 0x9, c.duplexAfter);
    EXPECT_EQ((Main().Duplex.wFlags & 0x9) == 0, !c.duplexAfter);
    EXPECT_EQ((Applied() & kAppliedDuplex) != 0, c.applied);
    if (c.applied) {
      // 2 is DMDUP_VERTICAL, and the 1 expected further down is DMDUP_SIMPLEX.
      EXPECT_EQ(DevMode()->dmDuplex, 2);
      EXPECT_EQ(Main().dwFlags & (1u << 28), 0u) << "no poster on both sides";
    }
    if (!c.duplexAfter) {
      EXPECT_EQ(DevMode()->dmDuplex, 1);
    }
  }
}

TEST_F(PolicyTest, CarbonCopiesAndJobStorageAreRestricted) {
  struct Case {
    const char* name;
    DWORD policy;
    BYTE pdl;
    BYTE vqpm;
    DWORD applied;
    bool copiesOff;
    bool storageOff;
  };
  // Two independent switches: the carbon policy bit turns copies off unless the PDL is 11, and
  // bVqpm in the setup turns job storage off without a policy bit.
  const Case cases[] = {
      {"both restricted", kCarbon, 0, 1, kAppliedCarbon | kAppliedCarbon2 | kAppliedJobStorage, true, true},
      {"PDL 11 keeps carbon copies", kCarbon, 11, 1, kAppliedJobStorage, false, true},
      {"no policy, no print management", 0, 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    pd->setup.bPdlId = c.pdl;
    pd->setup.bVqpm = c.vqpm;
    Main().Vqpm.dwPolicyFlags = c.policy;
    Main().bCarbonCopy = 1;
    Main().bBatchCopy = 1;
    // Bit 20 is what the restriction removes; the low value 10 must come through unchanged.
    Main().dwJobRetention = (1u << 20) | 10;
    pd->ApplyRestrictCarbonCopyPolicy(DevMode());
    pd->ApplyPrintMgmtPolicy(DevMode());
    // Both operations add to the same word, and the exact comparison rules out stray bits.
    EXPECT_EQ(Applied(), c.applied);
    EXPECT_EQ(Main().bCarbonCopy == 0, c.copiesOff);
    EXPECT_EQ(Main().bBatchCopy == 0, c.copiesOff);
    EXPECT_EQ(Main().dwJobRetention, c.storageOff ? 10u : (1u << 20) | 10u);
  }
}

TEST_F(PolicyTest, PoliciesApplyToADevModeOtherThanTheCurrentOne) {
  Start();
  std::vector<BYTE> other = mdtest::MakeDevMode(9);
  auto* pOther = reinterpret_cast<DEVMODEW*>(other.data());
  PDMAIN* pMain = reinterpret_cast<PDMAIN*>(other.data() + kDevModeWPublicSize);
  pMain->Nup.wPagesPerSheet = 1;
  // The operations read their policy from the DEVMODE they are given, so the flags are set in this
  // one and not in the current one.
  pMain->Vqpm.dwPolicyFlags = kMono | kNup;
  pMain->Vqpm.bNup = 2;
  SetColorMode(*pMain, 5);
  pd->ApplyForceMonoPolicy(pOther);
  pd->ApplyForceNupPolicy(pOther);
  EXPECT_EQ(GetColorMode(*pMain), 2);
  EXPECT_EQ(pMain->Nup.wPagesPerSheet, 2);
  // 0x1 and 0x20 together: the second operation adds its bit without wiping out the first.
  EXPECT_EQ(pMain->Vqpm.dwPolicyRestrictions, kAppliedMono | kAppliedNup);
  EXPECT_EQ(Main().Nup.wPagesPerSheet, 1) << "the current DEVMODE is not touched";
}

}  // namespace
