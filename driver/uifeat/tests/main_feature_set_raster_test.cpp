// The main feature set's raster output: pages sent band by band or strip by
// strip, the page bitmap erased, and the page bitmap files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/draw_events.h"
#include "framework/strips_ahead.h"
#include "framework/tab_print.h"
#include "main_fs_fixture.h"
#include "pclxl_emitter_rig.h"
#include "xl_image_fixture.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/testpoint.h"
#include "platform/handles.h"
#include "platform/winddi.h"
#include "rndrf/rndr.h"
#include "test_state_dir.h"
#include "uifeat/print_window.h"

namespace {

// A PDL module that also keeps the colour table of every bitmap it is sent.
class CColorKeepingPdl : public mfstest::CRecordingPdl {
 public:
  using CRecordingPdl::CRecordingPdl;
  std::vector<std::vector<RGBQUAD>> colors;
  INT EmitBitBlt(INT p, BitBltEvent* e) override {
    std::vector<RGBQUAD> table;
    if (e && e->pSource && e->pSource->GetBitmapInfo() && e->pSource->GetColorTable()) {
      const RGBQUAD* q = e->pSource->GetColorTable();
      table.assign(q, q + std::min<DWORD>(e->pSource->GetBitmapInfo()->biClrUsed, 256));
    }
    colors.push_back(std::move(table));
    return CRecordingPdl::EmitBitBlt(p, e);
  }
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path HostPath(const char* pszWindowsPath) {
  const std::string s(pszWindowsPath);
  return zv::fs::ToHostPath(std::u16string(s.begin(), s.end()));
}

void Touch(const std::filesystem::path& path) { std::ofstream(path, std::ios::binary) << "x"; }

constexpr char kLinesEnv[] = "ZV_RASTER_LINES_CHILD";

// A device that takes its room's worth of bytes, then fails every write as
// a full disk does.
class CFullDevice : public zv::fs::StreamObject {
 public:
  explicit CFullDevice(DWORD cbRoom) : m_cbRoom(cbRoom) {}
  BOOL Read(void*, DWORD, DWORD* done, OVERLAPPED*) override {
    *done = 0;
    return TRUE;
  }
  BOOL Write(const void*, DWORD size, DWORD* done, OVERLAPPED*) override {
    *done = 0;
    if (size > m_cbRoom) {
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    m_cbRoom -= size;
    *done = size;
    return TRUE;
  }

 private:
  DWORD m_cbRoom;
};

}  // namespace

// One job with its PDL module and feature set.
struct RasterRig {
  mfstest::CMainFsJob job;
  CColorKeepingPdl pdl{&job.log};
  CMainFeatureSet fs;
};

// Reaches the raster code and its state for the tests.
class MainFeatureSetRasterTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // A new job on A4 at 600 dpi, in raster mode once a page bitmap is made,
  // with a raster sheet pending.
  void Reset() {
    rig = std::make_unique<RasterRig>();
    ASSERT_TRUE(mfstest::PrepareJob(rig->job));
    MainFsTestAccess::Bind(rig->fs, rig->job);
    MainFsTestAccess::SetPdl(rig->fs, &rig->pdl);
    rig->job.state |= CMainFeatureSet::kStateRasterPending;
  }
  // Raster mode over a new page bitmap (negative rows: top-down) with this
  // band height (0: whole pages).
  CApiObjBitmap* RasterPage(LONG lWidth, LONG lRows, WORD wBits, LONG lBand = 0) {
    CApiObjBitmap* p = rig->job.MakePageBitmap(lWidth, lRows, wBits);
    MainFsTestAccess::SetPageBitmap(rig->fs, p);
    MainFsTestAccess::SetBandHeight(rig->fs, lBand);
    MainFsTestAccess::SetRasterMask(rig->fs, CMainFeatureSet::kRasterAll);
    return p;
  }
  void PageRows(LONG lRows) { rig->job.printerData.printable.cy = lRows; }
  void HeaderWord(DWORD dwOffset, DWORD dwValue) {
    ModelDataRecord* p = rig->job.printerData.GetMDRecord(MD_SECTION_HEADER, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p->dwLength, dwOffset + 4);
    std::memcpy(reinterpret_cast<BYTE*>(p) + dwOffset, &dwValue, 4);
  }
  void SaveTo(const char* pszFolder) {
    MainFsTestAccess::SetSaveBitmaps(rig->fs, true);
    MainFsTestAccess::SetBitmapFolder(rig->fs, pszFolder);
  }
  bool PrintPage() { return MainFsTestAccess::PrintPage(rig->fs); }
  void Erase() { MainFsTestAccess::ErasePageBitmap(rig->fs); }
  void DeleteFiles() { MainFsTestAccess::DeletePageBitmapFiles(rig->fs); }
  void SavePageBitmap(const char* pszName) { MainFsTestAccess::SavePageBitmap(rig->fs, pszName); }
  bool FormatName(INT n, char* psz, size_t cch) { return MainFsTestAccess::FormatBitmapFileName(rig->fs, n, psz, cch); }
  void UseBitmap(CApiObjBitmap* p) { MainFsTestAccess::SetPageBitmap(rig->fs, p); }
  void SetBand(LONG lBand) { MainFsTestAccess::SetBandHeight(rig->fs, lBand); }
  void SetPdl(CApiPDL* p) { MainFsTestAccess::SetPdl(rig->fs, p); }
  void SetRender(CApiRender* p) { MainFsTestAccess::SetRender(rig->fs, p); }
  void SetMask(DWORD dwMask) { MainFsTestAccess::SetRasterMask(rig->fs, dwMask); }
  void SetSave(bool b) { MainFsTestAccess::SetSaveBitmaps(rig->fs, b); }
  void SetDrawn(bool b) { MainFsTestAccess::SetDrawn(rig->fs, b); }
  bool Drawn() const { return rig->fs.IsPageDrawn(); }
  LONG BandTop() const { return MainFsTestAccess::BandTop(rig->fs); }
  void StartPreview() { MainFsTestAccess::SetPreview(rig->fs, new CPrintWindow()); }
  bool Pending() const { return (rig->job.state & CMainFeatureSet::kStateRasterPending) != 0; }
  INT FileNumber() const { return rig->fs.GetBitmapFileNumber(); }

  std::unique_ptr<RasterRig> rig;
};

namespace {

struct Sent {
  LONG lTop, lRows, lSrcY;
};

TEST_F(MainFeatureSetRasterTest, BandedPages) {
  struct Case {
    const char* name;
    LONG lBitmapRows, lBand, lPageRows;
    std::vector<std::string> replays;  // "top-bottom", shift = top, every raster kind
    std::vector<bool> drawn;           // per replay: the band gets drawing
    bool bPreview;
    std::vector<Sent> sent;
  };
  const Case cases[] = {
      {"1000 rows in bands of 300; the second band has no drawing", 300, 300, 1000,
       {"0-300", "300-600", "600-900", "900-1200"}, {true, false, true, true}, false,
       {{0, 300, 0}, {600, 300, 0}, {900, 100, 0}}},
      {"a top-down band bitmap bands the same and ends", -300, -300, 1000,
       {"0-300", "300-600", "600-900", "900-1200"}, {true, true, true, true}, false,
       {{0, 300, 0}, {300, 300, 0}, {600, 300, 0}, {900, 100, 0}}},
      {"bands of 250 fill the page exactly", 250, 250, 1000, {"0-250", "250-500", "500-750", "750-1000"},
       {true, true, true, true}, false, {{0, 250, 0}, {250, 250, 0}, {500, 250, 0}, {750, 250, 0}}},
      {"with a preview the bands are replayed, not sent", 300, 300, 1000,
       {"0-300", "300-600", "600-900", "900-1200"}, {true, true, true, true}, true, {}},
      {"a band as high as the page: the page goes whole, in strips", 1000, 1000, 1000, {}, {}, false,
       {{0, 256, 0}, {256, 256, 256}, {512, 256, 512}, {768, 232, 768}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    mfstest::CMainFsJob& job = rig->job;
    CColorKeepingPdl& pdl = rig->pdl;
    PageRows(c.lPageRows);
    CApiObjBitmap* pPage = RasterPage(64, c.lBitmapRows, 24, c.lBand);
    if (c.bPreview) StartPreview();
    const DWORD cbPage = pPage->GetBitmapInfo()->biSizeImage;
    std::vector<std::string> replays;
    std::vector<LONG> bandTops;
    job.onReplay = [&](LONG t, LONG b, LONG s, DWORD m) {
      const size_t i = replays.size();
      replays.push_back(std::to_string(t) + "-" + std::to_string(b));
      EXPECT_EQ(s, t);
      EXPECT_EQ(m, 0x1FF1u);
      bandTops.push_back(BandTop());
      // Each band starts on a white bitmap.
      const BYTE* pBits = static_cast<const BYTE*>(pPage->GetBits());
      EXPECT_EQ(std::count(pBits, pBits + cbPage, 0xFF), static_cast<std::ptrdiff_t>(cbPage));
      EXPECT_FALSE(Drawn());
      if (i < c.drawn.size() && c.drawn[i]) {
        std::memset(pPage->GetBits(), static_cast<int>(i + 1), cbPage);
        SetDrawn(true);
      }
    };
    PrintPage();
    EXPECT_EQ(replays, c.replays);
    for (size_t i = 0; i < bandTops.size(); ++i) EXPECT_EQ(bandTops[i], static_cast<LONG>(i) * std::abs(c.lBand));
    EXPECT_EQ(BandTop(), 0);
    ASSERT_EQ(pdl.bands.size(), c.sent.size());
    ASSERT_EQ(pdl.bitBlts.size(), c.sent.size());
    for (size_t i = 0; i < c.sent.size(); ++i) {
      SCOPED_TRACE(i);
      const BitBltEvent& e = pdl.bitBlts[i];
      EXPECT_EQ(e.pTarget, pPage);
      EXPECT_EQ(e.pSource, pPage);
      EXPECT_EQ(e.pMask, nullptr);
      EXPECT_EQ(e.pClip, nullptr);
      EXPECT_EQ(e.lDstLeft, 0);
      EXPECT_EQ(e.lDstTop, c.sent[i].lTop);
      EXPECT_EQ(e.lDstWidth, 64);
      EXPECT_EQ(e.lDstHeight, c.sent[i].lRows);
      EXPECT_EQ(e.ptSource.x, 0);
      EXPECT_EQ(e.ptSource.y, c.sent[i].lSrcY);
      EXPECT_EQ(e.dwForeRop, 0xCC0020u);
      EXPECT_EQ(e.dwBackRop, 0xCC0020u);
      if (!c.replays.empty()) {
        // The band's own drawing is what goes out.
        ASSERT_FALSE(pdl.bands[i].sourceBits.empty());
        const LONG lBandIndex = c.sent[i].lTop / std::abs(c.lBand);
        EXPECT_EQ(pdl.bands[i].sourceBits[0], lBandIndex + 1);
      }
    }
    EXPECT_EQ(FileNumber(), 2);
    EXPECT_FALSE(Pending());
  }
}

TEST_F(MainFeatureSetRasterTest, WholePages) {
  struct Case {
    const char* name;
    WORD wBits;
    LONG lRows;  // negative: top-down
    DWORD dw190;
    LONG l206;
    bool bPreview;
    bool bHalftoned;
    std::vector<Sent> sent;
    std::vector<LONG> halftoneFirstRows;  // in stored rows of the page
  };
  const Case cases[] = {
      {"1-bit page of a model without word 190 bit 0: one transfer", 1, 600, 0, 0, false, false, {{0, 600, 0}}, {}},
      {"top-down 1-bit page: one transfer of positive height", 1, -600, 0, 0, false, false, {{0, 600, 0}}, {}},
      {"1-bit page of a model with word 190 bit 0: strips", 1, 600, 1, 0, false, false,
       {{0, 256, 0}, {256, 256, 256}, {512, 88, 512}}, {}},
      {"24-bit page: strips read at their own rows", 24, 600, 0, 0, false, false,
       {{0, 256, 0}, {256, 256, 256}, {512, 88, 512}}, {}},
      {"24-bit page with word 206 negative: one strip", 24, 600, 0, -1, false, false, {{0, 600, 0}}, {}},
      {"24-bit page in a preview: nothing sent", 24, 600, 0, 0, true, false, {}, {}},
      {"8-bit page halftoned strip by strip", 8, 600, 1, 0, false, true,
       {{0, 256, 0}, {256, 256, 0}, {512, 88, 0}}, {344, 88, 0}},
      {"8-bit page with word 206 negative: one halftoned strip", 8, 600, 0, -2, false, true, {{0, 600, 0}}, {0}},
      {"top-down 8-bit page halftoned from its first stored row on", 8, -600, 0, 0, false, true,
       {{0, 256, 0}, {256, 256, 0}, {512, 88, 0}}, {0, 256, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    mfstest::CMainFsJob& job = rig->job;
    CColorKeepingPdl& pdl = rig->pdl;
    HeaderWord(190, c.dw190);
    HeaderWord(206, static_cast<DWORD>(c.l206));
    job.Main()->sMonoBrightness = -9;
    job.Main()->sMonoContrast = 17;
    constexpr LONG kWidth = 70;  // 8-bit rows of 72 bytes
    CApiObjBitmap* pPage = RasterPage(kWidth, c.lRows, c.wBits);
    if (c.bPreview) StartPreview();
    PrintPage();

    ASSERT_EQ(pdl.bitBlts.size(), c.sent.size());
    std::vector<std::string> expectedLog;
    for (size_t i = 0; i < c.sent.size(); ++i) {
      SCOPED_TRACE(i);
      const BitBltEvent& e = pdl.bitBlts[i];
      EXPECT_EQ(e.pTarget, pPage);
      EXPECT_EQ(e.lDstLeft, 0);
      EXPECT_EQ(e.lDstTop, c.sent[i].lTop);
      EXPECT_EQ(e.lDstWidth, kWidth);
      EXPECT_EQ(e.lDstHeight, c.sent[i].lRows);
      EXPECT_EQ(e.ptSource.x, 0);
      EXPECT_EQ(e.ptSource.y, c.sent[i].lSrcY);
      EXPECT_EQ(e.dwForeRop, 0xCC0020u);
      EXPECT_EQ(e.dwBackRop, 0xCC0020u);
      if (c.bHalftoned) {
        // A 1-bit black and white strip bitmap of the strip's rows.
        EXPECT_NE(e.pSource, pPage);
        const BITMAPINFOHEADER& h = pdl.bands[i].sourceHeader;
        EXPECT_EQ(h.biWidth, kWidth);
        EXPECT_EQ(h.biHeight, c.lRows < 0 ? -c.sent[i].lRows : c.sent[i].lRows);
        EXPECT_EQ(h.biBitCount, 1);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biClrUsed, 2u);
        ASSERT_EQ(pdl.colors[i].size(), 2u);
        EXPECT_EQ(pdl.colors[i][0].rgbRed + pdl.colors[i][0].rgbGreen + pdl.colors[i][0].rgbBlue, 0);
        EXPECT_EQ(pdl.colors[i][1].rgbRed & pdl.colors[i][1].rgbGreen & pdl.colors[i][1].rgbBlue, 255);
        EXPECT_EQ(pdl.bands[i].sourceBits.size(), (kWidth + 31) / 32 * 4 * static_cast<size_t>(c.sent[i].lRows));
        expectedLog.insert(expectedLog.end(),
                           {"render.HalftoneImage", "pdl.SetBrightnessContrast(0,0)", "pdl.EmitBitBlt(1)"});
      } else {
        EXPECT_EQ(e.pSource, pPage);
        expectedLog.push_back("pdl.EmitBitBlt(1)");
      }
    }
    EXPECT_EQ(job.log, expectedLog);
    ASSERT_EQ(job.render.halftones.size(), c.halftoneFirstRows.size());
    const BYTE* pBits = static_cast<const BYTE*>(pPage->GetBits());
    for (size_t i = 0; i < c.halftoneFirstRows.size(); ++i) {
      SCOPED_TRACE(i);
      const HalftoneRequest& r = job.render.halftones[i];
      EXPECT_EQ(r.pSource, pBits + c.halftoneFirstRows[i] * 72);
      EXPECT_NE(r.pDest, nullptr);
      EXPECT_EQ(r.nSrcBitCount, 8);
      EXPECT_EQ(r.nDstBitCount, 1);
      EXPECT_EQ(r.nWidth, kWidth);
      EXPECT_EQ(r.nHeight, c.sent[i].lRows);
      EXPECT_EQ(r.nContrast, 17);
      EXPECT_EQ(r.nBrightness, -9);
    }
    EXPECT_EQ(FileNumber(), 2);
    EXPECT_FALSE(Pending());
  }
}

// A page whose image size is smaller than its rows need is not sent, and
// the page is not counted; without a bitmap or in vector mode nothing is
// sent but the page is counted.
TEST_F(MainFeatureSetRasterTest, PagesNotSent) {
  mfstest::CMainFsJob& job = rig->job;
  CColorKeepingPdl& pdl = rig->pdl;
  CApiObjBitmap* pPage = RasterPage(64, 100, 8);
  pPage->GetBitmapInfo()->biSizeImage -= 1;
  PrintPage();
  EXPECT_TRUE(pdl.bitBlts.empty());
  EXPECT_TRUE(job.render.halftones.empty());
  EXPECT_EQ(FileNumber(), 1);
  EXPECT_TRUE(Pending());

  pPage->GetBitmapInfo()->biSizeImage += 1;
  SetMask(0);
  PrintPage();
  EXPECT_TRUE(pdl.bitBlts.empty());
  EXPECT_EQ(FileNumber(), 2);
  EXPECT_FALSE(Pending());

  SetMask(CMainFeatureSet::kRasterAll);
  UseBitmap(nullptr);
  job.state |= CMainFeatureSet::kStateRasterPending;
  PrintPage();
  EXPECT_TRUE(pdl.bitBlts.empty());
  EXPECT_EQ(FileNumber(), 3);
  EXPECT_FALSE(Pending());
}

namespace {

// One closed square figure in the path object's data format: flags (start
// of a subpath, closing, last figure), the point count, the points.
std::vector<BYTE> SquarePath(LONG l, LONG t, LONG r, LONG b) {
  const DWORD head[2] = {0x1B0, 4};
  const LONG points[8] = {l, t, r, t, r, b, l, b};
  std::vector<BYTE> data(sizeof head + sizeof points);
  std::memcpy(data.data(), head, sizeof head);
  std::memcpy(data.data() + sizeof head, points, sizeof points);
  return data;
}

}  // namespace

// A tab's fill on a raster tab sheet: a whole page bitmap takes it at once;
// a banded page keeps it and draws it into the bands its outline meets,
// moved up by the band's top, as the page's buffered drawing is; only those
// bands go out, and the kept fill goes with the printed page.
TEST_F(MainFeatureSetRasterTest, TabFillsReachTheirBands) {
  struct Case {
    const char* name;
    LONG lBitmapRows, lBand;            // band 0: a whole page bitmap
    bool bBuffered;                     // the job keeps the page's records
    RECT rcExtent;                      // rows and columns of the outline
    std::vector<RECT> drawnClips;       // the clip of each render call, in bitmap rows
    std::vector<LONG> sentTops;
  };
  const RECT rcTab{40, 320, 64, 700};
  const Case cases[] = {
      {"whole page: drawn as it comes", 1000, 0, false, {44, 350, 60, 500}, {{40, 320, 64, 700}},
       {0, 256, 512, 768}},
      {"kept, and the page goes whole: drawn before it goes", 1000, 1000, true, {44, 350, 60, 500},
       {{40, 320, 64, 700}}, {0, 256, 512, 768}},
      {"bands of 300: the second band only", 300, 300, true, {44, 350, 60, 500}, {{40, 20, 64, 400}}, {300}},
      {"an outline across two bands: each draws it, moved up", 300, 300, true, {44, 550, 60, 650},
       {{40, 20, 64, 400}, {40, -280, 64, 100}}, {300, 600}},
      {"an outline outside the tab draws nothing", 300, 300, true, {44, 720, 60, 800}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    mfstest::CMainFsJob& job = rig->job;
    PageRows(1000);
    RasterPage(64, c.lBitmapRows, 24, c.lBand);
    if (c.bBuffered) job.StartPageBuffer();
    job.render.regionBounds.clear();

    std::vector<BYTE> path = SquarePath(c.rcExtent.left, c.rcExtent.top, c.rcExtent.right, c.rcExtent.bottom);
    CObjPath object;
    ASSERT_TRUE(object.SetData(static_cast<DWORD>(path.size()), 0, 0, path.data(), false));
    std::unique_ptr<CApiObjBrush> brush(job.CreateBrushObject(0));
    std::unique_ptr<CApiObjRegion> clip(job.CreateRegionObject(0));
    clip->SetRects(&rcTab, 0, nullptr);
    *brush->GetLogBrush() = LOGBRUSH{BS_SOLID, 0x123456, 0};
    FillPathEvent e{};
    e.pTarget = job.GetTargetSurface();
    e.pBrush = brush.get();
    e.pClip = clip.get();
    e.pPath = &object;
    e.rcBounds = RECT{0, 0, rcTab.right, rcTab.bottom};
    e.dwForeMix = e.dwBackMix = R2_MASKPEN;
    e.dwFillOptions = 1;
    const TabRasterFill fill{&e, path.data(), static_cast<DWORD>(path.size()), rcTab, c.rcExtent, 0x123456};
    MainFsTestAccess::TakeTabFill(rig->fs, fill);
    EXPECT_EQ(job.render.regionBounds.size(), c.bBuffered ? 0u : 1u);
    EXPECT_EQ(Drawn(), !c.bBuffered);
    EXPECT_EQ(brush->GetLogBrush()->lbColor, 0x123456u);

    PrintPage();
    const std::vector<RECT>& drawn = job.render.regionBounds;
    ASSERT_EQ(drawn.size(), c.drawnClips.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].left, c.drawnClips[i].left) << i;
      EXPECT_EQ(drawn[i].top, c.drawnClips[i].top) << i;
      EXPECT_EQ(drawn[i].right, c.drawnClips[i].right) << i;
      EXPECT_EQ(drawn[i].bottom, c.drawnClips[i].bottom) << i;
    }
    std::vector<LONG> tops;
    for (const BitBltEvent& b : rig->pdl.bitBlts) tops.push_back(b.lDstTop);
    EXPECT_EQ(tops, c.sentTops);

    // The next page of the job has no tab.
    rig->pdl.bitBlts.clear();
    job.render.regionBounds.clear();
    job.state |= CMainFeatureSet::kStateRasterPending;
    PrintPage();
    EXPECT_TRUE(job.render.regionBounds.empty());
    if (c.lBand && c.lBand < 1000) {
      EXPECT_TRUE(rig->pdl.bitBlts.empty());
    }
  }
}

// A raster tab sheet's surface reaches the tab stock's right edge (from the
// printable area's corner) and its bands its bottom edge; once the sheet is
// printed the surface has its former width again. A surface already as wide
// stays as it is.
TEST_F(MainFeatureSetRasterTest, TabSheetSurfaceReachesTheStocksEdges) {
  struct Case {
    const char* name;
    LONG lBand;     // as high as the page (900): a whole page bitmap
    double dx, dy;  // the tab stock in pixels
    LONG lWidth;    // of the sheet's surface and its bands
    std::vector<LONG> sentTops;
  };
  const Case cases[] = {
      {"wider and longer stock", 300, 110, 1210, 100, {0, 300, 600, 900}},
      {"stock no wider than the surface", 300, 60, 500, 64, {0, 300, 600}},
      {"a whole page bitmap goes whole, in strips, as wide as the stock", 900, 110, 1210, 100, {0, 256, 512, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    mfstest::CMainFsJob& job = rig->job;
    PageRows(900);
    const LONG lRows = c.lBand;
    const bool bBanded = c.lBand < 900;
    CApiObjBitmap* pPage = RasterPage(64, lRows, 24, c.lBand);
    if (bBanded) job.StartPageBuffer();
    MainFsTestAccess::SetPrintable(rig->fs, RECT{10, 10, 74, 911});
    MainFsTestAccess::FitSurfaceToTabStock(rig->fs, c.dx, c.dy);
    ASSERT_NE(pPage->GetBits(), nullptr);
    EXPECT_EQ(pPage->GetBitmapInfo()->biWidth, c.lWidth);
    EXPECT_EQ(pPage->GetBitmapInfo()->biHeight, lRows);
    int replays = 0;
    job.onReplay = [&](LONG, LONG, LONG, DWORD) {
      ++replays;
      SetDrawn(true);
    };
    PrintPage();
    std::vector<LONG> tops;
    for (const BitBltEvent& b : rig->pdl.bitBlts) {
      tops.push_back(b.lDstTop);
      EXPECT_EQ(b.lDstWidth, c.lWidth);
    }
    EXPECT_EQ(tops, c.sentTops);
    EXPECT_EQ(replays, bBanded ? static_cast<int>(c.sentTops.size()) : 0);
    EXPECT_EQ(pPage->GetBitmapInfo()->biWidth, 64);
    ASSERT_NE(pPage->GetBits(), nullptr);
  }
  // Widened twice before it is printed, it goes back to its first width.
  Reset();
  PageRows(900);
  CApiObjBitmap* pPage = RasterPage(64, 300, 24, 300);
  rig->job.StartPageBuffer();
  MainFsTestAccess::SetPrintable(rig->fs, RECT{10, 10, 74, 911});
  MainFsTestAccess::FitSurfaceToTabStock(rig->fs, 110, 900);
  MainFsTestAccess::FitSurfaceToTabStock(rig->fs, 130, 900);
  EXPECT_EQ(pPage->GetBitmapInfo()->biWidth, 120);
  PrintPage();
  EXPECT_EQ(pPage->GetBitmapInfo()->biWidth, 64);
}

TEST_F(MainFeatureSetRasterTest, ErasesToWhite) {
  const struct {
    WORD wBits;
    int nFill;  // -1: left as it was
  } cases[] = {{1, 0xFF}, {4, 0x77}, {8, 0xFF}, {24, 0xFF}, {16, -1}, {32, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wBits);
    CApiObjBitmap* pPage = RasterPage(33, 7, c.wBits);
    const DWORD cb = pPage->GetBitmapInfo()->biSizeImage;
    ASSERT_GT(cb, 0u);
    std::memset(pPage->GetBits(), 0x12, cb);
    SetDrawn(true);
    Erase();
    const BYTE* p = static_cast<const BYTE*>(pPage->GetBits());
    EXPECT_EQ(std::count(p, p + cb, c.nFill < 0 ? 0x12 : c.nFill), static_cast<std::ptrdiff_t>(cb));
    EXPECT_FALSE(Drawn());
  }
  // Without a bitmap there is nothing to erase.
  UseBitmap(nullptr);
  SetDrawn(true);
  Erase();
  EXPECT_TRUE(Drawn());
}

// A page erased at the end of a sheet and again at the start of the next is
// filled once: an erase with nothing drawn since the last one leaves the
// pixels alone (the bytes planted here show whether it wrote them). Drawing,
// a page marked drawn, or another format erase again.
TEST_F(MainFeatureSetRasterTest, ErasesOnceUntilDrawnAgain) {
  CApiObjBitmap* pPage = RasterPage(33, 7, 8);
  const DWORD cb = pPage->GetBitmapInfo()->biSizeImage;
  BYTE* p = static_cast<BYTE*>(pPage->GetBits());
  auto count = [&](BYTE b) { return std::count(p, p + cb, b); };
  const std::ptrdiff_t all = static_cast<std::ptrdiff_t>(cb);
  Erase();
  ASSERT_EQ(count(0xFF), all);
  std::memset(p, 0x12, cb);
  Erase();
  EXPECT_EQ(count(0x12), all) << "erased again with nothing drawn";
  // A drawing event (any phase) makes the next erase fill the page.
  rig->fs.PatBlt(0, nullptr);
  Erase();
  EXPECT_EQ(count(0xFF), all);
  std::memset(p, 0x12, cb);
  SetDrawn(true);
  Erase();
  EXPECT_EQ(count(0xFF), all);
  // The same bitmap in another format is filled anew.
  std::memset(p, 0x12, cb);
  pPage->GetBitmapInfo()->biWidth = 32;
  Erase();
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_LT(count(0x12), all);
  pPage->GetBitmapInfo()->biWidth = 33;
}

// A job's page surface whose memory nothing has used yet takes an erase as
// its first fill and leaves the memory untouched (a vector page never draws
// into it); once its bits are used, an erase fills them.
TEST_F(MainFeatureSetRasterTest, UnusedSurfaceTakesTheEraseAsItsFill) {
  const struct {
    WORD wBits;
    BYTE bFill;
  } cases[] = {{4, 0x77}, {8, 0xFF}, {24, 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wBits);
    CObjBitmap surface;
    surface.AttachJob(&rig->job, kBitmapIdPageSurface);
    surface.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    ASSERT_TRUE(surface.ResetFormat(33, 7, c.wBits, 1));
    ASSERT_EQ(surface.CreateDIB(nullptr), PlainMemoryMarker());
    UseBitmap(&surface);
    SetDrawn(true);
    Erase();
    EXPECT_TRUE(surface.IsFillPending()) << "the erase wrote the unused memory";
    EXPECT_FALSE(Drawn());
    const DWORD cb = surface.GetBitmapInfo()->biSizeImage;
    ASSERT_GT(cb, 0u);
    BYTE* p = static_cast<BYTE*>(surface.GetBits());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p, p + cb, c.bFill), static_cast<std::ptrdiff_t>(cb));
    std::memset(p, 0x12, cb);
    SetDrawn(true);
    Erase();
    EXPECT_EQ(std::count(p, p + cb, c.bFill), static_cast<std::ptrdiff_t>(cb));
    UseBitmap(nullptr);
  }
}

TEST_F(MainFeatureSetRasterTest, PageBitmapFiles) {
  const std::filesystem::path folder = HostPath("C:\\out");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  SaveTo("C:\\out\\");
  CApiObjBitmap* pPage = RasterPage(5, 3, 8);
  BITMAPINFOHEADER& h = *pPage->GetBitmapInfo();
  h.biClrUsed = 2;
  h.biClrImportant = 1;
  h.biXPelsPerMeter = 23622;
  h.biYPelsPerMeter = 11811;
  pPage->GetColorTable()[0] = RGBQUAD{1, 2, 3, 0};
  pPage->GetColorTable()[1] = RGBQUAD{4, 5, 6, 0};
  const std::string header(
      "BM\x56\0\0\0\0\0\0\0\x3E\0\0\0"                 // file: size 86, data at 62
      "\x28\0\0\0\x05\0\0\0\x03\0\0\0\x01\0\x08\0"      // 40 bytes, 5 x 3, 1 plane, 8 bits
      "\0\0\0\0\x18\0\0\0\x46\x5C\0\0\x23\x2E\0\0"      // no compression, 24 bytes, resolutions
      "\x02\0\0\0\x01\0\0\0"                            // colours used, important
      "\x01\x02\x03\0\x04\x05\x06\0",                   // the colour table
      62);
  std::string rows[2];
  for (int page = 0; page < 2; ++page) {
    BYTE* p = static_cast<BYTE*>(pPage->GetBits());
    for (int i = 0; i < 24; ++i) p[i] = static_cast<BYTE>(page * 100 + i);
    rows[page].assign(reinterpret_cast<const char*>(p), 24);
    PrintPage();
  }
  EXPECT_EQ(ReadFile(folder / "page001.bmp"), header + rows[0]);
  EXPECT_EQ(ReadFile(folder / "page002.bmp"), header + rows[1]);

  // A banded page writes no file, and is counted.
  SetBand(3);
  PageRows(9);
  PrintPage();
  EXPECT_FALSE(std::filesystem::exists(folder / "page003.bmp"));
  EXPECT_EQ(FileNumber(), 4);

  // The next document deletes them from page001 on until one is missing.
  Touch(folder / "page004.bmp");
  SetSave(false);
  DeleteFiles();
  EXPECT_TRUE(std::filesystem::exists(folder / "page001.bmp"));
  SaveTo("");
  DeleteFiles();
  EXPECT_TRUE(std::filesystem::exists(folder / "page001.bmp"));
  SaveTo("C:\\out\\");
  DeleteFiles();
  EXPECT_FALSE(std::filesystem::exists(folder / "page001.bmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "page002.bmp"));
  EXPECT_TRUE(std::filesystem::exists(folder / "page004.bmp"));
}

// File names stay within MAX_PATH: a folder that leaves no room for the
// name gives none, and the page is counted all the same.
TEST_F(MainFeatureSetRasterTest, FileNamesFitMaxPath) {
  char szName[MAX_PATH];
  const std::string fits = "C:\\" + std::string(244, 'd') + "\\";  // 248 + 11 = 259 characters
  SaveTo(fits.c_str());
  ASSERT_TRUE(FormatName(7, szName, sizeof szName));
  EXPECT_EQ(std::string(szName), fits + "page007.bmp");
  EXPECT_FALSE(FormatName(1000, szName, sizeof szName));
  const std::string tooLong = "C:\\" + std::string(245, 'd') + "\\";
  SaveTo(tooLong.c_str());
  EXPECT_FALSE(FormatName(1, szName, sizeof szName));
  EXPECT_STREQ(szName, "");
  RasterPage(8, 2, 1);
  PrintPage();
  EXPECT_EQ(FileNumber(), 2);
}

// A bitmap whose file would pass 4 GiB: its sizes do not fit the file's
// 32-bit fields, so no file is written (nor are its rows read).
TEST_F(MainFeatureSetRasterTest, FileSizeBeyond32BitsWritesNoFile) {
  class CHugeBitmap : public placetest::CRecordingBitmap {
   public:
    BYTE bits[16] = {};
    CHugeBitmap() {
      info.biWidth = 0x3FFFFFFC;
      info.biHeight = 4;
      info.biBitCount = 8;
      info.biSizeImage = 0xFFFFFFF0u;
    }
    DWORD GetStride() override { return 0x3FFFFFFC; }
    void* GetBits() override { return bits; }
  } huge;
  const std::filesystem::path folder = HostPath("C:\\out");
  std::filesystem::create_directories(folder);
  UseBitmap(&huge);
  SavePageBitmap("C:\\out\\huge.bmp");
  EXPECT_FALSE(std::filesystem::exists(folder / "huge.bmp"));
}

// The debug lines: the switch is read once per process, so they are
// checked in a child process started with it on.
TEST_F(MainFeatureSetRasterTest, DebugLines) {
  if (std::getenv(kLinesEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kLinesEnv, "MainFeatureSetRasterTest.DebugLinesChild"), 0);
}

TEST_F(MainFeatureSetRasterTest, DebugLinesChild) {
  if (!std::getenv(kLinesEnv)) GTEST_SKIP() << "runs in a child process";
  zv::debug::ScopedCapture capture;
  CApiObjBitmap* pPage = RasterPage(64, 100, 8);
  pPage->GetBitmapInfo()->biSizeImage = 6000;
  // The page is not printed: it fails, as memory that does not hold it.
  EXPECT_FALSE(PrintPage());
  EXPECT_EQ(rig->job.dwPageFault, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  std::vector<std::string> lines = capture.Take();
  EXPECT_EQ(lines, std::vector<std::string>{"Jt User  :  *** CMainFeatureSet::PrintPage pBmHdr->biSizeImage(6000) less "
                                            "than size computed from header (6400)!!! \n"});

  // The next page of a job that did not fail.
  rig->job.dwPageFault = 0;
  pPage->GetBitmapInfo()->biSizeImage = 6400;
  std::filesystem::remove_all(HostPath("C:\\missing"));
  SaveTo("C:\\missing\\");
  PrintPage();
  lines = capture.Take();
  ASSERT_EQ(lines.size(), 1u);
  const std::string start = "Jt User  : CPdlPre2E::SaveBitmap(): Could not open the file - error #";
  EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
  EXPECT_NE(lines[0].substr(start.size()), "0\n");

  // A device that takes so many bytes and then reports a full disk: the
  // headers with the colour table, or the pixel rows, are not written.
  pPage->GetBitmapInfo()->biClrUsed = 2;
  DWORD cbRoom = 0;
  zv::fs::RegisterDevice(u"zvraster\\", [&](const std::u16string&, DWORD, DWORD, DWORD, DWORD) {
    return zv::handles::Register(std::make_unique<CFullDevice>(cbRoom));
  });
  const std::string error = "Jt User  : CPdlPre2E::SaveBitmap(): Error #";
  for (DWORD cb : {0u, 54u, 54u + 8u}) {
    SCOPED_TRACE(cb);
    cbRoom = cb;
    SavePageBitmap("\\\\.\\zvraster\\page.bmp");
    lines = capture.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(error, 0), 0u) << lines[0];
    const std::string what = cb < 54 + 8 ? " writing file\n" : " saving file\n";
    EXPECT_EQ(lines[0].substr(lines[0].size() - what.size()), what) << lines[0];
    if (cb == 0) {
      EXPECT_EQ(lines[0], error + "112 writing file\n");
    }
  }
  zv::fs::RegisterDevice(u"zvraster\\", nullptr);
}

}  // namespace

namespace {

// The rows at which the listing's images start (their cursor's y).
std::vector<long> ImageTops(const std::string& listing) {
  std::vector<long> tops;
  const std::string cursor = "SetCursor Point=(0,";
  for (size_t at = listing.find(cursor); at != std::string::npos; at = listing.find(cursor, at + 1))
    tops.push_back(std::strtol(listing.c_str() + at + cursor.size(), nullptr, 10));
  return tops;
}

// Bands and strips through the PCL XL module: every image lands at its
// page row and holds that row on, the top row first, so the page prints as
// it was drawn.
TEST_F(MainFeatureSetRasterTest, PagesPrintThroughPclXl) {
  struct Case {
    const char* name;
    LONG lPageRows, lBitmapRows, lBand;  // negative rows: top-down
    std::vector<long> tops;              // of the images
  };
  const Case cases[] = {
      {"bands of 4 rows of a 10-row page", 10, 4, 4, {0, 4, 8}},
      {"top-down bands", 10, -4, -4, {0, 4, 8}},
      {"a whole 600-row page in strips", 6800, 600, 0, {0, 256, 512}},
      {"a whole top-down page in strips", 6800, -600, 0, {0, 256, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    xltest::EmitterRig xl;
    xl.OpenPage();
    PageRows(c.lPageRows);
    CApiObjBitmap* pPage = RasterPage(4, c.lBitmapRows, 24, c.lBand);
    SetPdl(&xl.pdl);
    const LONG lRows = std::abs(c.lBitmapRows);
    const DWORD cbRow = pPage->GetStride();
    // Page row p is grey p (mod 251), in the bitmap's stored row order.
    auto paint = [&](LONG lTop) {
      for (LONG j = 0; j < lRows; ++j) {
        const LONG lStored = c.lBitmapRows < 0 ? j : lRows - 1 - j;
        std::memset(static_cast<BYTE*>(pPage->GetBits()) + static_cast<size_t>(lStored) * cbRow,
                    static_cast<int>((lTop + j) % 251), cbRow);
      }
    };
    rig->job.onReplay = [&](LONG lTop, LONG, LONG, DWORD) {
      paint(lTop);
      SetDrawn(true);
    };
    if (c.lBand == 0) paint(0);
    PrintPage();
    const pxldec::Result r = xl.Close();
    const std::string listing = pxldec::Listing(r);
    EXPECT_EQ(ImageTops(listing), c.tops) << listing;
    const LONG lPrinted = c.lBand ? c.lPageRows : lRows;
    std::vector<int> rows, expected;
    for (LONG p = 0; p < lPrinted; ++p) expected.push_back(static_cast<int>(p % 251));
    for (const pxldec::Raster& raster : pxldec::Rasters(r, xl.job.output)) {
      EXPECT_TRUE(raster.ok) << raster.error.rule;
      EXPECT_EQ(raster.width, 4);
      for (long line = 0; line < raster.height; ++line) rows.push_back(raster.Row(static_cast<size_t>(line))[0]);
    }
    EXPECT_EQ(rows, expected);
  }
}

// An 8-bit page halftoned by the render module: black top half, white
// bottom half, and so it prints, strip by strip.
TEST_F(MainFeatureSetRasterTest, HalftonedStripsPrintThroughPclXl) {
  struct Case {
    const char* name;
    LONG lRows;  // negative: top-down
    LONG l206;
    std::vector<long> tops;
  };
  const Case cases[] = {
      {"bottom-up page", 600, 0, {0, 256, 512}},
      {"top-down page", -600, 0, {0, 256, 512}},
      {"one strip", 600, -1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    HeaderWord(206, static_cast<DWORD>(c.l206));
    CRndrF render;
    render.SetPrintJob(&rig->job);
    xltest::EmitterRig xl;
    xl.OpenPage();
    CApiObjBitmap* pPage = RasterPage(16, c.lRows, 8);
    SetPdl(&xl.pdl);
    SetRender(&render);
    const LONG lRows = std::abs(c.lRows);
    const DWORD cbRow = pPage->GetStride();
    for (LONG p = 0; p < lRows; ++p) {
      const LONG lStored = c.lRows < 0 ? p : lRows - 1 - p;
      std::memset(static_cast<BYTE*>(pPage->GetBits()) + static_cast<size_t>(lStored) * cbRow, p < 300 ? 0 : 255,
                  cbRow);
    }
    PrintPage();
    const pxldec::Result r = xl.Close();
    const std::string listing = pxldec::Listing(r);
    EXPECT_EQ(ImageTops(listing), c.tops) << listing;
    std::string rows, expected;
    for (LONG p = 0; p < lRows; ++p) expected += p < 300 ? 'K' : 'W';
    for (const pxldec::Raster& raster : pxldec::Rasters(r, xl.job.output)) {
      EXPECT_TRUE(raster.ok) << raster.error.rule;
      EXPECT_EQ(raster.width, 16);
      for (long line = 0; line < raster.height; ++line) {
        const uint8_t* pRow = raster.Row(static_cast<size_t>(line));
        const bool bBlack = std::all_of(pRow, pRow + raster.rowBytes, [](uint8_t b) { return b == 0; });
        const bool bWhite = std::all_of(pRow, pRow + raster.rowBytes, [](uint8_t b) { return b != 0; });
        rows += bBlack ? 'K' : bWhite ? 'W' : '?';
      }
    }
    EXPECT_EQ(rows, expected);
  }
}

// A page that cannot be made whole fails with its cause, and its strips
// from the fault on are not sent (never white in place of the drawing): a
// part of a strip's halftone that fails on a worker (no memory for it), no
// memory for a strip's bitmap or for the page bitmap, a job the spooler
// dropped. Without a fault the page prints whole.
TEST_F(MainFeatureSetRasterTest, APageThatCannotBeMadeWholeFailsWithItsCause) {
  // Wide enough that a strip is halftoned in parts.
  constexpr LONG kWidth = 4800, kRows = 600;
  struct Case {
    const char* name;
    DWORD dwCause;
    size_t nStrips;  // sent
  };
  const Case cases[] = {
      {"no fault", 0, 3},
      {"a halftone part fails on a worker", ERROR_NOT_ENOUGH_MEMORY, 0},
      {"no memory for a strip", ERROR_NOT_ENOUGH_MEMORY, 0},
      {"no memory for the page", ERROR_NOT_ENOUGH_MEMORY, 0},
      {"the spooler dropped the job", ERROR_PRINT_CANCELLED, 0},
  };
  zv::settings::ScopedSetting threads("RasterThreads", "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CRndrF render;
    render.SetPrintJob(&rig->job);
    SetRender(&render);
    PageRows(kRows);
    CApiObjBitmap* pPage = RasterPage(kWidth, kRows, 8);
    std::memset(pPage->GetBits(), 0x40, static_cast<size_t>(pPage->GetStride()) * kRows);
    const std::string name = c.name;
    std::optional<zv::testpoint::ScopedFailure> fail;
    CObjBitmap bare;
    if (name == "a halftone part fails on a worker") fail.emplace(zv::testpoint::kRasterPart);
    if (name == "no memory for a strip") rig->job.bNoBitmaps = true;
    if (name == "no memory for the page") {
      bare.AttachJob(&rig->job, 0);
      bare.ResetFormat(kWidth, kRows, 8, 1);
      UseBitmap(&bare);
    }
    if (name == "the spooler dropped the job") rig->job.dwDropped = ERROR_PRINT_CANCELLED;
    EXPECT_EQ(PrintPage(), c.dwCause == 0);
    UseBitmap(pPage);
    EXPECT_EQ(rig->job.dwPageFault, c.dwCause);
    EXPECT_EQ(rig->pdl.colors.size(), c.nStrips);
  }
}

// A PDL module that makes strips ahead: it keeps the records it is handed,
// takes up to nTake of them, and can fail the page on taking them.
class CAheadPdl : public CColorKeepingPdl, public CApiStripsAhead {
 public:
  CAheadPdl(mfstest::Log* pLog, CApiPrintJob* pJob) : CColorKeepingPdl(pLog), m_pJob(pJob) {}
  size_t nTake = 2;
  DWORD dwFail = 0;  // the cause a strip made ahead fails the page with
  std::vector<std::vector<BitBltEvent>> handed;
  std::vector<WORD> handedBits;  // the depth of each strip handed over, as it was handed
  size_t nDropped = 0;
  size_t MakeStripsAhead(const BitBltEvent* pEvents, size_t nEvents) override {
    handed.emplace_back(pEvents, pEvents + nEvents);
    for (size_t i = 0; i < nEvents; ++i) {
      const BITMAPINFOHEADER* pInfo = pEvents[i].pSource ? pEvents[i].pSource->GetBitmapInfo() : nullptr;
      handedBits.push_back(pInfo ? pInfo->biBitCount : 0);
    }
    if (dwFail) {
      FailJobPage(m_pJob, dwFail);
      return 0;
    }
    return std::min(nTake, nEvents);
  }
  void DropStripsAhead() override { ++nDropped; }

 private:
  CApiPrintJob* m_pJob;
};

bool SameTransfer(const BitBltEvent& a, const BitBltEvent& b) {
  return a.pTarget == b.pTarget && a.pSource == b.pSource && a.lDstLeft == b.lDstLeft && a.lDstTop == b.lDstTop &&
         a.lDstWidth == b.lDstWidth && a.lDstHeight == b.lDstHeight && a.ptSource.x == b.ptSource.x &&
         a.ptSource.y == b.ptSource.y && a.dwForeRop == b.dwForeRop && a.dwBackRop == b.dwBackRop &&
         a.pClip == b.pClip;
}

}  // namespace

// The strips of a colour page go to a module that makes them ahead: each
// hand-over holds the records of the strips still to go, exactly as they
// are then sent, and the next comes once the strips taken were sent. A
// module that fails the page on a hand-over stops it: nothing is sent, and
// the page fails with that cause. An 8-bit page hands over its halftoned
// 1-bit strips, all of a few threads' worth at once.
TEST_F(MainFeatureSetRasterTest, ColourStripsAreHandedAheadOfTheirTransfers) {
  constexpr LONG kWidth = 70, kRows = 1100;  // strips of 256 rows and one of 76
  struct Case {
    const char* name;
    WORD wBits;
    size_t nTake;
    DWORD dwFail;
    std::vector<size_t> handed;  // the records of each hand-over
  };
  const Case cases[] = {
      {"two at a time", 24, 2, 0, {5, 3, 1}},
      {"none taken: every strip offered again", 24, 0, 0, {5, 4, 3, 2, 1}},
      {"all at once", 24, 9, 0, {5}},
      {"the page fails on the first hand-over", 24, 2, ERROR_NOT_ENOUGH_MEMORY, {5}},
      {"an 8-bit page", 8, 2, 0, {5}},
  };
  zv::settings::ScopedSetting threads("RasterThreads", "4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CAheadPdl pdl(&rig->job.log, &rig->job);
    pdl.nTake = c.nTake;
    pdl.dwFail = c.dwFail;
    SetPdl(&pdl);
    PageRows(kRows);
    RasterPage(kWidth, kRows, c.wBits);
    EXPECT_EQ(PrintPage(), c.dwFail == 0);
    EXPECT_EQ(rig->job.dwPageFault, c.dwFail);
    std::vector<size_t> handed;
    for (const auto& h : pdl.handed) handed.push_back(h.size());
    EXPECT_EQ(handed, c.handed);
    for (WORD wBits : pdl.handedBits) EXPECT_EQ(wBits, c.wBits == 8 ? 1 : c.wBits);
    EXPECT_EQ(pdl.nDropped, 1u);
    ASSERT_EQ(pdl.bitBlts.size(), c.dwFail ? 0u : 5u);
    // Each hand-over begins at the strip sent next and lists the rest.
    size_t nSent = 0;
    for (const auto& h : pdl.handed) {
      for (size_t i = 0; i < h.size() && nSent + i < pdl.bitBlts.size(); ++i)
        EXPECT_TRUE(SameTransfer(h[i], pdl.bitBlts[nSent + i])) << "strip " << nSent + i;
      nSent += std::max<size_t>(1, std::min(c.nTake, h.size()));
    }
  }
}

namespace {

// A PDL module that lists a grey page's strips ahead and has each made on
// the thread that halftoned it: it keeps each strip's bits as they were
// when it was made and when it was sent, and can fail one strip's making.
class CListingPdl : public CColorKeepingPdl, public CApiStripsAhead {
 public:
  using CColorKeepingPdl::CColorKeepingPdl;
  size_t nFailAt = SIZE_MAX;  // the strip whose making fails, with ERROR_DISK_FULL
  std::vector<BitBltEvent> listed;
  std::vector<std::vector<BYTE>> made;  // one a strip listed, written by the thread that made it
  std::vector<std::vector<BYTE>> sent;
  size_t nMadeAhead = 0;  // calls of MakeStripsAhead
  static std::vector<BYTE> BitsOf(CApiObjBitmap* p) {
    const BITMAPINFOHEADER* pInfo = p ? p->GetBitmapInfo() : nullptr;
    const auto* pBits = static_cast<const BYTE*>(BitsToRead(p));
    if (!pInfo || !pBits) return {};
    return std::vector<BYTE>(pBits, pBits + p->GetStride() * static_cast<size_t>(std::abs(pInfo->biHeight)));
  }
  size_t PlanStripsAhead(const BitBltEvent* pEvents, size_t nEvents) override {
    listed.assign(pEvents, pEvents + nEvents);
    made.assign(nEvents, {});
    return nEvents;
  }
  bool MakeStripAhead(size_t i) override {
    if (i >= made.size()) return false;
    made[i] = BitsOf(listed[i].pSource);
    if (i == nFailAt) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    return true;
  }
  size_t MakeStripsAhead(const BitBltEvent*, size_t) override {
    ++nMadeAhead;
    return 0;
  }
  void DropStripsAhead() override {}
  INT EmitBitBlt(INT p, BitBltEvent* e) override {
    sent.push_back(BitsOf(e ? e->pSource : nullptr));
    return CColorKeepingPdl::EmitBitBlt(p, e);
  }
};

}  // namespace

// The strips of a grey page listed ahead are each made once its rows were
// halftoned, before any is sent, with the bits then sent; a strip whose
// making fails fails the page with its cause and nothing is sent. The
// strips kept from one page for the next hold only the next page's rows.
TEST_F(MainFeatureSetRasterTest, GreyStripsAreMadeOnceHalftonedAndKeptForTheNextPage) {
  constexpr LONG kWidth = 300, kRows = 1100;  // strips of 256 rows and one of 76
  zv::settings::ScopedSetting threads("RasterThreads", "4");
  // A page dark from its top down to lDark, white below.
  auto print = [&](CListingPdl& pdl, LONG lDark) {
    PageRows(kRows);
    CApiObjBitmap* pPage = RasterPage(kWidth, kRows, 8);
    const size_t cbRow = pPage->GetStride();
    auto* pBits = static_cast<BYTE*>(pPage->GetBits());
    for (LONG y = 0; y < kRows; ++y)
      std::memset(pBits + static_cast<size_t>(kRows - 1 - y) * cbRow, y < lDark ? 0x30 : 0xFF, cbRow);
    pdl.sent.clear();
    return PrintPage();
  };
  for (const size_t nFailAt : {SIZE_MAX, size_t{2}}) {
    SCOPED_TRACE(nFailAt == SIZE_MAX ? "every strip made" : "strip 2 cannot be made");
    Reset();
    CRndrF render;
    render.SetPrintJob(&rig->job);
    SetRender(&render);
    CListingPdl pdl(&rig->job.log);
    pdl.nFailAt = nFailAt;
    SetPdl(&pdl);
    EXPECT_EQ(print(pdl, kRows), nFailAt == SIZE_MAX);
    ASSERT_EQ(pdl.listed.size(), 5u);
    EXPECT_EQ(pdl.nMadeAhead, 0u);
    if (nFailAt != SIZE_MAX) {
      EXPECT_EQ(rig->job.dwPageFault, static_cast<DWORD>(ERROR_DISK_FULL));
      EXPECT_TRUE(pdl.sent.empty());
      continue;
    }
    ASSERT_EQ(pdl.sent.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(pdl.made[i] == pdl.sent[i]) << "strip " << i;
    // The next page of the job, drawn only near its top, in the strips
    // kept: the bits a first page of a job sends.
    EXPECT_TRUE(print(pdl, 40));
    const std::vector<std::vector<BYTE>> second = pdl.sent;
    Reset();
    CRndrF fresh;
    fresh.SetPrintJob(&rig->job);
    SetRender(&fresh);
    CListingPdl first(&rig->job.log);
    SetPdl(&first);
    EXPECT_TRUE(print(first, 40));
    EXPECT_TRUE(second == first.sent) << "a kept strip holds rows of the page before";
  }
}

// A banded colour page in JPEG through the PCL XL module: on several
// threads the drawn bands are copied, held a few at a time and encoded side
// by side; the stream is the one a single thread writes, band by band.
TEST_F(MainFeatureSetRasterTest, ColourBandsEncodedSideBySideGiveTheOneThreadStream) {
  constexpr LONG kWidth = 301, kPageRows = 2000, kBand = 256;
  auto print = [&](const char* threads, LONG lBand) {
    zv::settings::ScopedSetting setting("RasterThreads", threads);
    Reset();
    xltest::ImageRig xl(true, 2);
    xl.AllowJpeg();
    PageRows(kPageRows);
    CApiObjBitmap* pPage = RasterPage(kWidth, lBand, 24, lBand);
    SetPdl(&xl.pdl);
    const LONG lRows = std::abs(lBand);
    const DWORD cbRow = pPage->GetStride();
    // Page row p: shades that change along the row and down the page, and
    // one band (rows 1024 to 1279) left white.
    rig->job.onReplay = [&](LONG lTop, LONG, LONG, DWORD) {
      if (lTop == 1024) return;
      for (LONG j = 0; j < lRows; ++j) {
        const LONG lStored = lBand < 0 ? j : lRows - 1 - j;
        BYTE* pRow = static_cast<BYTE*>(pPage->GetBits()) + static_cast<size_t>(lStored) * cbRow;
        for (DWORD i = 0; i < cbRow; ++i) pRow[i] = static_cast<BYTE>((i * 7 + (lTop + j) * 3 + (i * j) % 13) & 0xFF);
      }
      SetDrawn(true);
    };
    EXPECT_TRUE(PrintPage());
    EXPECT_EQ(rig->job.dwPageFault, 0u);
    xl.Close();
    return xl.job.output;
  };
  for (LONG lBand : {kBand, -kBand}) {
    SCOPED_TRACE(lBand < 0 ? "top-down bands" : "bottom-up bands");
    const std::string one = print("1", lBand);
    EXPECT_NE(one.find("\xFF\xD8\xFF"), std::string::npos) << "no JPEG band";
    EXPECT_TRUE(print("3", lBand) == one);
    EXPECT_TRUE(print("0", lBand) == one);
  }
}

namespace {

// A PDL module that queues each band as it is handed over: it notes the
// band's pixels then and checks, when the band is sent, that they are still
// those (nothing drew the next bands over a band in flight); it can fail the
// page as a strip that fails on its threads does, when the band is sent.
class CQueueingPdl : public CColorKeepingPdl, public CApiStripsAhead {
 public:
  CQueueingPdl(mfstest::Log* pLog, CApiPrintJob* pJob) : CColorKeepingPdl(pLog), m_pJob(pJob) {}
  bool bQueues = true;
  size_t nFailAt = SIZE_MAX;  // the band whose sending fails the page
  DWORD dwFail = 0;
  struct Queued {
    CApiObjBitmap* pSource;
    LONG lTop;
    std::vector<BYTE> bits;
  };
  std::vector<Queued> queued;
  std::vector<std::vector<BYTE>> sent;  // the pixels of each band sent
  std::vector<bool> sentAsQueued;       // whether each band sent is the one queued next, unchanged
  size_t nNextQueued = 0;
  size_t nMostInFlight = 0;
  size_t nDropped = 0;
  size_t MakeStripsAhead(const BitBltEvent*, size_t) override { return 0; }
  void DropStripsAhead() override { ++nDropped; }
  bool QueuesStripsAhead() override { return bQueues; }
  bool QueueStripAhead(const BitBltEvent& e) override {
    queued.push_back(Queued{e.pSource, e.lDstTop, Bits(e.pSource)});
    nMostInFlight = std::max(nMostInFlight, queued.size() - nNextQueued);
    return true;
  }
  INT EmitBitBlt(INT p, BitBltEvent* e) override {
    sent.push_back(Bits(e->pSource));
    const bool bNext = nNextQueued < queued.size() && queued[nNextQueued].pSource == e->pSource &&
                       queued[nNextQueued].lTop == e->lDstTop && queued[nNextQueued].bits == sent.back();
    sentAsQueued.push_back(bNext);
    if (nNextQueued < queued.size()) ++nNextQueued;
    if (sent.size() - 1 == nFailAt) FailJobPage(m_pJob, dwFail);
    return CColorKeepingPdl::EmitBitBlt(p, e);
  }

 private:
  static std::vector<BYTE> Bits(CApiObjBitmap* pBitmap) {
    const BYTE* p = pBitmap ? static_cast<const BYTE*>(BitsToRead(pBitmap)) : nullptr;
    const BITMAPINFOHEADER* pInfo = pBitmap ? pBitmap->GetBitmapInfo() : nullptr;
    if (!p || !pInfo) return {};
    return std::vector<BYTE>(p, p + static_cast<size_t>(pBitmap->GetStride()) * std::abs(pInfo->biHeight));
  }
  CApiPrintJob* m_pJob;
};

}  // namespace

// A banded colour page to a module that queues each band as it is handed
// over: each drawn band goes as a copy of the band as drawn, the next bands
// are drawn while a few copies are in flight, and the bands are sent in page
// order unchanged, each as it was queued. A page that fails while bands are
// in flight stops there, and the module forgets the strips not sent.
TEST_F(MainFeatureSetRasterTest, QueuedColourBandsGoAsDrawnWhileTheNextAreDrawn) {
  constexpr LONG kWidth = 50, kPageRows = 1300, kBand = 100;  // 13 bands
  struct Case {
    const char* name;
    const char* threads;
    bool bQueues;
    size_t nFailAt;
    size_t nSent;
  };
  const Case cases[] = {
      {"several threads", "4", true, SIZE_MAX, 12},
      {"the page fails at the second band sent", "4", true, 1, 2},
      {"one thread: nothing is queued", "1", true, SIZE_MAX, 12},
      {"a module that does not queue", "4", false, SIZE_MAX, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::settings::ScopedSetting setting("RasterThreads", c.threads);
    Reset();
    CQueueingPdl pdl(&rig->job.log, &rig->job);
    pdl.bQueues = c.bQueues;
    pdl.nFailAt = c.nFailAt;
    pdl.dwFail = ERROR_NOT_ENOUGH_MEMORY;
    SetPdl(&pdl);
    PageRows(kPageRows);
    CApiObjBitmap* pPage = RasterPage(kWidth, kBand, 24, kBand);
    const DWORD cbRow = pPage->GetStride();
    // Each band its own shade (band 7, rows 700 to 799, left white).
    std::vector<std::vector<BYTE>> drawn;
    rig->job.onReplay = [&](LONG lTop, LONG, LONG, DWORD) {
      if (lTop == 700) return;
      auto* pBits = static_cast<BYTE*>(pPage->GetBits());
      for (LONG j = 0; j < kBand; ++j)
        for (DWORD i = 0; i < cbRow; ++i)
          pBits[static_cast<size_t>(j) * cbRow + i] = static_cast<BYTE>((lTop / kBand) * 17 + j + i % 5);
      drawn.emplace_back(pBits, pBits + static_cast<size_t>(cbRow) * kBand);
      SetDrawn(true);
    };
    const bool bFails = c.nFailAt != SIZE_MAX;
    EXPECT_EQ(PrintPage(), !bFails);
    EXPECT_EQ(rig->job.dwPageFault, bFails ? ERROR_NOT_ENOUGH_MEMORY : 0u);
    // The bands sent are the drawn ones in page order, as they were drawn.
    ASSERT_EQ(pdl.sent.size(), c.nSent);
    for (size_t i = 0; i < pdl.sent.size(); ++i) EXPECT_TRUE(pdl.sent[i] == drawn[i]) << "band " << i;
    const bool bQueued = c.bQueues && std::string(c.threads) != "1";
    if (bQueued) {
      for (size_t i = 0; i < pdl.sent.size(); ++i) EXPECT_TRUE(pdl.sentAsQueued[i]) << "band " << i;
      // A few in flight (at most two a thread and one), never the page
      // bitmap itself; a failed page queues no more.
      EXPECT_GE(pdl.nMostInFlight, 2u);
      EXPECT_LE(pdl.nMostInFlight, 9u);
      for (const auto& q : pdl.queued) EXPECT_NE(q.pSource, pPage);
      if (bFails) {
        EXPECT_LT(pdl.queued.size(), 12u);
      } else {
        EXPECT_EQ(pdl.queued.size(), 12u);
      }
    } else {
      EXPECT_TRUE(pdl.queued.empty());
    }
    EXPECT_GE(pdl.nDropped, 1u);
  }
}

namespace {

// What draws one page of the table below, and through which writer.
struct PageDrawing {
  const char* name;
  std::function<void()> draw;
};

// A small 1-bit image: set bits white, clear bits black, a pattern from the
// seed.
std::unique_ptr<CObjBitmap> OneBitImage(CApiPrintJob* pJob, LONG lWidth, LONG lRows, unsigned seed) {
  auto p = std::make_unique<CObjBitmap>();
  p->AttachJob(pJob, 0);
  p->ResetFormat(lWidth, lRows, 1, 1);
  p->GetBitmapInfo()->biClrUsed = 2;
  p->GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
  p->GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
  p->CreateDIB(nullptr);
  auto* pBits = static_cast<BYTE*>(p->GetBits());
  const size_t cb = p->GetStride() * static_cast<size_t>(lRows);
  for (size_t i = 0; i < cb; ++i) pBits[i] = static_cast<BYTE>(((i * 2654435761u + seed) >> 13) | 0x81);
  return p;
}

// An 8-bit grey image with a grey colour table: smooth shades and noise.
std::unique_ptr<CObjBitmap> GreyImage(CApiPrintJob* pJob, LONG lWidth, LONG lRows) {
  auto p = std::make_unique<CObjBitmap>();
  p->AttachJob(pJob, 0);
  p->ResetFormat(lWidth, lRows, 8, 1);
  p->GetBitmapInfo()->biClrUsed = 256;
  for (int i = 0; i < 256; ++i) p->GetColorTable()[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  p->CreateDIB(nullptr);
  auto* pBits = static_cast<BYTE*>(p->GetBits());
  const size_t stride = p->GetStride();
  for (LONG y = 0; y < lRows; ++y)
    for (LONG x = 0; x < lWidth; ++x)
      pBits[static_cast<size_t>(y) * stride + x] = static_cast<BYTE>((x * 3 + y * 5 + ((x * y) % 17)) % 256);
  return p;
}

// The same pages give the same PCL XL bytes whether the page surface skips
// the rows nothing wrote (not erased, not halftoned, white without being
// read) or not, page after page on one surface, whichever writer drew:
// glyph blits and lines through the feature set's drawing events, a photo
// stretched over the page, the security package's pattern drawn by the
// render module behind the feature set's back, and drawing the PDL module
// does itself through the render module. A writer that left its rows
// unmarked would leave them unerased for the next page or white on its own.
// The strips halftoned on one thread or on as many as the machine has cores
// give the same bytes too.
TEST_F(MainFeatureSetRasterTest, SkippingUntouchedRowsKeepsTheBytes) {
  constexpr LONG kWidth = 1203, kRows = 1500;
  struct Tone {
    const char* name;
    SHORT sContrast, sBrightness;
    LONG lRows;  // negative: top-down
    LONG l206;   // negative: the page in one strip (halftoned in parts side by side)
    WORD wBits = 8;
    DWORD dw190 = 0;    // bit 0: a 1-bit page goes in strips
    bool bJpeg = false;  // the PCL XL model takes JPEG (colour strips)
  };
  const Tone tones[] = {{"plain", 0, 0, kRows, 0},
                        {"darker, white has dots", 20, -40, kRows, 0},
                        {"top-down", 0, 0, -kRows, 0},
                        {"one strip", 0, 0, kRows, -1},
                        {"a 1-bit page in one image", 0, 0, kRows, 0, 1},
                        {"a 1-bit page in strips, top-down", 0, 0, -kRows, 0, 1, 1},
                        {"colour strips in delta rows", 0, 0, kRows, 0, 24},
                        {"colour strips in JPEG, top-down", 0, 0, -kRows, 0, 24, 0, true}};
  for (const Tone& tone : tones) {
    SCOPED_TRACE(tone.name);
    // The reference: every row erased and halftoned, on one thread. Erased
    // as sent: the page is printed as at a sheet's end, so that a grey
    // page's strips are erased as they are halftoned.
    const struct {
      const char* skip;
      const char* threads;  // 0: the machine's cores
      bool bErasedAsSent = false;
    } runs[] = {{"0", "1"}, {"1", "1"}, {"1", "0"}, {"1", "0", true}, {"0", "3", true}};
    std::vector<std::string> pages[std::size(runs)];
    std::vector<std::string> names;
    for (size_t run = 0; run < std::size(runs); ++run) {
      zv::settings::ScopedSetting setting("PageRowSkip", runs[run].skip);
      zv::settings::ScopedSetting threads("RasterThreads", runs[run].threads);
      Reset();
      HeaderWord(206, static_cast<DWORD>(tone.l206));
      HeaderWord(190, tone.dw190);
      rig->job.Main()->sMonoContrast = tone.sContrast;
      rig->job.Main()->sMonoBrightness = tone.sBrightness;
      CRndrF render;
      render.SetPrintJob(&rig->job);
      // The PCL XL module packs with a render module of its own job.
      xltest::ImageRig xl(true, tone.wBits == 24 ? 2 : 1);
      if (tone.bJpeg) xl.AllowJpeg();
      PageRows(kRows);
      CApiObjBitmap* pPage = RasterPage(kWidth, tone.lRows, tone.wBits);
      static_cast<CObjBitmap*>(pPage)->InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
      if (tone.wBits == 8) {
        pPage->GetBitmapInfo()->biClrUsed = 256;
        for (int i = 0; i < 256; ++i) pPage->GetColorTable()[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
      } else if (tone.wBits == 1) {
        pPage->GetBitmapInfo()->biClrUsed = 2;
        pPage->GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
        pPage->GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
      }
      SetPdl(&xl.pdl);
      SetRender(&render);
      auto glyph = OneBitImage(&rig->job, 24, 30, 7);
      auto pattern = OneBitImage(&rig->job, 64, 48, 3);
      auto photo = GreyImage(&rig->job, 97, 61);
      auto logo = GreyImage(&rig->job, 40, 40);

      // A line of "text": glyphs blitted along it (clipped when a clip is
      // given) and an underline.
      auto textLine = [&](LONG y, CApiObjRegion* pClip = nullptr) {
        for (LONG x = 40; x + 24 < kWidth - 40; x += 27) {
          BitBltEvent e{};
          e.pTarget = pPage;
          e.pSource = glyph.get();
          e.pClip = pClip;
          e.lDstLeft = x;
          e.lDstTop = y;
          e.lDstWidth = 24;
          e.lDstHeight = 30;
          e.dwForeRop = e.dwBackRop = 0x008800C6;  // SRCAND
          rig->fs.BitBlt(1, &e);
        }
        LineToEvent l{};
        l.pTarget = pPage;
        l.dwMix = 13;
        l.ptStart = POINT{40, y + 33};
        l.ptEnd = POINT{kWidth - 300, y + 34};
        rig->fs.LineTo(1, &l);
      };
      // The whole of a source stretched over a destination rectangle.
      auto stretch = [&](CApiObjBitmap* pSource, const RECT& rc, DWORD dwFore, DWORD dwBack) {
        StretchBltEvent e{};
        e.pTarget = pPage;
        e.pSource = pSource;
        e.lSrcWidth = pSource->GetBitmapInfo()->biWidth;
        e.lSrcHeight = pSource->GetBitmapInfo()->biHeight;
        e.lDstLeft = rc.left;
        e.lDstTop = rc.top;
        e.lDstWidth = rc.right - rc.left;
        e.lDstHeight = rc.bottom - rc.top;
        e.dwForeRop = dwFore;
        e.dwBackRop = dwBack;
        return e;
      };
      const std::vector<PageDrawing> drawings = {
          {"blank", [] {}},
          {"one line of text at the top", [&] { textLine(20); }},
          {"one line of text at the bottom", [&] { textLine(kRows - 45); }},
          {"a full page of text",
           [&] {
             for (LONG y = 20; y + 40 < kRows; y += 40) textLine(y);
           }},
          {"lines of text across the strips' edges (256 rows a strip)",
           [&] {
             for (LONG y : {256 - 15, 512 - 29, 768 - 1, 1024 - 30, 1280 - 16}) textLine(y);
           }},
          {"text clipped to a rectangle and to two",
           [&] {
             std::unique_ptr<CApiObjRegion> box(rig->job.CreateRegionObject(0));
             const RECT rcBox{100, 250, 700, 530};
             box->SetRects(&rcBox, 0, nullptr);
             for (LONG y = 230; y < 560; y += 40) textLine(y, box.get());
             std::unique_ptr<CApiObjRegion> two(rig->job.CreateRegionObject(0));
             const RECT rects[] = {{60, 1000, 400, 1040}, {300, 1040, 1100, 1090}};
             const RECT rcTwo{60, 1000, 1100, 1090};
             two->SetRects(&rcTwo, 2, rects);
             for (LONG y = 990; y < 1100; y += 35) textLine(y, two.get());
           }},
          {"a full-page photo",
           [&] {
             StretchBltEvent e = stretch(photo.get(), RECT{0, 0, kWidth, kRows}, 0x00CC0020, 0x00CC0020);
             rig->fs.StretchBlt(1, &e);
           }},
          {"a line at the top, the security package's pattern in a middle band",
           [&] {
             textLine(10);
             // The security package draws its pattern straight through the
             // render module (as it does for the print preview), not through
             // the feature set's events.
             StretchBltEvent e = stretch(pattern.get(), RECT{100, 700, 740, 796}, 0x00880000, 0x00FF0062);
             render.RenderStretchBlt(&e, 0);
           }},
          {"a page drawn only by the PDL module",
           [&] {
             // The PDL module's own drawing through the render module: an
             // image and a rule, the feature set sees neither.
             BitBltEvent e{};
             e.pTarget = pPage;
             e.pSource = logo.get();
             e.lDstLeft = 900;
             e.lDstTop = 1100;
             e.lDstWidth = 40;
             e.lDstHeight = 40;
             e.dwForeRop = e.dwBackRop = 0x00CC0020;
             render.RenderBitBlt(&e, 1);
             LineToEvent l{};
             l.pTarget = pPage;
             l.dwMix = 13;
             l.ptStart = POINT{10, 300};
             l.ptEnd = POINT{1100, 1290};
             render.RenderLineTo(&l);
           }},
          {"blank after drawing", [] {}},
          {"lines of text in grey across the strips' edges",
           [&] {
             // Glyphs painted in one grey, as the text path sends them: the
             // render module holds them for the strips when it has workers.
             std::unique_ptr<CApiObjBrush> grey(rig->job.CreateBrushObject(0));
             *grey->GetLogBrush() = LOGBRUSH{BS_SOLID, 0x505050, 0};
             for (LONG y : {5, 256 - 20, 512 - 3, 1024 - 30, kRows - 31})
               for (LONG x = 30; x + 24 < kWidth - 20; x += 26) {
                 BitBltEvent e{};
                 e.pTarget = pPage;
                 e.pSource = glyph.get();
                 e.pBrush = grey.get();
                 e.lDstLeft = x;
                 e.lDstTop = y;
                 e.lDstWidth = 24;
                 e.lDstHeight = 30;
                 e.dwForeRop = e.dwBackRop = GlyphRopWord(13);
                 rig->fs.BitBlt(1, &e);
               }
           }},
          {"blank after that text", [] {}},
          // Drawn over rows the grey text had: nothing of it is left there.
          {"one line of text at the top after that", [&] { textLine(20); }},
      };
      names.clear();
      size_t before = xl.job.output.size();
      for (const PageDrawing& d : drawings) {
        names.push_back(d.name);
        Erase();
        d.draw();
        if (runs[run].bErasedAsSent)
          MainFsTestAccess::PrintPageErasedAfter(rig->fs);
        else
          PrintPage();
        pages[run].push_back(xl.job.output.substr(before));
        before = xl.job.output.size();
      }
      xl.Close();
    }
    for (size_t run = 1; run < std::size(runs); ++run) {
      SCOPED_TRACE(std::string("skip ") + runs[run].skip + ", threads " + runs[run].threads +
                   (runs[run].bErasedAsSent ? ", erased as sent" : ""));
      ASSERT_EQ(pages[0].size(), names.size());
      ASSERT_EQ(pages[run].size(), names.size());
      for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_FALSE(pages[0][i].empty());
        EXPECT_TRUE(pages[0][i] == pages[run][i]) << "bytes " << pages[0][i].size() << " and " << pages[run][i].size();
      }
    }
    // The pages differ from each other: the drawing reached the stream.
    // (On a 1-bit page the feature set's glyph blits and lines leave no
    // mark in these runs; the stretches and the render module's own drawing
    // do.)
    for (size_t run = 0; run < std::size(runs); ++run) {
      SCOPED_TRACE(std::string("skip ") + runs[run].skip + ", threads " + runs[run].threads);
      if (tone.wBits != 1) {
        EXPECT_TRUE(pages[run][0] != pages[run][1]);
        EXPECT_TRUE(pages[run][1] != pages[run][2]);
      }
      for (size_t i : {6, 7, 8, 10}) EXPECT_TRUE(pages[run][0] != pages[run][i]) << names[i];
      if (tone.wBits != 1) {
        for (size_t i : {4, 5}) EXPECT_TRUE(pages[run][0] != pages[run][i]) << names[i];
      }
    }
  }
}

}  // namespace
