// CUserDriver: the drawing records. Each record becomes one drawing event of
// the job: the objects it names are looked up, its coordinates are turned,
// scaled and offset into the job's output space, and the event block goes
// to the feature sets, or, while the page is drawn in bands, into the job's
// page buffer for the band replay.
//
// Every count and offset a record gives is checked against its length
// before anything is read or pointed at; a record that fails is consumed,
// logged and makes nothing. Events never point into the record for data
// they move: the record is the writer's and is not changed here.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing/job_objects.h"
#include "framework/feature_set_api.h"
#include "framework/model_header_words.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "record_view.h"
#include "render/image_scaler.h"
#include "render/jthd_record.h"
#include "render/page_buffer.h"
#include "render/print_job.h"
#include "render/user_driver.h"
#include "replay_helpers.h"

using namespace zv::replay;

namespace {

constexpr size_t kMainOptionWord =
    offsetof(PDMAIN, Graphics.wFlags);  // bit 0 text as black, bit 10 second image option
constexpr size_t kMainColorMode = offsetof(PDMAIN, Color.wColorMode);  // low 3 bits; 2 monochrome
constexpr size_t kMainPagesPerSheet = offsetof(PDMAIN, Nup.wPagesPerSheet);
constexpr WORD kOptionTextBlack = 1u << 0;
constexpr WORD kOptionImage2 = 1u << 10;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kTextAlignBaseline = 24;
constexpr DWORD kRopPatInvert = 0x5A;
constexpr DWORD kRopSrcCopyFull = 0xCC0020;
constexpr DWORD kLineStyleBit23 = 1u << 23;
constexpr DWORD kPenUserStyle = 7;
constexpr DWORD kStretchModeBitBlt = 1;

// The operation codes of the raster operations drivers meet most; the
// others carry their index alone.
DWORD FullRop(DWORD dwIndex) {
  dwIndex &= 0xFF;
  WORD w = 0;
  switch (dwIndex) {
    case 0x00: w = 0x0042; break;
    case 0x11: w = 0x00A6; break;
    case 0x33: w = 0x0008; break;
    case 0x44: w = 0x0328; break;
    case 0x55: w = 0x0009; break;
    case 0x5A: w = 0x0049; break;
    case 0x66: w = 0x0046; break;
    case 0x88: w = 0x00C6; break;
    case 0xBB: w = 0x0226; break;
    case 0xC0: w = 0x00CA; break;
    case 0xCC: w = 0x0020; break;
    case 0xEE: w = 0x0086; break;
    case 0xF0: w = 0x0021; break;
    case 0xFB: w = 0x0A09; break;
    case 0xFF: w = 0x0062; break;
    default: break;
  }
  return (dwIndex << 16) | w;
}

RECT ToRect(const RECTL& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
POINT ToPoint(const POINTL& p) { return POINT{p.x, p.y}; }

// What the black-output rules read: pdMain's option word and colour mode
// and the model header's words.
struct BlackRules {
  WORD wOption = 0;
  bool bMono = false;
  DWORD dwDeviceCode = 0;
  DWORD dwModelCode = 0;
  bool bColorDevice = false;

  explicit BlackRules(CPrintJob* pJob) {
    CApiPrinterData* pd = pJob->GetPrinterData();
    if (!pd) return;
    const PrivateBlockHeader* pMain = pd->GetMainPrivateData();
    wOption = zv::BlockField<WORD>(pMain, kMainOptionWord);
    const ModelHeaderWords words(pd->GetModelHeader());
    dwDeviceCode = words.DeviceCode();
    dwModelCode = words.ModelCode();
    bColorDevice = words.IsColorDevice();
    bMono = !bColorDevice || (zv::BlockField<WORD>(pMain, kMainColorMode) & 7) == 2;
  }
  DWORD TextBrush(DWORD id) const {
    if (dwDeviceCode == 10) return (wOption & kOptionImage2) ? 0 : id;
    if (dwDeviceCode == 20) return ((wOption & kOptionTextBlack) && id != kWhite) ? 0 : id;
    return (wOption & kOptionTextBlack) ? 0 : id;
  }
  DWORD LineBrush(DWORD id) const { return bMono && (wOption & kOptionImage2) ? 0 : id; }
  DWORD PathBrush(DWORD id) const { return bMono && (wOption & kOptionImage2) && id != kWhite ? 0 : id; }
};

// The brushes and clips of a buffered event block replaced by what the job
// keeps for the page; false when one could not be kept.
bool KeepRecordObjects(CJobDrawingObjects& objects, DWORD dwKind, void* pPayload) {
  // The blocks are packed to 4 bytes: their pointers are read and written
  // as values, never bound to references.
  bool bKept = true;
  const auto brush = [&](CApiObjBrush* p) {
    if (!p) return p;
    p = objects.KeepBrushForPage(p);
    bKept &= p != nullptr;
    return p;
  };
  const auto clip = [&](CApiObjRegion* p) {
    if (!p) return p;
    p = objects.KeepRegionForPage(p);
    bKept &= p != nullptr;
    return p;
  };
  switch (dwKind) {
    case kPageRecordTextOut: {
      auto* e = static_cast<TextOutEvent*>(pPayload);
      e->pForeBrush = brush(e->pForeBrush);
      e->pBackBrush = brush(e->pBackBrush);
      e->pClip = clip(e->pClip);
      break;
    }
    case kPageRecordStretchBlt: {
      auto* e = static_cast<StretchBltEvent*>(pPayload);
      e->pBrush = brush(e->pBrush);
      e->pClip = clip(e->pClip);
      break;
    }
    case kPageRecordBitBlt: {
      auto* e = static_cast<BitBltEvent*>(pPayload);
      e->pBrush = brush(e->pBrush);
      e->pClip = clip(e->pClip);
      break;
    }
    case kPageRecordPatBlt: {
      auto* e = static_cast<PatBltEvent*>(pPayload);
      e->pBrush = brush(e->pBrush);
      e->pClip = clip(e->pClip);
      break;
    }
    case kPageRecordLineTo: {
      auto* e = static_cast<LineToEvent*>(pPayload);
      e->pBrush = brush(e->pBrush);
      e->pClip = clip(e->pClip);
      break;
    }
    case kPageRecordFillRect: {
      auto* e = static_cast<FillRectEvent*>(pPayload);
      e->pBrush = brush(e->pBrush);
      e->pClip = clip(e->pClip);
      break;
    }
    case kPageRecordFillPath: {
      auto* e = static_cast<FillPathEvent*>(pPayload);
      e->pBrush = brush(e->pBrush);
      e->pClip = clip(e->pClip);
      break;
    }
    case kPageRecordStrokePath: {
      auto* e = static_cast<StrokePathEvent*>(pPayload);
      e->pClip = clip(e->pClip);
      break;
    }
    case kPageRecordStrokeAndFillPath: {
      auto* e = static_cast<StrokeAndFillPathEvent*>(pPayload);
      e->pFillBrush = brush(e->pFillBrush);
      e->pClip = clip(e->pClip);
      break;
    }
    default: break;
  }
  return bKept;
}

// Where one record draws and how its coordinates move.
struct Replay {
  CPrintJob* pJob;
  CObjBitmap* pTarget;
  CPageBuffer* pBuffer = nullptr;  // set: the event goes into the page buffer
  bool bOnPage = false;            // the target is the surface drawn on now
  bool bTransformed = false;       // ... and the page transform applies
  bool bScale = false;
  bool bTurn = false;
  SHORT sOrient = DMORIENT_PORTRAIT;
  PageTransform t{};

  Replay(CPrintJob* job, DWORD dwTargetId) : pJob(job), pTarget(job->FindBitmap(static_cast<LONG>(dwTargetId))) {
    CApiObjBitmap* pOverride = job->GetOverrideSurface();
    if (pTarget && pTarget == pOverride && job->GetPageBuffer()) pBuffer = job->GetPageBuffer();
    t = *job->GetPageTransform();
    bOnPage = pTarget && pTarget == job->GetTargetSurface();
    bTransformed = bOnPage && job->IsPageTransformed();
    bScale = bTransformed && (t.dwFlags & kPageTransformScale);
    bTurn = (t.dwFlags & kPageTransformCapture) != 0;
    if (bTurn) sOrient = JobOrientation(job);
  }
  // The event block: a local one, or a record of the page buffer (null
  // when the buffer has no room: the call is dropped).
  template <class E>
  E* Block(E* pLocal, DWORD dwKind, uint64_t cbSize, const RECT& bounds) {
    if (!pBuffer) {
      *pLocal = E{};
      return pLocal;
    }
    void* p = pBuffer->AddRecord(dwKind, cbSize, bounds.top, LastLine(bounds));
    if (!p) {
      DebugPrint("CUserDriver: no room in the page buffer, call dropped\n");
      return nullptr;
    }
    std::memset(p, 0, static_cast<size_t>(cbSize));
    return static_cast<E*>(p);
  }
  // The clip of the region id with the (turned) bounds; a clip that is not
  // a single rectangle is turned with the page.
  CObjRegion* Clip(DWORD dwId, const RECT& bounds) const {
    CObjRegion* pClip = pJob->DrawingObjects().FindRegionObject(static_cast<LONG>(dwId), &bounds);
    if (pClip && bTurn && !pClip->IsRectangle()) pClip->Turn(sOrient);
    return pClip;
  }
  void Turn(RECT& r) const {
    if (bTurn) r = TurnRect(r, sOrient);
  }
  void Turn(POINT& p) const {
    if (bTurn) p = TurnPoint(p, sOrient);
  }
  // Bounds and clip through the page transform.
  void Move(RECT& bounds, CObjRegion* pClip) const {
    if (!bTransformed) return;
    TransformRectangles(&bounds, 1, t, true);
    if (pClip) {
      const RegionTransform rt{t.dwFlags & (kPageTransformScale | kPageTransformOffset), t.fScale, 0, 0, t.lOffsetX,
                               t.lOffsetY};
      pClip->ApplyTransform(&rt);
    }
  }
  void MovePoint(POINT& p) const {
    if (bTransformed) TransformPoints(&p, 1, t);
  }
  // A brush or halftone origin of the bit-block records.
  void MoveOrigin(POINT& p) const {
    if (!bTransformed) return;
    if (bScale) {
      p.x = RoundUp(p.x, t.fScale);
      p.y = RoundUp(p.y, t.fScale);
    }
    MoveBy(p.x, t.lOffsetX);
    MoveBy(p.y, t.lOffsetY);
  }
  // The block done: a buffered one gets its extent, and the brushes and
  // clips it refers to are kept for it as they are now (the call is dropped
  // when they cannot be).
  void Finish(const RECT& bounds) const {
    if (!pBuffer) return;
    pBuffer->SetLastExtent(bounds.top, LastLine(bounds));
    PageRecordHeader* pLast = pBuffer->LastRecord();
    if (pLast && pLast->dwKind && !KeepRecordObjects(pJob->DrawingObjects(), pLast->dwKind, pLast + 1)) {
      DebugPrint("CUserDriver: the objects of a buffered call could not be kept, call dropped\n");
      pBuffer->DropLast();
    }
  }
  // A brush of a buffered block, kept for it as it is now.
  CApiObjBrush* Keep(CApiObjBrush* pBrush) const {
    return pBuffer && pBrush ? pJob->DrawingObjects().KeepBrushForPage(pBrush) : pBrush;
  }
  // Bounds end one line below the last line they cover; the buffer keeps
  // the last line itself, so that a call ending on a band's last line does
  // not reach the band below.
  static LONG LastLine(const RECT& bounds) { return bounds.bottom > bounds.top ? bounds.bottom - 1 : bounds.bottom; }
};

// The rows of a bitmap by its header's height (negative when top-down). The
// intake refuses a height of the lowest 32-bit value; its magnitude is held
// at the largest LONG here.
LONG Rows(LONG biHeight) { return biHeight >= 0 ? biHeight : biHeight == INT32_MIN ? INT32_MAX : -biHeight; }

// A source turned a quarter turn: width w and height h become h and w. Kept
// by the job while it may be referenced by a buffered block.
CObjBitmap* TurnedCopy(CPrintJob* pJob, CApiObjBitmap* pSource, LONG w, LONG h, bool bKeep, SHORT sOrient) {
  const BITMAPINFOHEADER* sh = pSource ? pSource->GetBitmapInfo() : nullptr;
  if (!sh || sh->biCompression == BI_JPEG || w <= 0 || h <= 0) return nullptr;
  CObjBitmap* pCopy = pJob->CreateBitmapObject(bKeep ? 1 : 0);
  if (!pCopy) return nullptr;
  if (!pCopy->GetBitmapInfo()) {
    if (!bKeep) delete pCopy;
    return nullptr;
  }
  BITMAPINFOHEADER& ch = *pCopy->GetBitmapInfo();
  ch = *sh;
  ch.biWidth = h;
  ch.biHeight = w;
  const DWORD colors = sh->biBitCount <= 8 ? (sh->biClrUsed ? sh->biClrUsed : 1u << sh->biBitCount) : sh->biClrUsed;
  std::memcpy(pCopy->GetColorTable(), pSource->GetColorTable(), size_t{std::min<DWORD>(colors, 256)} * 4);
  pCopy->CreateDIB(nullptr);
  CApiRender* pRender = pJob->GetRenderObject();
  const LONG srcHeight = Rows(sh->biHeight);
  if (pRender && pSource->GetBits() && pCopy->GetBits() && w <= sh->biWidth && h <= srcHeight) {
    INT nWidth = w;
    INT nHeight = h;
    pRender->RotateImage90(static_cast<const BYTE*>(pSource->GetBits()), &nWidth, &nHeight, sh->biBitCount,
                           static_cast<BYTE*>(pCopy->GetBits()), sOrient);
  }
  return pCopy;
}

// The source of a BitBlt turned with the page, and its source point moved
// into the turned copy (the destination already turned).
CObjBitmap* TurnedBitBltSource(const Replay& rp, CObjBitmap* pSource, const RECT& dst, POINT* pSrcPt) {
  if (!rp.bTurn || !pSource || !pSource->GetBitmapInfo()) return nullptr;
  const BITMAPINFOHEADER& sh = *pSource->GetBitmapInfo();
  CObjBitmap* pTurned = TurnedCopy(rp.pJob, pSource, sh.biWidth, Rows(sh.biHeight),
                                   rp.pBuffer != nullptr, rp.sOrient);
  if (!pTurned) return nullptr;
  const LONG tw = pTurned->GetBitmapInfo()->biWidth, th = pTurned->GetBitmapInfo()->biHeight;
  const LONG dw = Span(dst.left, dst.right), dh = Span(dst.top, dst.bottom);
  const POINT s = *pSrcPt;
  *pSrcPt = rp.sOrient == DMORIENT_LANDSCAPE ? POINT{s.y, Sum(th, -int64_t{s.x} - dh)} : POINT{Sum(tw, -int64_t{s.y} - dw), s.x};
  return pTurned;
}

// The temporaries of a bit-block record, by its type-word bits.
void ReleaseTemporaries(CPrintJob* pJob, WORD wType, CObjBitmap* pSource, CObjBitmap* pMask) {
  if ((wType & kJtHdTempSource) && pSource) pJob->DrawingObjects().RemoveDrawObject(pSource);
  if ((wType & kJtHdTempMask) && pMask && pMask != pSource) pJob->DrawingObjects().RemoveDrawObject(pMask);
}

// The temporaries of a bit-block record buffered for the page: the buffered
// record draws from them when the page is replayed, band by band, so the job
// keeps them to the end of the page; out of its bitmap list, so that later
// records can set their ids up again (every glyph of a text drawn as
// bitmaps comes under one id).
void KeepTemporaries(CPrintJob* pJob, WORD wType, CObjBitmap* pSource, CObjBitmap* pMask) {
  if ((wType & kJtHdTempSource) && pSource) pJob->DrawingObjects().KeepBitmapForPage(pSource);
  if ((wType & kJtHdTempMask) && pMask && pMask != pSource) pJob->DrawingObjects().KeepBitmapForPage(pMask);
}

template <class T>
T* ScratchOf(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

}  // namespace

// ---- TextOut --------------------------------------------------------------

DWORD CUserDriver::DataTextOut(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdTextOut, sizeof(JtHdTextOut), true);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdTextOut>();
  const uint64_t n = rec.cGlyphs;
  const uint64_t m = rec.dpExtraRects ? rec.cExtraRects : 0;
  const bool bTextOk = rec.dpPositions >= sizeof rec && (rec.dpPositions - sizeof rec) % 2 == 0;
  if (!bTextOk || !r.Holds(rec.dpPositions, n * sizeof(POINT)) ||
      (rec.dpExtraRects && !r.Holds(rec.dpExtraRects, m * sizeof(RECT))) ||
      (rec.dpOpaqueRect && !r.Holds(rec.dpOpaqueRect, sizeof(RECT))) ||
      (rec.dpTrueType && !r.Holds(rec.dpTrueType, n * (2 + sizeof(JtHdTrueTypeMetrics))))) {
    DropRecord(__func__, p, "text, positions or rectangles outside the record");
    return cbUsed;
  }
  const DWORD dwTextLength = (rec.dpPositions - static_cast<DWORD>(sizeof rec)) / 2;
  const DWORD dwGlyphs = rec.cGlyphs;

  Replay rp(pJob, rec.dwTarget);
  RECT bounds = ToRect(rec.rclBounds);
  const uint64_t cbText = (uint64_t{dwTextLength} * 2 + 3) & ~uint64_t{3};
  const uint64_t cbIndexes = (n * 2 + 3) & ~uint64_t{3};
  const uint64_t cbBlock = sizeof(TextOutEvent) + cbText + n * sizeof(POINT) + (rec.dpOpaqueRect ? sizeof(RECT) : 0) +
                           (rec.dpTrueType ? cbIndexes + n * sizeof(JtHdTrueTypeMetrics) : 0);
  TextOutEvent local;
  TextOutEvent* e = rp.Block(&local, kPageRecordTextOut, cbBlock, bounds);
  if (!e) return cbUsed;

  // The parts the event points to: behind the block in the page buffer,
  // else in the user driver's scratch space (the moved ones) and the record.
  BYTE* pTail = reinterpret_cast<BYTE*>(e + 1);
  auto place = [&](size_t cb) {
    BYTE* at = pTail;
    pTail += (cb + 3) & ~size_t{3};
    return at;
  };
  POINT* pPositions;
  RECT* pOpaque = nullptr;
  if (rp.pBuffer) {
    BYTE* pText = place(size_t{dwTextLength} * 2);
    std::memcpy(pText, r.At(sizeof rec), size_t{dwTextLength} * 2);
    e->pText = reinterpret_cast<const WCHAR*>(pText);
    pPositions = reinterpret_cast<POINT*>(place(n * sizeof(POINT)));
    if (rec.dpOpaqueRect) pOpaque = reinterpret_cast<RECT*>(place(sizeof(RECT)));
    if (rec.dpTrueType) {
      BYTE* pIdx = place(n * 2);
      std::memcpy(pIdx, r.At(rec.dpTrueType), n * 2);
      BYTE* pMetrics = place(n * sizeof(JtHdTrueTypeMetrics));
      std::memcpy(pMetrics, r.At(rec.dpTrueType + n * 2), n * sizeof(JtHdTrueTypeMetrics));
      e->pGlyphIndexes = reinterpret_cast<WORD*>(pIdx);
      e->pGlyphMetrics = pMetrics;
    }
  } else {
    // Text and glyph indexes stay in the record when they lie on their own
    // alignment there.
    const auto aligned2 = [](const BYTE* q) { return (reinterpret_cast<uintptr_t>(q) & 1) == 0; };
    BYTE* pScratch = ScratchOf(m_scratchBytes, size_t{dwTextLength} * 2 + n * 2 + 2);
    if (aligned2(r.At(sizeof rec))) {
      e->pText = reinterpret_cast<const WCHAR*>(r.At(sizeof rec));
    } else {
      std::memcpy(pScratch, r.At(sizeof rec), size_t{dwTextLength} * 2);
      e->pText = reinterpret_cast<const WCHAR*>(pScratch);
    }
    pPositions = ScratchOf(m_scratchPoints, n + 1);
    if (rec.dpOpaqueRect) pOpaque = ScratchOf(m_scratchRects, m + 1) + m;
    if (rec.dpTrueType) {
      if (aligned2(r.At(rec.dpTrueType))) {
        e->pGlyphIndexes = reinterpret_cast<WORD*>(const_cast<BYTE*>(r.At(rec.dpTrueType)));
      } else {
        std::memcpy(pScratch + size_t{dwTextLength} * 2 + 2, r.At(rec.dpTrueType), n * 2);
        e->pGlyphIndexes = reinterpret_cast<WORD*>(pScratch + size_t{dwTextLength} * 2 + 2);
      }
      e->pGlyphMetrics = const_cast<BYTE*>(r.At(rec.dpTrueType + n * 2));
    }
  }
  if (n) std::memcpy(pPositions, r.At(rec.dpPositions), n * sizeof(POINT));
  if (pOpaque) std::memcpy(pOpaque, r.At(rec.dpOpaqueRect), sizeof(RECT));

  const BlackRules rules(pJob);
  for (DWORD i = 0; i < dwGlyphs; ++i) rp.Turn(pPositions[i]);
  rp.Turn(bounds);
  if (pOpaque) rp.Turn(*pOpaque);
  e->pTarget = rp.pTarget;
  e->pFont = pJob->FindFontObject(rec.dwFontId);
  e->pForeBrush = pJob->FindBrush(rules.TextBrush(rec.dwForeBrush), rp.pTarget);
  e->pBackBrush = pJob->FindBrush(rec.dwBackBrush, rp.pTarget);
  CObjRegion* pClip = rp.Clip(rec.dwRegionId, bounds);
  if (rp.bTransformed) {
    TransformPoints(pPositions, dwGlyphs, rp.t);
    if (pOpaque) TransformRectangles(pOpaque, 1, rp.t, true);
  }
  rp.Move(bounds, pClip);
  e->pClip = pClip;
  e->rcBounds = bounds;
  e->dwTextLength = dwTextLength;
  e->pPositions = pPositions;
  e->dwGlyphCount = dwGlyphs;
  e->prcOpaque = pOpaque;
  e->dwTextAlign = kTextAlignBaseline;
  e->dwForeMix = rec.dwMix & 0xFF;
  e->dwBackMix = (rec.dwMix >> 8) & 0xFF;
  rp.Finish(bounds);
  if (!rp.pBuffer) pJob->NotifyFeatureSets(kFsEventTextOut, e);

  if (!rec.dpExtraRects || m == 0) return cbUsed;
  FillRectEvent localRects;
  FillRectEvent* f = rp.Block(&localRects, kPageRecordFillRect, sizeof(FillRectEvent) + m * sizeof(RECT), bounds);
  if (!f) return cbUsed;
  RECT* pRects = rp.pBuffer ? reinterpret_cast<RECT*>(f + 1) : ScratchOf(m_scratchRects, m + 1);
  std::memcpy(pRects, r.At(rec.dpExtraRects), m * sizeof(RECT));
  for (uint64_t i = 0; i < m; ++i) rp.Turn(pRects[i]);
  if (rp.bTransformed) TransformRectangles(pRects, static_cast<DWORD>(m), rp.t, true);
  f->pTarget = rp.pTarget;
  f->pBrush = e->pForeBrush;
  f->pClip = pClip;
  f->rcBounds = bounds;
  f->pRects = pRects;
  f->dwRectCount = static_cast<DWORD>(m);
  rp.Finish(bounds);
  if (!rp.pBuffer) pJob->NotifyFeatureSets(kFsEventFillRect, f);
  return cbUsed;
}

// ---- StretchBlt -------------------------------------------------------------

DWORD CUserDriver::DataStretchBlt(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  return ReplayStretchBlt(pJob, pData, cbAvail, kJtHdStretchBlt);
}

DWORD CUserDriver::DataStretchBltRop(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  return ReplayStretchBlt(pJob, pData, cbAvail, kJtHdStretchBltRop);
}

CObjBitmap* CUserDriver::CropStretchSource(CPrintJob* pJob, StretchBltEvent* e) {
  CApiRender* pRender = pJob->GetRenderObject();
  const BITMAPINFOHEADER* sh = e->pSource ? e->pSource->GetBitmapInfo() : nullptr;
  if (!pRender || !sh || e->lSrcWidth <= 0 || e->lSrcHeight <= 0) return nullptr;
  CObjBitmap* pCut = pJob->CreateBitmapObject(0);
  if (!pCut) return nullptr;
  if (!pCut->GetBitmapInfo()) {
    delete pCut;
    return nullptr;
  }
  BITMAPINFOHEADER& h = *pCut->GetBitmapInfo();
  h = *sh;
  h.biWidth = e->lSrcWidth;
  h.biHeight = e->lSrcHeight;
  std::memcpy(pCut->GetColorTable(), e->pSource->GetColorTable(), size_t{std::min<DWORD>(sh->biClrUsed, 256)} * 4);
  pCut->CreateDIB(nullptr);
  BitBltEvent cut{};
  cut.pTarget = pCut;
  cut.pSource = e->pSource;
  cut.lDstWidth = e->lSrcWidth;
  cut.lDstHeight = e->lSrcHeight;
  cut.ptSource = POINT{e->lSrcLeft, e->lSrcTop};
  cut.dwForeRop = cut.dwBackRop = kRopSrcCopyFull;
  pRender->RenderBitBlt(&cut, 1);
  return pCut;
}

DWORD CUserDriver::ReplayStretchBlt(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail, BYTE bType) {
  DWORD cbUsed = 0;
  const BYTE* p = ManageBuffer(pJob, pData, cbAvail, &cbUsed, bType);
  if (!p || pJob->IsDryReplay()) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const DWORD cbFixed = bType == kJtHdStretchBltRop ? sizeof(JtHdStretchBltRop) : sizeof(JtHdStretchBlt);
  const auto rec = r.Fixed<JtHdStretchBlt>();
  if (!r.Holds(0, cbFixed) ||
      (rec.dpColorAdjust && (rec.dpColorAdjust < cbFixed || !r.Holds(rec.dpColorAdjust, kJtHdColorAdjustSize)))) {
    DropRecord(__func__, p, "colour adjustment outside the record");
    return cbUsed;
  }
  const DWORD dwBrushId = bType == kJtHdStretchBltRop ? r.Get<DWORD>(offsetof(JtHdStretchBltRop, dwBrushId)) : kBrushIdNone;
  const DWORD dwRop = bType == kJtHdStretchBltRop ? r.Get<DWORD>(offsetof(JtHdStretchBltRop, dwRop))
                                                   : (rec.dwMask ? 0xAACC : 0xCCCC);
  Replay rp(pJob, rec.dwTarget);
  RECT bounds = ToRect(rec.rclBounds);
  const uint64_t cbBlock = sizeof(StretchBltEvent) + (rec.dpColorAdjust ? kJtHdColorAdjustSize : 0);
  StretchBltEvent local;
  StretchBltEvent* e = rp.Block(&local, kPageRecordStretchBlt, cbBlock, bounds);
  if (!e) return cbUsed;
  CObjBitmap* pSource = pJob->FindBitmap(static_cast<LONG>(rec.dwSource));
  CObjBitmap* pMask = pJob->FindBitmap(static_cast<LONG>(rec.dwMask));
  RECT src = ToRect(rec.rclSource);
  RECT dst = ToRect(rec.rclDest);
  rp.Turn(dst);
  rp.Turn(bounds);
  CObjBitmap* pTurned = nullptr;
  if (rp.bTurn && pSource) {
    pTurned = TurnedCopy(pJob, pSource, Span(src.left, src.right), Span(src.top, src.bottom), rp.pBuffer != nullptr,
                         rp.sOrient);
    if (pTurned) src = RECT{0, 0, Span(src.top, src.bottom), Span(src.left, src.right)};
  }
  e->pSource = pTurned ? pTurned : pSource;
  e->pTarget = rp.pTarget;
  e->pMask = pMask;
  e->pBrush = bType == kJtHdStretchBltRop ? pJob->FindBrush(dwBrushId, rp.pTarget) : nullptr;
  CObjRegion* pClip = rp.Clip(rec.dwRegionId, bounds);
  e->lSrcLeft = src.left;
  e->lSrcTop = src.top;
  e->lSrcWidth = Span(src.left, src.right);
  e->lSrcHeight = Span(src.top, src.bottom);
  e->lDstLeft = dst.left;
  e->lDstTop = dst.top;
  e->lDstWidth = Span(dst.left, dst.right);
  e->lDstHeight = Span(dst.top, dst.bottom);
  e->ptMask = ToPoint(rec.ptlMask);
  e->ptHalftoneOrigin = ToPoint(rec.ptlHalftoneOrg);
  e->dwStretchMode = rec.iMode;
  e->dwForeRop = FullRop(dwRop);
  e->dwBackRop = FullRop(dwRop >> 8);
  if (rec.dpColorAdjust) {
    void* pAdjust = rp.pBuffer ? static_cast<void*>(e + 1) : ScratchOf(m_scratchBytes, kJtHdColorAdjustSize);
    std::memcpy(pAdjust, r.At(rec.dpColorAdjust), kJtHdColorAdjustSize);
    e->pColorAdjustment = pAdjust;
  }
  if (rp.bScale) {
    const float s = rp.t.fScale;
    const LONG right = RoundAway(static_cast<double>(dst.right) * s);
    const LONG bottom = RoundAway(static_cast<double>(dst.bottom) * s);
    e->lDstLeft = RoundAway(static_cast<double>(dst.left) * s);
    e->lDstTop = RoundAway(static_cast<double>(dst.top) * s);
    e->lDstWidth = Span(e->lDstLeft, right);
    e->lDstHeight = Span(e->lDstTop, bottom);
  }
  if (rp.bTransformed) {
    MoveBy(e->lDstLeft, rp.t.lOffsetX);
    MoveBy(e->lDstTop, rp.t.lOffsetY);
  }
  rp.MoveOrigin(e->ptHalftoneOrigin);
  rp.Move(bounds, pClip);
  e->pClip = pClip;
  rp.Finish(bounds);
  // A large source shrunk to the destination's size, into a bitmap of its
  // own (kept with the page's objects while the event is buffered).
  CObjBitmap* pShrunk = zv::scaler::ScaleDownSource(pJob, e, rp.pBuffer != nullptr);
  if (rp.pBuffer) {
    KeepTemporaries(pJob, rec.hdr.wType, pSource, pMask);
    return cbUsed;
  }

  const BITMAPINFOHEADER* sh = e->pSource ? e->pSource->GetBitmapInfo() : nullptr;
  const LONG srcHeight = sh ? Rows(sh->biHeight) : 0;
  CObjBitmap* pCut = nullptr;
  if (sh && sh->biCompression != BI_JPEG && !(e->lSrcHeight == srcHeight && e->lSrcTop <= 0)) {
    pCut = CropStretchSource(pJob, e);
    if (pCut) {
      e->pSource = pCut;
      e->lSrcLeft = 0;
      e->lSrcTop = 0;
    }
  }
  pJob->NotifyFeatureSets(kFsEventStretchBlt, e);
  delete pCut;
  delete pShrunk;
  delete pTurned;
  ReleaseTemporaries(pJob, rec.hdr.wType, pSource, pMask);
  return cbUsed;
}

// ---- BitBlt ---------------------------------------------------------------

DWORD CUserDriver::BitBltToStretchBlt(CPrintJob* pJob, const BYTE* p) {
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdBitBlt>();
  Replay rp(pJob, rec.dwTarget);
  RECT bounds = ToRect(rec.rclBounds);
  StretchBltEvent local;
  StretchBltEvent* e = rp.Block(&local, kPageRecordStretchBlt, sizeof(StretchBltEvent), bounds);
  if (!e) return r.Length();
  CObjBitmap* pSource = pJob->FindBitmap(static_cast<LONG>(rec.dwSource));
  CObjBitmap* pMask = pJob->FindBitmap(static_cast<LONG>(rec.dwMask));
  RECT dst = ToRect(rec.rclDest);
  const LONG w = Span(dst.left, dst.right);
  const LONG h = Span(dst.top, dst.bottom);
  POINT srcPt = ToPoint(rec.ptlSource);
  rp.Turn(dst);
  rp.Turn(bounds);
  CObjBitmap* pTurned = TurnedBitBltSource(rp, pSource, dst, &srcPt);
  const LONG srcW = pTurned ? Span(dst.left, dst.right) : w;
  const LONG srcH = pTurned ? Span(dst.top, dst.bottom) : h;
  e->pTarget = rp.pTarget;
  e->pSource = pTurned ? pTurned : pSource;
  e->pMask = pMask;
  e->pBrush = pJob->FindBrush(rec.dwBrushId, rp.pTarget);
  CObjRegion* pClip = rp.Clip(rec.dwRegionId, bounds);
  e->dwFlags = rec.dwFlags;
  e->lSrcLeft = srcPt.x;
  e->lSrcTop = srcPt.y;
  e->lSrcWidth = srcW;
  e->lSrcHeight = srcH;
  e->lDstLeft = dst.left;
  e->lDstTop = dst.top;
  e->lDstWidth = Span(dst.left, dst.right);
  e->lDstHeight = Span(dst.top, dst.bottom);
  e->ptMask = ToPoint(rec.ptlMask);
  e->ptHalftoneOrigin = ToPoint(rec.ptlBrushOrg);
  e->dwStretchMode = kStretchModeBitBlt;
  e->dwForeRop = FullRop(rec.dwRop);
  e->dwBackRop = FullRop(rec.dwRop >> 8);
  if (rp.bScale) {
    const float s = rp.t.fScale;
    const LONG right = RoundAway((static_cast<double>(e->lDstLeft) + e->lDstWidth) * s);
    const LONG bottom = RoundAway((static_cast<double>(e->lDstTop) + e->lDstHeight) * s);
    const LONG left = RoundAway(static_cast<double>(e->lDstLeft) * s);
    const LONG top = RoundAway(static_cast<double>(e->lDstTop) * s);
    e->lDstWidth = std::max<LONG>(Span(left, right), 1);
    e->lDstHeight = std::max<LONG>(Span(top, bottom), 1);
    e->lDstLeft = left;
    e->lDstTop = top;
    e->ptHalftoneOrigin = POINT{RoundAway(static_cast<double>(e->ptHalftoneOrigin.x) * s),
                                RoundAway(static_cast<double>(e->ptHalftoneOrigin.y) * s)};
  }
  if (rp.bTransformed) {
    MoveBy(e->lDstLeft, rp.t.lOffsetX);
    MoveBy(e->lDstTop, rp.t.lOffsetY);
    MoveBy(e->ptHalftoneOrigin.x, rp.t.lOffsetX);
    MoveBy(e->ptHalftoneOrigin.y, rp.t.lOffsetY);
  }
  rp.Move(bounds, pClip);
  e->pClip = pClip;
  rp.Finish(bounds);
  if (rp.pBuffer) {
    KeepTemporaries(pJob, rec.hdr.wType, pSource, pMask);
    return r.Length();
  }
  pJob->NotifyFeatureSets(kFsEventStretchBlt, e);
  delete pTurned;
  ReleaseTemporaries(pJob, rec.hdr.wType, pSource, pMask);
  return r.Length();
}

DWORD CUserDriver::DataBitBlt(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdBitBlt, sizeof(JtHdBitBlt), true);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdBitBlt>();
  const PageTransform& t = *pJob->GetPageTransform();
  if ((t.dwFlags & kPageTransformScale) && rec.dwSource != BITMAP_MAIN && rec.dwSource != 0 &&
      rec.dwTarget == BITMAP_MAIN) {
    BitBltToStretchBlt(pJob, p);
    return cbUsed;
  }
  Replay rp(pJob, rec.dwTarget);
  RECT bounds = ToRect(rec.rclBounds);
  BitBltEvent local;
  BitBltEvent* e = rp.Block(&local, kPageRecordBitBlt, sizeof(BitBltEvent), bounds);
  if (!e) return cbUsed;
  CObjBitmap* pSource = pJob->FindBitmap(static_cast<LONG>(rec.dwSource));
  CObjBitmap* pMask = pJob->FindBitmap(static_cast<LONG>(rec.dwMask));
  RECT dst = ToRect(rec.rclDest);
  POINT srcPt = ToPoint(rec.ptlSource);
  rp.Turn(dst);
  rp.Turn(bounds);
  CObjBitmap* pTurned = TurnedBitBltSource(rp, pSource, dst, &srcPt);
  CObjBrush* pBrush = pJob->FindBrush(rec.dwBrushId, rp.pTarget);
  e->pTarget = rp.pTarget;
  e->pSource = pTurned ? pTurned : pSource;
  e->pMask = pMask;
  CObjRegion* pClip = rp.Clip(rec.dwRegionId, bounds);
  e->lDstLeft = dst.left;
  e->lDstTop = dst.top;
  e->lDstWidth = Span(dst.left, dst.right);
  e->lDstHeight = Span(dst.top, dst.bottom);
  e->ptSource = srcPt;
  e->ptMask = ToPoint(rec.ptlMask);
  e->dwForeRop = FullRop(rec.dwRop);
  e->dwBackRop = FullRop(rec.dwRop >> 8);
  e->dwFlags = rec.dwFlags;
  POINT origin = ToPoint(rec.ptlBrushOrg);
  bool bSuppressed = false;
  std::unique_ptr<CObjBrush> pTurnedBrush;
  if (rp.bScale) {
    const float s = rp.t.fScale;
    const LONG width0 = e->lDstWidth, height0 = e->lDstHeight;
    const LONG right = RoundAway((static_cast<double>(e->lDstLeft) + e->lDstWidth) * s);
    const LONG bottom = RoundAway((static_cast<double>(e->lDstTop) + e->lDstHeight) * s);
    const LONG left = RoundAway(static_cast<double>(e->lDstLeft) * s);
    const LONG top = RoundAway(static_cast<double>(e->lDstTop) * s);
    e->lDstWidth = Span(left, right);
    e->lDstHeight = Span(top, bottom);
    const bool bPatInvert = (rec.dwRop & 0xFF) == kRopPatInvert;
    if (s < 1.0f && width0 > 0 && e->lDstWidth == 0) {
      e->lDstWidth = 1;
      bSuppressed |= bPatInvert;
    }
    if (s < 1.0f && height0 > 0 && e->lDstHeight == 0) {
      e->lDstHeight = 1;
      bSuppressed |= bPatInvert;
    }
    CApiPrinterData* pd = pJob->GetPrinterData();
    const WORD wPps = pd ? zv::BlockField<WORD>(pd->GetMainPrivateData(), kMainPagesPerSheet) : 0;
    if (s < 1.0f && rp.bTurn && wPps > 1 && pBrush && pBrush->HasPatternKey()) {
      CObjBrush* pCopy = pJob->CreateBrushObject(rp.pBuffer ? 1 : 0);
      if (pCopy && CopyPatternBrushRotated(pJob, pBrush, pCopy)) {
        pCopy->SetKey(pBrush->GetKey());
        if (!rp.pBuffer) pTurnedBrush.reset(pCopy);
        pBrush = pCopy;
      } else if (pCopy && !rp.pBuffer) {
        delete pCopy;
      }
    }
    e->lDstLeft = left;
    e->lDstTop = top;
  }
  if (rp.bTransformed) {
    MoveBy(e->lDstLeft, rp.t.lOffsetX);
    MoveBy(e->lDstTop, rp.t.lOffsetY);
  }
  rp.MoveOrigin(origin);
  if (pBrush) pBrush->SetOrigin(origin.x, origin.y);
  e->pBrush = pBrush;
  rp.Move(bounds, pClip);
  e->pClip = pClip;
  rp.Finish(bounds);
  if (rp.pBuffer) {
    if (bSuppressed) {
      rp.pBuffer->DropLast();
      ReleaseTemporaries(pJob, rec.hdr.wType, pSource, pMask);
    } else {
      KeepTemporaries(pJob, rec.hdr.wType, pSource, pMask);
    }
    return cbUsed;
  }
  if (!bSuppressed) pJob->NotifyBitBltRop(e);
  delete pTurned;
  ReleaseTemporaries(pJob, rec.hdr.wType, pSource, pMask);
  return cbUsed;
}

// ---- LineTo and Paint ---------------------------------------------------------

DWORD CUserDriver::DataLineTo(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdLineTo, sizeof(JtHdLineTo), true);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdLineTo>();
  Replay rp(pJob, rec.dwTarget);
  RECT bounds = ToRect(rec.rclBounds);
  LineToEvent local;
  LineToEvent* e = rp.Block(&local, kPageRecordLineTo, sizeof(LineToEvent), bounds);
  if (!e) return cbUsed;
  POINT start = ToPoint(rec.ptlStart), end = ToPoint(rec.ptlEnd);
  rp.Turn(start);
  rp.Turn(end);
  rp.Turn(bounds);
  e->pTarget = rp.pTarget;
  e->pBrush = pJob->FindBrush(BlackRules(pJob).LineBrush(rec.dwBrushId), rp.pTarget);
  CObjRegion* pClip = rp.Clip(rec.dwRegionId, bounds);
  rp.MovePoint(start);
  rp.MovePoint(end);
  rp.Move(bounds, pClip);
  e->pClip = pClip;
  e->rcBounds = bounds;
  e->dwPointCount = 2;
  e->ptStart = start;
  e->ptEnd = end;
  e->pPoints = &e->ptStart;
  e->dwMix = rec.dwMix;
  rp.Finish(bounds);
  if (!rp.pBuffer) pJob->NotifyFeatureSets(kFsEventLineTo, e);
  return cbUsed;
}

DWORD CUserDriver::DataPaint(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdPaint, sizeof(JtHdPaint), true);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdPaint>();
  Replay rp(pJob, rec.dwTarget);
  rp.bTurn = false;  // the painted area is its region, which is not turned here
  RECT bounds = ToRect(rec.rclBounds);
  PatBltEvent local;
  PatBltEvent* e = rp.Block(&local, kPageRecordPatBlt, sizeof(PatBltEvent), bounds);
  if (!e) return cbUsed;
  CObjBrush* pBrush = pJob->FindBrush(rec.dwBrushId, rp.pTarget);
  CObjRegion* pClip = rp.Clip(rec.dwRegionId, bounds);
  POINT origin = ToPoint(rec.ptlBrushOrg);
  rp.MovePoint(origin);
  rp.Move(bounds, pClip);
  if (pBrush) pBrush->SetOrigin(origin.x, origin.y);
  e->pTarget = rp.pTarget;
  e->pClip = pClip;
  e->pBrush = pBrush;
  e->rcBounds = bounds;
  e->dwForeMix = rec.dwMix & 0xFF;
  e->dwBackMix = (rec.dwMix >> 8) & 0xFF;
  rp.Finish(bounds);
  if (!rp.pBuffer) pJob->NotifyFeatureSets(kFsEventPatBlt, e);
  return cbUsed;
}

// ---- paths ----------------------------------------------------------------

DWORD CUserDriver::DataFillPath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  return ReplayPath(pJob, pData, cbAvail, kJtHdFillPath);
}
DWORD CUserDriver::DataStrokePath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  return ReplayPath(pJob, pData, cbAvail, kJtHdStrokePath);
}
DWORD CUserDriver::DataStrokeAndFillPath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  return ReplayPath(pJob, pData, cbAvail, kJtHdStrokeAndFillPath);
}

DWORD CUserDriver::ReplayPath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail, BYTE bType) {
  DWORD cbUsed = 0;
  const BYTE* p = ManageBuffer(pJob, pData, cbAvail, &cbUsed, bType);
  if (!p || pJob->IsDryReplay()) return cbUsed;
  const RecordView r = RecordView::Of(p);
  // The fields of the three records, by record.
  struct Fields {
    DWORD cbFixed, dwTarget, dwRegion, dwPen, dwFill, cCurves, dwAttrs, dwOptions, dwMix, dpStyle;
    POINT origin;
    FLOAT eWidth, eStyleScale, eMiter;
  } f{};
  if (bType == kJtHdFillPath) {
    const auto rec = r.Fixed<JtHdFillPath>();
    f = Fields{sizeof rec, rec.dwTarget, rec.dwRegionId, kBrushIdNone, rec.dwBrushId, rec.cCurves, 0, rec.dwOptions,
               rec.dwMix, 0, ToPoint(rec.ptlBrushOrg), 0, 0, 0};
  } else if (bType == kJtHdStrokePath) {
    const auto rec = r.Fixed<JtHdStrokePath>();
    f = Fields{sizeof rec, rec.dwTarget, rec.dwRegionId, rec.dwPenBrush, kBrushIdNone, rec.cCurves, rec.flLineAttrs,
               rec.dwOptions, rec.dwMix, rec.dpStyle, ToPoint(rec.ptlBrushOrg), rec.eWidth, rec.eStyleScale,
               rec.eMiterLimit};
  } else {
    const auto rec = r.Fixed<JtHdStrokeAndFillPath>();
    f = Fields{sizeof rec, rec.dwTarget, rec.dwRegionId, rec.dwPenBrush, rec.dwFillBrush, rec.cCurves, rec.flLineAttrs,
               rec.dwOptions, rec.dwMix, rec.dpStyle, ToPoint(rec.ptlBrushOrg), rec.eWidth, rec.eStyleScale,
               rec.eMiterLimit};
  }
  if (!r.Holds(0, f.cbFixed) || (f.dpStyle && (f.dpStyle < f.cbFixed || f.dpStyle > r.Length()))) {
    DropRecord(__func__, p, "path data or style array outside the record");
    return cbUsed;
  }
  const bool bStroke = bType != kJtHdFillPath;
  const DWORD cbPath = (f.dpStyle ? f.dpStyle : r.Length()) - f.cbFixed;
  const DWORD dwStyles = f.dpStyle ? (r.Length() - f.dpStyle) / 4 : 0;

  Replay rp(pJob, f.dwTarget);
  RECT bounds = ToRect(RECTL{r.Get<LONG>(12), r.Get<LONG>(16), r.Get<LONG>(20), r.Get<LONG>(24)});
  const DWORD dwKind = bType == kJtHdFillPath     ? kPageRecordFillPath
                       : bType == kJtHdStrokePath ? kPageRecordStrokePath
                                                  : kPageRecordStrokeAndFillPath;
  const size_t cbBlock = bType == kJtHdFillPath     ? sizeof(FillPathEvent)
                         : bType == kJtHdStrokePath ? sizeof(StrokePathEvent)
                                                    : sizeof(StrokeAndFillPathEvent);
  union {
    FillPathEvent fill;
    StrokePathEvent stroke;
    StrokeAndFillPathEvent both;
  } local;
  void* pBlock = nullptr;
  if (bType == kJtHdFillPath)
    pBlock = rp.Block(&local.fill, dwKind, cbBlock, bounds);
  else if (bType == kJtHdStrokePath)
    pBlock = rp.Block(&local.stroke, dwKind, cbBlock, bounds);
  else
    pBlock = rp.Block(&local.both, dwKind, cbBlock, bounds);
  if (!pBlock) return cbUsed;

  // Path and pen: the job's own for buffered blocks, else the user
  // driver's, reused record after record.
  CObjPath* pPath = nullptr;
  CObjPen* pPen = nullptr;
  if (rp.pBuffer) {
    pPath = pJob->CreatePathObject(1);
    if (bStroke) pPen = pJob->CreatePenObject(1);
  } else {
    std::unique_ptr<CObjPath>& own = bStroke ? m_pStrokePath : m_pFillPath;
    if (!own) own.reset(new (std::nothrow) CObjPath());
    pPath = own.get();
    if (bStroke) {
      if (!m_pStrokePen) m_pStrokePen.reset(new (std::nothrow) CObjPen());
      pPen = m_pStrokePen.get();
      if (pPen) pPen->Reset();
    }
  }
  if (!pPath || (bStroke && !pPen)) {
    DebugPrint("CUserDriver: no path or pen object, call dropped\n");
    if (rp.pBuffer) rp.pBuffer->DropLast();
    return cbUsed;
  }
  if (!pPath->SetData(cbPath, f.cCurves, f.dwOptions, r.At(f.cbFixed), true)) {
    // A path that does not load draws nothing: the path object would
    // otherwise still hold the previous record's path.
    if (rp.pBuffer) rp.pBuffer->DropLast();
    DropRecord(__func__, p, "path data does not load");
    return cbUsed;
  }

  const BlackRules rules(pJob);
  DWORD dwPenBrush = f.dwPen;
  if (bStroke) {
    pPen->SetStyle(f.dwAttrs, 0);
    pPen->SetJob(pJob);
    if (dwStyles) {
      pPen->SetStyle(pPen->GetStyle() + kPenUserStyle, 0);
      BYTE* pArray = ScratchOf(m_scratchBytes, size_t{dwStyles} * 4);
      std::memcpy(pArray, r.At(f.dpStyle), size_t{dwStyles} * 4);
      if (f.dwAttrs & kLineGeometric)
        pPen->SetStylesFloat(f.eStyleScale, reinterpret_cast<FLOAT*>(pArray), dwStyles, true);
      else
        pPen->SetStylesInt(reinterpret_cast<DWORD*>(pArray), dwStyles, true);
    }
    dwPenBrush = rules.PathBrush(dwPenBrush);
    if (bType == kJtHdStrokePath) {
      if (rules.dwDeviceCode == 10 && rules.bMono && pJob->IsCadApplication()) dwPenBrush = 0;
      if (rules.dwModelCode == 3 && !rules.bColorDevice && dwPenBrush != kWhite && !dwStyles &&
          (f.dwAttrs & (kLineStartGap | kLineStyleBit23)) && f.eWidth == 1.0f)
        dwPenBrush = 0;
    }
    if (dwPenBrush > kBrushIdMaxSolid) {
      pPen->SetPenBrush(rp.Keep(pJob->FindBrush(dwPenBrush, rp.pTarget)), false);
      pPen->SetColorAndTarget(dwPenBrush, rp.pTarget);
    } else {
      pPen->SetColor(dwPenBrush, rp.pTarget);
    }
  }
  CObjBrush* pFill =
      bType == kJtHdStrokePath ? nullptr : pJob->FindBrush(rules.PathBrush(f.dwFill), rp.pTarget);

  rp.Turn(bounds);
  CObjRegion* pClip = rp.Clip(f.dwRegion, bounds);
  if (rp.bOnPage) {
    if (rp.bScale) pPath->Scale(rp.t.fScale);
    if (rp.bTurn) pPath->Turn(rp.sOrient);
    if (rp.bTransformed && (rp.t.lOffsetX || rp.t.lOffsetY)) pPath->Offset(rp.t.lOffsetX, rp.t.lOffsetY);
  }
  rp.MovePoint(f.origin);
  rp.Move(bounds, pClip);
  if (bStroke) {
    pPen->SetWidth(static_cast<DWORD>(std::max<LONG>(RoundAway(static_cast<double>(f.eWidth) * f.eStyleScale), 1)));
    if (rp.bScale) pPen->ScaleWidth(rp.t.fScale);
  }
  if (pFill) pFill->SetOrigin(f.origin.x, f.origin.y);
  const DWORD dwFore = f.dwMix & 0xFF, dwBack = (f.dwMix >> 8) & 0xFF;
  INT nEvent;
  if (bType == kJtHdFillPath) {
    auto* e = static_cast<FillPathEvent*>(pBlock);
    *e = FillPathEvent{rp.pTarget, pFill, pClip, pPath, bounds, dwFore, dwBack, f.dwOptions, 0};
    nEvent = kFsEventFillPath;
  } else if (bType == kJtHdStrokePath) {
    auto* e = static_cast<StrokePathEvent*>(pBlock);
    *e = StrokePathEvent{rp.pTarget, pClip, pPath, pPen, bounds, f.eMiter, dwFore, dwBack, f.dwOptions};
    nEvent = kFsEventStrokePath;
  } else {
    auto* e = static_cast<StrokeAndFillPathEvent*>(pBlock);
    *e = StrokeAndFillPathEvent{rp.pTarget, pFill, pClip, pPath, pPen, bounds, f.eMiter, dwFore, dwBack, f.dwOptions};
    nEvent = kFsEventStrokeAndFillPath;
  }
  rp.Finish(bounds);
  if (!rp.pBuffer) pJob->NotifyFeatureSets(nEvent, pBlock);
  return cbUsed;
}
