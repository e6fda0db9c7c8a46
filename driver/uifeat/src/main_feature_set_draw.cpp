// The main feature set: drawing events and the clips of poster tiles and
// index-tab pages.
//
// Every drawing event of phase 1 is clipped to the poster tile and to the
// index-tab sheet, then goes to the render module (its raster-mask bit set)
// or to the PDL module. While a banded page is replayed the records and
// their regions arrive in the band's rows (moved up by m_lBandTop), so the
// clip rectangles are moved the same way; the job's region objects are
// never changed by a clip.
#include <cstdint>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/poster_api.h"
#include "framework/print_job_api.h"
#include "uifeat/main_feature_set.h"
#include "geometry.h"

namespace {

// A brush's logical-brush block, written back when the scope ends: the
// render module may change it, and the next band replays the same record.
class CKeptLogBrush {
 public:
  explicit CKeptLogBrush(CApiObjBrush* pBrush) : m_p(pBrush ? pBrush->GetLogBrush() : nullptr) {
    if (m_p) m_saved = *m_p;
  }
  ~CKeptLogBrush() {
    if (m_p) *m_p = m_saved;
  }
  CKeptLogBrush(const CKeptLogBrush&) = delete;
  CKeptLogBrush& operator=(const CKeptLogBrush&) = delete;

 private:
  LOGBRUSH* m_p;
  LOGBRUSH m_saved{};
};

}  // namespace

bool CMainFeatureSet::PosterClipActive() {
  return m_pdMain && (m_pdMain->dwFlags & kPdMainFlagPoster) && m_pPoster && m_pPoster->IsPoster();
}

bool CMainFeatureSet::PosterCropRect(RECT* pCrop) {
  if (!m_pPoster || !pCrop) return false;
  RECT rc{0, 0, 0, 0};
  if (!m_pPoster->GetCropOutline(&rc)) return false;
  if (m_pSecurityPkg) m_pSecurityPkg->ScaleRect(&rc);
  rc.top = Clamp32(int64_t{rc.top} - m_lBandTop);
  rc.bottom = Clamp32(int64_t{rc.bottom} - m_lBandTop);
  *pCrop = rc;
  return true;
}

void CMainFeatureSet::ClipDrawing(RECT* pRect, bool bPlainRect, void* pClipField, CallClip* pClip) {
  pClip->pField = pClipField;
  pClip->pOriginal = pClipField ? zv::ReadAt<CApiObjRegion*>(pClipField, 0) : nullptr;
  pClip->pMade = nullptr;

  RECT rcCrop;
  if (PosterClipActive() && PosterCropRect(&rcCrop)) {
    if (pRect) {
      if (bPlainRect)
        PlainIntersect(pRect, *pRect, rcCrop);
      else
        ApplyRectangleRule(pRect, *pRect, rcCrop, true);
    }
    if (pClipField) ClipCallRegion(rcCrop, true, pClip);
  }

  RECT rcTab;
  if (pClipField && TabClipActive() && TabClipRect(&rcTab)) ClipCallRegion(rcTab, false, pClip);
}

// The region of the record after this clip: the call's own region clipped
// in place, a clipped copy of the job's region, or a new region of the clip
// rectangle when the record has none.
void CMainFeatureSet::ClipCallRegion(const RECT& rcClip, bool bPosterRule, CallClip* pClip) {
  CApiObjRegion* pField = zv::ReadAt<CApiObjRegion*>(pClip->pField, 0);
  if (pClip->pMade && pField == pClip->pMade) {
    ClipRegionBy(pClip->pMade, rcClip, bPosterRule);
    return;
  }
  CApiObjRegion* pMade = nullptr;
  if (pField) {
    pMade = MakeClippedCopy(pField, rcClip, bPosterRule);
  } else {
    RECT rc = rcClip;
    // The poster's rule with an empty rectangle yields the crop rectangle.
    if (bPosterRule) ApplyRectangleRule(&rc, RECT{0, 0, 0, 0}, rcClip, true);
    pMade = MakeClipRegion(rc);
  }
  if (!pMade) return;
  zv::WriteAt(pClip->pField, 0, pMade);
  pClip->pMade = pMade;
}

void CMainFeatureSet::FinishClip(CallClip* pClip) {
  if (!pClip->pMade) return;
  if (pClip->pField) zv::WriteAt(pClip->pField, 0, pClip->pOriginal);
  delete pClip->pMade;
  pClip->pMade = nullptr;
}

// The common steps of a drawing event: in phase 1 the clips, then the
// render module (the event's raster-mask bit set) or the PDL module; in
// every phase the page counts as drawn.
template <typename Event, typename RenderCall, typename EmitCall>
DWORD CMainFeatureSet::DrawEvent(DWORD dwPhase, Event* pEvent, DWORD dwMaskBit, RECT* pRect, bool bPlainRect,
                                 CApiObjRegion** ppClip, RenderCall render, EmitCall emit) {
  m_bErasedClean = false;
  if (dwPhase == 1 && pEvent) {
    CallClip clip;
    ClipDrawing(pRect, bPlainRect, ppClip, &clip);
    if (m_dwRasterMask & dwMaskBit) {
      if (m_pRender) render(m_pRender);
    } else if (m_pPdl) {
      emit(m_pPdl);
    }
    m_bPageDrawn = true;
    FinishClip(&clip);
    return 0;
  }
  m_bPageDrawn = true;
  return 0;
}

DWORD CMainFeatureSet::TextOut(DWORD dwPhase, TextOutEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterTextOut, e ? &e->rcBounds : nullptr, false, e ? &e->pClip : nullptr,
      [e](CApiRender* p) {
        CKeptLogBrush fore(e->pForeBrush);
        CKeptLogBrush back(e->pBackBrush);
        p->RenderTextOut(e);
      },
      [e](CApiPDL* p) { p->EmitTextOut(1, e); });
}

DWORD CMainFeatureSet::StretchBlt(DWORD dwPhase, StretchBltEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterStretchBlt, nullptr, false, e ? &e->pClip : nullptr,
      [e](CApiRender* p) { p->RenderStretchBlt(e, 0); }, [e](CApiPDL* p) { p->EmitStretchBlt(1, e, 0); });
}

DWORD CMainFeatureSet::BitBlt(DWORD dwPhase, BitBltEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterBitBlt, nullptr, false, e ? &e->pClip : nullptr,
      [e](CApiRender* p) { p->RenderBitBlt(e, 0); }, [e](CApiPDL* p) { p->EmitBitBlt(1, e); });
}

DWORD CMainFeatureSet::PatBlt(DWORD dwPhase, PatBltEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterPatBlt, e ? &e->rcBounds : nullptr, false, nullptr,
      [e](CApiRender* p) { p->RenderPatBlt(e); }, [e](CApiPDL* p) { p->EmitPatBlt(1, e); });
}

DWORD CMainFeatureSet::LineTo(DWORD dwPhase, LineToEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterLineTo, e ? &e->rcBounds : nullptr, false, e ? &e->pClip : nullptr,
      [e](CApiRender* p) { p->RenderLineTo(e); }, [e](CApiPDL* p) { p->EmitLineTo(1, e); });
}

DWORD CMainFeatureSet::FillRect(DWORD dwPhase, FillRectEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterFillRect, e ? &e->rcBounds : nullptr, false, nullptr,
      [e](CApiRender* p) { p->RenderFillRect(e); }, [e](CApiPDL* p) { p->EmitFillRect(1, e); });
}

DWORD CMainFeatureSet::FillPath(DWORD dwPhase, FillPathEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterFillPath, e ? &e->rcBounds : nullptr, true, e ? &e->pClip : nullptr,
      [e](CApiRender* p) {
        CKeptLogBrush brush(e->pBrush);
        p->RenderFillPath(e);
      },
      [e](CApiPDL* p) { p->EmitFillPath(1, e); });
}

DWORD CMainFeatureSet::StrokePath(DWORD dwPhase, StrokePathEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterStrokePath, e ? &e->rcBounds : nullptr, true, e ? &e->pClip : nullptr,
      [e](CApiRender* p) { p->RenderStrokePath(e); }, [e](CApiPDL* p) { p->EmitStrokePath(1, e); });
}

DWORD CMainFeatureSet::StrokeAndFillPath(DWORD dwPhase, StrokeAndFillPathEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterStrokeAndFillPath, e ? &e->rcBounds : nullptr, true, e ? &e->pClip : nullptr,
      [e](CApiRender* p) { p->RenderStrokeAndFillPath(e); }, [e](CApiPDL* p) { p->EmitStrokeAndFillPath(1, e); });
}

DWORD CMainFeatureSet::PassThrough(DWORD dwPhase, LPVOID pRecord) {
  DebugPrint("CMainFeatureSet::PassThrough()\n");
  if (dwPhase == 1) {
    if (m_dwRasterMask) {
      DebugPrint("CMainFeatureSet::PassThrough(): Error! No passthrough supported in Raster Mode!\n");
      return 0;
    }
    if (m_pPdl && !m_pPreviewWindow) m_pPdl->EmitPassThrough(static_cast<INT>(dwPhase), pRecord);
  }
  m_bPageDrawn = true;
  return 0;
}

DWORD CMainFeatureSet::DownloadTpdlFont(DWORD dwPhase, LPVOID pRecord) {
  DebugPrint("CMainFeatureSet::DownloadTpdlFont()\n");
  if (dwPhase == 1) {
    if (m_dwRasterMask) {
      DebugPrint("CMainFeatureSet::DownloadTpdlFont(): Error! No Tpdl font download supported in Raster Mode!\n");
      return 0;
    }
    if (m_pPdl && !m_pPreviewWindow) m_pPdl->EmitDownloadTpdlFont(static_cast<INT>(dwPhase), pRecord);
  }
  m_bPageDrawn = true;
  return 0;
}

// In the preview scan lines never reach the PDL module.
DWORD CMainFeatureSet::ScanLines(DWORD dwPhase, ScanLinesEvent* e) {
  return DrawEvent(
      dwPhase, e, kRasterScanLines, e ? &e->rcBounds : nullptr, false, nullptr,
      [e](CApiRender* p) { p->RenderScanLines(e); },
      [e, this](CApiPDL* p) {
        if (!m_pPreviewWindow) p->EmitScanLines(1, e);
      });
}
