// The utility object a plug-in's feature set reads the job through: paper in
// millimetres for the job's orientation and sheet layout, the plug-in's
// private block, printer and driver names, and the settings object.
#include "framework/plugin_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

constexpr WORD kPlugInId = 42;

// An A4-like media record with distinct offsets and printable areas for each
// orientation.
MDMediaSizeRecord A4Record() {
  // Fields not set below are zero. The header has to declare the full record length, since a
  // record that ends too early is refused as a whole.
  MDMediaSizeRecord r{};
  r.hdr = ModelDataRecord{MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE, MD_SIGNATURE};
  // Sizes and offsets are in tenths of a millimetre: 2100 is expected back as 210.0 and the offset
  // 42 as 4.2. The printable values are passed on unscaled.
  r.sWidth = 2100;
  r.sLength = 2970;
  r.sOffsetPort[0] = 42;
  r.sOffsetPort[1] = 51;
  r.wPrintablePort[0] = 4800;
  r.wPrintablePort[1] = 6800;
  r.sOffsetLand[0] = 63;
  r.sOffsetLand[1] = 34;
  r.wPrintableLand[0] = 6700;
  r.wPrintableLand[1] = 4700;
  return r;
}

// A printer-data object whose media lookups answer a fixed record.
class CPaperPrinterData : public CPrinterData {
 public:
  // Two separate records, so a test can damage the source and leave the destination whole.
  MDMediaSizeRecord source = A4Record();
  MDMediaSizeRecord dest = A4Record();
  ModelDataRecord* GetSourceMediaSize() override { return &source.hdr; }
  ModelDataRecord* GetDestMediaSize() override { return &dest.hdr; }
};

struct Paper {
  float width, length, offset1, offset2;
  WORD printable1, printable2;
};

void ExpectPaper(const PlugInPaperInfo* p, const Paper& want) {
  // A fatal assertion in a helper leaves only the helper: it keeps the lines below from reading
  // through a null pointer, while the calling test goes on with its next check.
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->fWidth, want.width);
  EXPECT_FLOAT_EQ(p->fLength, want.length);
  EXPECT_FLOAT_EQ(p->fOffset1, want.offset1);
  EXPECT_FLOAT_EQ(p->fOffset2, want.offset2);
  EXPECT_EQ(p->wPrintable1, want.printable1);
  EXPECT_EQ(p->wPrintable2, want.printable2);
}

constexpr Paper kPortraitA4{210.0f, 297.0f, 4.2f, 5.1f, 4800, 6800};
// Width and length are the portrait ones exchanged, but offsets and printable area come from the
// record's own landscape fields and can't be derived from the portrait values.
constexpr Paper kLandscapeA4{297.0f, 210.0f, 6.3f, 3.4f, 6700, 4700};

// The source paper follows the page orientation alone. The destination is turned against it when
// the n-up flag 0x8 is set with two pages per sheet, unless the booklet is on with layout 1. The
// layout bit without the booklet bit has no effect, and neither has the flag with one page per
// sheet.
TEST(PlugInUtilPaper, SourceAndDestinationFollowOrientationAndSheetLayout) {
  constexpr WORD kBookletOn = 0x0001;
  constexpr WORD kBookletLayout1 = 0x4000;
  constexpr WORD kBookletLayout2 = 0x8000;
  struct Case {
    const char* name;
    SHORT orientation;
    WORD pagesPerSheet;
    DWORD nupFlags;
    WORD booklet;
    Paper source, dest;
  };
  const Case cases[] = {
      {"portrait", 1, 1, 0, 0, kPortraitA4, kPortraitA4},
      {"landscape", 2, 1, 0, 0, kLandscapeA4, kLandscapeA4},
      {"two per sheet on a turned sheet", 1, 2, 0x8, 0, kPortraitA4, kLandscapeA4},
      {"landscape two per sheet on a turned sheet", 2, 2, 0x8, 0, kLandscapeA4, kPortraitA4},
      {"two per sheet, sheet not turned", 1, 2, 0x1, 0, kPortraitA4, kPortraitA4},
      {"turned flag with one page per sheet", 1, 1, 0x8, 0, kPortraitA4, kPortraitA4},
      {"booklet of layout 1 stays portrait", 1, 2, 0x8, kBookletOn | kBookletLayout1, kPortraitA4, kPortraitA4},
      {"booklet of layout 2 is turned", 1, 2, 0x8, kBookletOn | kBookletLayout2, kPortraitA4, kLandscapeA4},
      {"layout 1 without booklet is turned", 1, 2, 0x8, kBookletLayout1, kPortraitA4, kLandscapeA4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row, so no setting carries over from the row before. The DEVMODE goes
    // in first, as the values put next are part of its private data.
    CPaperPrinterData pd;
    std::vector<BYTE> dm = mdtest::MakeDevMode();
    reinterpret_cast<DEVMODEW*>(dm.data())->dmOrientation = c.orientation;
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    mdtest::PutMain<WORD>(pd, offsetof(PDMAIN, Nup.wPagesPerSheet), c.pagesPerSheet);
    mdtest::PutMain<DWORD>(pd, offsetof(PDMAIN, Nup.dwFlags), c.nupFlags);
    mdtest::PutMain<WORD>(pd, offsetof(PDMAIN, Booklet.wFlags), c.booklet);
    CPlugInUtil util(&pd);
    ExpectPaper(util.GetSourcePaperInfo(), c.source);
    ExpectPaper(util.GetDestPaperInfo(), c.dest);
  }
}

TEST(PlugInUtilPaper, MissingOrShortRecordAndMissingDevModeGiveNull) {
  // This object has no DEVMODE yet. The orientation comes from there, so both paper calls must
  // answer null even though the media records are available.
  CPaperPrinterData pd;
  CPlugInUtil noDevMode(&pd);
  EXPECT_EQ(noDevMode.GetSourcePaperInfo(), nullptr);
  EXPECT_EQ(noDevMode.GetDestPaperInfo(), nullptr);

  std::vector<BYTE> dm = mdtest::MakeDevMode();
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
  pd.source.hdr.dwLength = offsetof(MDMediaSizeRecord, wPrintableLand);  // cut before the landscape values
  CPlugInUtil util(&pd);
  EXPECT_EQ(util.GetSourcePaperInfo(), nullptr);

  // Without printer data each call still has to answer: null for pointers, false for the rest.
  CPlugInUtil none(nullptr);
  EXPECT_EQ(none.GetSourcePaperInfo(), nullptr);
  EXPECT_EQ(none.GetDevMode(), nullptr);
  EXPECT_EQ(none.GetPrinterNameA(), nullptr);
  EXPECT_EQ(none.GetDriverNameW(), nullptr);
  EXPECT_FALSE(none.SetPlugInPrivateData(kPlugInId, "x", 1));
  EXPECT_FALSE(none.IsServerSideRendering());
}

// The utility object is built on the address of the printer data and declared after it, so it is
// also destroyed before it.
class PlugInUtilPrivateData : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<BYTE> dm = mdtest::MakeDevMode();
    ASSERT_TRUE(pd_.SetCurrentDevModeWForTest(dm.data(), dm.size()));
  }
  std::vector<BYTE> Read(DWORD id) {
    LPVOID pData = nullptr;
    WORD cb = 0;
    // The bytes are copied out, so a result taken earlier doesn't change when the block is
    // overwritten. A missing block and a block without data both read as empty.
    if (!util_.GetPlugInPrivateData(id, &pData, &cb)) return {};
    return std::vector<BYTE>(static_cast<BYTE*>(pData), static_cast<BYTE*>(pData) + cb);
  }
  CPrinterData pd_;
  CPlugInUtil util_{&pd_};
};

TEST_F(PlugInUtilPrivateData, WritesInPlaceOrReplacesAndReadsBack) {
  EXPECT_TRUE(Read(kPlugInId).empty());
  const std::vector<BYTE> first{1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(util_.SetPlugInPrivateData(kPlugInId, first.data(), 6));
  EXPECT_EQ(Read(kPlugInId), first);
  const PrivateBlockHeader* pBlock = pd_.FindPrivateBlock(kBlockIdPlugIn, kPlugInId);
  ASSERT_NE(pBlock, nullptr);
  EXPECT_EQ(pBlock->wVersion, 0);
  // The size counts the 16-byte header as well: 16 + 6 = 22 here, and 16 + 3 = 19 for the
  // three-byte block below.
  EXPECT_EQ(pBlock->dwSize, 22u);

  // The same size again: overwritten where it is.
  const std::vector<BYTE> second{9, 8, 7, 6, 5, 4};
  ASSERT_TRUE(util_.SetPlugInPrivateData(kPlugInId, second.data(), 6));
  // The same address as before proves that the block was neither removed nor added anew.
  EXPECT_EQ(pd_.FindPrivateBlock(kBlockIdPlugIn, kPlugInId), pBlock);
  EXPECT_EQ(Read(kPlugInId), second);

  // Another size: one block of the new size, the main block untouched.
  const std::vector<BYTE> third{7, 7, 7};
  ASSERT_TRUE(util_.SetPlugInPrivateData(kPlugInId, third.data(), 3));
  EXPECT_EQ(Read(kPlugInId), third);
  EXPECT_EQ(pd_.FindPrivateBlock(kBlockIdPlugIn, kPlugInId)->dwSize, 19u);
  ASSERT_NE(pd_.GetMainPrivateData(), nullptr);
  // Changing the size moves data within the private area, and the main block shares that area, so
  // its size is checked too.
  EXPECT_EQ(pd_.GetMainPrivateData()->dwSize, kMainBlockSize);

  // The id is the low word of the 32-bit value; other ids are other blocks.
  EXPECT_EQ(Read(0x10000u | kPlugInId), third);
  EXPECT_TRUE(Read(kPlugInId + 1).empty());
}

TEST_F(PlugInUtilPrivateData, BlockThatDoesNotFitIsRefusedAndTheOldOneKept) {
  const std::vector<BYTE> small{1, 2, 3};
  ASSERT_TRUE(util_.SetPlugInPrivateData(kPlugInId, small.data(), 3));
  // The data alone is as large as the whole private area, so together with its header it can't
  // fit, whatever else is stored there.
  const std::vector<BYTE> huge(kPrivateAreaSize, 0xAB);
  EXPECT_FALSE(util_.SetPlugInPrivateData(kPlugInId, huge.data(), static_cast<WORD>(huge.size())));
  // The old data must survive a refused call, so whether the new block fits has to be settled
  // before the old one is given up.
  EXPECT_EQ(Read(kPlugInId), small);
  EXPECT_FALSE(util_.SetPlugInPrivateData(kPlugInId, nullptr, 4)) << "no data for a non-empty block";
  EXPECT_EQ(Read(kPlugInId), small);
}

TEST(PlugInUtilSettings, WithoutPrinterHandleTheSettingsCallsAnswerZero) {
  CPrinterData pd;
  std::vector<BYTE> dm = mdtest::MakeDevMode();
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
  CPlugInUtil util(&pd);
  // A real buffer is passed, so the zero answers come from the missing printer handle and not from
  // a null argument. The error value stays 0 as well.
  BYTE record[64] = {};
  EXPECT_EQ(util.GetData(20, record), 0);
  EXPECT_EQ(util.SetData(20, record), 0);
  EXPECT_EQ(util.GetLastError(), 0u);
}

class PlugInUtilPrinter : public pdtest::PrinterFixture {};

TEST_F(PlugInUtilPrinter, NamesComeFromThePrinterAndAreKept) {
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  CPlugInUtil util(&pd);
  ASSERT_NE(util.GetPrinterNameA(), nullptr);
  EXPECT_STREQ(util.GetPrinterNameA(), "Office Laser");
  ASSERT_NE(util.GetDriverNameA(), nullptr);
  EXPECT_STREQ(util.GetDriverNameA(), "Morvade AB-1234 DN");
  ASSERT_NE(util.GetPrinterNameW(), nullptr);
  // EXPECT_STREQ has no form for 16-bit characters, so the text is compared as a string object.
  EXPECT_EQ(std::u16string(util.GetPrinterNameW()), pdtest::kLocalPrinter);
  ASSERT_NE(util.GetDriverNameW(), nullptr);
  EXPECT_EQ(std::u16string(util.GetDriverNameW()), pdtest::kDriverName);
  // Addresses are compared here, not text: a second call must return the very same buffer, so a
  // pointer from the first call is still good after it.
  EXPECT_EQ(util.GetPrinterNameA(), util.GetPrinterNameA()) << "made once";
  EXPECT_EQ(util.GetDriverNameW(), util.GetDriverNameW()) << "made once";
  // The plug-in gets the DEVMODE of the printer data itself and not a copy, so both sides work on
  // the same settings.
  EXPECT_EQ(util.GetDevMode(), pd.GetDevModeW());
  EXPECT_FALSE(util.IsServerSideRendering());
}

}  // namespace
