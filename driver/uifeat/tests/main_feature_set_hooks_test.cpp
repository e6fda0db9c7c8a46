// The main feature set: the hooks around each page (PDL hooks, security
// package, poster, index tabs), page borders and crop marks, the index-tab
// clip and the tab data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "tiling_poster.h"
#include "framework/byte_fields.h"
#include "framework/poster_rect.h"
#include "framework/private_block.h"
#include "framework/tab_print.h"
#include "main_fs_fixture.h"
#include "platform/debug.h"
#include "test_state_dir.h"
#include "uifeat/print_window.h"

namespace {

using mfstest::CMainFsJob;
using mfstest::Log;
using mfstest::Str;

constexpr DWORD kPosterOn = 1u << 28;

std::string Str(const POINT& a, const POINT& b) {
  return "(" + std::to_string(a.x) + "," + std::to_string(a.y) + ")-(" + std::to_string(b.x) + "," +
         std::to_string(b.y) + ")";
}

// A poster that logs its calls into the job's log.
class CLoggingPoster : public mfstest::CCropPoster {
 public:
  Log* pLog = nullptr;
  bool bFlag20 = false, bFlag24 = false;
  const RECT* pPageRectArg = nullptr;
  std::function<void()> onCompute;
  bool IsFlag20Set() override { return bFlag20; }
  bool IsFlag24Set() override { return bFlag24; }
  bool ComputeScale(BYTE b, RECT* p) override { return Compute("ComputeScale", b, p); }
  bool ComputeTileShift(BYTE b, RECT* p) override { return Compute("ComputeTileShift", b, p); }
  bool ComputePageRect(BYTE b, RECT* p) override {
    pPageRectArg = p;
    return Compute("ComputePageRect", b, p);
  }
  bool DrawMarks(const RECT* p) override {
    pLog->push_back("poster.DrawMarks" + Str(*p));
    return true;
  }
  bool DrawAssemblyMarks() override {
    pLog->push_back("poster.DrawAssemblyMarks");
    return true;
  }

 private:
  bool Compute(const char* name, BYTE b, RECT* p) {
    pLog->push_back(std::string("poster.") + name + "(" + std::to_string(b) + "," + Str(*p) + ")");
    if (onCompute) onCompute();
    return true;
  }
};

// A security package that logs its page-start calls and doubles what it
// scales.
class CLoggingSecurity : public mfstest::CDoublingSecurity {
 public:
  Log* pLog = nullptr;
  bool bPrepare = true;
  CApiPrintJob* pJobArg = nullptr;
  LPVOID pEntryArg = nullptr;
  RECT* pRectArg = nullptr;
  bool PrepareForRaster(CApiPrintJob* pJob, INT nPage, LPVOID pEntry) override {
    pJobArg = pJob;
    pEntryArg = pEntry;
    pLog->push_back("security.PrepareForRaster(" + std::to_string(nPage) + ")");
    return bPrepare;
  }
  bool BuildAndScale(bool bNup, bool bFirst, RECT* p) override {
    pRectArg = p;
    pLog->push_back("security.BuildAndScale(" + std::to_string(bNup) + "," + std::to_string(bFirst) + ")");
    return true;
  }
};

struct Ctx {
  CMainFsJob job;
  CMainFeatureSet fs;
  CLoggingPoster poster;
  CLoggingSecurity security;
  ULONGLONG qwPage = (ULONGLONG{0x40} << 32) | 7;

  Ctx() {
    EXPECT_TRUE(mfstest::PrepareJob(job));
    MainFsTestAccess::Bind(fs, job);
    poster.pLog = &job.log;
    security.pLog = &job.log;
  }
  PDMAIN& Main() { return *job.Main(); }
  DEVMODEW& Dm() { return *job.DevMode(); }
  void PosterOn() {
    Main().dwFlags |= kPosterOn;
    MainFsTestAccess::SetPoster(fs, &poster);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> v;
    for (const LineToEvent& e : job.pdl.lines) v.push_back(Str(e.ptStart, e.ptEnd));
    return v;
  }
  const BYTE* PaperRecord(WORD i) {
    return reinterpret_cast<const BYTE*>(job.printerData.GetMDRecord(MD_SECTION_MEDIA_SIZE, i));
  }
  void StartTabPage() {
    ULONGLONG qw = (ULONGLONG{CMainFeatureSet::kDescriptorTabPage} << 32) | 3;
    MainFsTestAccess::TabHook(fs, 1, &qw);
  }
};

struct HookCase {
  const char* what;
  std::function<void(Ctx&)> run;
};

TEST(MainFsHooks, Cases) {
  const HookCase cases[] = {
      // ---- PDL hooks.
      {"PDL hooks get the placement rectangle, scale, page number and descriptor",
       [](Ctx& c) {
         MainFsTestAccess::PrepareStartDocHook(c.fs);
         MainFsTestAccess::WatermarkHook(c.fs, 1, &c.qwPage);
         MainFsTestAccess::SecurityHook(c.fs, 0, &c.qwPage);
         MainFsTestAccess::WatermarkHook(c.fs, 2, nullptr);
         MainFsTestAccess::SecurityHook(c.fs, 1, nullptr);
         EXPECT_EQ(c.job.log, (Log{"pdl.PrepareStartDoc", "pdl.NotifyPlugInDraw(1)", "pdl.NotifyPlugInDraw3(0)",
                                   "pdl.NotifyPlugInDraw(2)", "pdl.NotifyPlugInDraw3(1)"}));
         ASSERT_EQ(c.job.pdl.hooks.size(), 4u);
         const auto& h = c.job.pdl.hooks[0];
         const RECT* pPlacement = c.fs.GetPagePlacement();
         EXPECT_EQ(Str(h.rc), Str(*pPlacement));
         EXPECT_EQ(h.fScale, c.fs.GetPageScale());
         EXPECT_EQ(h.nPage, 1);
         EXPECT_TRUE(h.bPageInfo);
         EXPECT_FALSE(c.job.pdl.hooks[2].bPageInfo);
       }},
      {"planning pass or no PDL module: no PDL hook",
       [](Ctx& c) {
         c.job.dwDryReplay = 1;
         MainFsTestAccess::PrepareStartDocHook(c.fs);
         MainFsTestAccess::WatermarkHook(c.fs, 1, &c.qwPage);
         MainFsTestAccess::SecurityHook(c.fs, 0, &c.qwPage);
         c.job.dwDryReplay = 0;
         MainFsTestAccess::SetPdl(c.fs, nullptr);
         MainFsTestAccess::PrepareStartDocHook(c.fs);
         MainFsTestAccess::WatermarkHook(c.fs, 2, nullptr);
         MainFsTestAccess::SecurityHook(c.fs, 1, nullptr);
         c.StartTabPage();
         EXPECT_TRUE(c.job.log.empty());
         EXPECT_FALSE(c.fs.IsTabPage());
         EXPECT_EQ(MainFsTestAccess::TabPrint(c.fs), nullptr);
       }},
      // ---- Security package and poster at the start of a page.
      {"security package at page start: BuildAndScale on the placed page when PrepareForRaster agrees",
       [](Ctx& c) {
         MainFsTestAccess::SetSecurity(c.fs, &c.security);
         MainFsTestAccess::SecurityStartPage(c.fs, &c.qwPage);
         EXPECT_EQ(c.security.pJobArg, &c.job);
         EXPECT_EQ(c.security.pEntryArg, &c.qwPage);
         EXPECT_EQ(c.security.pRectArg, &MainFsTestAccess::PlacedPage(c.fs));
         c.security.bPrepare = false;
         MainFsTestAccess::SecurityStartPage(c.fs, nullptr);
         EXPECT_EQ(c.job.log, (Log{"security.PrepareForRaster(1)", "security.BuildAndScale(0,0)",
                                   "security.PrepareForRaster(1)"}));
         MainFsTestAccess::SetSecurity(c.fs, nullptr);
         MainFsTestAccess::SecurityStartPage(c.fs, &c.qwPage);
         EXPECT_EQ(c.job.log.size(), 3u);
       }},
      {"security package on an N-up sheet: the N-up and first-cell flags",
       [](Ctx& c) {
         c.Main().Nup.wPagesPerSheet = 2;
         MainFsTestAccess::SetSecurity(c.fs, &c.security);
         MainFsTestAccess::SecurityStartPage(c.fs, &c.qwPage);
         EXPECT_EQ(c.job.log.back(), "security.BuildAndScale(1,1)");
       }},
      {"poster at page start: page rectangle on the placed page, scale and tile shift on copies",
       [](Ctx& c) {
         MainFsTestAccess::SetPoster(c.fs, &c.poster);
         c.Main().Nup.wPagesPerSheet = 2;
         MainFsTestAccess::PlacePage(c.fs, 1);
         const std::string placed = Str(MainFsTestAccess::PlacedPage(c.fs));
         const FLOAT fScale = c.job.transform.fScale;
         c.job.log.clear();
         MainFsTestAccess::PosterStartPage(c.fs);
         EXPECT_EQ(c.job.log, (Log{"poster.ComputePageRect(1," + placed + ")", "poster.ComputeScale(1," + placed + ")",
                                   "poster.ComputeTileShift(1," + placed + ")"}));
         EXPECT_EQ(c.poster.pPageRectArg, &MainFsTestAccess::PlacedPage(c.fs));
         EXPECT_EQ(c.job.transform.fScale, fScale);
       }},
      {"poster at page start in the preview: overlap halved for the calls, job scale halved",
       [](Ctx& c) {
         MainFsTestAccess::SetPoster(c.fs, &c.poster);
         PosterBlock block{};
         block.header = {kPrivateBlockSignature, kBlockIdPoster, 0, kPrivateBlockVersion, 0, kPosterBlockSize};
         block.bOverlap = 1;
         block.dwOverlap = 250;
         // Stored behind pdMain in the DEVMODE's private area.
         std::memcpy(reinterpret_cast<BYTE*>(c.job.DevMode()) + kDevModeWPublicSize + kMainBlockSize, &block,
                     sizeof block);
         ASSERT_NE(c.job.printerData.FindPrivateBlock(kBlockIdPoster, 0), nullptr);
         auto overlap = [&c] {
           auto* p = reinterpret_cast<PosterBlock*>(c.job.printerData.FindPrivateBlock(kBlockIdPoster, 0));
           return p ? static_cast<long>(p->dwOverlap) : -1L;
         };
         std::vector<long> seen;
         c.poster.onCompute = [&] { seen.push_back(overlap()); };
         c.Main().bPreview = 1;
         c.job.bSuppressed = 1;
         c.job.transform.fScale = 0.8f;
         MainFsTestAccess::PosterStartPage(c.fs);
         EXPECT_EQ(seen, (std::vector<long>{125, 125, 125}));
         EXPECT_EQ(overlap(), 250);
         EXPECT_FLOAT_EQ(c.job.transform.fScale, 0.4f);
         // Not previewing: nothing halved.
         c.job.bSuppressed = 0;
         seen.clear();
         MainFsTestAccess::PosterStartPage(c.fs);
         EXPECT_EQ(seen, (std::vector<long>{250, 250, 250}));
         EXPECT_FLOAT_EQ(c.job.transform.fScale, 0.4f);
       }},
      {"poster at page start in the preview without a poster block: the scale is halved still",
       [](Ctx& c) {
         MainFsTestAccess::SetPoster(c.fs, &c.poster);
         c.Main().bPreview = 1;
         c.job.bSuppressed = 1;
         MainFsTestAccess::PosterStartPage(c.fs);
         EXPECT_FLOAT_EQ(c.job.transform.fScale, 0.5f);
       }},
      // ---- Page marks.
      {"2-up sheet with borders: four LineTo records with the edges in order; none at end of page 1",
       [](Ctx& c) {
         c.Main().Nup.wPagesPerSheet = 2;
         c.Main().Nup.dwFlags |= 1;
         MainFsTestAccess::PlacePage(c.fs, 1);
         const RECT rc = MainFsTestAccess::PlacedPage(c.fs);
         ASSERT_LT(rc.left, rc.right);
         ASSERT_LT(rc.top, rc.bottom);
         c.job.log.clear();
         MainFsTestAccess::PageMarks(c.fs, 1);
         EXPECT_TRUE(c.job.log.empty());
         MainFsTestAccess::PageMarks(c.fs, 0);
         const POINT lt{rc.left, rc.top}, rt{rc.right, rc.top}, rb{rc.right, rc.bottom}, lb{rc.left, rc.bottom};
         EXPECT_EQ(c.Lines(), (std::vector<std::string>{Str(lt, rt), Str(rb, rt), Str(rb, lb), Str(lt, lb)}));
         EXPECT_EQ(c.job.log, (Log{"pdl.EnterDeviceSpaceB", "pdl.EmitLineTo(1)", "pdl.EmitLineTo(1)",
                                   "pdl.EmitLineTo(1)", "pdl.EmitLineTo(1)", "pdl.LeaveDeviceSpaceB"}));
         for (const LineToEvent& e : c.job.pdl.lines) {
           EXPECT_EQ(Str(e.rcBounds), Str(rc));
           EXPECT_EQ(e.dwPointCount, 2u);
           EXPECT_EQ(e.dwMix, 13u);
           EXPECT_EQ(e.pClip, nullptr);
           EXPECT_NE(e.pBrush, nullptr);
           EXPECT_EQ(e.pTarget, c.job.GetTargetSurface());
         }
         EXPECT_TRUE(c.fs.IsPageDrawn());
       }},
      {"borders and marks are drawn with a solid black brush on the target bitmap",
       [](Ctx& c) {
         // A PDL module that looks at each line's brush while it is alive.
         struct BrushSpy : mfstest::CRecordingPdl {
           using CRecordingPdl::CRecordingPdl;
           std::vector<std::string> brushes;
           INT EmitLineTo(INT p, LineToEvent* e) override {
             const LOGBRUSH& lb = *e->pBrush->GetLogBrush();
             brushes.push_back(std::to_string(lb.lbStyle) + "," + std::to_string(lb.lbColor) + "," +
                               std::to_string(lb.lbHatch) + (e->pBrush->GetTarget() == e->pTarget ? ",target" : ""));
             return CRecordingPdl::EmitLineTo(p, e);
           }
         } spy(&c.job.log);
         MainFsTestAccess::SetPdl(c.fs, &spy);
         CApiObjBitmap* pTarget = c.job.MakePageBitmap(64, 64, 8);
         c.Main().Nup.wPagesPerSheet = 4;
         c.Main().Nup.dwFlags |= 1;
         c.Main().wFullBleed = 1 | (1 << 1);
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{1000, 1000, 3000, 4000}, 0);
         EXPECT_EQ(spy.brushes, std::vector<std::string>(12, "0,0,0,target"));
         ASSERT_EQ(spy.lines.size(), 12u);
         EXPECT_EQ(spy.lines[0].pTarget, pTarget);
       }},
      {"EnterDeviceSpaceB false: no borders, no marks",
       [](Ctx& c) {
         c.Main().Nup.wPagesPerSheet = 2;
         c.Main().Nup.dwFlags |= 1;
         c.Main().wFullBleed = 1 | (1 << 1);
         c.job.pdl.bDeviceSpaceB = false;
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{1000, 1000, 3000, 4000}, 0);
         EXPECT_EQ(c.job.log, (Log{"pdl.EnterDeviceSpaceB", "pdl.EnterDeviceSpaceB"}));
       }},
      {"crop marks of mode 1 around (1000, 1000, 3000, 4000)",
       [](Ctx& c) {
         c.Main().wFullBleed = 1 | (1 << 1);
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{1000, 1000, 3000, 4000}, 1);
         EXPECT_EQ(c.Lines(),
                   (std::vector<std::string>{"(880,1000)-(980,1000)", "(880,4000)-(980,4000)", "(3020,1000)-(3120,1000)",
                                             "(3020,4000)-(3120,4000)", "(1000,880)-(1000,980)",
                                             "(3000,880)-(3000,980)", "(1000,4020)-(1000,4120)",
                                             "(3000,4020)-(3000,4120)"}));
         for (const LineToEvent& e : c.job.pdl.lines) EXPECT_EQ(Str(e.rcBounds), "(880,880,3120,4120)");
       }},
      {"crop marks of mode 2 are the frame; other modes draw no line; marks off draw nothing",
       [](Ctx& c) {
         c.Main().wFullBleed = 1 | (2 << 1);
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 1);
         EXPECT_EQ(c.Lines(), (std::vector<std::string>{"(10,20)-(30,20)", "(30,40)-(30,20)", "(30,40)-(10,40)",
                                                        "(10,20)-(10,40)"}));
         c.job.log.clear();
         c.Main().wFullBleed = 1 | (5 << 1);
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 1);
         EXPECT_EQ(c.job.log, (Log{"pdl.EnterDeviceSpaceB", "pdl.LeaveDeviceSpaceB"}));
         c.job.log.clear();
         c.Main().wFullBleed = 2 << 1;
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 1);
         EXPECT_TRUE(c.job.log.empty());
       }},
      {"preview: borders without device space, crop marks with it",
       [](Ctx& c) {
         MainFsTestAccess::SetPreview(c.fs, new CPrintWindow());
         c.Main().Nup.wPagesPerSheet = 2;
         c.Main().Nup.dwFlags |= 1;
         c.Main().wFullBleed = 1 | (2 << 1);
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 0);
         EXPECT_EQ(c.job.log,
                   (Log{"pdl.EmitLineTo(1)", "pdl.EmitLineTo(1)", "pdl.EmitLineTo(1)", "pdl.EmitLineTo(1)",
                        "pdl.EnterDeviceSpaceB", "pdl.EmitLineTo(1)", "pdl.EmitLineTo(1)", "pdl.EmitLineTo(1)",
                        "pdl.EmitLineTo(1)", "pdl.LeaveDeviceSpaceB"}));
       }},
      {"one page per sheet, or 0 pages per sheet: no borders",
       [](Ctx& c) {
         c.Main().Nup.dwFlags |= 1;
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 0);
         c.Main().Nup.wPagesPerSheet = 0;
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 0);
         EXPECT_TRUE(c.job.log.empty());
       }},
      {"poster marks on a single page: the scaled crop (flag 20), then the seam numbers (flag 24)",
       [](Ctx& c) {
         c.PosterOn();
         MainFsTestAccess::SetSecurity(c.fs, &c.security);
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 0);
         EXPECT_TRUE(c.job.log.empty());
         c.poster.bFlag20 = c.poster.bFlag24 = true;
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 0);
         EXPECT_EQ(c.job.log, (Log{"poster.DrawMarks(1000,1400,5000,6200)", "poster.DrawAssemblyMarks"}));
       }},
      {"poster marks on an N-up sheet: the placed page, then the crop",
       [](Ctx& c) {
         c.PosterOn();
         c.Main().Nup.wPagesPerSheet = 4;
         MainFsTestAccess::DrawPageMarks(c.fs, RECT{10, 20, 30, 40}, 0);
         EXPECT_EQ(c.job.log, (Log{"poster.DrawMarks(10,20,30,40)", "poster.DrawMarks(500,700,2500,3100)"}));
       }},
      // ---- Index-tab pages.
      {"index-tab page of type 2 at 600 dpi in portrait: body 4977 x 6600, paper record widened then restored",
       [](Ctx& c) {
         c.Main().TabPrintSettings.nPaperKind = 2;
         c.Dm().dmPaperWidth = 2100;
         c.Dm().dmPaperLength = 2970;
         const BYTE* rec = c.PaperRecord(0);
         ASSERT_NE(rec, nullptr);
         std::vector<BYTE> before(rec, rec + 58);
         c.StartTabPage();
         EXPECT_TRUE(c.fs.IsTabPage());
         EXPECT_EQ(c.fs.GetTabBodyWidth(), 4977);
         EXPECT_EQ(c.fs.GetTabBodyHeight(), 6600);
         // dx = 2100 x 600 / 254 = 4960.6, dy = 7015.7, added to the offsets.
         EXPECT_EQ(zv::ReadAt<WORD>(rec, 32), 4960 + 42);
         EXPECT_EQ(zv::ReadAt<WORD>(rec, 34), 7015 + 42);
         EXPECT_EQ(zv::ReadAt<WORD>(rec, 40), 4960 + 42);
         EXPECT_EQ(zv::ReadAt<WORD>(rec, 42), 7015 + 42);
         EXPECT_EQ(MainFsTestAccess::TabPageNo(c.fs), 3);
         CTabPrint* pTab = MainFsTestAccess::TabPrint(c.fs);
         ASSERT_NE(pTab, nullptr);
         EXPECT_EQ(pTab->HistoryA(), MainFsTestAccess::TabProgress(c.fs));
         EXPECT_EQ(pTab->CountA(), MainFsTestAccess::TabProgressCount(c.fs));
         EXPECT_EQ(pTab->HistoryB(), MainFsTestAccess::TabProgress2(c.fs));
         EXPECT_EQ(pTab->CountB(), MainFsTestAccess::TabProgressCount2(c.fs));
         ULONGLONG qw = 0;  // page number 0 keeps the last one
         MainFsTestAccess::TabHook(c.fs, 2, &qw);
         EXPECT_EQ(MainFsTestAccess::TabPageNo(c.fs), 3);
         EXPECT_FALSE(c.fs.IsTabPage());
         EXPECT_EQ(MainFsTestAccess::TabPrint(c.fs), nullptr);
         EXPECT_EQ(std::vector<BYTE>(rec, rec + 58), before);
       }},
      {"index-tab page in landscape: sizes swapped",
       [](Ctx& c) {
         c.Main().TabPrintSettings.nPaperKind = 5;
         c.Dm().dmOrientation = 2;
         c.Dm().dmPaperWidth = 2100;
         c.Dm().dmPaperLength = 2970;
         c.StartTabPage();
         EXPECT_EQ(c.fs.GetTabBodyWidth(), 7015);  // 2970 x 600 / 254
         EXPECT_EQ(c.fs.GetTabBodyHeight(), 4837);
         const BYTE* rec = c.PaperRecord(0);
         EXPECT_EQ(zv::ReadAt<WORD>(rec, 32), 7015 + 42);
         EXPECT_EQ(zv::ReadAt<WORD>(rec, 34), 4960 + 42);
         MainFsTestAccess::TabHook(c.fs, 2, nullptr);
         EXPECT_EQ(zv::ReadAt<WORD>(rec, 32), 4760);
       }},
      {"index-tab page whose paper index names no record: the first record of the tab's paper id",
       [](Ctx& c) {
         c.Main().TabPrintSettings.nPaperKind = 3;
         c.Main().Paper.wDestPaperSizeIdx = 7;
         c.Dm().dmPaperWidth = 100;
         c.StartTabPage();
         EXPECT_EQ(zv::ReadAt<WORD>(c.PaperRecord(1), 32), 236 + 42);  // Letter (id 1)
         EXPECT_EQ(zv::ReadAt<WORD>(c.PaperRecord(0), 32), 4760);
         MainFsTestAccess::TabHook(c.fs, 2, nullptr);
         EXPECT_EQ(zv::ReadAt<WORD>(c.PaperRecord(1), 32), 4900);
       }},
      {"a page without the tab flag is no tab page; a second phase 1 restores the first page's record",
       [](Ctx& c) {
         MainFsTestAccess::TabHook(c.fs, 1, &c.qwPage);
         EXPECT_FALSE(c.fs.IsTabPage());
         EXPECT_NE(MainFsTestAccess::TabPrint(c.fs), nullptr);
         EXPECT_EQ(MainFsTestAccess::TabPageNo(c.fs), 7);
         c.Dm().dmPaperWidth = 2100;
         c.StartTabPage();
         c.StartTabPage();
         MainFsTestAccess::TabHook(c.fs, 1, &c.qwPage);  // the tab page never ended
         EXPECT_FALSE(c.fs.IsTabPage());
         EXPECT_EQ(zv::ReadAt<WORD>(c.PaperRecord(0), 32), 4760);
         MainFsTestAccess::TabHook(c.fs, 2, nullptr);
       }},
      {"tab pages clip drawing to the tab rectangle; off without index-tab printing",
       [](Ctx& c) {
         c.Main().TabPrintSettings.nPaperKind = 2;
         c.Main().dwFlags |= 1u << 2;
         c.StartTabPage();
         LineToEvent e{};
         c.fs.LineTo(1, &e);
         EXPECT_EQ(c.job.pdl.regionBounds.back().left, -1);
         c.Main().TabPrintSettings.bTabInsert = 1;
         c.fs.LineTo(1, &e);
         EXPECT_EQ(Str(c.job.pdl.regionBounds.back()), "(0,0,5060,6816)");
         EXPECT_EQ(e.pClip, nullptr);
         CObjRegion shared;
         const RECT rc{100, 100, 9000, 9000};
         shared.SetRects(&rc, 0, nullptr);
         e.pClip = &shared;
         c.fs.LineTo(1, &e);
         EXPECT_EQ(Str(c.job.pdl.regionBounds.back()), "(100,100,5060,6816)");
         EXPECT_EQ(e.pClip, &shared);
         RECT now{};
         shared.GetBounds(&now);
         EXPECT_EQ(Str(now), Str(rc));
         MainFsTestAccess::TabHook(c.fs, 2, nullptr);
       }},
      {"the rectangle rule: an empty rectangle gives the clip rectangle; a corner inside cuts",
       [](Ctx& c) {
         const RECT clip{100, 200, 300, 400};
         RECT out{};
         MainFsTestAccess::ApplyRectangleRule(c.fs, &out, RECT{0, 0, 0, 0}, clip);
         EXPECT_EQ(Str(out), Str(clip));
         MainFsTestAccess::ApplyRectangleRule(c.fs, &out, RECT{150, 250, 900, 900}, clip);
         EXPECT_EQ(Str(out), "(150,250,300,400)");
         MainFsTestAccess::ApplyRectangleRule(c.fs, &out, RECT{0, 0, 150, 250}, clip);
         EXPECT_EQ(Str(out), "(100,200,150,250)");
         MainFsTestAccess::ApplyRectangleRule(c.fs, &out, RECT{0, 0, 900, 900}, clip);
         EXPECT_EQ(Str(out), Str(clip));
       }},
      {"GetTabData without stored tab data: null, size untouched",
       [](Ctx& c) {
         DWORD cb = 1234;
         EXPECT_EQ(c.fs.GetTabData(&c.job.printerData, &cb), nullptr);
         EXPECT_EQ(cb, 1234u);
         EXPECT_EQ(c.fs.GetTabData(nullptr, nullptr), nullptr);
       }},
      {"ResetTabProgress clears both progress states",
       [](Ctx& c) {
         MainFsTestAccess::TabProgress(c.fs)[0] = 5;
         MainFsTestAccess::TabProgress2(c.fs)[49] = 6;
         *MainFsTestAccess::TabProgressCount(c.fs) = 1;
         *MainFsTestAccess::TabProgressCount2(c.fs) = 2;
         MainFsTestAccess::ResetTabProgress(c.fs);
         EXPECT_EQ(MainFsTestAccess::TabProgress(c.fs)[0], 0);
         EXPECT_EQ(MainFsTestAccess::TabProgress2(c.fs)[49], 0);
         EXPECT_EQ(*MainFsTestAccess::TabProgressCount(c.fs), 0);
         EXPECT_EQ(*MainFsTestAccess::TabProgressCount2(c.fs), 0);
       }},
  };
  for (const HookCase& hc : cases) {
    SCOPED_TRACE(hc.what);
    Ctx c;
    hc.run(c);
  }
}

// The index-tab clip rectangle by tab kind, side, shift, orientation and
// resolution (A4 record: printable 4760 x 6816 portrait, 6816 x 4760
// landscape; Letter record: 4900 x 6400).
TEST(MainFsHooks, TabClipRectangle) {
  struct TabCase {
    const char* what;
    std::function<void(Ctx&)> setup;
    const char* expected;
  };
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const TabCase cases[] = {
      {"kind 2, tab side left", [](Ctx& c) { c.Main().dwFlags |= 4; }, "(0,0,5060,6816)"},
      {"kind 2, right side: the record width when the body is wider", [](Ctx&) {}, "(0,0,4760,6816)"},
      {"kind 6 on Letter, right side: the narrower body width",
       [](Ctx& c) {
         c.Main().TabPrintSettings.nPaperKind = 6;
         c.Main().Paper.wDestPaperSizeIdx = 1;
       },
       "(0,0,4837,6400)"},
      {"kind 6 on Letter, feeding edge 1 switched on: the tab side",
       [](Ctx& c) {
         c.Main().TabPrintSettings.nPaperKind = 6;
         c.Main().Paper.wDestPaperSizeIdx = 1;
         c.Main().wFeedingEdge = 0x200 | 1;
       },
       "(0,0,5230,6400)"},
      {"kind 1: the extension in millimetres",
       [](Ctx& c) {
         c.Main().TabPrintSettings.nPaperKind = 1;
         c.Main().TabPrintSettings.fExtension = 10.0f;
         c.Main().dwFlags |= 4;
       },
       "(0,0,4996,6816)"},
      {"kind 1 with an extension that is not a number: no tab width",
       [kNan](Ctx& c) {
         c.Main().TabPrintSettings.nPaperKind = 1;
         c.Main().TabPrintSettings.fExtension = kNan;
         c.Main().dwFlags |= 4;
       },
       "(0,0,4760,6816)"},
      {"document shifted onto the tab by 5 mm, tab on the left",
       [](Ctx& c) {
         c.Main().dwFlags |= 4;
         c.Main().TabPrintSettings.bDocumentOnTab = 1;
         c.Main().TabPrintSettings.fTabShift = 5.0f;
       },
       "(-118,0,4942,6816)"},
      {"landscape, tab side right: the tab on top", [](Ctx& c) { c.Dm().dmOrientation = 2; }, "(0,300,6816,5060)"},
      {"landscape, tab side left",
       [](Ctx& c) {
         c.Dm().dmOrientation = 2;
         c.Main().dwFlags |= 4;
       },
       "(0,0,6816,4760)"},
      {"1200 dpi: doubled",
       [](Ctx& c) {
         c.Dm().dmPrintQuality = 1200;
         c.Main().dwFlags |= 4;
       },
       "(0,0,10720,13632)"},
      {"300 dpi: halved, not collapsed to nothing",
       [](Ctx& c) {
         c.Dm().dmPrintQuality = 300;
         c.Main().dwFlags |= 4;
       },
       "(0,0,2455,3408)"},
      {"300 dpi, document shifted by 5 mm: each coordinate halved, rounded toward 0",
       [](Ctx& c) {
         c.Dm().dmPrintQuality = 300;
         c.Main().dwFlags |= 4;
         c.Main().TabPrintSettings.bDocumentOnTab = 1;
         c.Main().TabPrintSettings.fTabShift = 5.0f;
       },
       "(-29,0,2425,3408)"},
      {"1200 dpi in the preview: not doubled",
       [](Ctx& c) {
         c.Dm().dmPrintQuality = 1200;
         c.Main().dwFlags |= 4;
         MainFsTestAccess::SetPreview(c.fs, new CPrintWindow());
       },
       "(0,0,5360,6816)"},
      {"band from row 1000: moved into the band's rows",
       [](Ctx& c) {
         c.Main().dwFlags |= 4;
         MainFsTestAccess::SetBandTop(c.fs, 1000);
       },
       "(0,-1000,5060,5816)"},
  };
  for (const TabCase& tc : cases) {
    SCOPED_TRACE(tc.what);
    Ctx c;
    c.Main().TabPrintSettings.nPaperKind = 2;
    c.Main().TabPrintSettings.bTabInsert = 1;
    tc.setup(c);
    c.StartTabPage();
    RECT rc{};
    ASSERT_TRUE(MainFsTestAccess::TabClipRect(c.fs, &rc));
    EXPECT_EQ(Str(rc), tc.expected);
    MainFsTestAccess::TabHook(c.fs, 2, nullptr);
  }
}

// ---- Debug lines ------------------------------------------------------------

constexpr char kModeEnv[] = "ZV_MFS_HOOKS_CHILD";

TEST(MainFsHooksDebug, LinesInAChildProcess) {
  if (std::getenv(kModeEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kModeEnv, "MainFsHooksDebugChild.*"), 0);
}

TEST(MainFsHooksDebugChild, PosterStartPageLines) {
  if (!std::getenv(kModeEnv)) GTEST_SKIP() << "runs in a child process";
  Ctx c;
  MainFsTestAccess::SetPoster(c.fs, &c.poster);
  c.poster.dwTiling = 0x00030002;  // 2 across, 3 down
  MainFsTestAccess::PlacePage(c.fs, 1);
  const RECT rc = MainFsTestAccess::PlacedPage(c.fs);
  char ref[16], expected[96];
  std::snprintf(ref, sizeof ref, "%X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&c.poster)));
  std::snprintf(expected, sizeof expected, "Jt User  : ************* CPoster::StartPage: (0x%X %X %X %X)",
                static_cast<unsigned>(rc.bottom), static_cast<unsigned>(rc.left), static_cast<unsigned>(rc.right),
                static_cast<unsigned>(rc.top));
  zv::debug::ScopedCapture capture;
  MainFsTestAccess::PosterStartPage(c.fs);
  c.poster.bPoster = false;
  MainFsTestAccess::PosterStartPage(c.fs);
  const std::string first =
      std::string("Jt User  : ********* CPoster::IsPoster CMainFeatureSet::StartPage: (0x") + ref + ") (3 x 2)";
  EXPECT_EQ(capture.Take(), (std::vector<std::string>{first, expected, first}));
}

}  // namespace
