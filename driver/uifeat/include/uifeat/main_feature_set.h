// The main render-time feature set of a print job. The job makes one per job
// (GetClass("CMainFeatureSet")), attaches itself and then calls it for every
// document, page and drawing event, phase by phase. In vector mode the events
// become calls of the job's PDL module; in raster mode the drawing goes to the
// job's render module, which draws into the job's page bitmap, and finished
// sheets go to the PDL module as bitmaps, band by band or strip by strip.
// Around the pages it places N-up cells and poster tiles on the sheet, calls
// the watermark, security-package and index-tab hooks and draws page marks.
//
// The code is split by concern:
//   main_feature_set.cpp         object, settings changes, document and page
//                                events, sheet flush, preview
//   main_feature_set_draw.cpp    drawing events, poster and index-tab clips
//   main_feature_set_hooks.cpp   hooks around the page, page marks, tab data
//   main_feature_set_raster.cpp  raster page output, erasing, bitmap files
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "framework/feature_set_api.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "framework/printer_setup.h"
#include "framework/worker_pool.h"
#include "uifeat/sheet_placement.h"

struct HalftoneRequest;

class CApiObjBitmap;
class CApiObjRegion;
class CApiPDL;
class CApiPoster;
class CApiPrintJob;
class CApiRender;
class CApiSecurityPkg;
class CApiStripsAhead;
class CPrintWindow;
class CTabPrint;
struct TabRasterFill;

class CMainFeatureSet final : public CApiMainFeatureSet {
 public:
  // Bits of the raster mask: which drawing events go to the render module.
  static constexpr DWORD kRasterTextOut = 0x1;
  static constexpr DWORD kRasterStretchBlt = 0x10;
  static constexpr DWORD kRasterBitBlt = 0x20;
  static constexpr DWORD kRasterPatBlt = 0x40;
  static constexpr DWORD kRasterLineTo = 0x80;
  static constexpr DWORD kRasterFillRect = 0x100;
  static constexpr DWORD kRasterFillPath = 0x200;
  static constexpr DWORD kRasterStrokePath = 0x400;
  static constexpr DWORD kRasterStrokeAndFillPath = 0x800;
  static constexpr DWORD kRasterScanLines = 0x1000;
  static constexpr DWORD kRasterAll = 0x1FF1;
  // Bits of the job's page-state word.
  static constexpr DWORD kStateSheetEnds = CSheetPlacement::kStateSheetEnds;
  static constexpr DWORD kStateSheetStarts = CSheetPlacement::kStateSheetStarts;
  static constexpr DWORD kStateRasterPending = CSheetPlacement::kStateRasterPending;
  static constexpr DWORD kStateBreakPending = CSheetPlacement::kStateBreakPending;
  static constexpr DWORD kStateOrientationMask = CSheetPlacement::kStateOrientationMask;
  static constexpr DWORD kStateOddDuplexCount = 0x400;
  // Page descriptor flags (high 32 bits of the StartPage argument).
  static constexpr DWORD kDescriptorPlanned = 0x40;
  static constexpr DWORD kDescriptorBackSide = 0x100;
  static constexpr DWORD kDescriptorEmptyNoEject = 0x200;
  static constexpr DWORD kDescriptorTabPage = CSheetPlacement::kDescriptorTabPage;
  // Size of the saved paper-size record of an index-tab page.
  static constexpr size_t kTabPaperSaveSize = MD_MEDIA_SIZE_SIZE;
  static constexpr int kTabProgressSlots = 50;
  // The machine key of the driver's shared files (install path, preview
  // switch).
  static constexpr char16_t kSharedFilesKey[] = u"SOFTWARE\\Morvade Quel\\Shared Files";

  CMainFeatureSet();
  ~CMainFeatureSet() override;

  // CApiCommonFeatureSet
  void SetPrintJob(CApiPrintJob* pJob) override;
  void DevModeChanged() override;
  void SetIndex(INT nIndex) override { m_nRecordIndex = nIndex; }
  INT GetIndex() override { return m_nRecordIndex; }
  const LONG* GetEventTable() override { return &m_EventTable[0][0]; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindMain; }

  // CApiFeatureSet: document and page events (main_feature_set.cpp)
  DWORD StartDoc(DWORD dwPhase) override;
  DWORD StartPage(DWORD dwPhase, ULONGLONG qwPage) override;
  DWORD EndPage(DWORD dwPhase, BYTE bValue) override;
  DWORD EndDoc(DWORD dwPhase) override;
  // Drawing events (main_feature_set_draw.cpp)
  DWORD TextOut(DWORD dwPhase, TextOutEvent* pEvent) override;
  DWORD StretchBlt(DWORD dwPhase, StretchBltEvent* pEvent) override;
  DWORD BitBlt(DWORD dwPhase, BitBltEvent* pEvent) override;
  DWORD PatBlt(DWORD dwPhase, PatBltEvent* pEvent) override;
  DWORD LineTo(DWORD dwPhase, LineToEvent* pEvent) override;
  DWORD FillRect(DWORD dwPhase, FillRectEvent* pEvent) override;
  DWORD FillPath(DWORD dwPhase, FillPathEvent* pEvent) override;
  DWORD StrokePath(DWORD dwPhase, StrokePathEvent* pEvent) override;
  DWORD StrokeAndFillPath(DWORD dwPhase, StrokeAndFillPathEvent* pEvent) override;
  DWORD PassThrough(DWORD dwPhase, LPVOID pRecord) override;
  DWORD DownloadTpdlFont(DWORD dwPhase, LPVOID pRecord) override;
  DWORD ScanLines(DWORD dwPhase, ScanLinesEvent* pEvent) override;
  // Preview (main_feature_set.cpp)
  bool RunPrintPreview(CApiPrintJob* pJob, CApiUserDriver* pUserDriver) override;
  bool IsPreviewActive() override { return m_pPreviewWindow != nullptr; }

  // CApiMainFeatureSet
  INT GetPageNumber() override { return m_Placement.GetPageNumber(); }
  RECTL* GetPagePlacement() override { return m_Placement.GetPagePlacement(); }
  FLOAT GetPageScale() override { return m_Placement.GetPageScale(); }
  LPVOID GetTabData(CApiPrinterData* pPrinterData, DWORD* pcbData) override;  // hooks file
  bool FlushSheet(bool bSeveralCells) override;

  // For the preview: the sheet-side counter of the placement.
  void SetSideCount(INT nSides) { m_Placement.SetSideCount(nSides); }
  INT GetSideCount() const { return m_Placement.GetSideCount(); }

  // State the tests and the preview read.
  DWORD GetRasterMask() const { return m_dwRasterMask; }
  LONG GetBandHeight() const { return m_nBandHeight; }
  bool IsPageDrawn() const { return m_bPageDrawn; }
  INT GetCellIndex() const { return m_Placement.GetCellIndex(); }
  INT GetBitmapFileNumber() const { return m_nBitmapFileNumber; }
  const char* GetBitmapFolder() const { return m_szBitmapFolder; }
  bool IsTabPage() const { return m_bTabPage; }
  LONG GetTabBodyWidth() const { return m_nTabBodyWidth; }
  LONG GetTabBodyHeight() const { return m_nTabBodyHeight; }

 private:
  // --- main_feature_set.cpp ---
  bool IsNup() { return m_Placement.IsNup(); }
  bool IsNupFirstCell() { return m_Placement.IsNupFirstCell(); }
  DWORD* PageState();  // the job's page-state word, or null
  bool IsPlanningPass();
  const PRINTER_SETUP* Setup();
  BYTE PdlClass();  // the setup's PDL class byte, 0 without setup
  bool SkipBlankBackSide(ULONGLONG qwPage);
  void PaintEmptyPagePatch();

  // --- main_feature_set_draw.cpp ---
  // The poster clip and the index-tab clip of one drawing record, in the
  // rows of the bitmap being drawn (the band's rows while a band is
  // replayed). A region made for this call is returned through *ppMade
  // and deleted by FinishClip.
  bool PosterClipActive();
  bool PosterCropRect(RECT* pCrop);  // crop outline, scaled, moved by the band top
  bool TabClipActive();
  bool TabClipRect(RECT* pRect);  // tab rectangle, moved by the band top
  void ClipRegionBy(CApiObjRegion* pRegion, const RECT& rcClip, bool bPosterRule);
  CApiObjRegion* MakeClipRegion(const RECT& rcClip);
  // Rectangle rule of complex regions (the poster's, or the shared one).
  void ApplyRectangleRule(RECT* pOut, const RECT& o, const RECT& c, bool bPosterRule);
  // The clip of one drawing call: the record's region field, the region it
  // held before the call and the region made for the call (or null). The
  // job's own region objects are shared by many records and moved band by
  // band, so a clip never changes them: the clipped result goes into a
  // region of the call's own, which FinishClip deletes after putting the
  // record's region back. Records are packed to 4 bytes, so the region
  // field is reached byte-wise, never through a region pointer's pointer.
  struct CallClip {
    void* pField = nullptr;
    CApiObjRegion* pOriginal = nullptr;
    CApiObjRegion* pMade = nullptr;
  };
  // Steps before the dispatch: the poster clip of the record's rectangle
  // (pRect may be null; bPlainRect: plain intersection instead of the
  // poster's rule) and region (pClipField: the record's region field, null
  // when the record has none), then the index-tab clip of the region.
  void ClipDrawing(RECT* pRect, bool bPlainRect, void* pClipField, CallClip* pClip);
  void ClipCallRegion(const RECT& rcClip, bool bPosterRule, CallClip* pClip);
  void FinishClip(CallClip* pClip);
  template <typename Event, typename RenderCall, typename EmitCall>
  DWORD DrawEvent(DWORD dwPhase, Event* pEvent, DWORD dwMaskBit, RECT* pRect, bool bPlainRect, CApiObjRegion** ppClip,
                  RenderCall render, EmitCall emit);
  // A region of the call's own holding pRegion clipped by rcClip, or null
  // when the clip leaves pRegion as it is.
  CApiObjRegion* MakeClippedCopy(CApiObjRegion* pRegion, const RECT& rcClip, bool bPosterRule);
  // The clip result of a region: its bounds and, for a rectangle list, the
  // clipped rectangles. False when the region stays as it is.
  bool ComputeRegionClip(CApiObjRegion* pRegion, const RECT& rcClip, bool bPosterRule, RECT* pBounds,
                         RECT** ppRects, DWORD* pdwCount);

  // --- main_feature_set_hooks.cpp ---
  void PrepareStartDocHook();  // CApiPDL::PrepareStartDoc unless planning
  void SecurityStartPage(ULONGLONG* pqwPage);
  void PosterStartPage();
  void TabHook(INT nHookPhase, ULONGLONG* pqwPage);
  void WatermarkHook(INT nHookPhase, ULONGLONG* pqwPage);
  void SecurityHook(INT nHookPhase, ULONGLONG* pqwPage);
  void PageMarks(BYTE bEndOfPage);  // EndPage phase 0: borders, crop marks, poster marks
  void DrawBlackLines(const RECT& rcBounds, const POINTL (*pLines)[2], int nLines, bool bDeviceSpaceInPreview);
  void ResetTabProgress();
  // PageMarks for a placed-page rectangle.
  void DrawPageMarks(const RECT& rcPlaced, BYTE bEndOfPage);
  // The placed page, which the security package and the poster adjust in
  // place at the start of a page.
  RECT* PlacedPageForUpdate();
  void RestoreTabPaperRecord();

  // --- main_feature_set_raster.cpp ---
  // False when the page could not be made whole (no memory for the page or
  // a strip, a strip that could not be halftoned, a job whose output is
  // lost or cancelled): the job then keeps the cause and fails the page
  // (job_faults.h), and the page's strips or bands after the fault are not
  // sent.
  bool PrintPage();
  void ErasePageBitmap();
  void DeletePageBitmapFiles();
  bool FormatBitmapFileName(INT nNumber, char* pszName, size_t cchName);
  void SavePageBitmap(const char* pszName);
  // One strip of an 8-bit page halftoned into a 1-bit bitmap and sent: 0,
  // or the cause it could not be (the strip is then not sent).
  DWORD SendHalftonedStrip(const BITMAPINFOHEADER& page, const BYTE* pPageBits, CApiObjBitmap* pTarget, LONGLONG llTop,
                          LONGLONG llRows);
  // The strips of an 8-bit page from llTop on, as many at a time as 8 MB of
  // 1-bit rows hold, halftoned side by side, each made ahead by the PDL
  // module on the thread that halftoned it, then sent in page order: the
  // rows they covered. A strip that could not be made goes to fault, after
  // the ones before it were sent; strips that could not be halftoned go to
  // fault unsent.
  LONGLONG SendHalftonedStrips(const BITMAPINFOHEADER& page, const BYTE* pPageBits, CApiObjBitmap* pTarget,
                               CApiStripsAhead* pAhead, LONGLONG llTop, LONGLONG llPageRows,
                               const std::function<void(DWORD)>& fault);
  // One strip of an 8-bit page halftoned into a 1-bit bitmap: 0 with the
  // strip (the caller's to delete), or the cause it could not be made.
  DWORD HalftonedStrip(const BITMAPINFOHEADER& page, const BYTE* pPageBits, LONGLONG llTop, LONGLONG llRows,
                       CApiObjBitmap** ppStrip);
  // The same strip made and its white rows filled, with the request that
  // halftones its drawn rows (of no rows when there are none): 0, or the
  // cause it could not be made (no strip then). A spare strip given (which
  // it then owns) is filled again when it has the strip's form.
  DWORD StripToHalftone(const BITMAPINFOHEADER& page, const BYTE* pPageBits, LONGLONG llTop, LONGLONG llRows,
                        CApiObjBitmap** ppStrip, HalftoneRequest* pRequest, CApiObjBitmap* pSpare = nullptr);
  // The requests' rows halftoned by the render module, side by side where
  // it can: 0, or the cause they could not be.
  DWORD HalftoneStrips(const HalftoneRequest* pRequests, size_t nRequests);
  // How many of a strip's stored rows, counted from its first stored row,
  // reach the last one that may hold drawing (the rest are white).
  // Colour bands sent side by side: how many band copies are held before
  // they go (0: none, one thread), and a copy of the band in the page
  // bitmap, in a spare copy of the same form when one is given (which it
  // then owns), else a new one; null when it cannot be had.
  size_t BandsToHold();
  CApiObjBitmap* CopyOfBand(CApiObjBitmap* pSpare);
  // The band copies and grey strips kept from one page for the next of the
  // same job.
  void FreeBandCopies();
  LONG DrawnStoredRows(bool bTopDown, LONGLONG llTop, LONG lRows);
  // m_whiteStrip made for the request's width and tone: false when it cannot
  // be had (the strip is then halftoned whole).
  bool WhiteStripRows(const HalftoneRequest& req, ULONGLONG llRow1);
  // Index-tab sheets in raster mode: the tab's fills reach the page
  // surface as the page's other drawing does (band by band on a banded
  // page), and a tab sheet's surface reaches the tab stock's edge.
  struct TabFill {
    std::vector<BYTE> path;  // the path object's data
    RECT rcClip;             // the tab rectangle
    RECT rcExtent;           // what the outline covers
    RECT rcBounds;
    COLORREF color;
    bool bLogBrush;
    DWORD dwForeMix, dwBackMix, dwFillOptions;
  };
  static void TakeTabFill(void* pContext, const TabRasterFill& fill);
  void RenderTabFill(FillPathEvent* e);
  // The kept fills that meet page rows lTop to lBottom (excluded), moved up
  // by lTop.
  void ReplayTabFills(LONG lTop, LONG lBottom);
  // Widens the page surface to the tab stock's width (dx pixels from the
  // paper's left edge) and notes its rows (dy); ends with the sheet.
  void FitSurfaceToTabStock(double dx, double dy);
  void EndTabSheetSurface();
  friend class MainFsTestAccess;  // tests

  // Job and modules.
  CApiPrintJob* m_pPrintJob = nullptr;
  CApiPDL* m_pPdl = nullptr;
  CApiRender* m_pRender = nullptr;
  CApiPoster* m_pPoster = nullptr;
  CTabPrint* m_pTabPrint = nullptr;
  CApiSecurityPkg* m_pSecurityPkg = nullptr;
  PDMAIN* m_pdMain = nullptr;
  DEVMODEW* m_pDevMode = nullptr;

  // Index-tab page state.
  INT m_nTabPageNo = 0;
  BYTE* m_pTabPaperRecord = nullptr;  // the model's paper record widened for the page
  BYTE* m_pTabPaperSaved = nullptr;   // its former first 58 bytes (owned)
  bool m_bTabPage = false;
  LONG m_nTabBodyWidth = 0;
  LONG m_nTabBodyHeight = 0;
  INT m_TabProgress[kTabProgressSlots] = {};
  INT m_nTabProgress = 0;
  INT m_TabProgress2[kTabProgressSlots] = {};
  INT m_nTabProgress2 = 0;
  std::vector<TabFill> m_TabFills;  // of a banded tab sheet, until it is printed
  LONG m_lTabSurfaceWidth = 0;      // the surface's width before it was widened, 0 when it was not
  LONG m_lTabSurfaceWide = 0;       // the width it was given
  LONG m_lTabSheetRows = 0;         // the tab stock's rows below the printable top, 0 outside a tab sheet

  LONG m_EventTable[kFsEventCount][kFsPhaseCount] = {};
  char m_szBitmapFolder[260] = {};

  // Geometry.
  RECT m_rcPrintable{0, 0, 0, 0};
  SIZEL m_szPaper{0, 0};
  CSheetPlacement m_Placement;

  // Raster output.
  CApiObjBitmap* m_pPageBitmap = nullptr;  // owned by the job
  DWORD m_dwRasterMask = 0;
  LONG m_nBandHeight = 0;
  LONG m_lBandTop = 0;  // top page row of the band being replayed, 0 otherwise
  INT m_nBitmapFileNumber = 1;
  bool m_bSaveBitmaps = false;
  bool m_bPageDrawn = false;
  // The page bitmap as the last erase left it: while nothing has drawn
  // since, and the bitmap keeps its memory and format, it is still white
  // and the next erase has nothing to do.
  struct ErasedState {
    const void* pBits = nullptr;
    ULONGLONG llSize = 0;
    LONG lWidth = 0, lHeight = 0;
    WORD wBitCount = 0;
  };
  ErasedState m_erased;
  bool m_bErasedClean = false;
  // Set while the page is printed at a sheet's end when it is erased
  // afterwards before anything reads it: the render module may fill the
  // rows of an 8-bit page's strips as it halftones them.
  bool m_bEraseAfterPrint = false;
  // Whether a security package may read or draw into the page at its end
  // (true when that cannot be told).
  bool SecurityMayUsePage();
  // The halftone of a strip of white rows, kept for one page's strips.
  std::vector<BYTE> m_whiteStrip;
  // The threads that erase the page surface's rows side by side (joined
  // with the feature set).
  CWorkerPool m_eraseWorkers;
  // Band copies of a banded colour page sent, filled again on the next
  // page of the job (its own bitmaps, deleted when the job or the
  // document ends).
  std::vector<CApiObjBitmap*> m_bandCopies;
  // The 1-bit strips of a grey page sent side by side, filled again for the
  // next strips of the job (freed with the band copies).
  std::vector<CApiObjBitmap*> m_greyStrips;

  // Preview.
  CPrintWindow* m_pPreviewWindow = nullptr;

  INT m_nRecordIndex = 0;
  bool m_bEmptyPageNoEject = false;
  bool m_bSkipPage = false;
};
