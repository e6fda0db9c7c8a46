// CPrinterCommonData: the cached model-data tables of one printer and the
// option word of the device picture.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "model_flag_words_support.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

using mdtest::CTestPrinterData;
using mdtest::Field;
using mdtest::ModelImage;

// The defaults form a small working model, and a test changes just the fields it is about. Twelve
// media types are enough to leave four when the last eight are hidden.
struct ModelShape {
  DWORD h190 = 0x8;  // media types
  DWORD h194 = 0;
  DWORD h198 = 0;
  WORD family250 = 0;
  std::vector<WORD> sizes{9, 8, 266, 12, 1};
  WORD mediaTypes = 12;
  std::vector<WORD> sources{2, 257, 3};
  std::vector<std::pair<WORD, WORD>> options{};  // {kind, value at 14}
  // Each record is {installed options, paper source bits, output bin bits}. {5, 0x6, 0x2} means
  // that with options 5 the sources 1 and 2 and the bin 1 are present.
  std::vector<std::array<DWORD, 3>> entryCodes{{0, 0x1, 0x1}, {5, 0x6, 0x2}};
  std::vector<WORD> qualities{0, 3};  // PDL of each section-19 record
  std::vector<WORD> finisherTypes{};
};

// The class starts at bit 5 and the family at bit 9 of header word 194, so class 2 with family 1
// gives 0x40 | 0x200 = 0x240. A class above 15 would run into the family bits.
DWORD ClassFamily(DWORD c, DWORD f) { return (c << 5) | (f << 9); }

// A record's index is its position in the shape's vector, so entry i of a table can be checked
// against element i of the shape.
ModelImage Build(const ModelShape& s) {
  ModelImage m;
  const size_t h = m.AddHeader();
  mdtest::PutFlagWords(m, h, s);
  m.Put<WORD>(h + 250, s.family250);
  for (size_t i = 0; i < s.options.size(); ++i) {
    const size_t at = m.Add(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i), MD_DEVICE_OPTION_SIZE);
    m.Put<WORD>(at + 12, s.options[i].first);
    m.Put<WORD>(at + 14, s.options[i].second);
  }
  for (size_t i = 0; i < s.sizes.size(); ++i)
    m.Put<WORD>(m.Add(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i), MD_MEDIA_SIZE_SIZE) + 16, s.sizes[i]);
  for (WORD i = 0; i < s.mediaTypes; ++i)
    m.Put<WORD>(m.Add(MD_SECTION_MEDIA_TYPE, i, MD_MEDIA_TYPE_SIZE) + 14, 256 + i);
  for (size_t i = 0; i < s.sources.size(); ++i)
    m.Put<WORD>(m.Add(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i), MD_PAPER_SOURCE_SIZE) + 14, s.sources[i]);
  for (WORD i = 0; i < 2; ++i) m.Add(MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE);
  for (size_t i = 0; i < s.entryCodes.size(); ++i) {
    const size_t at = m.Add(MD_SECTION_ENTRY_CODE, static_cast<WORD>(i), MD_ENTRY_CODE_SIZE);
    for (int k = 0; k < 3; ++k) m.Put<DWORD>(at + 12 + 4 * k, s.entryCodes[i][k]);
  }
  for (size_t i = 0; i < s.finisherTypes.size(); ++i)
    m.Put<WORD>(m.Add(MD_SECTION_FINISHER, static_cast<WORD>(i), MD_FINISHER_SIZE) + 16, s.finisherTypes[i]);
  for (size_t i = 0; i < s.qualities.size(); ++i)
    m.Put<WORD>(m.Add(MD_SECTION_PDL_QUALITY, static_cast<WORD>(i), MD_PDL_QUALITY_SIZE) + 12, s.qualities[i]);
  return m;
}

// The tables are cached in CPrinterCommonData, so a test that puts in another model also makes a
// new object for it instead of asking the old one.
class CommonDataTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
    pd.UseDevMode(mdtest::MakeDevMode());
  }
  // The image is a member, not a local, so it is still there after this returns. A second call
  // replaces it.
  void Use(const ModelShape& shape) {
    image = Build(shape);
    pd.UseImage(image);
  }
  CTestPrinterData pd;
  ModelImage image;
};

TEST_F(CommonDataTest, MediaTypesAndTheHiddenLastEight) {
  Use(ModelShape{});
  CPrinterCommonData common(&pd);
  CommonMediaTypeEntry* pTypes = nullptr;
  INT n = 0;
  ASSERT_TRUE(common.GetMediaTypeTable(&pTypes, &n));
  EXPECT_EQ(n, 12);
  EXPECT_EQ(Field<WORD>(pTypes[11].abRecord, 14), 256 + 11);
  // The same object is asked again after the flag is set: 12 - 8 = 4 types are left, so a cached
  // table of 12 must not be handed out.
  pd.setup.sAdminFlags.dwFlags |= 0x2;
  ASSERT_TRUE(common.GetMediaTypeTable(&pTypes, &n));
  EXPECT_EQ(n, 4) << "rebuilt when the count changes";

  ModelShape noTypes;
  // The image still holds twelve media type records. Without the 0x8 bit they are not listed, and
  // that counts as success with an empty table, not as a failure.
  noTypes.h190 = 0;
  Use(noTypes);
  CPrinterCommonData plain(&pd);
  EXPECT_TRUE(plain.GetMediaTypeTable(&pTypes, &n));
  EXPECT_EQ(n, 0);
}

TEST_F(CommonDataTest, ThePrinterDataObjectKeepsOneInstance) {
  Use(ModelShape{});
  CPrinterCommonData* pCommon = pd.GetCommonData();
  ASSERT_NE(pCommon, nullptr);
  EXPECT_EQ(pd.GetCommonData(), pCommon);
  EXPECT_EQ(pCommon->CountPaperSources(), 3);
}

TEST_F(CommonDataTest, MediaSizesThatCannotBeChosen) {
  const ModelHeaderFlag kLargePaper = model_header::kKeepsLargePaper;
  struct Case {
    mdtest::FlagList flags;
    DWORD policy;
    std::vector<BYTE> selectable;  // A4, A3, 266, B4, Letter
  };
  // A3 and B4 can be chosen only with the header flag set and policy bit 0x4 clear. Size 266 is
  // refused in all three cases, while A4 and Letter stay selectable.
  const Case cases[] = {
      {{kLargePaper}, 0, {1, 1, 0, 1, 1}}, {{}, 0, {1, 0, 0, 0, 1}}, {{kLargePaper}, 0x4, {1, 0, 0, 0, 1}}};
  for (const Case& c : cases) {
    ModelShape shape;
    shape.h194 = mdtest::WordOf(c.flags, 194);
    Use(shape);
    mdtest::PutMain<DWORD>(pd, 1816, c.policy);
    CPrinterCommonData common(&pd);
    CommonRecordEntry* pSizes = nullptr;
    INT n = 0;
    ASSERT_TRUE(common.GetMediaSizeTable(&pSizes, &n));
    ASSERT_EQ(n, 5);
    for (INT i = 0; i < n; ++i) EXPECT_EQ(pSizes[i].bFlag, c.selectable[i]) << i;
  }
}

// A3 and B4 follow the policy of the DEVMODE the table is asked for with,
// in the same table.
TEST_F(CommonDataTest, MediaSizesFollowTheCurrentPolicy) {
  ModelShape shape;
  shape.h194 = mdtest::WordOf(mdtest::FlagList{model_header::kKeepsLargePaper}, 194);
  Use(shape);
  CPrinterCommonData common(&pd);
  CommonRecordEntry* pSizes = nullptr;
  INT n = 0;
  ASSERT_TRUE(common.GetMediaSizeTable(&pSizes, &n));
  CommonRecordEntry* const pFirst = pSizes;
  // The repeated 0x4 checks that a second call does not flip the flags, 0x0 that refused sizes
  // come back, and 0x6 that bit 0x4 still counts when another bit is set beside it.
  const std::pair<DWORD, std::vector<BYTE>> steps[] = {
      {0x4, {1, 0, 0, 0, 1}}, {0x4, {1, 0, 0, 0, 1}}, {0x0, {1, 1, 0, 1, 1}}, {0x6, {1, 0, 0, 0, 1}}};
  for (const auto& [policy, selectable] : steps) {
    mdtest::PutMain<DWORD>(pd, 1816, policy);
    ASSERT_TRUE(common.GetMediaSizeTable(&pSizes, &n));
    ASSERT_EQ(n, 5);
    EXPECT_EQ(pSizes, pFirst) << "the same table";
    for (INT i = 0; i < n; ++i) EXPECT_EQ(pSizes[i].bFlag, selectable[i]) << policy << " " << i;
  }
}

TEST_F(CommonDataTest, DeviceOptionsFollowTheInstalledMask) {
  ModelShape shape;
  shape.options = {{2, 0}, {5, 0}, {7, 0}};
  Use(shape);
  CPrinterCommonData common(&pd);
  CommonOptionEntry* pOptions = nullptr;
  INT n = 0;
  // Bit i of the mask stands for the option at index i, not for its kind: 0b101 installs the kinds
  // 2 and 7, at indexes 0 and 2.
  pd.setup.dwInstalledOptions = 0b101;
  ASSERT_TRUE(common.GetDeviceOptionTable(&pOptions, &n));
  ASSERT_EQ(n, 3);
  EXPECT_EQ(pOptions[0].bInstalled, 1);
  EXPECT_EQ(pOptions[1].bInstalled, 0);
  EXPECT_EQ(pOptions[2].bInstalled, 1);
  pd.setup.dwInstalledOptions = 0b010;
  ASSERT_TRUE(common.GetDeviceOptionTable(&pOptions, &n));
  EXPECT_EQ(pOptions[0].bInstalled, 0);
  EXPECT_EQ(pOptions[1].bInstalled, 1);
  EXPECT_EQ(pOptions[2].bInstalled, 0);
}

TEST_F(CommonDataTest, QualityAndEntryCodeRecords) {
  Use(ModelShape{});
  CPrinterCommonData common(&pd);
  EXPECT_EQ(Field<WORD>(common.FindPdlQuality(3), 12), 3);
  EXPECT_EQ(common.FindPdlQuality(13)->wIndex, 0) << "13 is looked up as 0";
  EXPECT_EQ(common.FindPdlQuality(7)->wIndex, 0) << "unknown: the first";

  CommonRecordEntry* pSources = nullptr;
  INT n = 0;
  ASSERT_TRUE(common.GetPaperSourceTable(&pSources, &n));
  ASSERT_EQ(n, 3);
  // Options 5 select the entry code record {5, 0x6, 0x2}. Its source word 0x6 has bits 1 and 2
  // set, so source 0 is off and the other two are on.
  ASSERT_TRUE(common.SetMediaSourceInstallFlag(pSources, n, 5));
  EXPECT_EQ(pSources[0].bFlag, 0);
  EXPECT_EQ(pSources[1].bFlag, 1);
  EXPECT_EQ(pSources[2].bFlag, 1);
  // The fallback record {0, 0x1, 0x1} leaves only source 0, and flags set by the call before must
  // be cleared, not just added to.
  ASSERT_TRUE(common.SetMediaSourceInstallFlag(pSources, n, 99)) << "no such combination: the first record";
  EXPECT_EQ(pSources[0].bFlag, 1);
  EXPECT_EQ(pSources[1].bFlag, 0);
  EXPECT_FALSE(common.SetMediaSourceInstallFlag(nullptr, 0, 5));

  CommonRecordEntry* pBins = nullptr;
  ASSERT_TRUE(common.GetOutputBinTable(&pBins, &n));
  // Bins use the third word of the same record: 0x2 is bit 1, so only the second bin is present.
  ASSERT_TRUE(common.ApplyBinMask(pBins, n, 5));
  EXPECT_EQ(pBins[0].bFlag, 0);
  EXPECT_EQ(pBins[1].bFlag, 1);
  pd.setup.dwInstalledOptions = 5;
  EXPECT_EQ(Field<DWORD>(common.GetCurrentEntryCode(), 12), 5u);
  EXPECT_TRUE(common.HasOutputBins());
}

TEST_F(CommonDataTest, FinishersSetTheSetupsFinisherType) {
  ModelShape shape;
  shape.finisherTypes = {0, 7};
  shape.h198 = 0x2;
  Use(shape);
  CPrinterCommonData common(&pd);
  CommonFinisherEntry* pFinishers = nullptr;
  INT n = 0;
  ASSERT_TRUE(common.GetFinisherTable(&pFinishers, &n));
  EXPECT_EQ(n, 2);
  // Asking for the table also writes to the setup. Code that reads wFinisherType depends on this
  // call having been made for the model in use.
  EXPECT_EQ(pd.setup.wFinisherType, 7);
}

TEST_F(CommonDataTest, BinReassignNeedsOneEntryPerSource) {
  ModelShape shape;
  shape.sources = {2, 257, 3, 4};
  Use(shape);
  CPrinterCommonData common(&pd);
  BinReassignEntry* pList = nullptr;
  // The count starts at -1 so that the 0 below shows that the call wrote it.
  INT n = -1;
  EXPECT_TRUE(common.GetBinReassignList(&pList, &n)) << "reassignment off";
  EXPECT_EQ(pList, nullptr);
  EXPECT_EQ(n, 0);
  pd.setup.dwOptionFlags |= 0x100;
  // An entry takes four bytes, so twelve bytes hold three entries for four paper sources, and the
  // list is refused as a whole.
  const BYTE twelve[12] = {};
  ASSERT_TRUE(pd.SetPrinterRegData("BinReassign", REG_BINARY, twelve, sizeof(twelve)));
  EXPECT_FALSE(common.GetBinReassignList(&pList, &n));
  // Four {index, id} pairs, one for each source. The last pair {3, 8} is the one checked below.
  const WORD sixteen[8] = {0, 5, 1, 6, 2, 7, 3, 8};
  ASSERT_TRUE(pd.SetPrinterRegData("BinReassign", REG_BINARY, sixteen, sizeof(sixteen)));
  ASSERT_TRUE(common.GetBinReassignList(&pList, &n));
  ASSERT_EQ(n, 4);
  EXPECT_EQ(pList[3].wBinId, 8);
}

TEST_F(CommonDataTest, ClassFamilyAndTheOptionWord) {
  struct Case {
    DWORD cls;
    DWORD family;
    std::vector<std::pair<WORD, WORD>> options;  // all installed
    DWORD word;
    INT finisherClass;
  };
  // The second and third cases differ only in the value at offset 14 of option kind 14: 6817 gives
  // 0x80000, and 1 adds 0x400000 to it. The kind alone does not settle the word.
  const Case cases[] = {
      {2, 16, {{25, 0}}, 0x300000, 0},  // 0x80000 of family 16 removed
      {2, 16, {{14, 6817}}, 0x80000, 0},
      {2, 16, {{14, 1}}, 0x480000, 0},
      {1, 46, {{13, 0}}, 0x120000, 3},  // 0x400000 of family 46 cleared
      {3, 35, {{8, 0}, {21, 0}}, 0x1820000, 3},
      {2, 19, {{21, 0}, {31, 0}}, 0x8100000, 1},
      {2, 1, {{29, 0}, {30, 0}, {44, 0}}, 0x8378, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << "/" << c.family);
    ModelShape shape;
    // Word 194 has room for four family bits only. A family above 15 is read from offset 250 when
    // bit 30 of word 198 is set: for 46 the low bits hold 14, and the full number comes from
    // offset 250.
    shape.h194 = ClassFamily(c.cls, c.family & 0xF);
    if (c.family > 15) {
      shape.h198 = 1u << 30;
      shape.family250 = static_cast<WORD>(c.family);
    }
    shape.options = c.options;
    Use(shape);
    // This sets the installed bits of indexes 0 to 7, more than the three options of the longest
    // case.
    pd.setup.dwInstalledOptions = 0xFF;
    CPrinterCommonData common(&pd);
    DWORD cls = 0, family = 0;
    common.GetModelClass(&cls, &family);
    EXPECT_EQ(cls, c.cls);
    EXPECT_EQ(family, c.family);
    CommonOptionEntry* pOptions = nullptr;
    INT n = 0;
    ASSERT_TRUE(common.GetDeviceOptionTable(&pOptions, &n));
    EXPECT_EQ(common.GetOptionFlags(pOptions, n, false), c.word);
    EXPECT_EQ(common.GetFinisherClass(pOptions, n), c.finisherClass);
    // With user-interface states only options in state 2 or 5 count.
    for (INT i = 0; i < n; ++i) pOptions[i].wState = 3;
    // The mask leaves 0x400000 and 0x80000 out of the comparison, so this says nothing about those
    // two bits.
    EXPECT_EQ(common.GetOptionFlags(pOptions, n, true) & ~0x480000u, 0u);
  }
}

TEST_F(CommonDataTest, OptionWordOfThePaperSources) {
  ModelShape shape;
  shape.h194 = ClassFamily(2, 0);
  // Bit 30 makes the family come from offset 250, so it is 37 although the family bits of word 194
  // are 0.
  shape.h198 = (1u << 30) | 0x4;
  shape.family250 = 37;
  // The order matters: 2 must come before 3 and 266, because it clears the 0x100 that 3 sets and
  // sets the 0x4 that 266 clears.
  shape.sources = {2, 3, 266, 14};
  Use(shape);
  CPrinterCommonData common(&pd);
  CommonRecordEntry* pSources = nullptr;
  INT n = 0;
  ASSERT_TRUE(common.GetPaperSourceTable(&pSources, &n));
  // The flags are set by hand so that all four sources count, whatever the entry code records say.
  for (INT i = 0; i < n; ++i) pSources[i].bFlag = 1;
  // Family 37 of class 2 is of group Q: source 2 gives 0x6 and clears 0x100,
  // source 3 then sets 0x100; 266 clears 0x4, sets 0x2 and (with 0x100000)
  // 0x1000000; 14 gives 0x1; the model adds 0x1, 0x2000000 and 0x400000.
  EXPECT_EQ(common.GetOptionFlagsById(pSources, n, 0x100000),
            0x100000u | 0x100 | 0x2 | 0x1000000 | 0x1 | 0x2000000 | 0x400000);
}

}  // namespace
