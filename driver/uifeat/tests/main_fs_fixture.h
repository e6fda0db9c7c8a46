// A print job for the main feature set's tests: the sheet-placement job (real
// printer data over a model image the test builds, page transform, page-state
// word) with a recording PDL module and render module, a page bitmap with
// pixel memory, real drawing objects from the framework, a page buffer whose
// replays are recorded (and may call back into the feature set), and poster
// and security feature sets the test may set.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_region.h"
#include "framework/job_faults.h"
#include "framework/pdl_module_api.h"
#include "framework/render_records.h"
#include "quiet_security_pkg.h"
#include "tiling_poster.h"
#include "placement_job.h"
#include "uifeat/main_feature_set.h"
#include "uifeat/print_window.h"

namespace mfstest {

// Every call in one log, in call order: "pdl.EmitStartPage(1,3)",
// "render.RenderTextOut", "job.ReplayPageBuffer(0,300,0,0x1ff1)", ...
using Log = std::vector<std::string>;

inline std::string Str(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

inline std::string Hex(DWORD v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%x", v);
  return s;
}

// One PDL hook call with its arguments.
struct HookCall {
  std::string name;  // NotifyPlugInDraw or NotifyPlugInDraw3
  INT nPhase;
  RECTL rc;
  FLOAT fScale;
  INT nPage;
  bool bPageInfo;
};

// One band or strip handed over through EmitBitBlt.
struct BandCall {
  CApiObjBitmap* pSource;
  LONG lDestY, lHeight, lSrcY, lWidth;
  BITMAPINFOHEADER sourceHeader;  // as it was at the call
  std::vector<BYTE> sourceBits;   // the source's pixel memory at the call
};

class CRecordingPdl : public CApiPDL {
 public:
  explicit CRecordingPdl(Log* pLog) : m_pLog(pLog) {}
  std::vector<HookCall> hooks;
  std::vector<BandCall> bands;
  bool bDeviceSpaceB = true;  // what EnterDeviceSpaceB answers
  // Records the call's first record argument (copy of the record).
  std::vector<LineToEvent> lines;
  std::vector<BitBltEvent> bitBlts;
  std::vector<StretchBltEvent> stretchBlts;
  std::vector<RECT> regionBounds;  // the clip region's bounds of each drawing call (or {-1,...} without one)

  void SetPrintJob(CApiPrintJob*) override {}
  void DevModeChanged() override {}
  void SetPdlIndex(INT) override {}
  INT GetPdlIndex() override { return 0; }
  INT EmitStartDoc(INT p) override { return Call("EmitStartDoc(" + std::to_string(p) + ")"); }
  INT EmitStartPage(INT p, ULONGLONG q) override {
    return Call("EmitStartPage(" + std::to_string(p) + "," + std::to_string(q & 0xFFFFFFFF) + ")");
  }
  INT EmitEndPage(INT p, BYTE b) override {
    return Call("EmitEndPage(" + std::to_string(p) + "," + std::to_string(b) + ")");
  }
  INT EmitEndDoc(INT p) override { return Call("EmitEndDoc(" + std::to_string(p) + ")"); }
  INT EmitTextOut(INT p, TextOutEvent* e) override { return Draw("EmitTextOut", p, e ? e->pClip : nullptr); }
  INT EmitStretchBlt(INT p, StretchBltEvent* e, INT) override {
    if (e) stretchBlts.push_back(*e);
    return Draw("EmitStretchBlt", p, e ? e->pClip : nullptr);
  }
  INT EmitBitBlt(INT p, BitBltEvent* e) override {
    if (e) {
      bitBlts.push_back(*e);
      BandCall b{e->pSource, e->lDstTop, e->lDstHeight, e->ptSource.y, e->lDstWidth, {}, {}};
      if (e->pSource && e->pSource->GetBitmapInfo()) {
        b.sourceHeader = *e->pSource->GetBitmapInfo();
        const BYTE* pBits = static_cast<const BYTE*>(e->pSource->GetBits());
        if (pBits) b.sourceBits.assign(pBits, pBits + b.sourceHeader.biSizeImage);
      }
      bands.push_back(std::move(b));
    }
    return Draw("EmitBitBlt", p, e ? e->pClip : nullptr);
  }
  INT EmitPatBlt(INT p, PatBltEvent* e) override { return Draw("EmitPatBlt", p, e ? e->pClip : nullptr); }
  INT EmitLineTo(INT p, LineToEvent* e) override {
    if (e) lines.push_back(*e);
    return Draw("EmitLineTo", p, e ? e->pClip : nullptr);
  }
  INT EmitFillRect(INT p, FillRectEvent* e) override { return Draw("EmitFillRect", p, e ? e->pClip : nullptr); }
  INT EmitFillPath(INT p, FillPathEvent* e) override { return Draw("EmitFillPath", p, e ? e->pClip : nullptr); }
  INT EmitStrokePath(INT p, StrokePathEvent* e) override {
    return Draw("EmitStrokePath", p, e ? e->pClip : nullptr);
  }
  INT EmitStrokeAndFillPath(INT p, StrokeAndFillPathEvent* e) override {
    return Draw("EmitStrokeAndFillPath", p, e ? e->pClip : nullptr);
  }
  INT EmitPassThrough(INT p, LPVOID) override { return Call("EmitPassThrough(" + std::to_string(p) + ")"); }
  INT EmitDownloadTpdlFont(INT p, LPVOID) override {
    return Call("EmitDownloadTpdlFont(" + std::to_string(p) + ")");
  }
  INT EmitScanLines(INT p, ScanLinesEvent* e) override { return Draw("EmitScanLines", p, e ? e->pClip : nullptr); }
  bool NotifyPlugInDraw(INT p, RECTL rc, FLOAT f, INT n, LPVOID pi) override {
    return Hook("NotifyPlugInDraw", p, rc, f, n, pi);
  }
  bool NotifyPlugInDraw2(INT p, RECTL rc, FLOAT f, INT n, LPVOID pi) override {
    return Hook("NotifyPlugInDraw2", p, rc, f, n, pi);
  }
  bool EnterDeviceSpaceA() override { return Call("EnterDeviceSpaceA") == 0; }
  INT LeaveDeviceSpaceA() override { return Call("LeaveDeviceSpaceA"); }
  bool CapabilityA() override { return false; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override {
    Call("EnterDeviceSpaceB");
    return bDeviceSpaceB;
  }
  INT LeaveDeviceSpaceB() override { return Call("LeaveDeviceSpaceB"); }
  bool EnterDeviceSpaceC() override { return false; }
  INT LeaveDeviceSpaceC() override { return 0; }
  void PrepareStartDoc() override { Call("PrepareStartDoc"); }
  bool NotifyPlugInDraw3(INT p, RECTL rc, FLOAT f, INT n, LPVOID pi) override {
    return Hook("NotifyPlugInDraw3", p, rc, f, n, pi);
  }
  bool EnterDeviceSpaceD() override { return false; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return false; }
  void SetBrightnessContrast(INT b, INT c) override {
    Call("SetBrightnessContrast(" + std::to_string(b) + "," + std::to_string(c) + ")");
  }

 private:
  INT Call(const std::string& s) {
    m_pLog->push_back("pdl." + s);
    return 0;
  }
  INT Draw(const char* name, INT p, CApiObjRegion* pClip) {
    RECT rc{-1, -1, -1, -1};
    if (pClip) pClip->GetBounds(&rc);
    regionBounds.push_back(rc);
    return Call(std::string(name) + "(" + std::to_string(p) + ")");
  }
  bool Hook(const char* name, INT p, RECTL rc, FLOAT f, INT n, LPVOID pi) {
    hooks.push_back({name, p, rc, f, n, pi != nullptr});
    Call(std::string(name) + "(" + std::to_string(p) + ")");
    return true;
  }
  Log* m_pLog;
};

class CRecordingRender : public CApiRender {
 public:
  explicit CRecordingRender(Log* pLog) : m_pLog(pLog) {}
  std::vector<RECT> regionBounds;  // clip region bounds per call ({-1,...} without one)
  // Called for every render call with the record's bounds rectangle (where it
  // has one), e.g. to paint into the page bitmap.
  std::function<void(const char* name, const RECT* pBounds)> onDraw;
  // TextOut: what the render call does to the brushes' logical blocks.
  std::function<void(TextOutEvent*)> onTextOut;
  std::vector<HalftoneRequest> halftones;

  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 0; }
  bool RenderBitBlt(BitBltEvent* e, INT) override { return Draw("RenderBitBlt", e ? e->pClip : nullptr, nullptr); }
  bool RenderPatBlt(PatBltEvent* e) override {
    return Draw("RenderPatBlt", e ? e->pClip : nullptr, e ? &e->rcBounds : nullptr);
  }
  bool RenderStretchBlt(StretchBltEvent* e, INT) override {
    return Draw("RenderStretchBlt", e ? e->pClip : nullptr, nullptr);
  }
  bool RenderLineTo(LineToEvent* e) override {
    return Draw("RenderLineTo", e ? e->pClip : nullptr, e ? &e->rcBounds : nullptr);
  }
  bool RenderTextOut(TextOutEvent* e) override {
    if (onTextOut) onTextOut(e);
    return Draw("RenderTextOut", e ? e->pClip : nullptr, e ? &e->rcBounds : nullptr);
  }
  bool RenderFillRect(FillRectEvent* e) override {
    return Draw("RenderFillRect", e ? e->pClip : nullptr, e ? &e->rcBounds : nullptr);
  }
  bool RenderFillPath(FillPathEvent* e) override {
    return Draw("RenderFillPath", e ? e->pClip : nullptr, e ? &e->rcBounds : nullptr);
  }
  bool RenderStrokePath(StrokePathEvent* e) override {
    return Draw("RenderStrokePath", e ? e->pClip : nullptr, e ? &e->rcBounds : nullptr);
  }
  bool RenderStrokeAndFillPath(StrokeAndFillPathEvent* e) override {
    return Draw("RenderStrokeAndFillPath", e ? e->pClip : nullptr, e ? &e->rcBounds : nullptr);
  }
  bool RenderScanLines(ScanLinesEvent* e) override {
    return Draw("RenderScanLines", e ? e->pClip : nullptr, e ? &e->rcBounds : nullptr);
  }
  bool HalftoneImage(const HalftoneRequest* p) override {
    if (p) halftones.push_back(*p);
    m_pLog->push_back("render.HalftoneImage");
    return true;
  }

 private:
  bool Draw(const char* name, CApiObjRegion* pClip, const RECT* pBounds) {
    RECT rc{-1, -1, -1, -1};
    if (pClip) pClip->GetBounds(&rc);
    regionBounds.push_back(rc);
    m_pLog->push_back(std::string("render.") + name);
    if (onDraw) onDraw(name, pBounds);
    return true;
  }
  Log* m_pLog;
};

// The job. Objects it makes are real framework objects; bitmaps, brushes and
// regions the feature set does not delete are freed with the job.
class CMainFsJob : public placetest::CPlacementJob, public CApiJobFaults {
 public:
  Log log;
  // The first cause of a failed page; what the job answers as its fault
  // before one (ERROR_PRINT_CANCELLED: the spooler dropped it).
  std::atomic<DWORD> dwPageFault{0};  // set by the job's thread or a worker, read by both
  std::atomic<DWORD> dwDropped{0};
  void FailPage(DWORD dwError) override {
    DWORD dwNone = 0;
    dwPageFault.compare_exchange_strong(dwNone, dwError);
  }
  DWORD JobFault() override {
    const DWORD dwFault = dwPageFault.load();
    return dwFault ? dwFault : dwDropped.load();
  }
  // Bitmap objects cannot be had (no memory).
  bool bNoBitmaps = false;
  CRecordingPdl pdl{&log};
  CRecordingRender render{&log};
  bool bHasPdl = true, bHasRender = true;
  CApiPoster* pPosterFs = nullptr;
  CApiCommonFeatureSet* pSecurityFs = nullptr;
  DWORD dwDryReplay = 0;
  JOB_INFO_1W* pJobInfo1 = nullptr;
  int nStartPageBuffer = 0;
  CApiObjBitmap* pOverride = nullptr;
  // Called for every ReplayPageBuffer after it is logged (a test replays
  // its page's records into the feature set here).
  std::function<void(LONG lTop, LONG lBottom, LONG lShift, DWORD dwMask)> onReplay;
  std::vector<std::unique_ptr<CApiObjBitmap>> bitmaps;

  CApiPDL* GetPdlObject() override { return bHasPdl ? &pdl : nullptr; }
  CApiRender* GetRenderObject() override { return bHasRender ? &render : nullptr; }
  CApiPoster* GetPosterFeatureSet() override { return pPosterFs; }
  CApiCommonFeatureSet* GetSecurityFeatureSet() override { return pSecurityFs; }
  DWORD IsDryReplay() override { return dwDryReplay; }
  BYTE SetDryReplay(DWORD d) override {
    dwDryReplay = d;
    return 0;
  }
  JOB_INFO_1W* GetJobInfo1() override { return pJobInfo1; }
  DWORD StartPageBuffer() override {
    ++nStartPageBuffer;
    log.push_back("job.StartPageBuffer");
    return 1;
  }
  DWORD IsPageBuffering() override { return nStartPageBuffer > 0; }
  CApiObjBitmap* GetOverrideSurface() override { return pOverride; }
  CApiObjBitmap* GetTargetSurface() override { return pOverride ? pOverride : pSurface; }
  CApiPrintJob* SetOverrideSurface(CApiObjBitmap* p) override {
    pOverride = p;
    log.push_back("job.SetOverrideSurface");
    return this;
  }
  void ReplayPageBuffer(LONG t, LONG b, LONG s, DWORD m) override {
    log.push_back("job.ReplayPageBuffer(" + std::to_string(t) + "," + std::to_string(b) + "," + std::to_string(s) +
                  "," + Hex(m) + ")");
    if (onReplay) onReplay(t, b, s, m);
  }
  CApiObjBitmap* CreateBitmapObject(DWORD) override {
    if (bNoBitmaps) return nullptr;
    auto* p = new CObjBitmap();
    p->AttachJob(this, 0);
    return p;  // the caller deletes it
  }
  CApiObjBrush* CreateBrushObject(DWORD) override { return new CObjBrush(this); }
  CApiObjRegion* CreateRegionObject(DWORD) override { return new CObjRegion(); }
  CApiObjPath* CreatePathObject(DWORD) override { return new CObjPath(); }

  // A page bitmap with pixel memory (bottom-up unless lHeight < 0), owned
  // by the job and answered by GetPageSurface.
  CApiObjBitmap* MakePageBitmap(LONG lWidth, LONG lHeight, WORD wBits) {
    auto p = std::make_unique<CObjBitmap>();
    p->AttachJob(this, 0);
    p->ResetFormat(lWidth, lHeight, wBits, 1);
    p->CreateDIB(nullptr);
    pSurface = p.get();
    bitmaps.push_back(std::move(p));
    return pSurface;
  }
};

// A test model: a model header at 600 dots per inch, an A4 (id 9, index 0)
// and a Letter (id 1, index 1) paper record and one resolution.
inline placetest::Model DefaultModel() {
  placetest::Model m;
  const size_t h = m.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  m.Put<WORD>(h + 48, 600);
  m.Put<WORD>(h + 50, 600);
  placetest::AddPaper(m, 0, {9, 2100, 2970, 42, 42, 4760, 6816, 6816, 4760});
  placetest::AddPaper(m, 1, {1, 2159, 2794, 42, 42, 4900, 6400, 6400, 4900});
  const size_t r = m.Add(MD_SECTION_RESOLUTION, 0, MD_RESOLUTION_SIZE);
  m.Put<SHORT>(r + 14, 600);
  m.Put<SHORT>(r + 16, 600);
  return m;
}

// Loads the default model into the job on A4 portrait at 600 dpi, one page
// per sheet at 100 %, with fixed sheet sizes: paper 4961 x 7016, printable
// 4800 x 6800 at offset (80, 108).
inline bool PrepareJob(CMainFsJob& job) {
  if (!job.Load(DefaultModel())) return false;
  PDMAIN& main = *job.Main();
  main.Nup.wPagesPerSheet = 1;
  main.Scale.wScalePercent = 100;
  main.fEffectiveScale = 1.0f;
  main.Paper.wPaperSizeIdx = 0;
  main.Paper.wDestPaperSizeIdx = 0;
  job.printerData.bFixedSizes = true;
  job.printerData.paper = {4961, 7016};
  job.printerData.printable = {4800, 6800};
  job.printerData.offset = {80, 108};
  return true;
}

using CQuietSecurity = CQuietSecurityPkg;

// A poster tile whose crop outline the test sets.
class CCropPoster : public CTilingPoster {
 public:
  RECT crop{500, 700, 2500, 3100};
  bool GetCropOutline(RECT* p) override {
    *p = crop;
    return true;
  }
};

// A security package that doubles the rectangles it scales.
class CDoublingSecurity : public CQuietSecurity {
 public:
  int nScaleRect = 0;
  bool ScaleRect(RECT* p) override {
    ++nScaleRect;
    *p = RECT{p->left * 2, p->top * 2, p->right * 2, p->bottom * 2};
    return true;
  }
};

}  // namespace mfstest

// Reaches the feature set's state and helpers for the tests.
class MainFsTestAccess {
 public:
  // The feature set on the job, with the job's modules, pdMain and DEVMODE.
  static void Bind(CMainFeatureSet& fs, mfstest::CMainFsJob& job) {
    fs.SetPrintJob(&job);
    fs.m_pPdl = job.GetPdlObject();
    fs.m_pRender = job.GetRenderObject();
    fs.m_pdMain = job.Main();
    fs.m_pDevMode = job.DevMode();
  }
  static void SetPdl(CMainFeatureSet& fs, CApiPDL* p) { fs.m_pPdl = p; }
  static void SetRender(CMainFeatureSet& fs, CApiRender* p) { fs.m_pRender = p; }
  static void SetRasterMask(CMainFeatureSet& fs, DWORD dwMask) { fs.m_dwRasterMask = dwMask; }
  static void SetBandTop(CMainFeatureSet& fs, LONG lTop) { fs.m_lBandTop = lTop; }
  static LONG BandTop(const CMainFeatureSet& fs) { return fs.m_lBandTop; }
  static void SetPoster(CMainFeatureSet& fs, CApiPoster* p) { fs.m_pPoster = p; }
  static void SetSecurity(CMainFeatureSet& fs, CApiSecurityPkg* p) { fs.m_pSecurityPkg = p; }
  // The feature set deletes the window it holds.
  static void SetPreview(CMainFeatureSet& fs, CPrintWindow* p) {
    delete fs.m_pPreviewWindow;
    fs.m_pPreviewWindow = p;
  }
  static void SetDrawn(CMainFeatureSet& fs, bool b) { fs.m_bPageDrawn = b; }

  // Placement.
  static void PlacePage(CMainFeatureSet& fs, ULONGLONG qw) { fs.m_Placement.PlacePage(qw, nullptr); }
  static const RECT& PlacedPage(CMainFeatureSet& fs) { return fs.m_Placement.GetPlacedPage(); }

  // Hooks.
  static void PrepareStartDocHook(CMainFeatureSet& fs) { fs.PrepareStartDocHook(); }
  static void SecurityStartPage(CMainFeatureSet& fs, ULONGLONG* p) { fs.SecurityStartPage(p); }
  static void PosterStartPage(CMainFeatureSet& fs) { fs.PosterStartPage(); }
  static void TabHook(CMainFeatureSet& fs, INT n, ULONGLONG* p) { fs.TabHook(n, p); }
  static void StartTabPage(CMainFeatureSet& fs) {
    ULONGLONG qw = (ULONGLONG{CMainFeatureSet::kDescriptorTabPage} << 32) | 1;
    fs.TabHook(1, &qw);
  }
  static void EndTabPage(CMainFeatureSet& fs) { fs.TabHook(2, nullptr); }
  static void WatermarkHook(CMainFeatureSet& fs, INT n, ULONGLONG* p) { fs.WatermarkHook(n, p); }
  static void SecurityHook(CMainFeatureSet& fs, INT n, ULONGLONG* p) { fs.SecurityHook(n, p); }
  static void PageMarks(CMainFeatureSet& fs, BYTE b) { fs.PageMarks(b); }
  static void DrawPageMarks(CMainFeatureSet& fs, const RECT& rc, BYTE b) { fs.DrawPageMarks(rc, b); }
  static void ResetTabProgress(CMainFeatureSet& fs) { fs.ResetTabProgress(); }
  static bool TabClipRect(CMainFeatureSet& fs, RECT* p) { return fs.TabClipRect(p); }
  static void ApplyRectangleRule(CMainFeatureSet& fs, RECT* pOut, const RECT& o, const RECT& c) {
    fs.ApplyRectangleRule(pOut, o, c, false);
  }

  // Index-tab state.
  static CTabPrint* TabPrint(CMainFeatureSet& fs) { return fs.m_pTabPrint; }
  static void TakeTabFill(CMainFeatureSet& fs, const TabRasterFill& f) { CMainFeatureSet::TakeTabFill(&fs, f); }
  static void FitSurfaceToTabStock(CMainFeatureSet& fs, double dx, double dy) { fs.FitSurfaceToTabStock(dx, dy); }
  static void SetPrintable(CMainFeatureSet& fs, const RECT& rc) { fs.m_rcPrintable = rc; }
  static INT TabPageNo(CMainFeatureSet& fs) { return fs.m_nTabPageNo; }
  static INT* TabProgress(CMainFeatureSet& fs) { return fs.m_TabProgress; }
  static INT* TabProgress2(CMainFeatureSet& fs) { return fs.m_TabProgress2; }
  static INT* TabProgressCount(CMainFeatureSet& fs) { return &fs.m_nTabProgress; }
  static INT* TabProgressCount2(CMainFeatureSet& fs) { return &fs.m_nTabProgress2; }

  // Raster output.
  static void SetPageBitmap(CMainFeatureSet& fs, CApiObjBitmap* p) { fs.m_pPageBitmap = p; }
  static void SetBandHeight(CMainFeatureSet& fs, LONG lBand) { fs.m_nBandHeight = lBand; }
  static void SetSaveBitmaps(CMainFeatureSet& fs, bool b) { fs.m_bSaveBitmaps = b; }
  static void SetBitmapFolder(CMainFeatureSet& fs, const char* pszFolder) {
    std::snprintf(fs.m_szBitmapFolder, sizeof fs.m_szBitmapFolder, "%s", pszFolder);
  }
  static bool PrintPage(CMainFeatureSet& fs) { return fs.PrintPage(); }
  // The page printed as at a sheet's end, erased once printed.
  static bool PrintPageErasedAfter(CMainFeatureSet& fs) {
    fs.m_bEraseAfterPrint = true;
    const bool b = fs.PrintPage();
    fs.m_bEraseAfterPrint = false;
    return b;
  }
  static void ErasePageBitmap(CMainFeatureSet& fs) { fs.ErasePageBitmap(); }
  static void DeletePageBitmapFiles(CMainFeatureSet& fs) { fs.DeletePageBitmapFiles(); }
  static void SavePageBitmap(CMainFeatureSet& fs, const char* pszName) { fs.SavePageBitmap(pszName); }
  static bool FormatBitmapFileName(CMainFeatureSet& fs, INT n, char* psz, size_t cch) {
    return fs.FormatBitmapFileName(n, psz, cch);
  }
};
