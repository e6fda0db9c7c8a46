// The main feature set: drawing events, their dispatch to the render or the
// PDL module, and the clips of poster tiles and index-tab pages, on whole
// pages and band by band.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "tiling_poster.h"
#include "main_fs_fixture.h"
#include "platform/debug.h"
#include "test_state_dir.h"
#include "uifeat/print_window.h"

namespace {

using mfstest::CMainFsJob;

// PosterOn sets this bit in the job's dwFlags, and the switched-off case clears it again to see
// the clip disappear.
constexpr DWORD kPosterOn = 1u << 28;
// The rectangle the poster cases expect as the crop, 2000 wide and 2400 high. Inputs are picked
// around its edges, so changing it means working out the expected results again.
constexpr RECT kCrop{500, 700, 2500, 3100};

// Compares the four edges as they are, so two empty rectangles at different places count as
// different.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
using mfstest::Str;
// The macro takes two arguments, so a braced RECT needs its own parentheses, or the preprocessor
// splits it at the commas. On failure the arguments are evaluated a second time for the message.
#define EXPECT_RECT(a, b) EXPECT_TRUE(Same((a), (b))) << Str(a) << " != " << Str(b)

using mfstest::CCropPoster;
using mfstest::CDoublingSecurity;

// The job, the feature set bound to it, and drawing objects of the job.
struct Ctx {
  // Declared first because both brushes are built with its address. Members are destroyed in
  // reverse order, so the job also outlives the feature set and the other objects here.
  CMainFsJob job;
  CMainFeatureSet fs;
  CCropPoster poster;
  CDoublingSecurity security;
  CObjRegion shared;  // a clip region of the job, shared by its records
  CObjBrush fore{&job}, back{&job};

  // A fatal ASSERT cannot be used in a constructor because it returns a value, so a failed
  // preparation is reported and the case still runs.
  Ctx() {
    EXPECT_TRUE(mfstest::PrepareJob(job));
    MainFsTestAccess::Bind(fs, job);
  }
  void Raster() { MainFsTestAccess::SetRasterMask(fs, CMainFeatureSet::kRasterAll); }
  void PosterOn() {
    // The clip needs the flag and the poster object together. The switched-off case takes away one
    // condition at a time.
    job.Main()->dwFlags |= kPosterOn;
    MainFsTestAccess::SetPoster(fs, &poster);
  }
  // A count of 0 with a null list makes a region of the single rectangle rc. The ASSERT leaves
  // just this function, so the calling case goes on after a failure.
  void SetShared(const RECT& rc) { ASSERT_TRUE(shared.SetRects(&rc, 0, nullptr)); }
  // The clip bounds the module saw at its last call.
  RECT Seen() {
    // The render module's list is looked at first, and the PDL module's is used while that one is
    // empty.
    const auto& v = job.render.regionBounds.empty() ? job.pdl.regionBounds : job.render.regionBounds;
    // The -9 values mark that no call was recorded. They differ from the left edge of -1 that the
    // cases below expect for a call without a region.
    return v.empty() ? RECT{-9, -9, -9, -9} : v.back();
  }
};

using Log = std::vector<std::string>;

// One row of the table: the text shown when a check fails, and the code that runs on a fresh Ctx.
struct DrawCase {
  const char* what;
  std::function<void(Ctx&)> run;
};

TEST(MainFsDraw, Cases) {
  const DrawCase cases[] = {
      {"vector BitBlt reaches EmitBitBlt unchanged",
       [](Ctx& c) {
         c.SetShared({10, 20, 300, 400});
         BitBltEvent e{};
         e.pClip = &c.shared;
         e.lDstLeft = 5;
         e.lDstTop = 6;
         e.lDstWidth = 70;
         e.lDstHeight = 80;
         e.dwForeRop = 0xCC;
         // The copy is taken before the call, so the byte comparisons catch a change to the record
         // handed to the module as well as to the caller's record. The region pointer is part of
         // the compared bytes.
         const BitBltEvent before = e;
         c.fs.BitBlt(1, &e);
         EXPECT_EQ(c.job.log, (Log{"pdl.EmitBitBlt(1)"}));
         ASSERT_EQ(c.job.pdl.bitBlts.size(), 1u);
         EXPECT_EQ(std::memcmp(&c.job.pdl.bitBlts[0], &before, sizeof before), 0);
         EXPECT_EQ(std::memcmp(&e, &before, sizeof before), 0);
         EXPECT_RECT(c.Seen(), (RECT{10, 20, 300, 400}));
         EXPECT_TRUE(c.fs.IsPageDrawn());
       }},
      {"raster TextOut: both brushes' logical blocks are as before, whatever the render module did",
       [](Ctx& c) {
         c.Raster();
         *c.fore.GetLogBrush() = LOGBRUSH{BS_SOLID, 0x123456, 0};
         *c.back.GetLogBrush() = LOGBRUSH{BS_HATCHED, 0xABCDEF, 3};
         // Overwrites style, colour and hatch of both brushes, so the checks below hold only if
         // the feature set puts the saved blocks back after the module returns.
         c.job.render.onTextOut = [](TextOutEvent* e) {
           *e->pForeBrush->GetLogBrush() = LOGBRUSH{BS_PATTERN, 1, 99};
           *e->pBackBrush->GetLogBrush() = LOGBRUSH{BS_NULL, 2, 77};
         };
         TextOutEvent e{};
         e.pForeBrush = &c.fore;
         e.pBackBrush = &c.back;
         c.fs.TextOut(1, &e);
         EXPECT_EQ(c.job.log, (Log{"render.RenderTextOut"}));
         const LOGBRUSH foreWas{BS_SOLID, 0x123456, 0}, backWas{BS_HATCHED, 0xABCDEF, 3};
         EXPECT_EQ(std::memcmp(c.fore.GetLogBrush(), &foreWas, sizeof foreWas), 0);
         EXPECT_EQ(std::memcmp(c.back.GetLogBrush(), &backWas, sizeof backWas), 0);
       }},
      {"raster FillPath: its brush's block is as before",
       [](Ctx& c) {
         c.Raster();
         *c.fore.GetLogBrush() = LOGBRUSH{BS_SOLID, 0x654321, 0};
         // This hook gets a name and a rectangle but no record, so it reaches the brush through
         // the captured context.
         c.job.render.onDraw = [&c](const char*, const RECT*) { *c.fore.GetLogBrush() = LOGBRUSH{BS_NULL, 0, 5}; };
         FillPathEvent e{};
         e.pBrush = &c.fore;
         c.fs.FillPath(1, &e);
         EXPECT_EQ(c.job.log, (Log{"render.RenderFillPath"}));
         EXPECT_EQ(c.fore.GetLogBrush()->lbColor, 0x654321u);
         EXPECT_EQ(c.fore.GetLogBrush()->lbHatch, 0u);
       }},
      {"raster TextOut without brushes",
       [](Ctx& c) {
         c.Raster();
         // Both brush pointers are null here, so saving and restoring the blocks has to cope with
         // a missing brush.
         TextOutEvent e{};
         c.fs.TextOut(1, &e);
         EXPECT_EQ(c.job.log, (Log{"render.RenderTextOut"}));
       }},
      {"poster StretchBlt without a region sees the crop rectangle; the field is null again after",
       [](Ctx& c) {
         c.PosterOn();
         // The same feature set serves both passes; changing the mask moves the call from the
         // render module to the PDL module, as the two log entries show.
         for (DWORD mask : {CMainFeatureSet::kRasterAll, DWORD{0}}) {
           MainFsTestAccess::SetRasterMask(c.fs, mask);
           StretchBltEvent e{};
           c.fs.StretchBlt(1, &e);
           EXPECT_RECT(c.Seen(), kCrop);
           // The region used for the clip belongs to the call, so a pointer to it left in the
           // record would outlive its use.
           EXPECT_EQ(e.pClip, nullptr);
         }
         EXPECT_EQ(c.job.log, (Log{"render.RenderStretchBlt", "pdl.EmitStretchBlt(1)"}));
       }},
      {"poster clip of a record as the page buffer keeps it (4-byte packed, its region field off a pointer's "
       "alignment): the module sees the clipped region, the record gets its own back",
       [](Ctx& c) {
         c.PosterOn();
         c.SetShared({400, 600, 1000, 1200});
         // The buffer starts on an 8-byte boundary and the record 4 bytes into it, which gives the
         // record an address that is only 4-byte aligned.
         alignas(8) BYTE slot[sizeof(StretchBltEvent) + 4] = {};
         auto* e = new (slot + 4) StretchBltEvent{};
         // Guards the case itself: if the layout changed and the field became aligned, the rest
         // would no longer test what the title says.
         ASSERT_NE(reinterpret_cast<uintptr_t>(&e->pClip) % alignof(CApiObjRegion*), 0u);
         e->pClip = &c.shared;
         c.fs.StretchBlt(1, e);
         // Left and top come from the crop, right and bottom from the region: (400,600,1000,1200)
         // cut by (500,700,2500,3100).
         EXPECT_RECT(c.Seen(), (RECT{500, 700, 1000, 1200}));
         // EXPECT_EQ takes its arguments by reference, and a reference to a misaligned pointer is
         // not valid, so the value is copied to a local first.
         CApiObjRegion* const pAfter = e->pClip;  // read as the record is packed
         EXPECT_EQ(pAfter, &c.shared);
         const RECT* pShared = c.shared.GetRectangle();
         ASSERT_NE(pShared, nullptr);
         EXPECT_RECT(*pShared, (RECT{400, 600, 1000, 1200}));
         EXPECT_EQ(c.job.log, (Log{"pdl.EmitStretchBlt(1)"}));
       }},
      {"poster FillPath whose bounds lie outside the crop: the bounds become empty",
       [](Ctx& c) {
         c.PosterOn();
         FillPathEvent e{};
         // Left 3000 lies beyond the crop's right edge 2500. A plain maximum and minimum of the
         // edges would give the inverted rectangle (3000,4000,2500,3100), so zeros are expected
         // instead.
         e.rcBounds = {3000, 4000, 3500, 4500};
         c.fs.FillPath(1, &e);
         EXPECT_RECT(e.rcBounds, (RECT{0, 0, 0, 0}));
         // Empty bounds do not stop the call: the module is still reached, with the crop as its
         // clip because the record had no region.
         EXPECT_RECT(c.Seen(), kCrop);
         EXPECT_EQ(e.pClip, nullptr);
       }},
      {"poster StrokePath bounds meeting the crop: their plain intersection",
       [](Ctx& c) {
         c.PosterOn();
         StrokePathEvent e{};
         e.rcBounds = {0, 0, 6000, 8000};
         c.fs.StrokePath(1, &e);
         EXPECT_RECT(e.rcBounds, kCrop);
       }},
      {"poster TextOut and LineTo bounds follow the poster's rule",
       [](Ctx& c) {
         c.PosterOn();
         TextOutEvent t{};
         t.rcBounds = {400, 600, 1000, 1200};  // bottom-right corner inside: cut
         c.fs.TextOut(1, &t);
         EXPECT_RECT(t.rcBounds, (RECT{500, 700, 1000, 1200}));
         LineToEvent l{};
         l.rcBounds = {0, 0, 6000, 8000};  // no corner inside: the crop
         c.fs.LineTo(1, &l);
         EXPECT_RECT(l.rcBounds, kCrop);
         PatBltEvent p{};
         p.rcBounds = {600, 800, 700, 900};
         // The rectangle lies wholly inside the crop, so it comes out unchanged.
         c.fs.PatBlt(1, &p);
         EXPECT_RECT(p.rcBounds, (RECT{600, 800, 700, 900}));
         EXPECT_EQ(c.job.pdl.regionBounds.back().left, -1);  // PatBlt gets no region
       }},
      {"poster with a security package: the crop is scaled, the drawing rectangle is not",
       [](Ctx& c) {
         c.PosterOn();
         MainFsTestAccess::SetSecurity(c.fs, &c.security);
         FillPathEvent e{};
         // The doubled crop is (1000,1400,5000,6200). Right 4000 and bottom 5000 survive because
         // the drawing rectangle is not doubled; otherwise they would be 8000 and 10000 and be cut
         // to 5000 and 6200.
         e.rcBounds = {0, 0, 4000, 5000};
         c.fs.FillPath(1, &e);
         EXPECT_RECT(e.rcBounds, (RECT{1000, 1400, 4000, 5000}));
         EXPECT_RECT(c.Seen(), (RECT{1000, 1400, 5000, 6200}));
         // The crop is used for the bounds and for the region, yet it is scaled a single time per
         // call.
         EXPECT_EQ(c.security.nScaleRect, 1);
       }},
      {"poster: the job's single-rectangle region is clipped in a region of the call's own",
       [](Ctx& c) {
         c.PosterOn();
         c.SetShared({100, 600, 1000, 2000});
         c.shared.SetBandOffset(-40);  // moved into a band, as a replay does
         LineToEvent e{};
         e.pClip = &c.shared;
         c.fs.LineTo(1, &e);
         // With the offset the region covers rows 560 to 1960. The top is cut to 700, and the
         // bottom stays at 1960, which shows that the call's own region takes the band offset into
         // account.
         EXPECT_RECT(c.Seen(), (RECT{500, 700, 1000, 1960}));
         EXPECT_EQ(e.pClip, &c.shared);
         RECT now{};
         c.shared.GetBounds(&now);
         EXPECT_RECT(now, (RECT{100, 560, 1000, 1960}));
         EXPECT_EQ(c.shared.GetBandOffset(), -40);
       }},
      {"poster: a region that misses the crop stays as it is",
       [](Ctx& c) {
         c.PosterOn();
         // Unlike bounds outside the crop, which become empty, a region with no overlap reaches
         // the module with its original rectangle.
         c.SetShared({3000, 4000, 3100, 4100});
         BitBltEvent e{};
         e.pClip = &c.shared;
         c.fs.BitBlt(1, &e);
         EXPECT_RECT(c.Seen(), (RECT{3000, 4000, 3100, 4100}));
         EXPECT_EQ(e.pClip, &c.shared);
       }},
      {"poster: a rectangle list is cut rectangle by rectangle",
       [](Ctx& c) {
         c.PosterOn();
         c.Raster();
         const RECT rects[2] = {{0, 0, 600, 800}, {2000, 3000, 2600, 3200}};
         const RECT bounds{0, 0, 2600, 3200};
         ASSERT_TRUE(c.shared.SetRects(&bounds, 2, rects));
         std::vector<RECT> seen;
         // The rectangles are copied out during the call, since the clipped region belongs to the
         // call and may not be read afterwards. The enclosing bounds go in last, as a third entry.
         c.job.render.onTextOut = [&seen](TextOutEvent* e) {
           const RGNDATA* p = e->pClip ? e->pClip->GetRegionData() : nullptr;
           if (!p) return;
           const RECT* r = reinterpret_cast<const RECT*>(p->Buffer);
           seen.assign(r, r + p->rdh.nCount);
           seen.push_back(p->rdh.rcBound);
         };
         TextOutEvent e{};
         e.pClip = &c.shared;
         c.fs.TextOut(1, &e);
         // Must come before the indexing below: if the module saw no region data, the vector is
         // empty.
         ASSERT_EQ(seen.size(), 3u);
         // (0,0,600,800) keeps its lower right part, and the second rectangle,
         // (2000,3000,2600,3200), loses 100 units on the right and 100 at the bottom.
         EXPECT_RECT(seen[0], (RECT{500, 700, 600, 800}));
         EXPECT_RECT(seen[1], (RECT{2000, 3000, 2500, 3100}));
         EXPECT_RECT(seen[2], kCrop);
         const RECT* kept = reinterpret_cast<const RECT*>(c.shared.GetRegionData()->Buffer);
         EXPECT_RECT(kept[0], rects[0]);
         EXPECT_RECT(kept[1], rects[1]);
       }},
      {"poster: a path region gives way to the rule applied to its bounding box",
       [](Ctx& c) {
         c.PosterOn();
         const DWORD path[] = {0x10 | 0x80 | 0x100, 4, 400, 1000, 1300, 1000, 1300, 1300, 400, 1300};
         ASSERT_TRUE(c.shared.SetPath(sizeof(path), 0, 0, path));
         RECT box{};
         // The box is read back from the region rather than written as numbers, so the expected
         // result follows however the region computes the bounds of its path.
         ASSERT_NE(c.shared.GetBounds(&box), 0);
         StrokeAndFillPathEvent e{};
         e.pClip = &c.shared;
         c.fs.StrokeAndFillPath(1, &e);
         // Only the left edge is cut, as the path starts at 400, before the crop's 500. Its other
         // edges lie inside the crop.
         EXPECT_RECT(c.Seen(), (RECT{500, box.top, box.right, box.bottom}));
         EXPECT_TRUE(c.shared.IsPath());
         EXPECT_EQ(e.pClip, &c.shared);
       }},
      {"poster switched off in pdMain, or not a poster: no clip",
       [](Ctx& c) {
         c.PosterOn();
         c.job.Main()->dwFlags &= ~kPosterOn;
         StretchBltEvent e{};
         c.fs.StretchBlt(1, &e);
         c.job.Main()->dwFlags |= kPosterOn;
         c.poster.bPoster = false;
         c.fs.StretchBlt(1, &e);
         ASSERT_EQ(c.job.pdl.regionBounds.size(), 2u);
         EXPECT_EQ(c.job.pdl.regionBounds[0].left, -1);
         EXPECT_EQ(c.job.pdl.regionBounds[1].left, -1);
       }},
      {"raster PassThrough and font download are refused; the page stays undrawn",
       [](Ctx& c) {
         c.Raster();
         int data = 0;
         // Refused in phase 1, these two calls leave the drawn flag unset. ScanLines held back by
         // the preview still sets it, as a later case shows.
         c.fs.PassThrough(1, &data);
         c.fs.DownloadTpdlFont(1, &data);
         EXPECT_TRUE(c.job.log.empty());
         EXPECT_FALSE(c.fs.IsPageDrawn());
       }},
      {"vector PassThrough and font download reach the PDL module, not in the preview",
       [](Ctx& c) {
         int data = 0;
         c.fs.PassThrough(1, &data);
         c.fs.DownloadTpdlFont(1, &data);
         EXPECT_EQ(c.job.log, (Log{"pdl.EmitPassThrough(1)", "pdl.EmitDownloadTpdlFont(1)"}));
         EXPECT_TRUE(c.fs.IsPageDrawn());
         MainFsTestAccess::SetPreview(c.fs, new CPrintWindow());
         c.fs.PassThrough(1, &data);
         c.fs.DownloadTpdlFont(1, &data);
         // The count stays at the two entries from before the preview was set, so neither of the
         // later calls was passed on.
         EXPECT_EQ(c.job.log.size(), 2u);
       }},
      {"preview: vector ScanLines do not reach the PDL module; raster ones are rendered",
       [](Ctx& c) {
         MainFsTestAccess::SetPreview(c.fs, new CPrintWindow());
         ScanLinesEvent e{};
         c.fs.ScanLines(1, &e);
         EXPECT_TRUE(c.job.log.empty());
         EXPECT_TRUE(c.fs.IsPageDrawn());
         c.Raster();
         c.fs.ScanLines(1, &e);
         EXPECT_EQ(c.job.log, (Log{"render.RenderScanLines"}));
         // Taking the preview away and going back to vector mode lets the same record through, so
         // it was the preview that held it back.
         MainFsTestAccess::SetPreview(c.fs, nullptr);
         MainFsTestAccess::SetRasterMask(c.fs, 0);
         c.fs.ScanLines(1, &e);
         EXPECT_EQ(c.job.log, (Log{"render.RenderScanLines", "pdl.EmitScanLines(1)"}));
       }},
      {"each event goes to its module by its own mask bit",
       [](Ctx& c) {
         // Two bits are set and PatBlt's is not, so one run shows both destinations and that the
         // bits do not affect each other.
         MainFsTestAccess::SetRasterMask(c.fs, CMainFeatureSet::kRasterLineTo | CMainFeatureSet::kRasterFillRect);
         LineToEvent l{};
         FillRectEvent f{};
         PatBltEvent p{};
         c.fs.LineTo(1, &l);
         c.fs.FillRect(1, &f);
         c.fs.PatBlt(1, &p);
         EXPECT_EQ(c.job.log, (Log{"render.RenderLineTo", "render.RenderFillRect", "pdl.EmitPatBlt(1)"}));
       }},
      {"no render module in raster mode: the record is dropped, the page counts as drawn",
       [](Ctx& c) {
         c.Raster();
         // There is no fallback to the PDL module: the empty log shows that the record reaches
         // neither module.
         MainFsTestAccess::SetRender(c.fs, nullptr);
         c.PosterOn();
         StretchBltEvent e{};
         c.fs.StretchBlt(1, &e);
         EXPECT_TRUE(c.job.log.empty());
         EXPECT_TRUE(c.fs.IsPageDrawn());
         EXPECT_EQ(e.pClip, nullptr);
       }},
      {"phases 0 and 2 of every drawing event only set the drawn flag",
       [](Ctx& c) {
         c.PosterOn();
         for (DWORD mask : {CMainFeatureSet::kRasterAll, DWORD{0}}) {
           MainFsTestAccess::SetRasterMask(c.fs, mask);
           for (DWORD phase : {0u, 2u}) {
             TextOutEvent t{};
             // Far larger than the crop, so these bounds would visibly shrink if the poster clip
             // ran in phase 0 or 2.
             t.rcBounds = {0, 0, 9000, 9000};
             StretchBltEvent s{};
             BitBltEvent b{};
             PatBltEvent p{};
             LineToEvent l{};
             FillRectEvent f{};
             FillPathEvent fp{};
             fp.rcBounds = {0, 0, 9000, 9000};
             StrokePathEvent sp{};
             StrokeAndFillPathEvent sf{};
             ScanLinesEvent sl{};
             int data = 0;
             const std::function<void()> events[] = {
                 [&] { c.fs.TextOut(phase, &t); },        [&] { c.fs.StretchBlt(phase, &s); },
                 [&] { c.fs.BitBlt(phase, &b); },         [&] { c.fs.PatBlt(phase, &p); },
                 [&] { c.fs.LineTo(phase, &l); },         [&] { c.fs.FillRect(phase, &f); },
                 [&] { c.fs.FillPath(phase, &fp); },      [&] { c.fs.StrokePath(phase, &sp); },
                 [&] { c.fs.StrokeAndFillPath(phase, &sf); },
                 [&] { c.fs.PassThrough(phase, &data); }, [&] { c.fs.DownloadTpdlFont(phase, &data); },
                 [&] { c.fs.ScanLines(phase, &sl); }};
             for (const auto& fire : events) {
               // Cleared before each event, so that an event cannot pass on the flag set by the
               // one before it. PassThrough and the font download set it here even in raster mode.
               MainFsTestAccess::SetDrawn(c.fs, false);
               fire();
               EXPECT_TRUE(c.fs.IsPageDrawn());
             }
             EXPECT_RECT(t.rcBounds, (RECT{0, 0, 9000, 9000}));
             EXPECT_RECT(fp.rcBounds, (RECT{0, 0, 9000, 9000}));
           }
         }
         EXPECT_TRUE(c.job.log.empty());
       }},
  };
  // A new Ctx per row keeps masks, logs and regions from leaking between cases. The trace comes
  // first so that a failed preparation is also reported under the case's name. An ASSERT inside a
  // row ends that row alone.
  for (const DrawCase& dc : cases) {
    SCOPED_TRACE(dc.what);
    Ctx c;
    dc.run(c);
  }
}

// ---- Banded pages ---------------------------------------------------------

// One page's records with clip regions of the job: what the render module
// sees of them on a whole page, and band by band with the records and
// regions moved into the band's rows as the page buffer's replay moves them.
struct PageRecords {
  // The text and fill records both point to rectRegion, so a call that altered it would spoil a
  // later one. The records hold pointers to members of this object, so it must not be copied or
  // moved.
  CObjRegion rectRegion, listRegion;
  TextOutEvent text{};
  // Keeps a null region, so the clip it ends up with is the page's own rectangle.
  StretchBltEvent stretch{};
  LineToEvent line{};
  FillPathEvent fill{};
  POINT points[2] = {{300, 800}, {2400, 3000}};

  PageRecords() {
    const RECT rc{100, 600, 2000, 2600};
    rectRegion.SetRects(&rc, 0, nullptr);
    const RECT rects[3] = {{0, 0, 900, 900}, {1000, 1500, 2600, 2400}, {2000, 2900, 2800, 3300}};
    const RECT bounds{0, 0, 2800, 3300};
    listRegion.SetRects(&bounds, 3, rects);
    text.pClip = &rectRegion;
    text.rcBounds = {0, 0, 4000, 4000};
    line.pClip = &listRegion;
    line.pPoints = points;
    line.dwPointCount = 2;
    line.rcBounds = {300, 800, 2400, 3000};
    fill.pClip = &rectRegion;
    fill.rcBounds = {200, 300, 2600, 2200};
  }
  // Moves everything the replay moves, by d rows, and tells the regions
  // their band offset.
  void MoveTo(LONG lOffset, LONG d) {
    // The band offset is absolute and replaces the earlier one, while points and bounds are
    // shifted by the difference d. Mixing the two up would add the offsets together from the
    // second band on.
    rectRegion.SetBandOffset(lOffset);
    listRegion.SetBandOffset(lOffset);
    for (POINT& p : points) p.y += d;
    line.rcBounds.top += d;
    line.rcBounds.bottom += d;
    fill.rcBounds.top += d;
    fill.rcBounds.bottom += d;
  }
  // The order of the calls fixes the order of the four results that the tests below compare.
  void Replay(CMainFeatureSet& fs) {
    fs.TextOut(1, &text);
    fs.StretchBlt(1, &stretch);
    fs.LineTo(1, &line);
    fs.FillPath(1, &fill);
  }
};

// The clip bounds per call, moved back into page rows.
std::vector<std::string> SeenInPageRows(const std::vector<RECT>& seen, LONG lTop, size_t from) {
  // The render module's list keeps growing, so from marks where this band's calls begin. For a
  // band at row 1000, a poster clip of (500,-300,2000,1600) becomes (500,700,2000,2600).
  std::vector<std::string> v;
  for (size_t i = from; i < seen.size(); ++i) {
    RECT r = seen[i];
    r.top += lTop;
    r.bottom += lTop;
    v.push_back(Str(r));
  }
  return v;
}

enum class PageKind { kPosterTile, kTabPage };

// Plays the records once per band and returns the clips in page rows. A height of 0 means one step
// over the whole page. The clips of later bands must equal those of the first, since a clip is not
// cut to the band.
std::vector<std::string> RunPage(PageKind kind, LONG lBandHeight) {
  Ctx c;
  c.Raster();
  if (kind == PageKind::kPosterTile) {
    c.PosterOn();
  } else {
    // The tab settings and paper size are in place before StartTabPage is called. The DEVMODE
    // paper fields are in tenths of a millimetre, so 2100 by 2970 is A4.
    c.job.Main()->TabPrintSettings.bTabInsert = 1;
    c.job.Main()->TabPrintSettings.nPaperKind = 2;
    c.job.Main()->dwFlags |= 1u << 2;  // tab on the left
    c.job.DevMode()->dmPaperWidth = 2100;
    c.job.DevMode()->dmPaperLength = 2970;
    MainFsTestAccess::StartTabPage(c.fs);
  }
  PageRecords page;
  std::vector<std::string> all;
  const LONG lPageHeight = 7016;
  const LONG lStep = lBandHeight > 0 ? lBandHeight : lPageHeight;
  LONG lShift = 0;
  for (LONG lTop = 0; lTop < lPageHeight; lTop += lStep) {
    // The records still stand where the last band left them, so d is the new position minus the
    // old. With bands of 1000 rows, the third gets the offset -2000 but d = -2000 + 1000 = -1000.
    page.MoveTo(-lTop, -lTop - lShift);
    lShift = -lTop;
    // The band top has to change together with the records; otherwise the page's clip and the
    // regions would be in different rows.
    MainFsTestAccess::SetBandTop(c.fs, lTop);
    const size_t from = c.job.render.regionBounds.size();
    page.Replay(c.fs);
    const auto band = SeenInPageRows(c.job.render.regionBounds, lTop, from);
    if (all.empty()) all = band;
    EXPECT_EQ(band, all) << "band at " << lTop;
  }
  MainFsTestAccess::SetBandTop(c.fs, 0);
  // Undoes the total shift and resets the offsets, so the checks below compare the regions in page
  // rows.
  page.MoveTo(0, -lShift);
  // The job's regions are as they were.
  RECT rc{};
  page.rectRegion.GetBounds(&rc);
  EXPECT_RECT(rc, (RECT{100, 600, 2000, 2600}));
  EXPECT_EQ(page.listRegion.GetRectCount(), 3u);
  EXPECT_EQ(page.text.pClip, &page.rectRegion);
  EXPECT_EQ(page.stretch.pClip, nullptr);
  if (kind == PageKind::kTabPage) MainFsTestAccess::EndTabPage(c.fs);
  return all;
}

TEST(MainFsDraw, BandedPagesAreClippedAsWholePages) {
  for (PageKind kind : {PageKind::kPosterTile, PageKind::kTabPage}) {
    SCOPED_TRACE(kind == PageKind::kPosterTile ? "poster tile" : "index-tab page");
    const auto whole = RunPage(kind, 0);
    // Without this, two empty results would compare equal and the banded runs would prove nothing.
    ASSERT_EQ(whole.size(), 4u);
    // Over 7016 rows these heights give eight, three and two bands. With 1000 and 7000 the last
    // band starts at row 7000 and has just 16 rows left.
    for (LONG lBand : {1000, 2339, 7000}) {
      SCOPED_TRACE("band height " + std::to_string(lBand));
      EXPECT_EQ(RunPage(kind, lBand), whole);
    }
  }
}

// The whole-page results themselves: the poster crop (500, 700, 2500, 3100)
// and the tab rectangle (0, 0, 4760 + 300, 6816) of an A4 tab sheet of kind 2.
TEST(MainFsDraw, WholePageClipResults) {
  // Text and fill are cut at the left and top only, stretch gets the crop itself, and the list's
  // bounds (0,0,2800,3300) enclose the crop and so shrink to it.
  EXPECT_EQ(RunPage(PageKind::kPosterTile, 0),
            (std::vector<std::string>{"(500,700,2000,2600)", "(500,700,2500,3100)", "(500,700,2500,3100)",
                                      "(500,700,2000,2600)"}));
  // Here both regions lie inside the tab rectangle and keep their bounds; the record without a
  // region gets the rectangle itself, 4760 + 300 = 5060 wide.
  EXPECT_EQ(RunPage(PageKind::kTabPage, 0),
            (std::vector<std::string>{"(100,600,2000,2600)", "(0,0,5060,6816)", "(0,0,2800,3300)",
                                      "(100,600,2000,2600)"}));
}

// ---- Debug lines ------------------------------------------------------------

constexpr char kModeEnv[] = "ZV_MFS_DRAW_CHILD";

// The environment variable tells parent and child apart: this test skips when it is set, the child
// test when it is not. A result of 0 from the child process is the success expected here.
TEST(MainFsDrawDebug, LinesInAChildProcess) {
  if (std::getenv(kModeEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kModeEnv, "MainFsDrawDebugChild.*"), 0);
}

TEST(MainFsDrawDebugChild, PassThroughAndFontDownloadLines) {
  if (!std::getenv(kModeEnv)) GTEST_SKIP() << "runs in a child process";
  Ctx c;
  int data = 0;
  // Starts after Ctx is built, so lines written during its setup are not part of the expected
  // output.
  zv::debug::ScopedCapture capture;
  c.fs.PassThrough(1, &data);
  // Phase 0 is enough for the line with the method's name, which is written in vector and raster
  // mode alike.
  c.fs.DownloadTpdlFont(0, &data);
  c.Raster();
  c.fs.PassThrough(1, &data);
  c.fs.DownloadTpdlFont(1, &data);
  // Six lines in call order: one for each of the two vector calls, then two for each raster call,
  // its name followed by the refusal.
  EXPECT_EQ(capture.Take(),
            (std::vector<std::string>{
                "Jt User  : CMainFeatureSet::PassThrough()\n", "Jt User  : CMainFeatureSet::DownloadTpdlFont()\n",
                "Jt User  : CMainFeatureSet::PassThrough()\n",
                "Jt User  : CMainFeatureSet::PassThrough(): Error! No passthrough supported in Raster Mode!\n",
                "Jt User  : CMainFeatureSet::DownloadTpdlFont()\n",
                "Jt User  : CMainFeatureSet::DownloadTpdlFont(): Error! No Tpdl font download supported in Raster "
                "Mode!\n"}));
}

}  // namespace
