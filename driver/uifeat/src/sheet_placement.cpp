// The sheet placement: sides and sheets, N-up grids and cell orders, the fit
// zoom, the cell and booklet geometry, full bleed, the index-tab shift and
// the binding gutter (gutter_shift.cpp holds its decision rules).
#include "uifeat/sheet_placement.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "framework/drawing_objects_api.h"
#include "framework/modeldata/record.h"
#include "framework/poster_api.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/memory.h"

namespace {

// pdMain bits.
constexpr DWORD kMainRotated = 1u << 2;          // +16
constexpr DWORD kMainReverseOrder = 1u << 3;     // +16
constexpr DWORD kMainGutterNoFit = 1u << 17;     // +16: reduce-to-fit off
constexpr WORD kMainDuplexOn = 1u << 0;          // +64
constexpr WORD kMainBookletOn = 1u << 0;         // +68
constexpr WORD kBookletLayoutOne = 1;            // +68 bits 14-15
constexpr DWORD kMainCoversOn = 1u << 0;         // +116
constexpr DWORD kCoverFrontOutside = 1u << 2;    // +124
constexpr DWORD kCoverFrontInside = 1u << 3;
constexpr DWORD kCoverBackOutside = 1u << 4;
constexpr DWORD kCoverBackInside = 1u << 5;
constexpr DWORD kCoverPrinted = 1u << 6;
// While this bit is set the destination paper simply mirrors the page's own paper. FitZoomChecked
// copies the index across, and CentreChecked and PlaceCells skip their centring. ResyncPrintSize
// clears the bit once a real destination is known, and step 9 of PlacePage sets it again.
constexpr DWORD kPrintSizeFollowsPaper = 0x80000000u;  // +380
// While set, PlaceCells swaps the paper's width and length. PlacePage clears the bit for a page
// whose orientation differs from the sheet's, and either PlaceCells or the failure path puts it
// back, so it has to be paired on each way out.
constexpr DWORD kNupSheetTurned = 1u << 3;       // +504
constexpr WORD kFullBleedOn = 1u << 0;           // +1030
constexpr DWORD kPolicyNupZoom = 1u << 3;        // +1816

// Model header.
constexpr DWORD kHeaderBaseResolution = 48;
constexpr DWORD kHeaderCaps210 = 210;
constexpr DWORD kCapsBookletCovers = 1u << 7;
constexpr DWORD kCapsBindingEdge = 1u << 17;
constexpr WORD kFinishingEdgeOn = 1u << 9;  // pdMain +902

// Paper-size record fields (u16).
constexpr DWORD kPaperWidth = 24;   // tenths of a millimetre
constexpr DWORD kPaperLength = 26;
constexpr DWORD kPaperLeft = 28;
constexpr DWORD kPaperTop = 30;
// Offset of the width; the length is the next u16, two bytes further, so callers pick one of these
// two offsets by orientation and add 2 for the second side.
constexpr DWORD kPrintablePortrait = 32;  // width, length: base dots
constexpr DWORD kPrintableLandscape = 40;

constexpr BYTE kPdlClassNoMediaCheck = 7;
constexpr LONG kCellGap = 25;  // dots between N-up cells

// Checked arithmetic: every conversion to an integer and every division of a
// placement step goes through one, and a step commits nothing once it failed.
class Calc {
 public:
  // Goes false at the first failure and nothing sets it back, so a step can chain several
  // conversions and test once before it commits. Results computed after a failure are placeholders
  // and must not be stored.
  bool ok = true;

  // A float truncated toward zero, as a 32-bit value.
  LONG L(double v) {
    // The bounds lie one below and one above the LONG range because truncation follows:
    // -2147483648.9 still gives -2147483648. The comparison is negated so that NaN, which compares
    // false with everything, fails too.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return Fail();
    return static_cast<LONG>(v);
  }
  // A 64-bit integer result as a 32-bit value.
  LONG L64(LONGLONG v) {
    if (v < std::numeric_limits<LONG>::min() || v > std::numeric_limits<LONG>::max()) return Fail();
    return static_cast<LONG>(v);
  }
  // A floating quotient that fails on a zero divisor, on infinite or NaN operands and on a
  // quotient that overflows. It returns 0.0 then, so a nested call such as Q(Q(a, b), n) runs on
  // to the end with the flag already false.
  double Q(double a, double b) {
    if (b == 0.0 || !std::isfinite(a) || !std::isfinite(b)) {
      Fail();
      return 0.0;
    }
    const double q = a / b;
    if (!std::isfinite(q)) {
      Fail();
      return 0.0;
    }
    return q;
  }
  // Integer division toward zero.
  LONG Div(LONGLONG a, LONGLONG b) {
    if (b == 0) return Fail();
    return L64(a / b);
  }
  // A value that must be a positive size.
  LONG Size(LONG v) {
    // Yields 0 on failure. Passed on as the divisor of Q, that 0 is caught there again instead of
    // being divided by.
    if (v <= 0) return Fail();
    return v;
  }
  // A scale that must be a finite float.
  FLOAT Scale(double v) {
    // Compares against the FLOAT range before narrowing, since converting a double beyond it is
    // undefined. The stand-by result is 1.0, a neutral scale, but the flag is false.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<FLOAT>::max()) {
      Fail();
      return 1.0f;
    }
    return static_cast<FLOAT>(v);
  }

 private:
  LONG Fail() {
    ok = false;
    return 0;
  }
};

// A gutter setting in dots: not finite, beyond 32 bits or negative counts as
// none, as the gutter rules count it.
LONG GutterDots(double dInches, SHORT sQuality) {
  // Half an inch at 600 dpi gives 300 dots; the fraction is cut off. NaN fails the first
  // comparison below and counts as no gutter.
  const double v = dInches * sQuality;
  if (!(v > 0.0 && v < 2147483648.0)) return 0;
  return static_cast<LONG>(v);
}

WORD Word(const ModelDataRecord* pRecord, DWORD dwOffset) { return ReadMDField<WORD>(pRecord, dwOffset); }

// The transform, rectangles and orientation fields a geometry step may
// change, kept to be put back when the step fails.
struct Saved {
  // PlacePage fills one before its first geometry step. The page's DEVMODE orientation and the
  // turned bit are not part of it; its failure path restores those separately.
  PageTransform t{};
  RECT rcPlaced{};
  PagePlacement placement;
};

}  // namespace

// ---- State and queries ----------------------------------------------------------------

PDMAIN* CSheetPlacement::Main() {
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  PrivateBlockHeader* pBlock = pPd ? pPd->GetMainPrivateData() : nullptr;
  // A block shorter than the current layout counts as absent, so the casts below cannot lead to
  // reads behind its end. Callers fetch the pointer anew rather than keep it, because a settings
  // change may move the block.
  if (!pBlock || pBlock->dwSize < kPdMainSize) return nullptr;
  return reinterpret_cast<PDMAIN*>(pBlock);
}

DEVMODEW* CSheetPlacement::DevMode() {
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  return pPd ? pPd->GetDevModeW() : nullptr;
}

// Booklet layout 1 is handled as one page per sheet throughout: the grid is 1 by 1, the cell is 0
// and IsNup() is false, whatever page count the N-up settings hold. Other booklet layouts go
// through the cell code and PlaceBookletHalf.
bool CSheetPlacement::IsBookletModeOne(const PDMAIN& main) {
  return (main.Booklet.wFlags & kMainBookletOn) && GetBookletLayout(main) == kBookletLayoutOne;
}

INT CSheetPlacement::PagesPerSheet(const PDMAIN& main) {
  if (IsBookletModeOne(main)) return 1;
  // The qualification matters: without the leading colons the name would find this member again
  // and recurse without end.
  return ::PagesPerSheet(main);
}

DWORD CSheetPlacement::ModelCaps210() {
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  return pPd ? ReadMDField<DWORD>(pPd->GetModelHeader(), kHeaderCaps210) : 0;
}

bool CSheetPlacement::IsNup() {
  const PDMAIN* pMain = Main();
  return pMain && !IsBookletModeOne(*pMain) && pMain->Nup.wPagesPerSheet > 1;
}

bool CSheetPlacement::IsReduceToFit() {
  const PDMAIN* pMain = Main();
  return pMain && !(pMain->dwFlags & kMainGutterNoFit);
}

bool CSheetPlacement::HalfSize() {
  const PDMAIN* pMain = Main();
  // m_pJob needs no test of its own here, since Main() returns null without a job. The result
  // halves the scale of the page, which PlacePage hands on to the full-bleed, tab and gutter
  // steps.
  return pMain && pMain->bPreview && !pMain->TabPrintSettings.bDocumentOnTab && m_pJob->IsOutputSuppressed();
}

// A turned page swaps the answer: portrait and not turned is upright, portrait and turned lies,
// landscape and turned is upright. A missing DEVMODE counts as landscape.
bool CSheetPlacement::IsUpright(const PageTransform* pTransform) {
  const DEVMODEW* pDm = DevMode();
  const bool bPortrait = pDm && pDm->dmOrientation == 1;
  const bool bTurned = pTransform && (pTransform->dwFlags & kPageTransformCapture);
  return bPortrait != bTurned;
}

bool CSheetPlacement::IsPosterOfUnequalTiles() {
  CApiPoster* pPoster = m_pJob ? m_pJob->GetPosterFeatureSet() : nullptr;
  if (!pPoster || !pPoster->IsPoster()) return false;
  const DWORD dwTiling = pPoster->GetTiling();
  // The tiling packs two counts into the low and high words. 0x00010002 is unequal (2 and 1),
  // 0x00020002 is not.
  return (dwTiling & 0xFFFF) != (dwTiling >> 16);
}

namespace {

// The N-up grids: columns and rows of a sheet whose pages stand upright
// (portrait on the sheet) and of one whose pages lie. For 2 and 8 pages a
// poster of unequal tiles takes the other orientation's grid.
struct Grid {
  WORD wPages;
  BYTE bColumnsUpright, bRowsUpright, bColumnsLying, bRowsLying;
  bool bPosterTurns;
};
// Columns times rows equals the page count in both orientations of every row, which is what lets
// CellOfPage give each page its own cell. A new entry has to keep that. Two pages, for example,
// stand side by side when upright (2 by 1) and one above the other when lying (1 by 2).
constexpr Grid kGrids[] = {
    {2, 2, 1, 1, 2, true},   {4, 2, 2, 2, 2, false}, {6, 3, 2, 2, 3, false},  {8, 4, 2, 2, 4, true},
    {9, 3, 3, 3, 3, false},  {12, 4, 3, 3, 4, false}, {16, 4, 4, 4, 4, false}, {25, 5, 5, 5, 5, false},
};

const Grid* GridOf(WORD wPages) {
  for (const Grid& g : kGrids)
    if (g.wPages == wPages) return &g;
  // A count without a row, such as 1, makes the grid queries fall back to a 1 by 1 grid.
  return nullptr;
}

// The cell orders: how the cell index i runs through C columns and R rows.
enum class Axis : BYTE {
  kIModC,              // i mod C
  kLastMinusIModC,     // C - 1 - (i mod C)
  kIDivRModC,          // (i div R) mod C
  kLastMinusIDivRModC, // C - 1 - ((i div R) mod C)
  kIDivCModR,          // (i div C) mod R
  kIModR,              // i mod R
  kLastMinusIModR,     // R - 1 - (i mod R)
  kLastMinusIDivCModR, // R - 1 - ((i div C) mod R)
};
struct CellOrder {
  Axis column;
  Axis row;
};
// The order setting indexes this table directly, so positions are fixed. On a 2 by 2 grid order 4
// puts index 1 at column (1 / 2) % 2 = 0, row 1 % 2 = 1, and index 2 at column 1, row 0: down
// first, then across.
constexpr CellOrder kCellOrders[13] = {
    {Axis::kIModC, Axis::kIDivCModR},                    // 0 left to right, top to bottom
    {Axis::kLastMinusIModC, Axis::kIDivCModR},           // 1 right to left, top to bottom
    {Axis::kIModC, Axis::kIModR},                        // 2 (one row or column)
    {Axis::kIModC, Axis::kLastMinusIModR},               // 3 (one row or column)
    {Axis::kIDivRModC, Axis::kIModR},                    // 4 top to bottom, left to right
    {Axis::kLastMinusIDivRModC, Axis::kIModR},           // 5 top to bottom, right to left
    {Axis::kIDivRModC, Axis::kLastMinusIModR},           // 6 bottom to top, left to right
    {Axis::kLastMinusIDivRModC, Axis::kLastMinusIModR},  // 7 bottom to top, right to left
    {Axis::kIModC, Axis::kIDivCModR},                    // 8
    {Axis::kIModC, Axis::kLastMinusIDivCModR},           // 9 left to right, bottom to top
    {Axis::kLastMinusIModC, Axis::kIDivCModR},           // 10
    {Axis::kLastMinusIModC, Axis::kLastMinusIDivCModR},  // 11 right to left, bottom to top
    {Axis::kIModC, Axis::kIDivCModR},                    // 12 booklet
};

// Both c and r are divisors here and must be at least 1; CellOfPage tests that before it calls.
INT AxisValue(Axis axis, INT i, INT c, INT r) {
  switch (axis) {
    case Axis::kIModC: return i % c;
    case Axis::kLastMinusIModC: return c - 1 - i % c;
    case Axis::kIDivRModC: return (i / r) % c;
    case Axis::kLastMinusIDivRModC: return c - 1 - (i / r) % c;
    case Axis::kIDivCModR: return (i / c) % r;
    case Axis::kIModR: return i % r;
    case Axis::kLastMinusIModR: return r - 1 - i % r;
    case Axis::kLastMinusIDivCModR: return r - 1 - (i / c) % r;
  }
  return 0;
}

}  // namespace

// Looks up the plain table without regard to posters or the current page. An unknown count yields
// 1 by 1 and false; either out pointer may be null.
bool CSheetPlacement::NupGrid(WORD wPages, bool bUpright, INT* pColumns, INT* pRows) {
  const Grid* g = GridOf(wPages);
  if (pColumns) *pColumns = g ? (bUpright ? g->bColumnsUpright : g->bColumnsLying) : 1;
  if (pRows) *pRows = g ? (bUpright ? g->bRowsUpright : g->bRowsLying) : 1;
  return g != nullptr;
}

// Picks the table column by the page's stance on the sheet, then flips it for a poster of unequal
// tiles where the row allows that. Two upright pages give 2 columns, but 1 column on such a
// poster. GridRows applies the same flip, and the two must agree or cells would overlap or stay
// empty.
INT CSheetPlacement::GridColumns(const PageTransform* pTransform) {
  const PDMAIN* pMain = Main();
  if (!pMain || IsBookletModeOne(*pMain) || !DevMode()) return 1;
  const Grid* g = GridOf(pMain->Nup.wPagesPerSheet);
  if (!g) return 1;
  bool bUpright = IsUpright(pTransform);
  if (g->bPosterTurns && IsPosterOfUnequalTiles()) bUpright = !bUpright;
  return bUpright ? g->bColumnsUpright : g->bColumnsLying;
}

INT CSheetPlacement::GridRows(const PageTransform* pTransform) {
  const PDMAIN* pMain = Main();
  if (!pMain || IsBookletModeOne(*pMain)) return 1;
  const Grid* g = GridOf(pMain->Nup.wPagesPerSheet);
  if (!g) return 1;
  bool bUpright = IsUpright(pTransform);
  if (g->bPosterTurns && IsPosterOfUnequalTiles()) bUpright = !bUpright;
  return bUpright ? g->bRowsUpright : g->bRowsLying;
}

INT CSheetPlacement::GetGridColumns() { return GridColumns(m_pJob ? m_pJob->GetPageTransform() : nullptr); }
INT CSheetPlacement::GetGridRows() { return GridRows(m_pJob ? m_pJob->GetPageTransform() : nullptr); }

void CSheetPlacement::CellOfPage(WORD wOrder, INT nIndex, INT nColumns, INT nRows, INT* pColumn, INT* pRow) {
  INT nColumn = 0, nRow = 0;
  // An order above 12, an empty grid or a negative index leaves the page in cell 0, 0. The test
  // also protects the table access and the divisions.
  if (wOrder <= 12 && nColumns >= 1 && nRows >= 1 && nIndex >= 0) {
    // Orders 2 and 3 take the cell index on both axes, which on a grid of
    // several columns and rows would put two pages into one cell.
    if (nColumns > 1 && nRows > 1 && (wOrder == 2 || wOrder == 3)) wOrder = wOrder == 2 ? 4 : 7;
    // Order 1 on 3 columns and 2 rows puts index 4 at column 3 - 1 - 4 % 3 = 1 and row (4 / 3) % 2
    // = 1. The column is computed after the order was replaced, so both axes use the same table
    // row.
    nColumn = AxisValue(kCellOrders[wOrder].column, nIndex, nColumns, nRows);
    nRow = AxisValue(kCellOrders[wOrder].row, nIndex, nColumns, nRows);
  }
  if (pColumn) *pColumn = nColumn;
  if (pRow) *pRow = nRow;
}

INT CSheetPlacement::CellColumn(INT nColumns, INT nRows) {
  const PDMAIN* pMain = Main();
  if (!pMain || IsBookletModeOne(*pMain)) return 0;
  INT nColumn = 0;
  // The grid comes from the caller, not from a fresh query, so that PlaceCells locates the cell on
  // the very grid it divides the sheet by.
  CellOfPage(pMain->Nup.wOrder, m_nCellIndex, nColumns, nRows, &nColumn, nullptr);
  return nColumn;
}

INT CSheetPlacement::CellRow(INT nColumns, INT nRows) {
  const PDMAIN* pMain = Main();
  if (!pMain || IsBookletModeOne(*pMain)) return 0;
  INT nRow = 0;
  CellOfPage(pMain->Nup.wOrder, m_nCellIndex, nColumns, nRows, nullptr, &nRow);
  return nRow;
}

INT CSheetPlacement::GetCellColumn() { return CellColumn(GetGridColumns(), GetGridRows()); }
INT CSheetPlacement::GetCellRow() { return CellRow(GetGridColumns(), GetGridRows()); }

// Ties the destination to the sheet's paper when a later cell brings a page of another size.
// m_nPrevPaperSize was stored at the sheet's first cell. With the bit cleared, FitZoomChecked
// keeps this destination and computes a true zoom from the page's paper to the sheet's; an unknown
// paper changes nothing.
void CSheetPlacement::ResyncPrintSize() {
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  PDMAIN* pMain = Main();
  if (!pPd || !pMain || !(pMain->dwPrintSize & kPrintSizeFollowsPaper)) return;
  const INT n = CPrinterData::FindPaperRecordIndex(pPd, static_cast<WORD>(m_nPrevPaperSize));
  if (n < 0) return;
  pMain->Paper.wDestPaperSizeIdx = static_cast<WORD>(n);
  pMain->dwPrintSize &= ~kPrintSizeFollowsPaper;
}

// ---- Page cycle ------------------------------------------------------------------------

void CSheetPlacement::DevModeChanged(LONG lPrintableWidth, LONG lPrintableHeight) {
  PDMAIN* pMain = Main();
  DEVMODEW* pDm = DevMode();
  if (!pMain || !pDm) return;
  // Taken before the early returns below, because step 9 of PlacePage needs both values:
  // ResyncPrintSize may clear the bit and FitZoomChecked may overwrite the zoom while the cells of
  // a sheet are placed.
  m_bRefitNup = (pMain->dwPrintSize & kPrintSizeFollowsPaper) != 0;
  m_fNupZoom = pMain->fEffectiveScale;

  DWORD* pState = m_pJob->GetPageState();
  if (!pState) return;
  if (pDm->dmOrientation == m_nLastOrientation && lPrintableWidth == m_nLastPrintableWidth &&
      lPrintableHeight == m_nLastPrintableHeight)
    return;
  const bool bSheetEnds = (*pState & kStateSheetEnds) != 0;
  const INT nPages = ::PagesPerSheet(*pMain);
  // A new sheet starts only where the old one is full: with 4 pages per sheet that is page 4, 8
  // and so on. A change in mid-sheet is not remembered, so it is still seen as a change on a later
  // call.
  if ((bSheetEnds && IsBookletModeOne(*pMain)) || (bSheetEnds && m_pJob->GetPageNumber() % nPages == 0)) {
    m_nLastOrientation = pDm->dmOrientation;
    m_nLastPrintableWidth = lPrintableWidth;
    m_nLastPrintableHeight = lPrintableHeight;
    *pState = (*pState | kStateSheetStarts) & ~(kStateRasterPending | kStateBreakPending);
  }
}

void CSheetPlacement::PageEnded() {
  if (m_nPageNumber < std::numeric_limits<INT>::max()) ++m_nPageNumber;
  m_bNewSheetOrientation = false;
  if (IsNup()) {
    const INT n = PagesPerSheet(*Main());
    // With 4 pages per sheet the index runs 0, 1, 2, 3, 0. The comparison is >= rather than ==, so
    // an index left over from a larger page count also returns to 0.
    m_nCellIndex = m_nCellIndex + 1 >= n ? 0 : m_nCellIndex + 1;
  }
}

namespace {
// One more sheet side; the counter stops short of overflowing.
void AddSide(INT& n) {
  if (n < std::numeric_limits<INT>::max()) ++n;
}
}  // namespace

// Steps 5a to 5f: the side of the sheet this page falls on.
void CSheetPlacement::CountSides(DWORD dwFlags) {
  PDMAIN* pMain = Main();
  DEVMODEW* pDm = DevMode();
  // Neither the job nor the printer data is tested here; PlacePage has returned already when one
  // of them is missing.
  CApiPrinterData* pPd = m_pJob->GetPrinterData();
  // The count is compared with this further down. Target 1 reserves an extra side after the first
  // one; target 0 does not match once a side has been counted.
  const INT target = (dwFlags & kDescriptorSkipFirst) && !(dwFlags & kDescriptorSkipCancel) ? 1 : 0;
  const bool bReverseDuplex =
      pMain && (pMain->dwFlags & kMainReverseOrder) && (pMain->Duplex.wFlags & kMainDuplexOn);

  if (pDm && pMain) {
    const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
    const BYTE bPdl = pSetup ? pSetup->bPdlId : 0;
    // Single pages compare media type and paper size, N-up sheets the paper size alone and just at
    // their first cell. The first page seen merely records its values.
    if (!IsNup() && bPdl != kPdlClassNoMediaCheck) {
      if (!m_bMediaSeen) {
        m_nPrevMediaType = static_cast<INT>(pDm->dmMediaType);
        m_nPrevMediaSize = pDm->dmPaperSize;
        m_bMediaSeen = true;
      } else if (m_nPrevMediaType != static_cast<INT>(pDm->dmMediaType) || m_nPrevMediaSize != pDm->dmPaperSize) {
        // In normal order sheets begin on odd sides: count 3 is raised to 4 here, and the regular
        // increment makes this page side 5. In reverse duplex they begin on even sides: 2 becomes
        // 3, then 4.
        m_nPrevMediaType = static_cast<INT>(pDm->dmMediaType);
        m_nPrevMediaSize = pDm->dmPaperSize;
        // The page starts the next sheet: the rest of this one stays empty.
        if (!bReverseDuplex ? (m_nSideCount % 2 != 0) : (m_nSideCount % 2 == 0)) AddSide(m_nSideCount);
      }
    } else if (IsNupFirstCell()) {
      if (!m_bMediaSeen) {
        m_nPrevMediaSize = pDm->dmPaperSize;
        m_bMediaSeen = true;
      } else if (m_nPrevMediaSize != pDm->dmPaperSize) {
        m_nPrevMediaSize = pDm->dmPaperSize;
        const LONGLONG n = PagesPerSheet(*pMain);
        // The number of the N-up side since the last restart. With 4 pages per side and a restart
        // value of 0, page 5 gives (5 - 0 - 1) / 4 + 1 = 2. An even side in duplex would be a
        // back, so the restart value moves to 4 and page 5 counts as the first page of a front.
        const LONGLONG k = (static_cast<LONGLONG>(m_nPageNumber) - m_nNupSizeChangePage - 1) / n + 1;
        if ((pMain->Duplex.wFlags & kMainDuplexOn) && k % 2 == 0) m_nNupSizeChangePage = m_nPageNumber - 1;
      }
    }
  }

  AddSide(m_nSideCount);
  // The flag was set by an earlier page; the side it stands for is counted only now, when another
  // page follows.
  if (m_bExtraSide) {
    AddSide(m_nSideCount);
    m_bExtraSide = false;
  }
  // A break or a tab page, each only together with the break-kind bit, or the skipped first side,
  // reserves a side for the next page.
  if (((dwFlags & kDescriptorBreak) && (dwFlags & kDescriptorBreakKind)) ||
      ((dwFlags & kDescriptorTabPage) && (dwFlags & kDescriptorBreakKind)) || m_nSideCount == target)
    m_bExtraSide = true;
  // Reverse duplex begins its sheets on even sides, so the first page moves to side 2. This comes
  // after the target test, which has to see the count of 1.
  if (m_nSideCount == 1 && bReverseDuplex) m_nSideCount = 2;
}

// ---- Geometry ---------------------------------------------------------------------------

bool CSheetPlacement::FitZoomChecked() {
  // Computes how many percent of the source's printable area fit into the destination's, less the
  // gutters, and stores the result in pdMain. False means a zero source size or a percentage out
  // of range; absent data returns true, as there is nothing to fit. Nothing of the zoom is written
  // before the checks have passed.
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  PDMAIN* pMain = Main();
  if (!pPd || !pMain) return true;
  if (pMain->dwPrintSize & kPrintSizeFollowsPaper) {
    pMain->Paper.wDestPaperSizeIdx = pMain->Paper.wPaperSizeIdx;
    // With source and destination the same, only a gutter on a one-up sheet can still demand a
    // reduction, so the stored zoom stays as it is otherwise.
    if ((pMain->Binding.dGutter == 0.0 && pMain->Binding.dGutterY == 0.0) || IsNup()) return true;
  }
  const ModelDataRecord* pDest = pPd->GetDestMediaSize();
  const ModelDataRecord* pSource = pPd->GetSourceMediaSize();
  const DEVMODEW* pDm = DevMode();
  if (!pDest || !pSource || !pDm) return true;
  LONG gx = 0, gy = 0;
  if (!IsNup() && IsReduceToFit()) {
    gx = GutterDots(pMain->Binding.dGutter, pDm->dmPrintQuality);
    gy = GutterDots(pMain->Binding.dGutterY, pDm->dmPrintQuality);
    // At 1200 dpi the gutter dots are halved before they are subtracted from the record's sizes:
    // half an inch is 600 dots and takes off 300.
    if (pDm->dmPrintQuality == 1200) {
      gx /= 2;
      gy /= 2;
    }
  }
  // PlacePage clears this flag in step 7, so its first fit runs uncrossed. Only the refit after
  // the binding side is known subtracts the gutters from the other axes.
  if (m_bGutterCrossed) std::swap(gx, gy);
  const DWORD dwAt = pDm->dmOrientation == 1 ? kPrintablePortrait : kPrintableLandscape;
  const WORD wSrcW = Word(pSource, dwAt), wSrcH = Word(pSource, dwAt + 2);
  if (wSrcW == 0 || wSrcH == 0) return false;
  const float fx = static_cast<float>(static_cast<LONG>(Word(pDest, dwAt)) - gx) / wSrcW * 100.0f;
  const float fy = static_cast<float>(static_cast<LONG>(Word(pDest, dwAt + 2)) - gy) / wSrcH * 100.0f;
  Calc c;
  const LONG px = c.L(fx);
  const LONG py = c.L(fy);
  if (!c.ok) return false;
  // Clears the two 12-bit percentage fields, bits 7-18 and 19-30, and keeps bits 0-6 and bit 31.
  // Fits of 50 and 60 percent are stored as 50 << 7 and 60 << 19.
  const DWORD dwKeep = pMain->dwPrintSize & ~((0xFFFu << 7) | (0xFFFu << 19));
  pMain->dwPrintSize = dwKeep | ((static_cast<DWORD>(px) & 0xFFF) << 7) | ((static_cast<DWORD>(py) & 0xFFF) << 19);
  // The smaller percentage wins so that both sides fit. With 80 and 90 percent and a user scale of
  // 50, the effective scale is 80 * 50 / 10000 = 0.4.
  const LONG m = px < py ? px : py;
  pMain->fEffectiveScale = static_cast<FLOAT>(m) * pMain->Scale.wScalePercent / 10000.0f;
  // A computed fit discards the user's centre offsets, which PlacePage reads later as the page's
  // starting position.
  pMain->fCenterOffsetX = 0.0f;
  pMain->fCenterOffsetY = 0.0f;
  return true;
}

void CSheetPlacement::FitZoom() { FitZoomChecked(); }

bool CSheetPlacement::GetSourceSizesDevUnits(SIZEL* pPaper, SIZEL* pPrintable) {
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDm = DevMode();
  if (!pPd || !pDm || !pPaper || !pPrintable) return false;
  const ModelDataRecord* pRec = pPd->GetSourceMediaSize();
  const INT d = pDm->dmPrintQuality;
  const INT base = Word(pPd->GetModelHeader(), kHeaderBaseResolution);
  if (!pRec || d <= 0 || base <= 0) return false;
  const bool bPortrait = pDm->dmOrientation == 1;
  const INT w = Word(pRec, kPaperWidth), h = Word(pRec, kPaperLength);
  const DWORD dwAt = bPortrait ? kPrintablePortrait : kPrintableLandscape;
  // Both factors are at most 65535 and 32767: every product fits 32 bits.
  pPaper->cx = MulDiv(bPortrait ? w : h, d, 254);
  pPaper->cy = MulDiv(bPortrait ? h : w, d, 254);
  pPrintable->cx = MulDiv(Word(pRec, dwAt), d, base);
  pPrintable->cy = MulDiv(Word(pRec, dwAt + 2), d, base);
  return true;
}

// Returns false only when the source record has a printable side of zero. Absent data, no gutter
// or no record leave the factor at 1.0 and count as success.
bool CSheetPlacement::GutterReductionChecked(double* pR) {
  *pR = 1.0;
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const PDMAIN* pMain = Main();
  const DEVMODEW* pDm = DevMode();
  if (!pPd || !pMain || !pDm) return true;
  if (pMain->Binding.dGutter == 0.0 && pMain->Binding.dGutterY == 0.0) return true;
  LONG gx = 0, gy = 0;
  if (!IsNup() && IsReduceToFit()) {
    gx = GutterDots(pMain->Binding.dGutter, pDm->dmPrintQuality);
    gy = GutterDots(pMain->Binding.dGutterY, pDm->dmPrintQuality);
  }
  const ModelDataRecord* pRec = pPd->GetSourceMediaSize();
  if (!pRec) return true;
  const DWORD dwAt = pDm->dmOrientation == 1 ? kPrintablePortrait : kPrintableLandscape;
  Calc c;
  const LONG width = c.Size(Word(pRec, dwAt));
  const LONG length = c.Size(Word(pRec, dwAt + 2));
  if (!c.ok) return false;
  const double ry = 1.0 - gy / length;
  const double rx = 1.0 - gx / width;
  *pR = ry <= rx ? ry : rx;
  return true;
}

double CSheetPlacement::GetGutterReduction() {
  double r = 1.0;
  return GutterReductionChecked(&r) ? r : 1.0;
}

// Finds the largest box inside w by h that has the page's own width-to-length ratio. For a ratio
// of 0.75, a 4000 by 4000 area gives 3000 by 4000, and a 3000 by 6000 area gives 3000 by 4000. The
// outputs may be written even when the final check fails, so callers use local variables.
bool CSheetPlacement::FitAspectChecked(const PageTransform& t, double w, double h, double* pA, double* pB) {
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const PDMAIN* pMain = Main();
  const DEVMODEW* pDm = DevMode();
  if (!pPd || !pMain || !pDm) return false;
  // An index at or past the record count names no record, so the custom size stands in if both its
  // sides are set. Only the ratio is used, so its units need not match those of the records.
  const bool bCustom = pMain->Paper.wPaperSizeIdx >= pPd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) &&
                       pMain->CustomPaper.dwWidth != 0 && pMain->CustomPaper.dwLength != 0;
  const ModelDataRecord* pRec = pPd->GetSourceMediaSize();
  if (!bCustom && !pRec) return false;
  const double cw = pMain->CustomPaper.dwWidth, cl = pMain->CustomPaper.dwLength;
  const bool bTurned = (t.dwFlags & kPageTransformCapture) != 0;
  const bool bPortrait = pDm->dmOrientation == 1;
  double num = 0, den = 0;
  // Four cases choose the ratio; a turned page inverts it. A portrait record of 4800 by 6800 gives
  // 4800 / 6800, turned 6800 / 4800. With bNo1200Dpi an unturned landscape page uses the portrait
  // figures.
  if (!bTurned && (bPortrait || pMain->bNo1200Dpi)) {
    num = bCustom ? cw : Word(pRec, kPrintablePortrait);
    den = bCustom ? cl : Word(pRec, kPrintablePortrait + 2);
  } else if (!bTurned) {
    num = bCustom ? cl : Word(pRec, kPrintableLandscape);
    den = bCustom ? cw : Word(pRec, kPrintableLandscape + 2);
  } else if (bPortrait) {
    num = bCustom ? cl : Word(pRec, kPrintablePortrait + 2);
    den = bCustom ? cw : Word(pRec, kPrintablePortrait);
  } else {
    num = bCustom ? cw : Word(pRec, kPrintableLandscape + 2);
    den = bCustom ? cl : Word(pRec, kPrintableLandscape);
  }
  // A page without a ratio, or a box without area, has no fitted box.
  if (!(num > 0.0) || !(den > 0.0) || !(h != 0.0)) return false;
  Calc c;
  const double q = c.Q(num, den);
  const double tq = c.Q(w, h);
  if (!c.ok) return false;
  // tq is the area's ratio. An area narrower than the page is limited by its width, a wider one by
  // its height.
  if (q == tq) {
    *pA = w;
    *pB = h;
  } else if (tq <= q) {
    *pA = w;
    *pB = w / q;
  } else {
    *pA = h * q;
    *pB = h;
  }
  // Dividing by a tiny ratio, or multiplying by a huge one, can overflow to infinity, hence the
  // test of the results.
  return std::isfinite(*pA) && std::isfinite(*pB);
}

bool CSheetPlacement::FitAspect(double w, double h, double* pA, double* pB) {
  PageTransform* pT = m_pJob ? m_pJob->GetPageTransform() : nullptr;
  // Without a transform the page counts as not turned. The caller's values are written only on
  // success.
  PageTransform none{};
  double a = 0, b = 0;
  if (!pA || !pB || !FitAspectChecked(pT ? *pT : none, w, h, &a, &b)) return false;
  *pA = a;
  *pB = b;
  return true;
}

// Moves the offset by half of what the fitted box leaves free: 4000 dots of width and a box of
// 3000 add 500. Nothing moves when the destination follows or equals the source paper, and that
// counts as success.
bool CSheetPlacement::CentreChecked(SIZEL printable, PageTransform* pT) {
  const PDMAIN* pMain = Main();
  if (!pMain || (pMain->dwPrintSize & kPrintSizeFollowsPaper) ||
      pMain->Paper.wDestPaperSizeIdx == pMain->Paper.wPaperSizeIdx)
    return true;
  double a = 0, b = 0;
  if (!FitAspectChecked(*pT, printable.cx, printable.cy, &a, &b)) return false;
  Calc c;
  const LONG x = c.L(pT->lOffsetX + (printable.cx - a) / 2);
  const LONG y = c.L(pT->lOffsetY + (printable.cy - b) / 2);
  if (!c.ok) return false;
  pT->lOffsetX = x;
  pT->lOffsetY = y;
  // The flag has to mirror the offsets, so it is cleared when both came out as zero, not merely
  // left alone.
  pT->dwFlags = (x != 0 || y != 0) ? pT->dwFlags | kPageTransformOffset : pT->dwFlags & ~kPageTransformOffset;
  return true;
}

void CSheetPlacement::CentreConvertedPage(SIZEL printable, PageTransform* pTransform) {
  if (!pTransform) return;
  PageTransform t = *pTransform;
  if (CentreChecked(printable, &t)) *pTransform = t;
}

// Places the page when it has the sheet to itself. It changes the transform it is given before
// later checks can fail, so callers pass a copy and take it over only on success; the members are
// written last.
bool CSheetPlacement::PlaceOneCell(SIZEL paper, SIZEL printable, PageTransform* pT) {
  const PDMAIN* pMain = Main();
  if (!pMain) return false;
  if (!CentreChecked(printable, pT)) return false;
  Calc c;
  const double x = pT->lOffsetX, y = pT->lOffsetY, s = pT->fScale;
  // The whole paper at the transform's scale, measured from the page's offset. The half added
  // before truncation rounds positive values to nearest.
  const RECT placed{pT->lOffsetX, pT->lOffsetY, c.L(x + paper.cx * s + 0.5), c.L(y + paper.cy * s + 0.5)};
  double r = 1.0;
  if (!GutterReductionChecked(&r)) return false;
  const double pct = pMain->Scale.wScalePercent;
  RECT rc{pT->lOffsetX, pT->lOffsetY, 0, 0};
  // The content rectangle uses the user's percentage and the gutter factor, not the transform's
  // scale. When the papers differ, the fitted box replaces the printable area, so the content
  // keeps the page's proportions.
  if (pMain->Paper.wDestPaperSizeIdx == pMain->Paper.wPaperSizeIdx) {
    rc.right = c.L(x + printable.cx * pct * r * 0.01);
    rc.bottom = c.L(y + printable.cy * pct * r * 0.01);
  } else {
    double a = 0, b = 0;
    if (!FitAspectChecked(*pT, printable.cx, printable.cy, &a, &b)) return false;
    rc.right = c.L(x + a * pct * r * 0.01);
    rc.bottom = c.L(y + b * pct * r * 0.01);
  }
  if (!c.ok) return false;
  m_rcPlacedPage = placed;
  m_PagePlacement.rc = rc;
  m_PagePlacement.fScale = pT->fScale;
  return true;
}

bool CSheetPlacement::PlaceBookletHalf(SIZEL paper, bool bChanged, SHORT sOrient, PageTransform* pT, SIZEL printable,
                                       INT ci, INT ri) {
  const PDMAIN* pMain = Main();
  const DEVMODEW* pDm = DevMode();
  const DWORD* pState = m_pJob->GetPageState();
  SIZEL srcPaper{}, srcPrint{};
  if (!pMain || !pDm || !GetSourceSizesDevUnits(&srcPaper, &srcPrint)) return false;
  Calc c;
  // Half the difference between paper and printable area is taken as the margin of one edge. A
  // paper 10000 wide with 9600 printable gives 200, and on a portrait sheet each half is then 9600
  // / 2 - 200 = 4600 wide.
  const LONG dx = c.Div(static_cast<LONGLONG>(paper.cx) - printable.cx, 2);
  const LONG dy = c.Div(static_cast<LONGLONG>(paper.cy) - printable.cy, 2);
  const DWORD dwSheet = pState ? (*pState & kStateOrientationMask) >> kStateOrientationShift : 0;
  LONGLONG halfW = printable.cx, halfH = printable.cy;
  if (dwSheet == 1)
    halfW = printable.cx / 2 - static_cast<LONGLONG>(dx);
  else
    halfH = printable.cy / 2 - static_cast<LONGLONG>(dy);
  // A page turned against the sheet exchanges its source sides. The smaller of the two scales is
  // used, so the page fits its half in both directions.
  const float fx = static_cast<float>(c.Q(static_cast<double>(halfW), c.Size(bChanged ? srcPrint.cy : srcPrint.cx)));
  const float fy = static_cast<float>(c.Q(static_cast<double>(halfH), c.Size(bChanged ? srcPrint.cx : srcPrint.cy)));
  if (!c.ok) return false;
  const float s = fx < fy ? fx : fy;
  const double pwD = bChanged ? srcPaper.cy : srcPaper.cx, phD = bChanged ? srcPaper.cx : srcPaper.cy;
  const double qwD = bChanged ? srcPrint.cy : srcPrint.cx, qhD = bChanged ? srcPrint.cx : srcPrint.cy;
  const LONG pw = c.L(pwD * s + 0.5), ph = c.L(phD * s + 0.5);
  const LONG qw = c.L(qwD * s + 0.5), qh = c.L(qhD * s + 0.5);
  // The second half starts at the middle of the paper, not of the printable area: cell 1 on a
  // width of 10000 starts at 5000.
  LONGLONG x = static_cast<LONGLONG>(ci) * paper.cx / 2;
  LONGLONG y = static_cast<LONGLONG>(ri) * paper.cy / 2;
  // A turned page is anchored one page width (portrait) or height further on. The content
  // rectangle below takes the same amount off again, so it begins at the near corner of the half.
  if (bChanged) {
    if (pDm->dmOrientation == 1)
      x += qw;
    else
      y += qh;
  }
  // The tighter axis fills its half; the space left on the other one is split evenly.
  if (fx <= fy)
    y += (halfH - qh) / 2;
  else
    x += (halfW - qw) / 2;
  const LONG lx = c.L64(x), ly = c.L64(y);
  const RECT placed{lx, ly, c.L64(x + pw), c.L64(y + ph)};
  double a = 0, b = 0;
  if (!c.ok || !FitAspectChecked(*pT, pw, ph, &a, &b)) return false;
  LONGLONG left = lx, top = ly;
  if (bChanged) {
    if (sOrient == 2)
      top -= qh;
    else
      left -= qw;
  }
  const double pct = pMain->Scale.wScalePercent;
  const RECT rc{c.L64(left), c.L64(top), c.L(left + a * pct * 0.01), c.L(top + b * pct * 0.01)};
  if (!c.ok) return false;
  // Everything that can fail lies above, so transform and rectangles change together or not at
  // all.
  pT->fScale = s;
  pT->dwFlags = s != 1.0f ? pT->dwFlags | kPageTransformScale : pT->dwFlags & ~kPageTransformScale;
  pT->lOffsetX = lx;
  pT->lOffsetY = ly;
  pT->dwFlags = (lx != 0 || ly != 0) ? pT->dwFlags | kPageTransformOffset : pT->dwFlags & ~kPageTransformOffset;
  m_rcPlacedPage = placed;
  m_PagePlacement.rc = rc;
  m_PagePlacement.fScale = s;
  return true;
}

bool CSheetPlacement::PlaceCells(SIZEL paper, bool bNup, bool bChanged, bool bTurned, LONG lGL, LONG lGS,
                                 SHORT sOrient, PageTransform* pT, SIZEL printable, INT nColumns, INT nRows) {
  // Places a page in one cell of an N-up sheet. It alters page state, DEVMODE and pdMain before
  // its checks are done, so PlacePage's failure path must restore the orientation and the turned
  // bit. The transform and rectangles are written at the end.
  CApiPrinterData* pPd = m_pJob->GetPrinterData();
  PDMAIN* pMain = Main();
  DEVMODEW* pDm = DevMode();
  if (!pPd || !pMain || !pDm) return false;
  // The gutter rules read the orientation the page is placed in.
  const gutter::Inputs in = gutter::ReadInputs(*pMain, ModelCaps210(), m_pJob->IsModelListedPaper(), pDm->dmOrientation);

  // The cell of the grid the caller places on.
  const INT ci = CellColumn(nColumns, nRows), ri = CellRow(nColumns, nRows);
  POINTL off{};
  pPd->GetPrintableOffsetDevUnits(&off, 0);
  const INT n = PagesPerSheet(*pMain);

  if (bNup) {
    if (DWORD* pState = m_pJob->GetPageState()) {
      // With 4 pages per sheet, cell 0 marks the start, cell 3 the end, and cells 1 and 2 clear
      // both marks.
      const INT cell = m_nCellIndex % n;
      if (cell == 0)
        *pState = (*pState & ~kStateSheetEnds) | kStateSheetStarts;
      else if (cell == n - 1)
        *pState = (*pState | kStateSheetEnds) & ~kStateSheetStarts;
      else
        *pState &= ~(kStateSheetEnds | kStateSheetStarts);
    }
    // Ends the loan of the sheet's orientation made in step 13. It must follow the reading of the
    // gutter inputs, and precede GetSourceSizesDevUnits below, which needs the page's own
    // orientation.
    if (bChanged) pDm->dmOrientation = sOrient;
    if (bTurned) pMain->Nup.dwFlags |= kNupSheetTurned;
  }
  const SIZEL sheetPaper = paper;
  // The unswapped size is kept because a booklet half is measured on the sheet as it lies, while
  // the cell scale needs the turned page.
  if (pMain->Nup.dwFlags & kNupSheetTurned) std::swap(paper.cx, paper.cy);

  if ((pMain->Booklet.wFlags & kMainBookletOn) && !IsBookletModeOne(*pMain))
    return PlaceBookletHalf(sheetPaper, bChanged, sOrient, pT, printable, ci, ri);

  Calc c;
  const bool bFit = IsReduceToFit();
  const LONGLONG gx = bFit ? lGL : 0, gy = bFit ? lGS : 0;
  const double availW = static_cast<double>(printable.cx) - gx, availH = static_cast<double>(printable.cy) - gy;
  // Available width over paper width, shared among the columns: 4800 dots for a 5000-dot paper in
  // 2 columns give 0.48. The smaller axis scale is kept, and the other axis has space left over.
  const float sx = static_cast<float>(c.Q(c.Q(availW, c.Size(paper.cx)), nColumns));
  const float sy = static_cast<float>(c.Q(c.Q(availH, c.Size(paper.cy)), nRows));
  if (!c.ok) return false;
  const float s = sx <= sy ? sx : sy;
  // The scaled printable offset plus this cell's share of the unused width. Of 200 unused dots in
  // 2 columns, column 0 moves by 50 and column 1 by 150, which centres the page in its slot.
  const LONG ox = c.L(c.L(off.x * static_cast<double>(s) + 0.5) +
                      (availW - static_cast<double>(s) * paper.cx * nColumns) * (ci + 0.5) / nColumns);
  const LONG oy = c.L(c.L(off.y * static_cast<double>(s) + 0.5) +
                      (availH - static_cast<double>(s) * paper.cy * nRows) * (ri + 0.5) / nRows);
  const LONG pw = c.L(paper.cx * static_cast<double>(s) + 0.5);
  const LONG ph = c.L(paper.cy * static_cast<double>(s) + 0.5);
  if (!c.ok) return false;

  double x = pT->lOffsetX, y = pT->lOffsetY;
  DWORD dwFlags = pT->dwFlags;
  if (!(pMain->dwPrintSize & kPrintSizeFollowsPaper)) {
    double w = printable.cx, h = printable.cy;
    // The area has to be turned along with the paper, or the box would be fitted to the wrong
    // ratio.
    if ((pMain->Nup.dwFlags & kNupSheetTurned) && !IsBookletModeOne(*pMain)) std::swap(w, h);
    double a = 0, b = 0;
    if (!FitAspectChecked(*pT, w, h, &a, &b)) return false;
    x = c.L((x + (w - a) / 2) * s);
    y = c.L((y + (h - b) / 2) * s);
    dwFlags = (x != 0 || y != 0) ? dwFlags | kPageTransformOffset : dwFlags & ~kPageTransformOffset;
  }
  LONGLONG lx = c.L(x + static_cast<double>(ci) * pw + ox + 0.5);
  LONGLONG ly = c.L(y + static_cast<double>(ri) * ph + oy + 0.5);
  if (bChanged) {
    SIZEL srcPaper{}, srcPrint{};
    if (!GetSourceSizesDevUnits(&srcPaper, &srcPrint)) return false;
    // Both factors count here: pT->fScale is still the page's zoom alone, as the combined scale is
    // stored only at the end. A turned page moves by its scaled extent along the sheet's axis.
    const LONG ex = c.L(srcPrint.cx * static_cast<double>(s) * pT->fScale + 0.5);
    const LONG ey = c.L(srcPrint.cy * static_cast<double>(s) * pT->fScale + 0.5);
    if (sOrient == 1)
      lx += ey;
    else
      ly += ex;
  }
  LONG gX = 0, gY = 0;
  // The gutter goes to one side or the other depending on whether this is a front or back, which
  // IsBackSheet derives from the page number and the restart value kept by CountSides.
  if (lGL != 0 || lGS != 0) {
    const bool bBack = gutter::IsBackSheet(m_nPageNumber, m_nNupSizeChangePage, n,
                                           static_cast<INT>(m_pJob->GetDocumentValue()), in);
    const gutter::Offset go = gutter::NupOffset(in, bBack, m_bNupGutterCrossed, gutter::Widths{lGL, lGS});
    gX = go.dx;
    gY = go.dy;
    lx += gX;
    ly += gY;
  }
  // The page's zoom and the cell's scale multiply: a zoom of 0.5 in a cell of 0.48 draws at 0.24.
  const FLOAT fScale = c.Scale(static_cast<double>(pT->fScale) * s);
  const LONG fx = c.L64(lx), fy = c.L64(ly);
  if (!c.ok) return false;
  dwFlags = fScale != 1.0f ? dwFlags | kPageTransformScale : dwFlags & ~kPageTransformScale;
  dwFlags = (fx != 0 || fy != 0) ? dwFlags | kPageTransformOffset : dwFlags & ~kPageTransformOffset;

  // The cells, 25 dots apart.
  LONGLONG aw = static_cast<LONGLONG>(printable.cx) - kCellGap * (nColumns - 1) - 2;
  LONGLONG ah = static_cast<LONGLONG>(printable.cy) - kCellGap * (nRows - 1) - 2;
  if (bFit) {
    aw -= lGL;
    ah -= lGS;
  }
  // For 4800 printable dots, 2 columns and no gutter, 4800 - 25 - 2 = 4773 is shared and each cell
  // gets 2386. Column 1 starts at 2386 + 25 = 2411.
  const LONGLONG cw = aw / nColumns, ch = ah / nRows;
  const LONGLONG cellLeft = ci * cw + gX + kCellGap * ci, cellTop = ri * ch + gY + kCellGap * ri;
  const RECT placed{c.L64(cellLeft), c.L64(cellTop), c.L64(cellLeft + cw), c.L64(cellTop + ch)};
  LONGLONG x0 = fx, y0 = fy;
  if (bChanged) {
    if (sOrient == 2)
      y0 -= ph;
    else
      x0 -= pw;
  }
  // Mirrors the page's inset from the near edge onto the far edge: a page 30 dots inside a
  // 2386-dot cell gets a content width of 2386 - 60 = 2326.
  const RECT rc{c.L64(x0), c.L64(y0), c.L64(x0 + (cw - 2 * (x0 - cellLeft))), c.L64(y0 + (ch - 2 * (y0 - cellTop)))};
  if (!c.ok) return false;
  pT->dwFlags = dwFlags;
  pT->fScale = fScale;
  pT->lOffsetX = fx;
  pT->lOffsetY = fy;
  m_rcPlacedPage = placed;
  m_PagePlacement.rc = rc;
  m_PagePlacement.fScale = fScale;
  return true;
}

// Works on a copy of the transform, so the caller's stays untouched when a step fails; no result
// reports that. Grid counts below 1 are raised to 1 because they become divisors.
void CSheetPlacement::ComputePlacement(SIZEL paper, bool bNup, bool bChanged, bool bTurned, LONG lGL, LONG lGS,
                                       SHORT sOrient, PageTransform* pTransform, SIZEL printable, INT nColumns,
                                       INT nRows) {
  if (!pTransform || !m_pJob) return;
  PageTransform t = *pTransform;
  if (nColumns < 1) nColumns = 1;
  if (nRows < 1) nRows = 1;
  const bool bOk = (nColumns == 1 && nRows == 1)
                       ? PlaceOneCell(paper, printable, &t)
                       : PlaceCells(paper, bNup, bChanged, bTurned, lGL, lGS, sOrient, &t, printable, nColumns, nRows);
  if (bOk) *pTransform = t;
}

bool CSheetPlacement::PlaceFullBleed(PageTransform* pT, bool bHalf) {
  CApiPrinterData* pPd = m_pJob->GetPrinterData();
  const DEVMODEW* pDm = DevMode();
  const ModelDataRecord* pSrc = pPd->GetSourceMediaSize();
  const ModelDataRecord* pDst = pPd->GetDestMediaSize();
  if (!pDm || !pSrc || !pDst || pDm->dmPrintQuality <= 0) return false;
  // Full bleed ignores the fit zoom and the user's scale; the page is drawn at full size, or at
  // half for the reduced preview.
  const float s = bHalf ? 0.5f : 1.0f;
  const double q = pDm->dmPrintQuality;
  float w = static_cast<float>(Word(pSrc, kPaperWidth) * q / 254.0) * s;
  float h = static_cast<float>(Word(pSrc, kPaperLength) * q / 254.0) * s;
  const bool bLandscape = pDm->dmOrientation != 1;
  if (bLandscape) std::swap(w, h);
  const float mx = static_cast<float>(Word(pDst, kPaperLeft) * q / 254.0);
  const float my = static_cast<float>(Word(pDst, kPaperTop) * q / 254.0);
  // Half the difference of the papers, in tenths of a millimetre, centres the page on the
  // destination. A 2100 source on 2200 gives 50, or 118.1 dots at 600 dpi; less a left value of 30
  // (70.9 dots) the offset is 47. Equal papers give a negative offset, so the page reaches past
  // the printable edge.
  const LONG dw = (static_cast<LONG>(Word(pDst, kPaperWidth)) - Word(pSrc, kPaperWidth)) / 2;
  const LONG dl = (static_cast<LONG>(Word(pDst, kPaperLength)) - Word(pSrc, kPaperLength)) / 2;
  Calc c;
  LONG x = c.L((dw * q / 254.0 - mx) * s);
  LONG y = c.L((dl * q / 254.0 - my) * s);
  // The records describe the paper in portrait, so a landscape page exchanges the offsets just as
  // it exchanged width and height.
  if (bLandscape) std::swap(x, y);
  const RECT rc{x, y, c.L(x + static_cast<double>(w)), c.L(y + static_cast<double>(h))};
  if (!c.ok) return false;
  pT->fScale = s;
  pT->dwFlags |= kPageTransformScale | kPageTransformOffset;
  pT->lOffsetX = x;
  pT->lOffsetY = y;
  m_rcPlacedPage = rc;
  m_PagePlacement.rc = rc;
  m_PagePlacement.fScale = s;
  return true;
}

bool CSheetPlacement::ShiftForTab(PageTransform* pT, CApiObjBitmap* pPageBitmap, bool bHalf) {
  CApiPrinterData* pPd = m_pJob->GetPrinterData();
  const PDMAIN* pMain = Main();
  const DEVMODEW* pDm = DevMode();
  if (!pMain || !pDm || pDm->dmPrintQuality <= 0) return false;
  const LONGLONG q = pDm->dmPrintQuality;
  const auto& tab = pMain->TabPrintSettings;
  Calc c;
  // The shift is multiplied by 10 to get tenths of a millimetre, then converted to dots: 12.7 at
  // 600 dpi gives 300. It counts only when the document itself goes on the tab.
  const LONG ext = tab.bDocumentOnTab ? c.L(static_cast<double>(tab.fTabShift) * 10 * q / 254) : 0;
  // Tenths of a millimetre.
  const LONG width = tab.nPaperKind == 1 ? static_cast<SHORT>(c.L(static_cast<double>(tab.fExtension) * 10))
                                         : TabWidthOfKind(tab.nPaperKind);
  if (!c.ok) return false;
  const bool bPortrait = pDm->dmOrientation == 1;

  if (pPageBitmap) {
    const bool bLetterBase = IsLetterBaseTab(tab.nPaperKind, tab.sBase);
    // 1 and 9 are the Windows paper codes for Letter and A4, the body sheet to which the tab's
    // width is added.
    const INT n = CPrinterData::FindPaperRecordIndex(pPd, bLetterBase ? 1 : 9);
    const ModelDataRecord* pRec = n >= 0 ? pPd->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(n)) : nullptr;
    BITMAPINFOHEADER* pInfo = pPageBitmap->GetBitmapInfo();
    if (pRec && pInfo) {
      // The record's dots are scaled from 600 to the print quality, so they double at 1200. The
      // tab then widens a portrait page and lengthens a landscape one.
      LONGLONG w = Word(pRec, kPrintablePortrait) * q / 600;
      LONGLONG h = Word(pRec, kPrintablePortrait + 2) * q / 600;
      const LONGLONG add = width * q / 254;
      if (bPortrait)
        w += add;
      else
        h += add;
      if (bHalf) {
        w /= 2;
        h /= 2;
      }
      const LONG lw = c.L64(w), lh = c.L64(h);
      if (!c.ok) return false;
      if (pInfo->biWidth != lw || pInfo->biHeight != lh)
        pPageBitmap->ResetFormat(lw, lh, pInfo->biBitCount, pInfo->biPlanes);
      pPageBitmap->CreateDIB(nullptr);
    }
  }

  const LONGLONG t = width * q / 254;
  LONGLONG x = pT->lOffsetX, y = pT->lOffsetY;
  // The rotated setting decides from which edge the shift counts. With a tab of 300 dots and a
  // shift of 100, a portrait page moves right by 100, or by 300 - 100 = 200 when rotated. An
  // unrotated landscape page also loses one millimetre, 23 dots at 600 dpi: 300 - 23 - 100 = 177.
  if (!(pMain->dwFlags & kMainRotated)) {
    if (!bPortrait)
      y += t - (10 * q / 254) - ext;
    else
      x += ext;
  } else {
    if (!bPortrait)
      y += ext;
    else
      x += t - ext;
  }
  const LONG lx = c.L64(x), ly = c.L64(y);
  if (!c.ok) return false;
  pT->lOffsetX = lx;
  pT->lOffsetY = ly;
  return true;
}

// ---- The placement of a page --------------------------------------------------------------

INT CSheetPlacement::PlacePage(ULONGLONG qwDescriptor, CApiObjBitmap* pPageBitmap) {
  // Runs the page through its numbered steps, whose order matters: sides are counted first, the
  // fit precedes the transform, and the gutters come last because they depend on both. The result
  // is 0 on success and failure alike; a failed step leaves the transform and rectangles as they
  // were.
  CApiPrinterData* pPd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  if (!pPd) return 0;
  const DWORD dwFlags = static_cast<DWORD>(qwDescriptor >> 32);

  // 1-2: the cover options of booklets with covers.
  PDMAIN* pMain = Main();
  if (pMain && (pMain->Cover.dwFlags & kMainCoversOn) && (ModelCaps210() & kCapsBookletCovers) &&
      (pMain->Booklet.wFlags & kMainBookletOn)) {
    DWORD f = pMain->Cover.dwPrintSides;
    // With only the outer front or inner back requested, the cover setting decides the printed
    // bit. Duplex with the inner front or outer back sets it outright. Other combinations keep the
    // bit as stored.
    if (!(f & (kCoverFrontInside | kCoverBackOutside)) && (f & (kCoverFrontOutside | kCoverBackInside))) {
      f = CPrinterData::IsCoverPrintingOn(&pMain->header) ? f | kCoverPrinted : f & ~kCoverPrinted;
    } else if ((pMain->Duplex.wFlags & kMainDuplexOn) && (f & (kCoverFrontInside | kCoverBackOutside))) {
      f |= kCoverPrinted;
    }
    pMain->Cover.dwPrintSides = f;
  }
  // 3-4.
  const bool bHalf = HalfSize();
  if (pMain) pMain->Nup.wSpacing = 0;
  // 5: sides and sheets.
  CountSides(dwFlags);

  // 6.
  DEVMODEW* pDm = DevMode();
  if (!pMain || !pDm) return 0;

  // 7: the binding side.
  m_bGutterCrossed = false;
  bool bFlipped = false;
  const bool bReverse = (pMain->dwFlags & kMainReverseOrder) != 0;
  const bool bDuplex = (pMain->Duplex.wFlags & kMainDuplexOn) != 0;
  if (m_nBindPaperSize == 0) m_nBindPaperSize = pDm->dmPaperSize;
  const bool bBindingEdge = (ModelCaps210() & kCapsBindingEdge) && (pMain->wFeedingEdge & kFinishingEdgeOn);
  if (bBindingEdge) {
    // In duplex the reference size moves on with each change. In simplex it stays at the first
    // page's size, so every page of another size counts as flipped.
    bFlipped = m_nBindPaperSize != pDm->dmPaperSize;
    if (bFlipped && bDuplex) {
      // CountSides has already given this page its side. If that is a back, one more side is added
      // so that the page of another size begins a sheet.
      if (!bReverse ? m_nSideCount % 2 == 0 : m_nSideCount % 2 != 0) AddSide(m_nSideCount);
      m_nBindPaperSize = pDm->dmPaperSize;
    }
  }

  // 8: the first cell seeds the sheet.
  DWORD* pState = m_pJob->GetPageState();
  bool bSheetChanged = false;
  if (IsNupFirstCell()) {
    // Compared before the stored values are overwritten. Zero stands for no earlier sheet, so the
    // first one never counts as changed.
    bSheetChanged = m_nPrevOrientation != 0 && m_nPrevPaperSize != 0 &&
                    (m_nPrevOrientation != pDm->dmOrientation || m_nPrevPaperSize != pDm->dmPaperSize);
    m_nPrevOrientation = pDm->dmOrientation;
    m_nPrevPaperSize = pDm->dmPaperSize;
  }
  // The sheet's orientation is fixed here and read again for its later cells, so a page with
  // another orientation is recognised as turned against the sheet. PageEnded clears the request
  // flag.
  if (pState && (m_nPageNumber == 1 || m_bNewSheetOrientation))
    *pState = (*pState & ~kStateOrientationMask) |
              ((static_cast<DWORD>(pDm->dmOrientation) & 0xF) << kStateOrientationShift);

  // 9: the N-up zoom.
  if (IsNup() && m_bRefitNup) {
    // Undoes what ResyncPrintSize did for an earlier cell. It has to come before step 10, which
    // may clear the bit again for this page; in the other order that destination would be lost in
    // the fit.
    pMain->dwPrintSize |= kPrintSizeFollowsPaper;
    pMain->fEffectiveScale = (pMain->Vqpm.dwPolicyFlags & kPolicyNupZoom)
                                 ? static_cast<FLOAT>(pMain->wFitScale) * pMain->Scale.wScalePercent / 10000.0f
                                 : m_fNupZoom;
  }
  // 10.
  if (IsNupLaterCell() && pDm->dmPaperSize != m_nPrevPaperSize) ResyncPrintSize();

  // 11: full bleed.
  PageTransform* pT = m_pJob->GetPageTransform();
  if (!pT) return 0;
  // Taken before the first step that writes geometry; the lambda below is the single way back to
  // these values.
  const Saved saved{*pT, m_rcPlacedPage, m_PagePlacement};
  auto restore = [&]() {
    *pT = saved.t;
    m_rcPlacedPage = saved.rcPlaced;
    m_PagePlacement = saved.placement;
  };
  // Full bleed ends the work here: no N-up cell, tab shift or gutter is applied to such a page.
  if (pMain->wFullBleed & kFullBleedOn) {
    if (!PlaceFullBleed(pT, bHalf)) restore();
    return 0;
  }

  // 12.
  FitZoomChecked();

  // 13: the page against the sheet (N-up).
  const SHORT sOrient = pDm->dmOrientation;
  bool bChanged = false, bTurned = false;
  const SHORT sSheet = pState ? static_cast<SHORT>((*pState & kStateOrientationMask) >> kStateOrientationShift) : sOrient;
  if (IsNup() && sSheet != sOrient) {
    pT->dwFlags |= kPageTransformCapture;
    bChanged = true;
  }
  if (bChanged) {
    if (!(pMain->Nup.dwFlags & kNupSheetTurned)) {
      // The DEVMODE borrows the sheet's orientation so that the sizes in step 14 are the sheet's.
      // PlaceCells or the failure path gives the page its own back.
      pDm->dmOrientation = sSheet;
    } else {
      bTurned = true;
      pMain->Nup.dwFlags &= ~kNupSheetTurned;
    }
  }
  // A failed step puts the page's own orientation back as the geometry
  // would have.
  auto fail = [&]() {
    restore();
    if (DEVMODEW* pNow = DevMode(); pNow && bChanged) pNow->dmOrientation = sOrient;
    if (PDMAIN* pNow = Main(); pNow && bTurned) pNow->Nup.dwFlags |= kNupSheetTurned;
    return 0;
  };

  // 14: the sheet's sizes.
  SHORT sForced = 0;
  // The forced orientation spans just the two size queries and is put back before the checks, so a
  // failure there cannot leave it behind.
  const bool bForce = pMain->bNo1200Dpi != 0;
  if (bForce) sForced = m_pJob->ForcePortrait();
  SIZEL paper{}, printable{};
  pPd->GetPaperSizeDevUnits(&paper, 0);
  pPd->GetPrintableSizeDevUnits(&printable, 0, nullptr);
  if (bForce) m_pJob->RestoreOrientation(sForced);
  if (printable.cx <= 0 || printable.cy <= 0 || paper.cx <= 0 || paper.cy <= 0 || pDm->dmPrintQuality <= 0 ||
      pDm->dmYResolution <= 0)
    return fail();

  // 15-16: the bitmaps of an N-up sheet.
  if (IsNup()) {
    if (CApiObjBitmap* pSurface = m_pJob->GetPageSurface()) {
      // Only the shape is compared: a surface is reformatted when it is portrait and the sheet
      // landscape or the reverse, not for a mere difference in size.
      if (BITMAPINFOHEADER* pInfo = pSurface->GetBitmapInfo();
          pInfo && (printable.cx < printable.cy) != (pInfo->biWidth < pInfo->biHeight))
        pSurface->ResetFormat(printable.cx, printable.cy, pInfo->biBitCount, pInfo->biPlanes);
    }
  }
  if (pPageBitmap && IsNupFirstCell() && bSheetChanged) {
    BITMAPINFOHEADER* pInfo = pPageBitmap->GetBitmapInfo();
    if (pInfo && (pInfo->biWidth != printable.cx || pInfo->biHeight != printable.cy)) {
      pPageBitmap->ResetFormat(printable.cx, printable.cy, pInfo->biBitCount, pInfo->biPlanes);
      m_pJob->DevModeChanged();
      // The settings change may have moved the DEVMODE and its blocks.
      pMain = Main();
      pDm = DevMode();
      // The restore lambda holds pT by reference, so a later failure writes the saved values into
      // this transform and not the old one.
      pT = m_pJob->GetPageTransform();
      if (!pMain || !pDm || !pT) return 0;
    }
  }

  // 17: the initial transform.
  Calc c;
  // Keeps the incoming offsets in the two spare words before they are replaced below.
  pT->dwWord0 = static_cast<DWORD>(pT->lOffsetX);
  pT->dwWord1 = static_cast<DWORD>(pT->lOffsetY);
  // Must follow step 13, whose turned flag and orientation decide the grid. A landscape page on a
  // portrait sheet has orientation 1 and is turned, so it lies: 2 pages then give 1 column and 2
  // rows.
  const INT nColumns = GridColumns(pT), nRows = GridRows(pT);
  pT->fScale = c.Scale(static_cast<double>(pMain->fEffectiveScale) * (bHalf ? 0.5 : 1.0));
  // The centre offset is a percentage of one cell's share: 10 percent over 2 columns of 4800 dots
  // gives 240.
  pT->lOffsetX = c.L(static_cast<double>(pMain->fCenterOffsetX) / nColumns * printable.cx * 0.01 + 0.5);
  pT->lOffsetY = c.L(static_cast<double>(pMain->fCenterOffsetY) / nRows * printable.cy * 0.01 + 0.5);
  if (!c.ok) return fail();

  // 18: an index-tab sheet page.
  if ((dwFlags & kDescriptorTabPage) && !ShiftForTab(pT, pPageBitmap, bHalf)) return fail();

  // 19: the gutters in dots.
  gutter::Widths widths = gutter::ComputeWidths(*pMain, pDm->dmPrintQuality, bHalf);
  const gutter::Inputs in = gutter::ReadInputs(*pMain, ModelCaps210(), m_pJob->IsModelListedPaper(), pDm->dmOrientation);
  // For gutters that cross to the other axis: exchanges the widths, fits again and takes over the
  // new zoom. The widths are swapped for good, so it may run once per page at most.
  auto refit = [&]() {
    std::swap(widths.lLong, widths.lShort);
    FitZoomChecked();
    pT->fScale = c.Scale(pMain->fEffectiveScale);
  };

  if (nColumns == 1 && nRows == 1) {
    // 20: one cell.
    if ((in.bDuplex || in.bManualDuplex) && !IsNup())
      widths = gutter::ReduceForZoom(widths, pMain->fEffectiveScale, paper.cx, paper.cy, m_nSideCount, in.bReduceToFit);
    const bool bBack = gutter::IsBackSide(m_nSideCount, m_nPageNumber, static_cast<INT>(m_pJob->GetDocumentValue()), in);
    bool bNoFitOnly = false;
    const gutter::Shift shift = gutter::OnePerSheetShift(in, bBack, &bNoFitOnly);
    const gutter::Offset go = gutter::ApplyShift(shift, widths, in.bReduceToFit, bNoFitOnly);
    pT->lOffsetX = c.L64(static_cast<LONGLONG>(pT->lOffsetX) + go.dx);
    pT->lOffsetY = c.L64(static_cast<LONGLONG>(pT->lOffsetY) + go.dy);
    // Has to be stored before the refit, because FitZoomChecked reads it to decide which axis
    // loses the gutter.
    m_bGutterCrossed = go.bCrossed;
    pT->dwFlags = pT->fScale != 1.0f ? pT->dwFlags | kPageTransformScale : pT->dwFlags & ~kPageTransformScale;
    pT->dwFlags = (pT->lOffsetX != 0 || pT->lOffsetY != 0) ? pT->dwFlags | kPageTransformOffset
                                                             : pT->dwFlags & ~kPageTransformOffset;
    if (bBindingEdge && m_bGutterCrossed) {
      refit();
      // The refitted zoom applies as any other would.
      pT->dwFlags = pT->fScale != 1.0f ? pT->dwFlags | kPageTransformScale : pT->dwFlags & ~kPageTransformScale;
    }
    if (!c.ok) return fail();
    PageTransform t = *pT;
    if (!PlaceOneCell(paper, printable, &t)) return fail();
    *pT = t;
    if (pMain->bNo1200Dpi && pDm->dmOrientation == 2) {
      // The sizes were taken in forced portrait, so a landscape page is mirrored along the length,
      // and its turned flag flips: an offset of 100 on 6800 dots becomes 6700.
      pT->lOffsetY = c.L64(static_cast<LONGLONG>(printable.cy) - pT->lOffsetY);
      if (!c.ok) return fail();
      pT->dwFlags ^= kPageTransformCapture;
      pT->dwFlags |= kPageTransformOffset;
      // A scale of exactly 1 is replaced by the constant's value and marked as scaled. The
      // constant holds a bit pattern, not a number, so it is copied into the float rather than
      // converted.
      if (pT->fScale == 1.0f) {
        pT->dwFlags |= kPageTransformScale;
        FLOAT f;
        std::memcpy(&f, &kAlmostOneBits, sizeof f);
        pT->fScale = f;
      }
    }
  } else {
    // 21: several cells.
    if (m_nPageNumber == 1 || (bFlipped && IsNupFirstCell()))
      m_bNupGutterCrossed = gutter::NupCrossed(in, m_bNupGutterCrossed);
    // The crossed state is decided on page 1 or at the first cell of a flipped sheet and then
    // kept, while the widths are computed anew for each page; so the refit is repeated each time.
    if (m_bNupGutterCrossed) refit();
    if (!c.ok) return fail();
    PageTransform t = *pT;
    if (!PlaceCells(paper, IsNup(), bChanged, bTurned, widths.lLong, widths.lShort, sOrient, &t, printable, nColumns,
                    nRows))
      return fail();
    *pT = t;
  }
  return 0;
}
