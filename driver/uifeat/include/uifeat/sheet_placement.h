// The sheet placement of the main feature set: where each logical page of a
// job lies on its sheet. For every page it decides the side and sheet the
// page falls on, its N-up cell, whether the page is turned against the
// sheet, its zoom and offset and the binding-gutter shift, and writes the
// result into the job's page transform (which the document replay applies to
// the page's drawing), the job's page-state word, the DEVMODE orientation,
// the fit fields of pdMain and the two rectangles the page hooks use.
//
// The main feature set owns one CSheetPlacement per job and calls it, on the
// job's thread, as follows:
//   - SetPrintJob (job) whenever its own job changes;
//   - DevModeChanged (printable width, height) from its own DevModeChanged,
//     after it has read the printable size of the sheet (in portrait when
//     pdMain +1028 is set): copies the N-up refit choice and zoom, and
//     re-seeds the sheet when the geometry changed at a sheet boundary;
//   - PlacePage (page descriptor, page bitmap) from StartPage phase 0, with
//     the 64-bit descriptor StartPage received and the bitmap the feature set
//     renders into (the job's page or band bitmap, or null in vector mode);
//     its result is StartPage's result;
//   - SheetBreak from EndPage phase 0 when a sheet break is pending,
//     PageEnded from EndPage phase 1 (the counters), SheetFlushed from
//     FlushSheet, SetCellIndex from the preview's sheet end;
//   - GetPagePlacement, GetPageScale, GetPlacedPage and GetPageNumber for
//     the page hooks and the interface operations of the same names.
// The preview sets the side counter with SetSideCount before it replays a
// document.
//
// Outside input: the DEVMODE, pdMain and the model's paper records may hold
// any values. A step whose divisor (a paper or printable size, the model's
// base resolution, the print quality or y resolution) is 0 or below, or whose
// result does not fit 32 bits, leaves the transform and the rectangles as
// they were; no float that is not finite or lies outside the 32-bit range is
// turned into an integer.
#pragma once

#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "uifeat/gutter_shift.h"

class CApiPrinterData;
class CApiObjBitmap;
struct ModelDataRecord;

// The rectangle and scale the page hooks get for the current page.
struct PagePlacement {
  RECT rc{0, 0, 0, 0};
  FLOAT fScale = 1.0f;
};

class CSheetPlacement {
 public:
  // Page descriptor flags (the high 32 bits of the StartPage argument).
  static constexpr DWORD kDescriptorBreak = 1u << 0;
  static constexpr DWORD kDescriptorSkipFirst = 1u << 2;
  static constexpr DWORD kDescriptorSkipCancel = 1u << 3;
  static constexpr DWORD kDescriptorBreakKind = 1u << 11;
  static constexpr DWORD kDescriptorTabPage = 1u << 13;
  // Bits of the job's page-state word.
  static constexpr DWORD kStateSheetEnds = 1u << 0;
  static constexpr DWORD kStateSheetStarts = 1u << 1;
  static constexpr DWORD kStateRasterPending = 1u << 2;
  static constexpr DWORD kStateBreakPending = 1u << 3;
  static constexpr int kStateOrientationShift = 4;
  static constexpr DWORD kStateOrientationMask = 0xFu << kStateOrientationShift;
  // The portrait-only sizing scale that stands for exactly 1.0.
  static constexpr DWORD kAlmostOneBits = 0x3F7FFFDE;

  // A booklet of layout 1 (booklet on, pdMain +68 bits 14-15 equal to 1).
  static bool IsBookletModeOne(const PDMAIN& main);
  // Pages per sheet: 1 for a mode-1 booklet, 0 counts as 1.
  static INT PagesPerSheet(const PDMAIN& main);

  // The cell (column, row) of the page at position nIndex of a sheet of
  // nColumns x nRows cells for N-up order wOrder. Orders above 12 put every
  // page into the first cell; a grid without cells gives (0, 0). On grids of
  // more than one column and more than one row, orders 2 and 3 read as 4
  // (down, then left to right) and 7 (up, then right to left); one-row and
  // one-column grids keep their own reading of 2 and 3. The sheet placement
  // and the preview panel's picture both take the cell from here.
  static void CellOfPage(WORD wOrder, INT nIndex, INT nColumns, INT nRows, INT* pColumn, INT* pRow);
  // The N-up grid of wPages pages on a sheet whose pages stand upright
  // (bUpright) or lie: false, with a 1 x 1 grid, for a count without a grid.
  static bool NupGrid(WORD wPages, bool bUpright, INT* pColumns, INT* pRows);

  // Index-tab paper (pdMain tab kind 1 to 11 and base). A Letter-based tab
  // sheet: kind 1 with base 1, kinds 2 and 3.
  static bool IsLetterBaseTab(LONG nPaperKind, SHORT sBase) {
    return (nPaperKind == 1 && sBase == 1) || nPaperKind == 2 || nPaperKind == 3;
  }
  // The tab width of a fixed kind in tenths of a millimetre; 0 for kind 1
  // (whose width is the settings' extension) and for unknown kinds.
  static LONG TabWidthOfKind(LONG nPaperKind) {
    switch (nPaperKind) {
      case 2:
      case 3: return 127;
      case 6: return 140;
      case 7:
      case 8:
      case 9:
      case 10: return 300;
      case 11: return 150;
      default: return 0;
    }
  }

  void SetPrintJob(CApiPrintJob* pJob) { m_pJob = pJob; }

  // Settings change: the N-up refit choice and zoom, and the sheet re-seed
  // when the orientation or printable size changed at the end of a sheet.
  void DevModeChanged(LONG lPrintableWidth, LONG lPrintableHeight);

  // The placement of the page with this descriptor; always 0.
  INT PlacePage(ULONGLONG qwDescriptor, CApiObjBitmap* pPageBitmap);

  // Counters of the page cycle.
  void SheetBreak() { m_nCellIndex = 0; }
  void PageEnded();
  void SheetFlushed() {
    m_nCellIndex = 0;
    m_bNewSheetOrientation = true;
  }
  void SetCellIndex(INT nCell) { m_nCellIndex = nCell > 0 ? nCell : 0; }
  void SetSideCount(INT nSides) { m_nSideCount = nSides; }

  // Layout queries.
  bool IsNup();
  bool IsNupFirstCell() { return IsNup() && m_nCellIndex == 0; }
  bool IsNupLaterCell() { return IsNup() && m_nCellIndex > 0; }
  bool IsReduceToFit();
  INT GetGridColumns();
  INT GetGridRows();
  INT GetCellColumn();
  INT GetCellRow();
  void ResyncPrintSize();

  // Geometry. Each leaves the transform (the job's, or the one given) and
  // the rectangles as they were when it cannot compute its result.
  void FitZoom();
  void ComputePlacement(SIZEL paper, bool bNup, bool bChanged, bool bTurned, LONG lGL, LONG lGS, SHORT sOrient,
                        PageTransform* pTransform, SIZEL printable, INT nColumns, INT nRows);
  void CentreConvertedPage(SIZEL printable, PageTransform* pTransform);
  // The largest box with the document page's aspect inside w x h; false
  // when the page has no usable aspect.
  bool FitAspect(double w, double h, double* pA, double* pB);
  // The document paper's size and printable size in dots, in the DEVMODE
  // orientation; false without record, model header or resolution.
  bool GetSourceSizesDevUnits(SIZEL* pPaper, SIZEL* pPrintable);
  // The factor of the hooks' rectangle for the gutter (1.0 when the gutter
  // is narrower than the printable area, or when it cannot be computed).
  double GetGutterReduction();

  // Results and state.
  const RECT& GetPlacedPage() const { return m_rcPlacedPage; }
  // The placed page, which the security package and the poster adjust in
  // place at the start of a page.
  RECT* GetPlacedPageForUpdate() { return &m_rcPlacedPage; }
  RECT* GetPagePlacement() { return &m_PagePlacement.rc; }
  FLOAT GetPageScale() const { return m_PagePlacement.fScale; }
  INT GetPageNumber() const { return m_nPageNumber; }
  INT GetCellIndex() const { return m_nCellIndex; }
  INT GetSideCount() const { return m_nSideCount; }
  bool IsExtraSidePending() const { return m_bExtraSide; }
  bool IsGutterCrossed() const { return m_bGutterCrossed; }
  bool IsNupGutterCrossed() const { return m_bNupGutterCrossed; }

 private:
  PDMAIN* Main();
  DEVMODEW* DevMode();
  DWORD ModelCaps210();
  bool IsUpright(const PageTransform* pTransform);
  bool IsPosterOfUnequalTiles();
  INT GridColumns(const PageTransform* pTransform);
  INT GridRows(const PageTransform* pTransform);
  INT CellColumn(INT nColumns, INT nRows);
  INT CellRow(INT nColumns, INT nRows);
  bool HalfSize();

  void CountSides(DWORD dwFlags);
  bool FitZoomChecked();
  bool FitAspectChecked(const PageTransform& t, double w, double h, double* pA, double* pB);
  bool GutterReductionChecked(double* pR);
  bool CentreChecked(SIZEL printable, PageTransform* pT);
  bool PlaceOneCell(SIZEL paper, SIZEL printable, PageTransform* pT);
  bool PlaceCells(SIZEL paper, bool bNup, bool bChanged, bool bTurned, LONG lGL, LONG lGS, SHORT sOrient,
                  PageTransform* pT, SIZEL printable, INT nColumns, INT nRows);
  bool PlaceBookletHalf(SIZEL paper, bool bChanged, SHORT sOrient, PageTransform* pT, SIZEL printable, INT ci,
                        INT ri);
  bool PlaceFullBleed(PageTransform* pT, bool bHalf);
  bool ShiftForTab(PageTransform* pT, CApiObjBitmap* pPageBitmap, bool bHalf);

  CApiPrintJob* m_pJob = nullptr;

  // Results for the page hooks.
  RECT m_rcPlacedPage{0, 0, 0, 0};
  PagePlacement m_PagePlacement;

  // Page cycle.
  INT m_nPageNumber = 1;
  INT m_nCellIndex = 0;

  // Sheet geometry at the last re-seed.
  LONG m_nLastPrintableWidth = 0;
  LONG m_nLastPrintableHeight = 0;
  LONG m_nLastOrientation = 0;

  // Sides, media and binding side.
  INT m_nSideCount = 0;
  bool m_bExtraSide = false;
  bool m_bMediaSeen = false;
  INT m_nPrevMediaType = 0;
  SHORT m_nPrevMediaSize = 0;
  INT m_nNupSizeChangePage = 0;
  SHORT m_nBindPaperSize = 0;
  INT m_nPrevOrientation = 0;
  INT m_nPrevPaperSize = 0;
  bool m_bGutterCrossed = false;
  bool m_bNupGutterCrossed = false;
  bool m_bNewSheetOrientation = false;
  bool m_bRefitNup = false;
  FLOAT m_fNupZoom = 1.0f;
};
