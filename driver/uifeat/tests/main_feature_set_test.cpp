// The main feature set: object, event table, settings changes, document and
// page events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tiling_poster.h"
#include "main_fs_fixture.h"
#include "platform/registry.h"

namespace {

using mfstest::CMainFsJob;

TEST(MainFeatureSetTest, AttachesToAJob) {
  CMainFsJob job;
  ASSERT_TRUE(mfstest::PrepareJob(job));
  CMainFeatureSet fs;
  fs.SetPrintJob(&job);
  EXPECT_TRUE(fs.IsKind(kFeatureSetKindMain));
  EXPECT_FALSE(fs.IsKind(kFeatureSetKindPoster));
}

}  // namespace

namespace {
TEST(MainFeatureSetTest, FixturePageBitmapHasPixelMemory) {
  mfstest::CMainFsJob job;
  ASSERT_TRUE(mfstest::PrepareJob(job));
  CApiObjBitmap* p = job.MakePageBitmap(100, 50, 8);
  ASSERT_NE(p->GetBits(), nullptr);
  EXPECT_EQ(p->GetBitmapInfo()->biSizeImage, 100u * 50u);
  EXPECT_EQ(p->GetStride(), 100u);
}
}  // namespace

namespace {

// ---- Interface --------------------------------------------------------------

// Event rows: StartDoc, StartPage, EndPage, EndDoc, then the twelve drawing
// and data events; columns phases 0, 1, 2.
constexpr LONG kEventTable[16][3] = {
    {0, 1000, 0},    {5000, 1000, 0}, {5000, 1000, 0}, {5000, 1000, 0}, {0, 1000, 0}, {0, 1000, 0},
    {0, 1000, 0},    {0, 1000, 0},    {0, 1000, 0},    {0, 1000, 0},    {0, 1000, 0}, {0, 1000, 0},
    {0, 1000, 0},    {0, 1000, 0},    {0, 1000, 0},    {0, 1000, 0},
};

void ExpectEventTable(CApiMainFeatureSet& fs) {
  const LONG* p = fs.GetEventTable();
  ASSERT_NE(p, nullptr);
  for (int e = 0; e < 16; ++e)
    for (int ph = 0; ph < 3; ++ph) EXPECT_EQ(p[e * 3 + ph], kEventTable[e][ph]) << "event " << e << " phase " << ph;
}

// ---- Fixture helpers ----------------------------------------------------------

constexpr DWORD kRasterBit = 0x1;       // setup +48 bit 0
constexpr DWORD kSaveBitmapsBit = 0x4;  // setup +48 bit 2
constexpr DWORD kPrintEmptyPages = 1u << 14;
constexpr DWORD kPosterOn = 1u << 28;

ULONGLONG Descriptor(DWORD dwPage, DWORD dwFlags) { return (ULONGLONG{dwFlags} << 32) | dwPage; }

// The fixture job, which also logs the job calls the core makes around a
// page: drawing objects made, settings re-applied, output suppressed.
// What a brush or region held when its user deleted it.
struct ObjectSeen {
  COLORREF fore = 1, back = 1;
  LOGBRUSH logBrush{};
  CApiObjBitmap* pTarget = nullptr;
  RECT bounds{-1, -1, -1, -1};
};
// A brush and a region that tell what they held when they were deleted.
class CSeenBrush : public CApiObjBrush {
 public:
  explicit CSeenBrush(std::vector<ObjectSeen>* pSeen) : m_pSeen(pSeen) {}
  ~CSeenBrush() override { m_pSeen->push_back(m_s); }
  HBRUSH GetHandle() override { return nullptr; }
  LOGBRUSH* GetLogBrush() override { return &m_s.logBrush; }
  void SetForeColor(COLORREF c) override { m_s.fore = c; }
  void SetBackColor(COLORREF c) override { m_s.back = c; }
  COLORREF GetForeColor() override { return m_s.fore; }
  COLORREF GetBackColor() override { return m_s.back; }
  bool IsRealized() override { return false; }
  bool HasExactColor() override { return true; }
  bool IsHatched() override { return false; }
  bool IsSolid() override { return true; }
  bool HasPatternKey() override { return false; }
  bool IsScaledPattern() override { return false; }
  void SetPatternSize(LONG, LONG) override {}
  void SetTarget(CApiObjBitmap* p) override { m_s.pTarget = p; }
  CApiObjBitmap* GetTarget() override { return m_s.pTarget; }
  void* GetPatternColorTable() override { return nullptr; }
  void* GetPatternBits() override { return nullptr; }
  void SetOrigin(LONG, LONG) override {}
  void GetOrigin(POINT* p) override { *p = {0, 0}; }
  void SetBandOffset(LONG) override {}
  CApiObjBrush* CopyFrom(CApiObjBrush*) override { return this; }
  BITMAPINFOHEADER* GetPatternDIB() override { return nullptr; }
  BITMAPINFOHEADER* CreatePatternDIB(LONG, LONG, WORD, WORD, DWORD) override { return nullptr; }
  bool CreateDIBHatchBrush(LONG, LONG, bool, LONG, LONG) override { return false; }
  bool CreateSolidPattern(LONG, LONG, WORD, WORD, DWORD) override { return false; }
  void ScaleAndHalftonePatt(FLOAT, FLOAT, LONG, LONG) override {}
  void SetRgbColors(bool) override {}
  bool IsHatchPattern() override { return false; }
  void SetExactColor(bool) override {}
  COLORREF* GetPatternColorRefs() override { return nullptr; }

 private:
  std::vector<ObjectSeen>* m_pSeen;
  ObjectSeen m_s;
};
class CSeenRegion : public CApiObjRegion {
 public:
  explicit CSeenRegion(std::vector<ObjectSeen>* pSeen) : m_pSeen(pSeen) {}
  ~CSeenRegion() override {
    ObjectSeen s;
    m_region.GetBounds(&s.bounds);
    m_pSeen->push_back(s);
  }
  HRGN GetHandle() override { return m_region.GetHandle(); }
  INT GetBounds(RECT* p) override { return m_region.GetBounds(p); }
  void Scale(FLOAT f) override { m_region.Scale(f); }
  void Offset(LONG dx, LONG dy) override { m_region.Offset(dx, dy); }
  CApiObjRegion* SetBandOffset(LONG l) override {
    m_region.SetBandOffset(l);
    return this;
  }
  bool IsRectangle() override { return m_region.IsRectangle(); }
  bool IsPath() override { return m_region.IsPath(); }
  RECT* GetRectangle() override { return m_region.GetRectangle(); }
  RGNDATA* GetRegionData() override { return m_region.GetRegionData(); }
  BYTE* GetPathRegionData() override { return m_region.GetPathRegionData(); }
  DWORD GetRectCount() override { return m_region.GetRectCount(); }
  void PathDataToNonFixed() override { m_region.PathDataToNonFixed(); }
  bool BuildGdiPath(HDC h) override { return m_region.BuildGdiPath(h); }
  CApiObjPath* GetPath() override { return m_region.GetPath(); }
  bool SetRects(const RECT* b, DWORD n, const RECT* r) override { return m_region.SetRects(b, n, r); }
  bool SetPath(DWORD cb, DWORD c, DWORD o, const void* p) override { return m_region.SetPath(cb, c, o, p); }
  void ApplyTransform(const RegionTransform* p) override { m_region.ApplyTransform(p); }
  CApiObjRegion* DropHandle() override {
    m_region.DropHandle();
    return this;
  }
  void Turn(INT n) override { m_region.Turn(n); }
  SpanEntry* GetSpans(LONG y) override { return m_region.GetSpans(y); }
  bool IsPointIn(LONG x, LONG y) override { return m_region.IsPointIn(x, y); }
  DWORD GetRegionDataSize() override { return m_region.GetRegionDataSize(); }

 private:
  std::vector<ObjectSeen>* m_pSeen;
  CObjRegion m_region;
};

class CLoggingJob : public CMainFsJob {
 public:
  std::function<void()> onPreviewPingStop;
  std::vector<ObjectSeen> brushes, regions;
  CApiObjBrush* CreateBrushObject(DWORD) override {
    log.push_back("job.CreateBrushObject");
    return new CSeenBrush(&brushes);
  }
  CApiObjRegion* CreateRegionObject(DWORD) override {
    log.push_back("job.CreateRegionObject");
    return new CSeenRegion(&regions);
  }
  void DevModeChanged() override {
    CMainFsJob::DevModeChanged();
    log.push_back("job.DevModeChanged");
  }
  CApiPrintJob* SetOutputSuppressed(BYTE b) override {
    log.push_back("job.SetOutputSuppressed(" + std::to_string(b) + ")");
    return this;
  }
  void StopPreviewPing() override {
    CMainFsJob::StopPreviewPing();
    if (onPreviewPingStop) onPreviewPingStop();
  }
};

class MainFeatureSetPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mfstest::PrepareJob(job));
    fs.SetPrintJob(&job);
  }
  PDMAIN& Main() { return *job.Main(); }
  PRINTER_SETUP& SetupRecord() { return job.printerData.setup; }
  // One page as the job runs it: the job marks the page as starting and
  // ending a sheet, the placement adjusts that.
  void RunPage(ULONGLONG qwPage, BYTE bEnd = 0) {
    job.state |= 0x3;
    fs.StartPage(0, qwPage);
    fs.StartPage(1, qwPage);
    fs.EndPage(0, bEnd);
    fs.EndPage(1, bEnd);
  }
  size_t Count(const std::string& s) const { return std::count(job.log.begin(), job.log.end(), s); }
  std::ptrdiff_t IndexOf(const std::string& s) const {
    auto it = std::find(job.log.begin(), job.log.end(), s);
    return it == job.log.end() ? -1 : it - job.log.begin();
  }

  CLoggingJob job;
  CMainFeatureSet fs;
};

// ---- Construction and settings changes ---------------------------------------

TEST_F(MainFeatureSetPages, EventTableAndDefaultsHoldAfterPages) {
  ExpectEventTable(fs);
  EXPECT_EQ(fs.GetPageNumber(), 1);
  EXPECT_EQ(fs.GetPageScale(), 1.0f);
  EXPECT_EQ(fs.GetCellIndex(), 0);
  EXPECT_EQ(fs.GetRasterMask(), 0u);
  EXPECT_EQ(fs.GetBandHeight(), 0);
  EXPECT_EQ(fs.GetBitmapFileNumber(), 1);
  EXPECT_STREQ(fs.GetBitmapFolder(), "");
  EXPECT_FALSE(fs.IsPreviewActive());
  fs.SetIndex(3);
  EXPECT_EQ(fs.GetIndex(), 3);

  fs.DevModeChanged();
  fs.StartDoc(1);
  for (DWORD p = 1; p <= 3; ++p) RunPage(Descriptor(p, 0));
  fs.EndDoc(0);
  fs.EndDoc(1);
  ExpectEventTable(fs);
  EXPECT_EQ(fs.GetPageNumber(), 4);
}

// The raster mask follows the setup's raster bit; while a preview runs it is
// on whatever the setup says, and the setup's bit is set with it.
TEST_F(MainFeatureSetPages, RasterMaskFromTheSetupAndThePreview) {
  struct Case {
    const char* name;
    DWORD dwRasterFlags;
    bool bInPreview;
    DWORD dwMask;
  } cases[] = {
      {"raster", kRasterBit, false, 0x1FF1},
      {"vector", 0, false, 0},
      {"other bits only", 0xFFFFFFFEu, false, 0},
      {"vector in preview", 0, true, 0x1FF1},
      {"raster in preview", kRasterBit, true, 0x1FF1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupRecord().dwRasterFlags = c.dwRasterFlags;
    if (!c.bInPreview) {
      fs.DevModeChanged();
      EXPECT_EQ(fs.GetRasterMask(), c.dwMask);
      EXPECT_EQ(SetupRecord().dwRasterFlags, c.dwRasterFlags);
      continue;
    }
    // The placeholder preview stops the job's keep-alive while it runs: the
    // settings change there sees the preview object.
    DWORD dwMaskSeen = 0, dwSetupSeen = 0;
    bool bActive = false;
    job.onPreviewPingStop = [&] {
      fs.DevModeChanged();
      bActive = fs.IsPreviewActive();
      dwMaskSeen = fs.GetRasterMask();
      dwSetupSeen = SetupRecord().dwRasterFlags;
    };
    EXPECT_TRUE(fs.RunPrintPreview(&job, nullptr));
    job.onPreviewPingStop = nullptr;
    EXPECT_TRUE(bActive);
    EXPECT_EQ(dwMaskSeen, c.dwMask);
    EXPECT_EQ(dwSetupSeen & kRasterBit, kRasterBit);
    // Afterwards the setup is as it was.
    EXPECT_EQ(SetupRecord().dwRasterFlags, c.dwRasterFlags);
    EXPECT_FALSE(fs.IsPreviewActive());
  }
}

// The page bitmap in raster mode: allocated when it has no pixels; one
// shorter than the printable height (6800) makes the job buffer the page and
// draw into it band by band. The band height is the bitmap's row count, also
// for a top-down bitmap.
TEST_F(MainFeatureSetPages, PageBitmapAndBandHeight) {
  struct Case {
    const char* name;
    DWORD dwRasterFlags;
    BYTE bPdlClass;
    LONG lHeight;  // 0: no page bitmap
    bool bWithBits;
    bool bBuffered;
    LONG lBand;
  } cases[] = {
      {"raster whole page", kRasterBit, 0, 6800, true, false, 6800},
      {"raster taller", kRasterBit, 0, 7000, true, false, 7000},
      {"raster band", kRasterBit, 0, 1000, true, true, 1000},
      {"raster top-down band", kRasterBit, 0, -1000, true, true, 1000},
      {"raster band without pixels", kRasterBit, 0, 500, false, true, 500},
      {"raster without bitmap", kRasterBit, 0, 0, false, false, 0},
      {"vector class 4", 0, 4, 1000, true, false, 6800},
      {"vector class 13", 0, 13, 1000, true, false, 6800},
      {"vector class 7", 0, 7, 1000, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job.log.clear();
    job.pOverride = nullptr;
    job.nStartPageBuffer = 0;
    job.pSurface = nullptr;
    SetupRecord().dwRasterFlags = c.dwRasterFlags;
    SetupRecord().bPdlId = c.bPdlClass;
    CObjBitmap* pBare = nullptr;
    if (c.lHeight && c.bWithBits) {
      job.MakePageBitmap(4800, c.lHeight, 8);
    } else if (c.lHeight) {
      auto p = std::make_unique<CObjBitmap>();
      p->AttachJob(&job, 0);
      p->ResetFormat(4800, c.lHeight, 8, 1);
      pBare = p.get();
      job.pSurface = pBare;
      job.bitmaps.push_back(std::move(p));
    }
    fs.DevModeChanged();
    EXPECT_EQ(fs.GetBandHeight(), c.lBand);
    EXPECT_EQ(job.nStartPageBuffer, c.bBuffered ? 1 : 0);
    EXPECT_EQ(job.pOverride, c.bBuffered ? job.pSurface : nullptr);
    if (pBare) {
      EXPECT_NE(pBare->GetBits(), nullptr);
    }
    if (c.bBuffered) {
      EXPECT_LT(IndexOf("job.StartPageBuffer"), IndexOf("job.SetOverrideSurface"));
    }
  }
}

// The page-bitmap folder is a text within setup bytes 52 to 91; it need not
// be terminated there, and it gets a closing backslash.
TEST_F(MainFeatureSetPages, PageBitmapFolderIsBoundedToItsField) {
  SetupRecord().dwRasterFlags = kRasterBit | kSaveBitmapsBit;
  job.MakePageBitmap(4800, 6800, 8);
  auto setFolder = [&](const std::string& s) {
    std::memset(SetupRecord().abPdlSettings52, 0, sizeof SetupRecord().abPdlSettings52);
    std::memcpy(SetupRecord().abPdlSettings52, s.data(), std::min(s.size(), sizeof SetupRecord().abPdlSettings52));
  };
  SetupRecord().dwPdlOptionFlags = 0x41414141;  // the bytes right after the field are not text of it

  setFolder("");
  fs.DevModeChanged();
  EXPECT_STREQ(fs.GetBitmapFolder(), "");

  setFolder("C:\\Pages");
  fs.DevModeChanged();
  EXPECT_STREQ(fs.GetBitmapFolder(), "C:\\Pages\\");

  setFolder("D:\\Out\\");
  fs.DevModeChanged();
  EXPECT_STREQ(fs.GetBitmapFolder(), "D:\\Out\\");

  const std::string full(40, 'x');
  setFolder(full);
  fs.DevModeChanged();
  EXPECT_EQ(std::string(fs.GetBitmapFolder()), full + "\\");

  // Vector mode reads no folder and saves no bitmaps.
  SetupRecord().dwRasterFlags = kSaveBitmapsBit;
  setFolder("E:\\");
  fs.DevModeChanged();
  EXPECT_EQ(std::string(fs.GetBitmapFolder()), full + "\\");
}

// ---- Documents and pages ---------------------------------------------------------

TEST_F(MainFeatureSetPages, VectorPageCallsThePdlInOrder) {
  fs.DevModeChanged();
  fs.StartDoc(0);
  fs.StartDoc(1);
  RunPage(Descriptor(1, 0), 0);
  fs.EndDoc(0);
  fs.EndDoc(1);
  const std::vector<std::string> pdl = [&] {
    std::vector<std::string> v;
    for (const auto& s : job.log)
      if (s.rfind("pdl.", 0) == 0) v.push_back(s);
    return v;
  }();
  EXPECT_EQ(pdl, (std::vector<std::string>{"pdl.PrepareStartDoc", "pdl.EmitStartDoc(1)", "pdl.EmitStartPage(1,1)",
                                           "pdl.NotifyPlugInDraw(1)", "pdl.NotifyPlugInDraw3(0)", "pdl.EmitEndPage(0,0)",
                                           "pdl.NotifyPlugInDraw(2)", "pdl.NotifyPlugInDraw3(1)", "pdl.EmitEndPage(1,0)",
                                           "pdl.EmitEndDoc(1)"}));
  EXPECT_EQ(fs.GetPageNumber(), 2);

  // Without a render module the document and page events do nothing.
  job.log.clear();
  job.bHasRender = false;
  fs.StartDoc(1);
  RunPage(Descriptor(2, 0));
  fs.EndDoc(1);
  EXPECT_EQ(Count("pdl.EmitStartDoc(1)") + Count("pdl.EmitStartPage(1,2)") + Count("pdl.EmitEndDoc(1)"), 0u);
  EXPECT_EQ(fs.GetPageNumber(), 2);
}

// A duplex job with one page per sheet leaves out the blank back side of a
// sheet: no PDL page calls for it and the page number stays.
TEST_F(MainFeatureSetPages, BlankBackSideIsSkipped) {
  JOB_INFO_1W info{};
  struct Case {
    const char* name;
    ULONGLONG qwPage;
    DWORD dwState;  // page-state bits besides 0 and 1
    DWORD dwTotal, dwPrinted;
    bool bJobInfo;
    WORD wPagesPerSheet;
    bool bSkipped;
  } cases[] = {
      {"even back side after an odd count", Descriptor(2, 0x100), 0x400, 0, 0, false, 1, true},
      {"pages per sheet 0 counts as 1", Descriptor(2, 0x100), 0x400, 0, 0, false, 0, true},
      {"odd page", Descriptor(3, 0x100), 0x400, 0, 0, false, 1, false},
      {"no back-side flag", Descriptor(2, 0), 0x400, 0, 0, false, 1, false},
      {"planned page", Descriptor(2, 0x140), 0x400, 0, 0, false, 1, false},
      {"no odd count", Descriptor(2, 0x100), 0, 0, 0, false, 1, false},
      {"2-up", Descriptor(2, 0x100), 0x400, 0, 0, false, 2, false},
      {"unplanned page, spooler printed an odd count", Descriptor(0, 0), 0, 0, 3, true, 1, true},
      {"unplanned page, spooler printed an even count", Descriptor(0, 0), 0, 0, 2, true, 1, false},
      {"unplanned page, spooler knows the total", Descriptor(0, 0), 0, 5, 3, true, 1, false},
      {"unplanned page without job information", Descriptor(0, 0), 0, 0, 3, false, 1, false},
  };
  Main().Duplex.wFlags = 1;
  fs.DevModeChanged();
  fs.StartDoc(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Main().Nup.wPagesPerSheet = c.wPagesPerSheet;
    info.TotalPages = c.dwTotal;
    info.PagesPrinted = c.dwPrinted;
    job.pJobInfo1 = c.bJobInfo ? &info : nullptr;
    job.state = (job.state & ~0x400u) | c.dwState;
    job.log.clear();
    const INT nBefore = fs.GetPageNumber();
    RunPage(c.qwPage);
    const size_t nPdl = std::count_if(job.log.begin(), job.log.end(), [](const std::string& s) {
      return s.rfind("pdl.EmitStartPage", 0) == 0 || s.rfind("pdl.EmitEndPage", 0) == 0;
    });
    EXPECT_EQ(nPdl, c.bSkipped ? 0u : 3u);
    EXPECT_EQ(fs.GetPageNumber(), nBefore + (c.bSkipped ? 0 : 1));
  }
  // The skip ends with its page: the next page prints.
  job.pJobInfo1 = nullptr;
  job.log.clear();
  RunPage(Descriptor(3, 0));
  EXPECT_EQ(Count("pdl.EmitStartPage(1,3)"), 1u);
}

// An N-up sheet of four cells: the first three pages leave the rendered
// sheet pending; the fourth completes it (with empty pages printed, the
// white patch is painted only then).
TEST_F(MainFeatureSetPages, FourUpSheetCompletesOnTheFourthPage) {
  SetupRecord().dwRasterFlags = kRasterBit;
  Main().Nup.wPagesPerSheet = 4;
  Main().dwFlags |= kPrintEmptyPages;
  job.MakePageBitmap(4800, 6800, 8);
  fs.DevModeChanged();
  fs.StartDoc(1);
  const INT cells[] = {1, 2, 3, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fs.GetCellIndex(), i);
    job.log.clear();
    job.state &= ~0x4u;
    RunPage(Descriptor(static_cast<DWORD>(i + 1), 0));
    EXPECT_EQ(fs.GetCellIndex(), cells[i]);
    if (i < 3) {
      EXPECT_EQ(job.state & 0x5u, 0x4u) << "pending, not ending";
      EXPECT_EQ(Count("job.CreateBrushObject"), 0u);
    } else {
      EXPECT_EQ(job.state & 0x1u, 0x1u);
      EXPECT_EQ(Count("job.CreateBrushObject"), 1u);
      EXPECT_EQ(Count("job.CreateRegionObject"), 1u);
      EXPECT_FALSE(fs.IsPageDrawn());  // printed
    }
    EXPECT_EQ(Count("pdl.EmitEndPage(1,0)"), 1u);
  }
  EXPECT_EQ(fs.GetPageNumber(), 5);
}

// A sheet break asked for by the document side ends the sheet at phase 0 in
// place of the PDL's phase-0 end of page.
TEST_F(MainFeatureSetPages, PendingSheetBreakEndsTheSheet) {
  Main().Nup.wPagesPerSheet = 2;
  fs.DevModeChanged();
  RunPage(Descriptor(1, 0));
  EXPECT_EQ(fs.GetCellIndex(), 1);
  job.log.clear();
  job.state = (job.state & ~0x3u) | 0x8u;
  fs.EndPage(0, 0);
  EXPECT_EQ(job.state & 0xBu, 0x3u);
  EXPECT_EQ(fs.GetCellIndex(), 0);
  EXPECT_EQ(Count("pdl.EmitEndPage(0,0)"), 0u);
}

// Empty pages: with pdMain +16 bit 14 a white 2 x 2 patch is painted through
// the brush and region of the job; an empty vector page flagged 0x200 does
// not end its sheet.
TEST_F(MainFeatureSetPages, EmptyPages) {
  fs.DevModeChanged();
  fs.StartDoc(1);
  job.log.clear();
  RunPage(Descriptor(1, 0x200));
  EXPECT_EQ(Count("job.CreateBrushObject"), 0u);
  EXPECT_EQ(job.state & 0x5u, 0u) << "the empty page leaves the sheet open";

  Main().dwFlags |= kPrintEmptyPages;
  job.log.clear();
  RunPage(Descriptor(2, 0x200));
  EXPECT_EQ(Count("job.CreateBrushObject"), 1u);
  EXPECT_EQ(Count("job.CreateRegionObject"), 1u);
  EXPECT_EQ(job.state & 0x1u, 0x1u) << "the patched page ends the sheet";
  EXPECT_FALSE(fs.IsPageDrawn());
  // A white solid brush on the job's drawing surface, a 2 x 2 region at the
  // origin; both deleted after the call.
  ASSERT_EQ(job.brushes.size(), 1u);
  EXPECT_EQ(job.brushes[0].fore, 0xFFFFFFu);
  EXPECT_EQ(job.brushes[0].back, 0xFFFFFFu);
  EXPECT_EQ(job.brushes[0].logBrush.lbStyle, 0u);
  EXPECT_EQ(job.brushes[0].logBrush.lbColor, 0xFFFFFFu);
  EXPECT_EQ(job.brushes[0].pTarget, job.GetTargetSurface());
  ASSERT_EQ(job.regions.size(), 1u);
  EXPECT_EQ(job.regions[0].bounds.left, 0);
  EXPECT_EQ(job.regions[0].bounds.top, 0);
  EXPECT_EQ(job.regions[0].bounds.right, 2);
  EXPECT_EQ(job.regions[0].bounds.bottom, 2);

}

// The start of a document forces monochrome where the setup asks for it,
// unless pdMain +1000 released the colour lock.
TEST_F(MainFeatureSetPages, StartDocForcesMonochrome) {
  SetupRecord().sAdminFlags.dwFlags |= 1u << 7;
  fs.DevModeChanged();
  SetColorMode(Main(), 1);
  Main().bColorLockReleased = 1;
  fs.StartDoc(1);
  EXPECT_EQ(GetColorMode(Main()), 1);
  Main().bColorLockReleased = 0;
  fs.StartDoc(1);
  EXPECT_EQ(GetColorMode(Main()), 2);
}

// Poster sheets laid out N-up take the DEVMODE orientation into page-state
// bits 4-7 at the start of each page.
TEST_F(MainFeatureSetPages, PosterSheetTakesTheSettingsOrientation) {
  CTilingPoster poster;
  job.pPosterFs = &poster;
  Main().dwFlags |= kPosterOn;
  Main().Nup.wPagesPerSheet = 2;
  fs.DevModeChanged();
  fs.StartDoc(1);
  RunPage(Descriptor(1, 0));  // the placement seeds the first sheet itself
  job.DevMode()->dmOrientation = 2;
  job.state = 0x13;
  fs.StartPage(0, Descriptor(2, 0));
  EXPECT_EQ(job.state & 0xF0u, 0x20u);
  fs.StartPage(1, Descriptor(2, 0));
  fs.EndPage(0, 0);
  fs.EndPage(1, 0);

  // Not a poster: the sheet keeps its orientation.
  poster.bPoster = false;
  job.state = 0x13;
  fs.StartPage(0, Descriptor(3, 0));
  EXPECT_EQ(job.state & 0xF0u, 0x10u);
}

// ---- End of document and sheet flush ------------------------------------------------

// The settings are re-applied at the end of a document (pdMain +1000
// cleared) in both phases, for PDL class 7 after EmitEndDoc. A rendered sheet still
// pending is put out first: re-applying the settings drops the job's page
// buffer.
TEST_F(MainFeatureSetPages, EndDocReappliesTheSettingsAroundThePendingSheet) {
  struct Case {
    const char* name;
    BYTE bPdlClass;
    DWORD dwRaster;
    bool bPending;
    std::vector<std::string> order;  // after EndDoc(0) and EndDoc(1)
  } cases[] = {
      {"vector", 0, 0, false, {"job.DevModeChanged", "job.DevModeChanged", "pdl.EmitEndDoc(1)"}},
      {"class 7", 7, 0, false, {"job.DevModeChanged", "pdl.EmitEndDoc(1)", "job.DevModeChanged"}},
      {"raster pending", 0, kRasterBit, true, {"job.DevModeChanged", "pdl.EmitEndDoc(1)"}},
      {"class 7 raster pending", 7, kRasterBit, true, {"pdl.EmitEndDoc(1)", "job.DevModeChanged"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupRecord().bPdlId = c.bPdlClass;
    SetupRecord().dwRasterFlags = c.dwRaster;
    job.MakePageBitmap(4800, 6800, 8);
    fs.DevModeChanged();
    fs.StartDoc(1);
    Main().bColorLockReleased = 1;
    job.state = c.bPending ? 0x4u : 0u;
    job.log.clear();
    fs.EndDoc(0);
    if (c.bPending) {
      EXPECT_EQ(Count("job.DevModeChanged"), 0u) << "not while the sheet is pending";
    }
    fs.EndDoc(1);
    std::vector<std::string> seen;
    for (const auto& s : job.log)
      if (s == "job.DevModeChanged" || s == "pdl.EmitEndDoc(1)") seen.push_back(s);
    EXPECT_EQ(seen, c.order);
    EXPECT_EQ(Main().bColorLockReleased, 0);
    EXPECT_EQ(job.state & 0xBu, 0x3u);
  }
}

// FlushSheet ends a partly filled N-up sheet before a settings change; with
// the first cell (or for single-cell sheets) there is nothing to end.
TEST_F(MainFeatureSetPages, FlushSheetEndsOnlyAPartlyFilledSheet) {
  Main().Nup.wPagesPerSheet = 4;
  fs.DevModeChanged();
  fs.StartDoc(1);

  job.log.clear();
  job.state = 0x8;
  EXPECT_FALSE(fs.FlushSheet(true));
  EXPECT_TRUE(job.log.empty());
  EXPECT_EQ(job.state & 0xBu, 0x3u);

  RunPage(Descriptor(1, 0));
  RunPage(Descriptor(2, 0));
  ASSERT_EQ(fs.GetCellIndex(), 2);
  job.log.clear();
  EXPECT_FALSE(fs.FlushSheet(false));
  EXPECT_EQ(fs.GetCellIndex(), 0);
  EXPECT_TRUE(job.log.empty());

  // A settings change in the middle of a sheet.
  RunPage(Descriptor(3, 0));
  RunPage(Descriptor(4, 0));
  RunPage(Descriptor(5, 0));
  ASSERT_EQ(fs.GetCellIndex(), 3);
  job.log.clear();
  EXPECT_TRUE(fs.FlushSheet(true));
  EXPECT_EQ(job.log, (std::vector<std::string>{"pdl.NotifyPlugInDraw3(1)", "pdl.EmitEndPage(1,0)"}));
  EXPECT_EQ(fs.GetCellIndex(), 0);
  EXPECT_EQ(job.state & 0x3u, 0x3u);
  fs.DevModeChanged();
  RunPage(Descriptor(6, 0));
  EXPECT_EQ(fs.GetCellIndex(), 1) << "the next page starts a new sheet";
}

// ---- Print preview ------------------------------------------------------------------

class PrintPreviewSwitch {
 public:
  explicit PrintPreviewSwitch(DWORD dwValue) {
    HKEY hKey = nullptr;
    WCHAR szClass[1] = {};
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files", 0, szClass,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
      return;
    RegSetValueExW(hKey, u"PrintPreview", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue);
    RegCloseKey(hKey);
  }
  ~PrintPreviewSwitch() {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files", 0, KEY_ALL_ACCESS, &hKey) !=
        ERROR_SUCCESS)
      return;
    RegDeleteValueW(hKey, u"PrintPreview");
    RegCloseKey(hKey);
  }
};

TEST_F(MainFeatureSetPages, PrintPreview) {
  fs.DevModeChanged();
  {
    // Switched off: no window, the caller cancels.
    PrintPreviewSwitch off(1);
    EXPECT_FALSE(fs.RunPrintPreview(&job, nullptr));
    EXPECT_EQ(job.nPreviewPingStops, 0);
    EXPECT_TRUE(job.log.empty());
    EXPECT_EQ(fs.GetRasterMask(), 0u);
  }
  {
    // Any other value runs it; without a preview application it prints.
    PrintPreviewSwitch other(2);
    EXPECT_TRUE(fs.RunPrintPreview(&job, nullptr));
    EXPECT_EQ(job.nPreviewPingStops, 1);
  }
  job.log.clear();
  EXPECT_TRUE(fs.RunPrintPreview(&job, nullptr));
  EXPECT_EQ(job.nPreviewPingStops, 2);
  EXPECT_EQ(job.log, (std::vector<std::string>{"job.SetOutputSuppressed(1)", "job.SetOutputSuppressed(0)"}));
  EXPECT_FALSE(fs.IsPreviewActive());
  EXPECT_EQ(SetupRecord().dwRasterFlags & kRasterBit, 0u);
  EXPECT_EQ(fs.GetRasterMask(), 0u);

  // A raster setup keeps its bit; the mask waits for the next settings
  // change.
  SetupRecord().dwRasterFlags = kRasterBit;
  fs.DevModeChanged();
  EXPECT_TRUE(fs.RunPrintPreview(&job, nullptr));
  EXPECT_EQ(SetupRecord().dwRasterFlags, kRasterBit);
  EXPECT_EQ(fs.GetRasterMask(), 1u);
  fs.DevModeChanged();
  EXPECT_EQ(fs.GetRasterMask(), 0x1FF1u);

  // A preview started inside a running one is refused.
  bool bNested = true;
  job.onPreviewPingStop = [&] { bNested = fs.RunPrintPreview(&job, nullptr); };
  EXPECT_TRUE(fs.RunPrintPreview(&job, nullptr));
  EXPECT_FALSE(bNested);
}

}  // namespace
