// Settings changes of the job: the page surface, the pending page, the
// repaired paper choices and what the modules are told.
#include <gtest/gtest.h>

#include "job_module_test_support.h"
#include "platform/settings.h"

namespace {

using jobtest::JobModuleTest;
using Lines = std::vector<std::string>;

constexpr size_t kPagesPerSheet = jobtest::kMainPagesPerSheet;
constexpr size_t kPaperIndex = 376;
constexpr size_t kScaling = 380;
constexpr size_t kPaperChoice = 400;
constexpr DWORD kFollowsPaper = 0x80000000u;
constexpr WORD kOnePage = 1;

class JobSettingsTest : public JobModuleTest {
 protected:
  void SetUp() override {
    JobModuleTest::SetUp();
    Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
    SetMain<WORD>(kPagesPerSheet, 1);
  }
  // Marks the current surface so that a new one can be told from it.
  static void Mark(CPrintJob& job) { job.GetPageSurface()->GetBitmapInfo()->biXPelsPerMeter = 77; }
  static bool Kept(CPrintJob& job) { return job.GetPageSurface()->GetBitmapInfo()->biXPelsPerMeter == 77; }
};

// Pages per sheet 0 (a DEVMODE from outside) counts as 1.
TEST_F(JobSettingsTest, PageSurfaceIsAGreyPageOfThePrintableSize) {
  for (WORD pps : {1, 0}) {
    SCOPED_TRACE(pps);
    SetMain<WORD>(kPagesPerSheet, pps);
    auto job = MakeJob();
    job->DevModeChanged();
    CObjBitmap* pSurface = job->GetPageSurface();
    ASSERT_NE(pSurface, nullptr);
    EXPECT_TRUE(pSurface->IsPageSurface());
    EXPECT_EQ(pSurface->GetId(), -1);
    EXPECT_EQ(pSurface->GetJob(), job.get());
    const BITMAPINFOHEADER* h = pSurface->GetBitmapInfo();
    EXPECT_EQ(h->biBitCount, 8);
    EXPECT_EQ(h->biClrUsed, 256u);
    EXPECT_EQ(h->biPlanes, 1);
    SIZEL printable{};
    ASSERT_TRUE(pd.GetPrintableSizeDevUnits(&printable, 0, job.get()));
    EXPECT_EQ(h->biWidth, printable.cx);
    EXPECT_EQ(h->biHeight, printable.cy);
    EXPECT_EQ(printable.cx, 4800);
    EXPECT_TRUE(pSurface->IsValid());
    const RGBQUAD* c = pSurface->GetColorTable();
    EXPECT_EQ(c[0x80].rgbRed, 0x80);
    EXPECT_EQ(c[0x80].rgbBlue, 0x80);
    EXPECT_EQ(c[255].rgbGreen, 255);
    EXPECT_EQ(job->GetPageTransform()->fScale, 1.0f);
  }
}

TEST_F(JobSettingsTest, OnePagePerSheetRemakesTheSurfaceAtEveryChange) {
  auto job = MakeJob();
  job->DevModeChanged();
  Mark(*job);
  job->DevModeChanged();
  EXPECT_FALSE(Kept(*job));
}

TEST_F(JobSettingsTest, TwoPagesPerSheetKeepTheSurfaceUntilTheSheetIsFull) {
  SetMain<WORD>(kPagesPerSheet, 2);
  auto job = MakeJob();
  job->DevModeChanged();
  job->JobStartDoc(0);
  job->JobStartPage(1);
  job->JobEndPage(0);
  Mark(*job);
  job->DevModeChanged();
  EXPECT_TRUE(Kept(*job));
  job->JobStartPage(2);
  job->JobEndPage(0);
  job->DevModeChanged();
  EXPECT_FALSE(Kept(*job));
}

TEST_F(JobSettingsTest, PendingPageIsEndedOnlyWithOnePagePerSheet) {
  for (WORD pps : {1, 0, 2}) {
    SCOPED_TRACE(pps);
    SetMain<WORD>(kPagesPerSheet, pps);
    auto job = MakeJob();
    job->DevModeChanged();
    job->JobStartDoc(0);
    job->JobStartPage(1);
    *job->GetPageState() |= 0x4;  // started, not ended
    log.clear();
    job->DevModeChanged();
    if (pps <= 1) {
      EXPECT_EQ(Calls("Main.EndPage"), (Lines{"Main.EndPage(0,0)", "Main.EndPage(1,0)"}));
      EXPECT_EQ(*job->GetPageState() & 0x4, 0u);
    } else {
      EXPECT_TRUE(Calls("Main.EndPage").empty());
      EXPECT_NE(*job->GetPageState() & 0x4, 0u);
    }
    EXPECT_EQ(Calls("Main.DevModeChanged").size(), 1u);
  }
}

TEST_F(JobSettingsTest, LargePaperMovesToTheFirstA4WhenThePrintSizeFollowsOrThePolicyAsks) {
  constexpr size_t kPolicyFlags = 1816;  // bit 2: large papers on A4
  struct Case {
    const char* name;
    SHORT sPaper;
    DWORD dwScaling;
    DWORD dwPolicy;
    WORD wIndex;  // +376 afterwards
    bool bFollows;  // +380 bit 31 afterwards
  } cases[] = {
      {"A3 following the print size", 8, kFollowsPaper, 0, 3, false},
      {"A3 under the policy, own print size", 8, 0, 0x4, 3, false},
      {"paper 266 under the policy", 266, 0, 0x4, 3, false},
      {"A3, own print size, no policy", 8, 0, 0, 2, false},
      {"A4 under the policy", 9, 0, 0x4, 2, false},
      {"other policy bits", 12, 0, 0x8, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devmode = rtest::BuildDevMode(600, 600, 1, 0);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmPaperSize = c.sPaper;
    pd.UseDevMode(devmode);
    SetMain<DWORD>(kScaling, c.dwScaling);
    SetMain<DWORD>(kPolicyFlags, c.dwPolicy);
    SetMain<WORD>(kPaperIndex, 2);
    auto job = MakeJob();
    job->DevModeChanged();
    EXPECT_EQ(GetMain<WORD>(kPaperIndex), c.wIndex);  // 3: the first record with paper id 9
    EXPECT_EQ((GetMain<DWORD>(kScaling) & kFollowsPaper) != 0, c.bFollows);
  }
}

// The large-paper rule reads neither the quality record nor, for the
// policy, the model header: without a quality record (the quality index
// +406 past the model's records) a large paper still moves to A4.
TEST_F(JobSettingsTest, LargePaperMovesToA4WithoutAQualityRecord) {
  constexpr size_t kPolicyFlags = 1816;
  constexpr size_t kQualityIndex = 406;
  struct Case {
    const char* name;
    SHORT sPaper;
    DWORD dwScaling;
    DWORD dwPolicy;
    WORD wIndex;
  } cases[] = {
      {"A3 under the policy", 8, 0, 0x4, 3},
      {"paper 12 following the print size", 12, kFollowsPaper, 0, 3},
      {"A3, no rule", 8, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devmode = rtest::BuildDevMode(600, 600, 1, 0);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmPaperSize = c.sPaper;
    pd.UseDevMode(devmode);
    SetMain<DWORD>(kScaling, c.dwScaling);
    SetMain<DWORD>(kPolicyFlags, c.dwPolicy);
    SetMain<WORD>(kPaperIndex, 2);
    SetMain<WORD>(kQualityIndex, 0x7FFF);
    ASSERT_EQ(pd.GetCurrentQualityRecord(), nullptr);
    auto job = MakeJob();
    job->DevModeChanged();
    EXPECT_EQ(GetMain<WORD>(kPaperIndex), c.wIndex);  // 3: the first record with paper id 9
    EXPECT_EQ(GetMain<DWORD>(kScaling) & kFollowsPaper, 0u);
  }
}

TEST_F(JobSettingsTest, StandInPaperTakesLetterOrA4ByChoiceAndLanguage) {
  struct Case {
    WORD wMode;
    WORD wLanguage;
    WORD wIndex;
  } cases[] = {{0, 1033, 1}, {0, 1031, 3}, {1, 1033, 6}, {2, 1033, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wMode << "/" << c.wLanguage);
    pd.wLanguage = c.wLanguage;
    SetMain<WORD>(kPaperIndex, 0);  // paper id 293
    SetMain<WORD>(kPaperChoice, c.wMode);
    SetMain<DWORD>(kScaling, 0);
    auto job = MakeJob();
    job->DevModeChanged();
    EXPECT_EQ(GetMain<WORD>(kPaperIndex), c.wIndex);
  }
}

TEST_F(JobSettingsTest, ColourPageSurfaceNeedsQualityModelModeAndRasterSetup) {
  struct Case {
    const char* name;
    WORD wQuality;
    DWORD dwCaps190;
    WORD wColorMode;
    DWORD dwRaster;
    WORD wBits;
  } cases[] = {
      {"all", 1, 1, 0, 1, 24},
      {"mono quality", 0, 1, 0, 1, 8},
      {"mono model", 1, 0, 0, 1, 8},
      {"no raster", 1, 1, 0, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rtest::ModelOptions o;
    o.dwFlags190 = c.dwCaps190;
    mdtest::ModelImage image = jobtest::JobModel(o);
    pd.UseImage(image);
    devmode = rtest::BuildDevMode(600, 600, 1, c.wQuality);
    pd.UseDevMode(devmode);
    SetMain<WORD>(kPagesPerSheet, 1);
    SetMain<WORD>(408, c.wColorMode);
    pd.UseSetup();
    pd.setup.bPdlId = jobtest::kPdlId;
    pd.setup.dwRasterFlags = c.dwRaster;
    auto job = MakeJob();
    job->DevModeChanged();
    ASSERT_NE(job->GetPageSurface(), nullptr);
    EXPECT_EQ(job->GetPageSurface()->GetBitmapInfo()->biBitCount, c.wBits);
  }
}

TEST_F(JobSettingsTest, MonochromeModeKeepsTheGreySurfaceAndTheBackupsModeWins) {
  rtest::ModelOptions o;
  o.dwFlags190 = 1;
  mdtest::ModelImage image = jobtest::JobModel(o);
  pd.UseImage(image);
  devmode = rtest::BuildDevMode(600, 600, 1, 1);
  pd.UseDevMode(devmode);
  SetMain<WORD>(kPagesPerSheet, 1);
  SetMain<WORD>(408, 2);
  pd.UseSetup();
  pd.setup.bPdlId = jobtest::kPdlId;
  pd.setup.dwRasterFlags = 1;
  auto job = MakeJob();
  job->DevModeChanged();  // keeps a backup with mode 2
  EXPECT_EQ(job->GetPageSurface()->GetBitmapInfo()->biBitCount, 8);
  SetMain<WORD>(408, 0);
  job->DevModeChanged();
  EXPECT_EQ(GetMain<WORD>(408) & 7, 2);
  EXPECT_EQ(job->GetPageSurface()->GetBitmapInfo()->biBitCount, 8);
}

TEST_F(JobSettingsTest, ExcelWithDuplexDefaultTakesTheBookletFromTheBackup) {
  const DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(hPrinter, u"ZVDuplexDefault", REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            static_cast<DWORD>(ERROR_SUCCESS));
  struct Case {
    const char* host;
    WORD wBooklet;
    WORD wDuplex;
  } cases[] = {{"C:\\Program Files\\Office\\EXCEL.EXE", 1, 3}, {"C:\\Program Files\\Office\\WINWORD.EXE", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    jobtest::CJobPrinterData data;
    ASSERT_TRUE(data.Setup(hPrinter, nullptr, CPrinterData::kPlatformX64, true, true, this, false));
    data.UseDevMode(devmode);
    auto main = [&]() { return reinterpret_cast<BYTE*>(data.GetMainPrivateData()); };
    std::memcpy(main() + kPagesPerSheet, &kOnePage, 2);
    const WORD on = 1, off = 0, simplex = 1;
    std::memcpy(main() + 68, &on, 2);
    auto job = MakeJob();
    ASSERT_TRUE(job->SetPrinterData(&data));
    job->DevModeChanged();  // keeps the backup, booklet on
    std::memcpy(main() + 68, &off, 2);
    std::memcpy(main() + 66, &simplex, 2);
    job->DevModeChanged();
    WORD booklet = 0, duplex = 0;
    std::memcpy(&booklet, main() + 68, 2);
    std::memcpy(&duplex, main() + 66, 2);
    EXPECT_EQ(booklet & 1, c.wBooklet);
    EXPECT_EQ(duplex & 0x3FFF, c.wDuplex);
    const BYTE* backup = reinterpret_cast<BYTE*>(data.FindMainPrivateData(data.GetDevModeBackup()));
    ASSERT_NE(backup, nullptr);
    std::memcpy(&duplex, backup + 66, 2);
    EXPECT_EQ(c.wBooklet == 1, (duplex & 0x3FFF) == 3);
    job->SetPrinterData(&pd);
  }
}

TEST_F(JobSettingsTest, SetPrinterDataTakesAnObjectTheCallerKeeps) {
  auto job = MakeJob();
  jobtest::CJobPrinterData other;
  EXPECT_TRUE(job->SetPrinterData(&other));
  EXPECT_EQ(job->GetPrinterData(), &other);
  EXPECT_EQ(job->GetFlags() & kJobFlagOwnPrinterData, 0u);
  job.reset();  // the object the caller keeps outlives the job
}

}  // namespace

namespace {

// Byte 1028 of pdMain asks for the paper metrics in portrait: a landscape
// DEVMODE gets the portrait surface and keeps its orientation.
TEST_F(JobSettingsTest, PortraitMetricsLeaveTheOrientationAsItWas) {
  auto job = MakeJob();
  struct Case {
    SHORT sOrientation;
    BYTE bPortraitMetrics;
    LONG lWidth;
  };
  for (const Case& c : {Case{2, 1, 4800}, Case{2, 0, 6800}, Case{1, 1, 4800}, Case{1, 0, 4800}}) {
    SCOPED_TRACE(testing::Message() << c.sOrientation << "/" << int{c.bPortraitMetrics});
    pd.GetDevModeW()->dmOrientation = c.sOrientation;
    SetMain<BYTE>(1028, c.bPortraitMetrics);
    job->DevModeChanged();
    ASSERT_NE(job->GetPageSurface(), nullptr);
    EXPECT_EQ(job->GetPageSurface()->GetBitmapInfo()->biWidth, c.lWidth);
    EXPECT_EQ(pd.GetDevModeW()->dmOrientation, c.sOrientation);
  }
  // The pair alone: only landscape is turned, and 0 is never written back.
  pd.GetDevModeW()->dmOrientation = 2;
  EXPECT_EQ(job->ForcePortrait(), 2);
  EXPECT_EQ(pd.GetDevModeW()->dmOrientation, 1);
  EXPECT_EQ(job->RestoreOrientation(0), pd.GetDevModeW());
  EXPECT_EQ(pd.GetDevModeW()->dmOrientation, 1);
  EXPECT_EQ(job->RestoreOrientation(2)->dmOrientation, 2);
  pd.GetDevModeW()->dmOrientation = 1;
  EXPECT_EQ(job->ForcePortrait(), 1);
  EXPECT_EQ(pd.GetDevModeW()->dmOrientation, 1);
}

// The model's paper list: a Letter/A4-only flag, two 16-bit masks by paper
// index, or the common papers.
TEST_F(JobSettingsTest, ModelListedPaper) {
  struct Case {
    const char* name;
    DWORD dw202;
    WORD wMaskLow, wMaskHigh;
    WORD wIndex;
    bool bListed;
  };
  const Case cases[] = {
      {"second mask bit 0 is index 16", 0, 0, 0x0001, 16, true},
      {"first mask does not hold index 16", 0, 0xFFFF, 0xFFFE, 16, false},
      {"first mask bit 3", 0, 0x0008, 0, 3, true},
      {"index past the papers", 0, 0, 0xFFFF, 18, false},
      {"Letter/A4 flag with an A4 destination", 0x8, 0, 0x0001, 3, true},
      {"Letter/A4 flag with an A3 destination", 0x8, 0xFFFF, 0xFFFF, 2, false},
      {"Letter/A4 flag, index past the papers", 0x8, 0, 0, 18, false},
      {"no masks: an A4 destination", 0, 0, 0, 5, true},
      {"no masks: an A3 destination", 0, 0, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::ModelImage image = jobtest::JobModel();
    for (WORD i = std::size(jobtest::kPapers); i < 18; ++i) {
      const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(at + 16, static_cast<WORD>(300 + i));
    }
    image.Put<DWORD>(202, c.dw202);
    image.Put<WORD>(270, c.wMaskLow);
    image.Put<WORD>(272, c.wMaskHigh);
    WriteModel(image);
    jobtest::CJobPrinterData own;
    ASSERT_TRUE(own.Setup(hPrinter, nullptr, CPrinterData::kPlatformX64, true, true, this, false));
    std::vector<BYTE> ownDevMode = rtest::BuildDevMode(600, 600, 1, 0);  // A4
    rtest::PutMain<WORD>(ownDevMode, kPaperIndex, c.wIndex);
    own.UseDevMode(ownDevMode);
    PrintJobCreateInfo info{};
    info.hPrinter = hPrinter;
    CPrintJob job(&info, 2, &own);
    EXPECT_EQ(job.IsModelListedPaper(), c.bListed);
  }
}

// The page geometry of a job's printer data asks the job. A poster of 2 x 1
// tiles turns the orientation, the printable area and its offset, and not
// the paper; output suppressed in the preview halves paper, printable area
// and offset. A4 at 600 dpi: paper 2100 x 2970 tenths of a millimetre ->
// 4961 x 7016; margins 42 / 63 portrait -> 99 / 149, 85 / 127 landscape ->
// 201 / 300; printable 4800 x 6800 dots of the 600-dpi reference.
TEST_F(JobSettingsTest, PageGeometryAsksTheJobForPosterAndPreview) {
  mdtest::ModelImage image = jobtest::JobModel();
  for (size_t at = 0; at + sizeof(ModelDataRecord) <= image.Bytes().size();) {
    ModelDataRecord rec;
    std::memcpy(&rec, image.Bytes().data() + at, sizeof rec);
    if (rec.dwLength == 0) break;
    if (rec.wSection == MD_SECTION_MEDIA_SIZE) {
      for (const auto& [offset, value] : {std::pair{24, 2100}, {26, 2970}, {28, 42}, {30, 63}, {36, 85}, {38, 127}})
        image.Put<WORD>(at + offset, static_cast<WORD>(value));
    }
    at += rec.dwLength;
  }
  WriteModel(image);
  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestPosterFS"));
  jobtest::CJobPrinterData own;
  ASSERT_TRUE(own.Setup(hPrinter, nullptr, CPrinterData::kPlatformX64, true, true, this, false));
  std::vector<BYTE> ownDevMode = rtest::BuildDevMode(600, 600, DMORIENT_PORTRAIT, 0);
  reinterpret_cast<DEVMODEW*>(ownDevMode.data())->dmPaperSize = DMPAPER_A4;
  rtest::PutMain<WORD>(ownDevMode, kPaperIndex, 3);  // A4
  rtest::PutMain<WORD>(ownDevMode, kPagesPerSheet, kOnePage);
  rtest::PutMain<BYTE>(ownDevMode, 997, 1);  // a print preview
  own.UseDevMode(ownDevMode);

  struct Geometry {
    INT nOrientation;
    SIZEL paper, printable;
    POINTL offset;
  };
  auto geometry = [&own] {
    Geometry g{};
    g.nOrientation = own.GetEffectiveOrientation(0);
    EXPECT_TRUE(own.GetPaperSizeDevUnits(&g.paper, 0));
    EXPECT_TRUE(own.GetPrintableSizeDevUnits(&g.printable, 0, nullptr));
    EXPECT_TRUE(own.GetPrintableOffsetDevUnits(&g.offset, 0));
    return g;
  };
  auto expect = [](const Geometry& g, INT nOrientation, SIZEL paper, SIZEL printable, POINTL offset) {
    EXPECT_EQ(g.nOrientation, nOrientation);
    EXPECT_EQ(g.paper.cx, paper.cx);
    EXPECT_EQ(g.paper.cy, paper.cy);
    EXPECT_EQ(g.printable.cx, printable.cx);
    EXPECT_EQ(g.printable.cy, printable.cy);
    EXPECT_EQ(g.offset.x, offset.x);
    EXPECT_EQ(g.offset.y, offset.y);
  };
  {
    SCOPED_TRACE("no job");
    expect(geometry(), DMORIENT_PORTRAIT, {4961, 7016}, {4800, 6800}, {99, 149});
  }

  auto setPoster =
      reinterpret_cast<PFN_ZV_TEST_SET_POSTER>(GetProcAddress(libraries.front(), kZvTestSetPosterExport));
  ASSERT_NE(setPoster, nullptr);
  const ZvTestPosterScript tiled{0x00000001u | (2u << 16), 0, 1, true};  // 1 across, 2 down
  setPoster(&tiled);
  {
    PrintJobCreateInfo info{};
    info.hPrinter = hPrinter;
    const std::u16string driverPath = mdtest::DriverFolder() + u"VQUC84RE.DLL";
    std::memcpy(info.szDriverPath, driverPath.c_str(), (driverPath.size() + 1) * sizeof(char16_t));
    CPrintJob job(&info, 2, &own);
    ASSERT_NE(job.GetPosterFeatureSet(), nullptr);
    {
      SCOPED_TRACE("poster of unequal tiles");
      expect(geometry(), DMORIENT_LANDSCAPE, {4961, 7016}, {6800, 4800}, {201, 300});
    }
    job.SetOutputSuppressed(1);
    {
      SCOPED_TRACE("poster in the preview, output suppressed");
      expect(geometry(), DMORIENT_LANDSCAPE, {2480, 3508}, {3400, 2400}, {100, 150});
    }
    const ZvTestPosterScript square{0x00020002, 0, 1, true};
    setPoster(&square);
    {
      SCOPED_TRACE("square poster in the preview");
      expect(geometry(), DMORIENT_PORTRAIT, {2480, 3508}, {2400, 3400}, {49, 74});
    }
  }
  {
    SCOPED_TRACE("the job has let go");
    expect(geometry(), DMORIENT_PORTRAIT, {4961, 7016}, {4800, 6800}, {99, 149});
  }
  const ZvTestPosterScript plain{0x00010001, 0, 1, true};
  setPoster(&plain);
}

}  // namespace
