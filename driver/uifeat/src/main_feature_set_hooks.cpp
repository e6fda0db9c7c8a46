// The main feature set: hooks around each page (watermark, security
// package, poster, index tabs), page borders and crop marks, tab data, and
// the index-tab and region clip rules the drawing events use.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/poster_api.h"
#include "framework/poster_rect.h"
#include "framework/print_job_api.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/tab_print.h"
#include "platform/winddi.h"
#include "platform/wingdi.h"
#include "uifeat/main_feature_set.h"
#include "geometry.h"

namespace {

constexpr DWORD kPdMainTabSideLeft = 1u << 2;  // pdMain +16 bit 2
constexpr WORD kFeedingEdgeOn = 1u << 9;       // pdMain +902 bit 9
constexpr DWORD kNupBorders = 0x1;             // pdMain +504 bit 0
constexpr WORD kMarksOn = 0x1;                 // pdMain +1030 bit 0

// Fields of a paper-size record (u16 pairs: x and y, width and length).
constexpr size_t kPaperOffsetPortrait = offsetof(MDMediaSizeRecord, sOffsetPort);
constexpr size_t kPaperPrintablePortrait = offsetof(MDMediaSizeRecord, wPrintablePort);
constexpr size_t kPaperOffsetLandscape = offsetof(MDMediaSizeRecord, sOffsetLand);
constexpr size_t kPaperPrintableLandscape = offsetof(MDMediaSizeRecord, wPrintableLand);

// A float truncated towards zero; 0 when it is not finite or lies outside
// the 32-bit range.
int64_t Truncate(double v) {
  // The bounds are open at one past each limit: -2147483648.5 still truncates to -2147483648,
  // while -2147483649.0 gives 0. The test comes before the cast because converting a double that
  // the target type cannot hold is undefined in C++.
  if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return 0;
  return static_cast<int64_t>(v);
}

// A rectangle of zero width or height counts as empty, and so does an inverted one.
bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The low 16 bits of a value, as a paper record's u16 field keeps it.
WORD Low16(int64_t v) { return static_cast<WORD>(static_cast<uint64_t>(v) & 0xFFFFu); }

}  // namespace

// ---- Region clip rules --------------------------------------------------

void CMainFeatureSet::ApplyRectangleRule(RECT* pOut, const RECT& o, const RECT& c, bool bPosterRule) {
  // Both inputs are copied first because pOut may be one of them: ClipDrawing passes the same
  // rectangle as output and as first operand.
  const RECT first = o, clip = c;
  if (bPosterRule && m_pPoster)
    m_pPoster->IntersectRect(pOut, &first, &clip);
  else
    PosterIntersectRect(pOut, &first, &clip);
}

// Works out the clipped form of a region without changing it. On true, pBounds holds the clipped
// bounds and ppRects either a new[] array of pdwCount rectangles that the caller must delete[], or
// null with a count of 0 for rectangle and path regions. On false, pBounds was not written, so
// callers must not read it.
bool CMainFeatureSet::ComputeRegionClip(CApiObjRegion* pRegion, const RECT& rcClip, bool bPosterRule,
                                        RECT* pBounds, RECT** ppRects, DWORD* pdwCount) {
  *ppRects = nullptr;
  *pdwCount = 0;
  if (!pRegion) return false;
  if (pRegion->IsRectangle()) {
    const RECT* pRect = pRegion->GetRectangle();
    if (!pRect) return false;
    RECT rc;
    PlainIntersect(&rc, *pRect, rcClip);
    // For a clip that misses the rectangle, false makes ClipRegionBy leave the region alone and
    // MakeClippedCopy return null, upon which ClipCallRegion keeps the record's own region.
    if (IsEmpty(rc)) return false;  // the region stays as it was
    *pBounds = rc;
    return true;
  }
  if (pRegion->IsPath()) {
    RECT box{0, 0, 0, 0};
    if (!pRegion->GetBounds(&box)) return false;
    // A path contributes its bounding box alone; its outline is not cut, and no rectangle list is
    // returned for it.
    ApplyRectangleRule(pBounds, box, rcClip, bPosterRule);
    return true;
  }
  const RGNDATA* pData = pRegion->GetRegionData();
  if (!pData) return false;
  // The rectangles the block holds, however large its header says it is.
  DWORD n = pData->rdh.nCount;
  const DWORD cbData = pRegion->GetRegionDataSize();
  // The count is limited by the bytes behind the header, so the copy below cannot read past the
  // block. With a 32-byte header and 16-byte rectangles, an 80-byte block holds (80 - 32) / 16 =
  // 3, even if nCount says 10. A size smaller than the header cannot be used this way, and the
  // region's own count is the limit instead.
  if (cbData >= sizeof(RGNDATAHEADER))
    n = std::min<DWORD>(n, (cbData - sizeof(RGNDATAHEADER)) / sizeof(RECT));
  else
    n = std::min<DWORD>(n, pRegion->GetRectCount());
  if (n == 0) return false;
  RECT* pRects = new (std::nothrow) RECT[n];
  if (!pRects) return false;
  std::memcpy(pRects, pData->Buffer, size_t{n} * sizeof(RECT));
  // Each rectangle is clipped in its own slot and the count stays n: one that lies outside the
  // clip is not taken out of the list.
  for (DWORD i = 0; i < n; ++i) PlainIntersect(&pRects[i], pRects[i], rcClip);
  PlainIntersect(pBounds, pData->rdh.rcBound, rcClip);
  *ppRects = pRects;
  *pdwCount = n;
  return true;
}

// Clips a region in place. ClipCallRegion uses this for a region the current call made itself; a
// region that belongs to the job goes through MakeClippedCopy instead.
void CMainFeatureSet::ClipRegionBy(CApiObjRegion* pRegion, const RECT& rcClip, bool bPosterRule) {
  RECT bounds;
  RECT* pRects = nullptr;
  DWORD n = 0;
  // The bounds are uninitialised until ComputeRegionClip returns true, so SetRects has to stay
  // behind that test.
  if (ComputeRegionClip(pRegion, rcClip, bPosterRule, &bounds, &pRects, &n)) pRegion->SetRects(&bounds, n, pRects);
  delete[] pRects;
}

// The source region is only read, and the clipped result goes into a new region that the caller
// owns; FinishClip deletes it after the drawing call. Null means there was no print job, nothing
// to clip or no new region, and the record then keeps the region it had.
CApiObjRegion* CMainFeatureSet::MakeClippedCopy(CApiObjRegion* pRegion, const RECT& rcClip, bool bPosterRule) {
  if (!m_pPrintJob) return nullptr;
  RECT bounds;
  RECT* pRects = nullptr;
  DWORD n = 0;
  CApiObjRegion* pMade = nullptr;
  if (ComputeRegionClip(pRegion, rcClip, bPosterRule, &bounds, &pRects, &n)) {
    pMade = m_pPrintJob->CreateRegionObject(0);
    if (pMade && !pMade->SetRects(&bounds, n, pRects)) {
      delete pMade;
      pMade = nullptr;
    }
  }
  delete[] pRects;
  return pMade;
}

// Makes a region of one rectangle, given as bounds with an empty list, for records that carry no
// region. The caller owns it, as with MakeClippedCopy.
CApiObjRegion* CMainFeatureSet::MakeClipRegion(const RECT& rcClip) {
  if (!m_pPrintJob) return nullptr;
  CApiObjRegion* pRegion = m_pPrintJob->CreateRegionObject(0);
  if (pRegion && !pRegion->SetRects(&rcClip, 0, nullptr)) {
    delete pRegion;
    pRegion = nullptr;
  }
  return pRegion;
}

// ---- Index-tab clip -------------------------------------------------------

bool CMainFeatureSet::TabClipActive() { return m_bTabPage && m_pdMain && m_pdMain->TabPrintSettings.bTabInsert; }

// Builds the area of the tab sheet that drawing may touch, in four steps: the printable size
// widened or moved by the tab, the optional tab shift, the scaling to the device, and the move
// into the current band. Coordinates stay 64-bit until the final clamp.
bool CMainFeatureSet::TabClipRect(RECT* pRect) {
  if (!pRect || !m_pdMain || !m_pDevMode) return false;
  const auto& tab = m_pdMain->TabPrintSettings;
  const bool bPortrait = m_pDevMode->dmOrientation == 1;
  int64_t a = 0, b = 0;
  // The saved copy is read because TabHook has already written enlarged printable sizes into the
  // live record. A saved buffer that never received a record is zero-filled, so both sizes are
  // then 0, as they are without a buffer.
  if (m_pTabPaperSaved) {
    const size_t at = bPortrait ? kPaperPrintablePortrait : kPaperPrintableLandscape;
    a = zv::ReadAt<WORD>(m_pTabPaperSaved, at);
    b = zv::ReadAt<WORD>(m_pTabPaperSaved, at + 2);
  }
  // Tab width in tenths of a millimetre.
  const int64_t t = tab.nPaperKind == 1 ? Truncate(static_cast<double>(tab.fExtension) * 10.0)
                                        : CSheetPlacement::TabWidthOfKind(tab.nPaperKind);
  const int64_t r = m_pDevMode->dmPrintQuality;
  // Tenths of a millimetre become pixels, 254 tenths to the inch: a tab of 127 at 600 dpi is 127 *
  // 600 / 254 = 300 pixels.
  const int64_t w = t * r / 254;
  const bool bLeft = (m_pdMain->dwFlags & kPdMainTabSideLeft) != 0;
  const bool bEdgeOn = (m_pdMain->wFeedingEdge & kFeedingEdgeOn) != 0;
  const WORD wEdge = m_pdMain->wFeedingEdge & 0xFF;
  // The low byte of wFeedingEdge counts only while bit 9 is set, and the edge value that puts the
  // tab first depends on the orientation: 1 in portrait, 0 in landscape. The left-side flag puts
  // it first in both.
  const bool bPortraitTabFirst = bLeft || (bEdgeOn && wEdge == 1);
  const bool bLandscapeTabFirst = bLeft || (bEdgeOn && wEdge == 0);

  int64_t left = 0, top = 0, right = 0, bottom = 0;
  if (bPortrait) {
    bottom = b;
    // With the tab first the right edge moves out by the tab, for example 5100 + 300 = 5400.
    // Otherwise the area ends at the sheet's body or at the printable width, whichever is smaller.
    right = bPortraitTabFirst ? a + w : (m_nTabBodyWidth < a ? m_nTabBodyWidth : a);
  } else {
    // Landscape moves the rectangle instead of widening it: its height stays b, and it starts w
    // rows down unless the tab comes first.
    top = bLandscapeTabFirst ? 0 : w;
    bottom = b + top;
    right = a;
  }
  if (tab.bDocumentOnTab) {
    // The shift is in millimetres: 63.5 at 600 dpi gives 63.5 * 10 / 254 * 600 = 1500 pixels. Both
    // edges move by it below, so the size is unchanged, and the sign for a tab that comes first is
    // opposite in the two orientations.
    const int64_t f = Truncate(static_cast<double>(tab.fTabShift) * 10.0 / 254.0 * static_cast<double>(r));
    if (bPortrait) {
      const int64_t d = bPortraitTabFirst ? -f : f;
      left += d;
      right += d;
    } else {
      const int64_t d = bLandscapeTabFirst ? f : -f;
      top += d;
      bottom += d;
    }
  }
  // The rectangle so far is in 600-dpi units: scale it to the device's
  // resolution (coordinate x r / 600, so that resolutions below 600 dpi keep
  // their rectangle instead of collapsing to 0).
  if (!m_pPreviewWindow) {
    left = left * r / 600;
    top = top * r / 600;
    right = right * r / 600;
    bottom = bottom * r / 600;
  }
  // This follows the scaling because the band top is counted in device rows. With a band top of
  // 1024, rows 0 to 6600 become -1024 to 5576; outside band replay the band top is 0.
  top -= m_lBandTop;
  bottom -= m_lBandTop;
  *pRect = RECT{Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
  return true;
}

// ---- Hooks ------------------------------------------------------------------

RECT* CMainFeatureSet::PlacedPageForUpdate() { return m_Placement.GetPlacedPageForUpdate(); }

void CMainFeatureSet::PrepareStartDocHook() {
  if (m_pPdl && !IsPlanningPass()) m_pPdl->PrepareStartDoc();
}

// BuildAndScale runs only after PrepareForRaster has succeeded, and it is handed the placement's
// own rectangle rather than a copy.
void CMainFeatureSet::SecurityStartPage(ULONGLONG* pqwPage) {
  if (!m_pSecurityPkg) return;
  if (m_pSecurityPkg->PrepareForRaster(m_pPrintJob, m_Placement.GetPageNumber(), pqwPage))
    m_pSecurityPkg->BuildAndScale(IsNup(), IsNupFirstCell(), PlacedPageForUpdate());
}

void CMainFeatureSet::PosterStartPage() {
  if (!m_pPoster) return;
  const DWORD dwTiling = m_pPoster->GetTiling();
  DebugPrint("********* CPoster::IsPoster CMainFeatureSet::StartPage: (0x%0X) (%0x x %0x)",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_pPoster)), static_cast<unsigned>(dwTiling >> 16),
             static_cast<unsigned>(dwTiling & 0xFFFF));
  RECT* pPlaced = PlacedPageForUpdate();
  if (m_pPoster->IsPoster())
    DebugPrint("************* CPoster::StartPage: (0x%0X %0X %0X %0X)", static_cast<unsigned>(pPlaced->bottom),
               static_cast<unsigned>(pPlaced->left), static_cast<unsigned>(pPlaced->right),
               static_cast<unsigned>(pPlaced->top));

  // In the preview the tiles are drawn at half size, their overlap too.
  const bool bPreview = m_pdMain && m_pdMain->bPreview && m_pPrintJob && m_pPrintJob->IsOutputSuppressed();
  // A non-null pBlock also serves as the mark that the overlap was halved and must be put back,
  // which is why it is cleared again when the block has no overlap.
  PosterBlock* pBlock = nullptr;
  DWORD dwOverlapWas = 0;
  if (bPreview) {
    CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
    PrivateBlockHeader* pHeader = pData ? pData->FindPrivateBlock(kBlockIdPoster, 0) : nullptr;
    // The size in the header is checked before the cast, so a shorter block is not read as a
    // PosterBlock.
    if (pHeader && pHeader->dwSize >= sizeof(PosterBlock)) {
      pBlock = reinterpret_cast<PosterBlock*>(pHeader);
      if (pBlock->bOverlap) {
        dwOverlapWas = pBlock->dwOverlap;
        pBlock->dwOverlap = dwOverlapWas / 2;
      } else {
        pBlock = nullptr;
      }
    }
  }
  const BYTE bNup = IsNup() ? 1 : 0;
  // The page rectangle is computed straight into the placement and has to come first, since the
  // next two steps start from it. They get copies, so nothing they write to their rectangle
  // reaches the placed page.
  m_pPoster->ComputePageRect(bNup, pPlaced);
  RECT rcScale = *pPlaced;
  m_pPoster->ComputeScale(bNup, &rcScale);
  RECT rcShift = *pPlaced;
  m_pPoster->ComputeTileShift(bNup, &rcShift);
  // The saved value is restored rather than doubled, because halving loses odd values: 75 becomes
  // 37, and doubling would give 74. The halved overlap must not outlive the three calls above, as
  // the block belongs to the job's printer data.
  if (pBlock) pBlock->dwOverlap = dwOverlapWas;
  // The scale is multiplied in place, so a second run on the same transform would halve it again.
  if (bPreview)
    if (PageTransform* pTransform = m_pPrintJob->GetPageTransform()) pTransform->fScale *= 0.5f;
}

void CMainFeatureSet::WatermarkHook(INT nHookPhase, ULONGLONG* pqwPage) {
  if (!m_pPdl || IsPlanningPass()) return;
  m_pPdl->NotifyPlugInDraw(nHookPhase, *m_Placement.GetPagePlacement(), m_Placement.GetPageScale(),
                           m_Placement.GetPageNumber(), pqwPage);
}

void CMainFeatureSet::SecurityHook(INT nHookPhase, ULONGLONG* pqwPage) {
  if (!m_pPdl || IsPlanningPass()) return;
  m_pPdl->NotifyPlugInDraw3(nHookPhase, *m_Placement.GetPagePlacement(), m_Placement.GetPageScale(),
                            m_Placement.GetPageNumber(), pqwPage);
}

// The progress lives in this object and not in CTabPrint, which is made anew for each page; arrays
// and counters are cleared together so that they keep matching.
void CMainFeatureSet::ResetTabProgress() {
  std::fill(std::begin(m_TabProgress), std::end(m_TabProgress), 0);
  std::fill(std::begin(m_TabProgress2), std::end(m_TabProgress2), 0);
  m_nTabProgress = 0;
  m_nTabProgress2 = 0;
}

// Puts the paper record back as it was before the tab sheet and frees the copy. Both pointers are
// cleared, so a repeated call does nothing; TabHook relies on this when it calls at the start and
// at the end of a page.
void CMainFeatureSet::RestoreTabPaperRecord() {
  if (m_pTabPaperSaved && m_pTabPaperRecord) std::memcpy(m_pTabPaperRecord, m_pTabPaperSaved, kTabPaperSaveSize);
  delete[] m_pTabPaperSaved;
  m_pTabPaperSaved = nullptr;
  m_pTabPaperRecord = nullptr;
}

// Phase 1 builds the page's tab state, every phase passes its event to the tab printer, and phase
// 2 takes the state down. The event comes after the set-up and before the teardown, so the tab
// printer sees the enlarged paper record in both.
void CMainFeatureSet::TabHook(INT nHookPhase, ULONGLONG* pqwPage) {
  if (!m_pPdl) return;
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  if (nHookPhase == 1) {
    // A page that did not end gives its record back first.
    RestoreTabPaperRecord();
    delete m_pTabPrint;
    m_bTabPage = false;
    m_pTabPrint = CTabPrint::CTabPrintFromData(m_pdMain, pData);

    // The page value packs two things: flags in the high 32 bits, read here, and the page number
    // in the low 32 bits, read further down.
    const DWORD dwFlags = pqwPage ? static_cast<DWORD>(*pqwPage >> 32) : 0;
    if (dwFlags & kDescriptorTabPage) {
      const DEVMODEW* pDm = m_pDevMode;
      const int64_t r = pDm ? pDm->dmPrintQuality : 0;
      const bool bTurned = pDm && pDm->dmOrientation == 2;
      // The paper size is in tenths of a millimetre: a width of 2159 at 600 dpi is 5100 pixels.
      // For landscape the two are swapped, so dx runs across the page as it is drawn.
      double dx = pDm ? static_cast<double>(pDm->dmPaperWidth) * static_cast<double>(r) / 254.0 : 0.0;
      double dy = pDm ? static_cast<double>(pDm->dmPaperLength) * static_cast<double>(r) / 254.0 : 0.0;
      if (bTurned) std::swap(dx, dy);

      m_pTabPaperSaved = new (std::nothrow) BYTE[kTabPaperSaveSize]();
      if (m_pTabPaperSaved && pData && m_pdMain) {
        const auto& tab = m_pdMain->TabPrintSettings;
        ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, m_pdMain->Paper.wDestPaperSizeIdx);
        // The destination paper's record is used if it is long enough to be saved in full.
        // Otherwise the record with id 1 (Letter-base tabs) or 9 is looked up, then the last
        // record of the section; with no records at all n is -1 and nothing is changed.
        if (!pRecord || pRecord->dwLength < kTabPaperSaveSize) {
          const WORD wId = CSheetPlacement::IsLetterBaseTab(tab.nPaperKind, tab.sBase) ? 1 : 9;
          INT n = CPrinterData::FindPaperRecordIndex(pData, wId);
          if (n < 0) n = pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) - 1;
          pRecord = n >= 0 && n <= 0xFFFF ? pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(n)) : nullptr;
          if (pRecord && pRecord->dwLength < kTabPaperSaveSize) pRecord = nullptr;
        }
        if (pRecord) {
          BYTE* p = reinterpret_cast<BYTE*>(pRecord);
          m_pTabPaperRecord = p;
          // The copy must be taken before the writes below, because RestoreTabPaperRecord brings
          // the old sizes back from it.
          std::memcpy(m_pTabPaperSaved, p, kTabPaperSaveSize);
          // The printable sizes grow by the tab, from the offsets on.
          zv::WriteAt<WORD>(p, kPaperPrintableLandscape,
                            Low16(Truncate(dx + zv::ReadAt<WORD>(p, kPaperOffsetLandscape))));
          zv::WriteAt<WORD>(p, kPaperPrintableLandscape + 2,
                            Low16(Truncate(dy + zv::ReadAt<WORD>(p, kPaperOffsetLandscape + 2))));
          zv::WriteAt<WORD>(p, kPaperPrintablePortrait,
                            Low16(Truncate(dx + zv::ReadAt<WORD>(p, kPaperOffsetPortrait))));
          zv::WriteAt<WORD>(p, kPaperPrintablePortrait + 2,
                            Low16(Truncate(dy + zv::ReadAt<WORD>(p, kPaperOffsetPortrait + 2))));
        }
      }
      m_bTabPage = true;

      // The body of a tab sheet, tenths of a millimetre.
      int64_t w = 2048, h = 2970;
      if (m_pdMain &&
          CSheetPlacement::IsLetterBaseTab(m_pdMain->TabPrintSettings.nPaperKind, m_pdMain->TabPrintSettings.sBase)) {
        w = 2107;
        h = 2794;
      }
      // At 600 dpi the Letter-base body is 2107 * 600 / 254 = 4977 pixels wide and 6600 high, and
      // the other one 4837 by 7015. TabClipRect uses the width as its right limit for portrait
      // sheets.
      m_nTabBodyWidth = Clamp32(r * w / 254);
      m_nTabBodyHeight = Clamp32(r * h / 254);
      if (bTurned) std::swap(m_nTabBodyWidth, m_nTabBodyHeight);
      // The tab printer gets pointers into this object, so its progress carries over from one
      // page's CTabPrint to the next.
      if (m_pTabPrint) m_pTabPrint->SetHistory(m_TabProgress, &m_nTabProgress, m_TabProgress2, &m_nTabProgress2);
      // A raster tab sheet: the surface reaches the tab, and the tab's
      // fills are drawn as the page's other drawing is.
      if (m_dwRasterMask) {
        FitSurfaceToTabStock(dx, dy);
        if (m_pTabPrint) m_pTabPrint->SetRasterSink(&CMainFeatureSet::TakeTabFill, this);
      }
    }
  }
  // A page number of 0 leaves the last known number in place.
  if (pqwPage && static_cast<DWORD>(*pqwPage) != 0) m_nTabPageNo = static_cast<INT>(static_cast<DWORD>(*pqwPage));
  if (m_pTabPrint) {
    const RECT rcPage = m_Placement.GetPlacedPage();
    m_pTabPrint->OnPdlEvent(PdlClass(), m_pPdl, m_pPrintJob, nHookPhase, &rcPage, m_Placement.GetPageNumber(),
                            pqwPage, m_nTabPageNo);
  }
  if (nHookPhase == 2) {
    RestoreTabPaperRecord();
    delete m_pTabPrint;
    m_pTabPrint = nullptr;
    m_bTabPage = false;
  }
}

// ---- Page marks -------------------------------------------------------------

void CMainFeatureSet::DrawBlackLines(const RECT& rcBounds, const POINTL (*pLines)[2], int nLines,
                                     bool bDeviceSpaceInPreview) {
  // Device space is entered around the lines and left again at the end, also when no brush could
  // be made. If entering fails nothing is drawn, and there is nothing to leave.
  const bool bDeviceSpace = m_pPdl && (bDeviceSpaceInPreview || !m_pPreviewWindow);
  if (bDeviceSpace && !m_pPdl->EnterDeviceSpaceB()) return;
  CApiObjBrush* pBrush = m_pPrintJob ? m_pPrintJob->CreateBrushObject(0) : nullptr;
  if (pBrush) {
    if (LOGBRUSH* pLog = pBrush->GetLogBrush()) *pLog = LOGBRUSH{BS_SOLID, 0, 0};
    CApiObjBitmap* pTarget = m_pPrintJob->GetTargetSurface();
    pBrush->SetTarget(pTarget);
    for (int i = 0; i < nLines; ++i) {
      POINT points[2] = {pLines[i][0], pLines[i][1]};
      // The event is built afresh for each line because LineTo cuts rcBounds in place under a
      // poster clip; a reused record would carry that cut along.
      LineToEvent e{};
      e.pTarget = pTarget;
      e.pBrush = pBrush;
      e.rcBounds = rcBounds;
      e.dwPointCount = 2;
      e.pPoints = points;
      e.dwMix = R2_COPYPEN;
      e.ptStart = points[0];
      e.ptEnd = points[1];
      // Going through LineTo in phase 1 gives the marks the same clips and the same choice between
      // render and PDL module as the page's drawing, and marks the page as drawn.
      LineTo(1, &e);
    }
    delete pBrush;
  }
  if (bDeviceSpace) m_pPdl->LeaveDeviceSpaceB();
}

void CMainFeatureSet::PageMarks(BYTE bEndOfPage) { DrawPageMarks(m_Placement.GetPlacedPage(), bEndOfPage); }

void CMainFeatureSet::DrawPageMarks(const RECT& rc, BYTE bEndOfPage) {
  if (!m_pdMain) return;
  const LONG L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
  // The four sides in order: top, right, bottom, left.
  const POINTL edges[4][2] = {{{L, T}, {R, T}}, {{R, B}, {R, T}}, {{R, B}, {L, B}}, {{L, T}, {L, B}}};

  // N-up page borders (0 pages per sheet counts as 1).
  const WORD wPages = m_pdMain->Nup.wPagesPerSheet;
  // The borders are drawn at the start of a page alone; the crop marks below do not look at
  // bEndOfPage.
  if (bEndOfPage == 0 && wPages > 1 && (m_pdMain->Nup.dwFlags & kNupBorders)) DrawBlackLines(rc, edges, 4, false);

  // Crop marks.
  const WORD wMarks = m_pdMain->wFullBleed;
  // Bit 0 switches the marks on and bits 1 to 4 hold the mode: 0x3 is mode 1 (corner marks), 0x5
  // is mode 2 (the four sides).
  const int nMode = (wMarks >> 1) & 0xF;
  if ((wMarks & kMarksOn) && nMode != 0) {
    if (nMode == 1) {
      // Each corner gets two lines of 100 units that stop 20 short of the page: with L = 300 the
      // left ones run from 180 to 280. The sums are made in 64 bits and clamped, so a page near
      // the 32-bit limits does not overflow.
      const POINTL corners[8][2] = {
          {{Clamp32(int64_t{L} - 120), T}, {Clamp32(int64_t{L} - 20), T}}, {{Clamp32(int64_t{L} - 120), B}, {Clamp32(int64_t{L} - 20), B}},
          {{Clamp32(int64_t{R} + 20), T}, {Clamp32(int64_t{R} + 120), T}}, {{Clamp32(int64_t{R} + 20), B}, {Clamp32(int64_t{R} + 120), B}},
          {{L, Clamp32(int64_t{T} - 120)}, {L, Clamp32(int64_t{T} - 20)}}, {{R, Clamp32(int64_t{T} - 120)}, {R, Clamp32(int64_t{T} - 20)}},
          {{L, Clamp32(int64_t{B} + 20)}, {L, Clamp32(int64_t{B} + 120)}}, {{R, Clamp32(int64_t{B} + 20)}, {R, Clamp32(int64_t{B} + 120)}}};
      // The bounds reach 120 out on all sides, as far as the longest mark, so that the marks lie
      // within their own event's bounds.
      const RECT bounds{Clamp32(int64_t{L} - 120), Clamp32(int64_t{T} - 120), Clamp32(int64_t{R} + 120), Clamp32(int64_t{B} + 120)};
      DrawBlackLines(bounds, corners, 8, true);
    } else if (nMode == 2) {
      DrawBlackLines(rc, edges, 4, true);
    } else {
      // Other modes pass a count of 0: no line is drawn, but device space is still entered and
      // left.
      DrawBlackLines(rc, edges, 0, true);
    }
  }

  // Poster marks and the seam numbers of the tile.
  if (!PosterClipActive()) return;
  RECT rcCrop;
  // The crop rectangle may be missing even while the poster is active, so each use below tests
  // bCrop first.
  const bool bCrop = PosterCropRect(&rcCrop);
  if (!IsNup()) {
    if (m_pPoster->IsFlag20Set() && bCrop) {
      const RECT rcCopy = rcCrop;
      m_pPoster->DrawMarks(&rcCopy);
    }
    if (m_pPoster->IsFlag24Set()) m_pPoster->DrawAssemblyMarks();
  } else {
    const RECT rcPlaced = rc;
    m_pPoster->DrawMarks(&rcPlaced);
    if (bCrop) {
      const RECT rcCopy = rcCrop;
      m_pPoster->DrawMarks(&rcCopy);
    }
  }
}

// ---- Tab data -----------------------------------------------------------------

LPVOID CMainFeatureSet::GetTabData(CApiPrinterData* pPrinterData, DWORD* pcbData) {
  // A temporary reader fetches the data as a new[] array, which is copied into a global memory
  // block and freed here on every path that received one.
  CTabPrint tabPrint;
  BYTE* pData = nullptr;
  DWORD cbData = 0;
  tabPrint.ReadTabData(pPrinterData, &pData, &cbData);
  if (!pData) return nullptr;
  LPVOID pBlock = nullptr;
  if (cbData > 0) {
    if (HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cbData)) {
      // The block is returned still locked, as a pointer; its handle is not passed back, but
      // GlobalHandle finds it from the pointer when the block is to be unlocked and freed.
      pBlock = GlobalLock(hBlock);
      if (pBlock) {
        std::memcpy(pBlock, pData, cbData);
        // The size is written on success alone, so a caller must test the returned pointer before
        // using it.
        if (pcbData) *pcbData = cbData;
      } else {
        GlobalFree(hBlock);
      }
    }
  }
  delete[] pData;
  return pBlock;
}
