// The drawing entries of the PCL XL emitter: each vector or bitmap drawing
// record of a page becomes a raster operation, paint sources, the clip and
// the path, rectangle or image operators that draw it.
//
// Every entry clears the blank-page mark and writes nothing for a missing
// record. Entries that draw a path start a new path first, then set the
// raster operation, the paint sources and line settings, then the clip and
// the fill mode, and then build the object and paint it.
#include <algorithm>
#include <cstdint>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/page_rows.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

void Trace(const char* pszName) { CTraceScope scope(pszName); }

constexpr BYTE Rop3(DWORD dwRop) { return static_cast<BYTE>(dwRop >> 16); }

constexpr BYTE kRopDestination = 0xAA;
constexpr BYTE kRopSource = 0xF0;
constexpr BYTE kRopSourceOrDest = 0xFC;  // the rectangles of a text call
constexpr DWORD kR2Black = 1;
constexpr DWORD kR2White = 16;
// Both raster operations of a BitBlt that marks its image with the
// object-type comment.
constexpr DWORD kObjectTypeRops = 0xE2E2;
// The fill option bit of non-zero winding fills.
constexpr DWORD kWindingFill = 1;
// Butt caps and miter joins of a LineTo.
constexpr DWORD kLineToCap = 0x200;
constexpr DWORD kLineToJoin = 0x2000;
constexpr DWORD kNullPenStyle = 5;
constexpr COLORREF kWhite = 0xFFFFFF;
// The two passes of a transparent hatch: destination AND pattern, then
// destination OR pattern.
constexpr DWORD kHatchPassAnd = 0x00A00000;
constexpr DWORD kHatchPassOr = 0x00FA0000;
constexpr DWORD kThinLineHorzVert = 1;
constexpr const char kDibFailed[] = " *** CreateDIBSection() failed!\n";

// a + b kept within the 32-bit range.
LONG SaturatedSum(LONG a, LONG b) {
  return static_cast<LONG>(std::clamp<LONGLONG>(static_cast<LONGLONG>(a) + b, INT32_MIN, INT32_MAX));
}

// Fill mode of the fill options: 0 non-zero winding, 1 even-odd.
BYTE FillModeOf(DWORD dwOptions) { return (dwOptions & kWindingFill) ? 0 : 1; }

}  // namespace

INT CPdlPclXL::EmitBitBlt(INT, BitBltEvent* pEvent) {
  Trace("CPdlPclXL::EmitBitBlt()");
  m_bBlankPageCandidate = 0;
  if (!pEvent) return 0;
  const BitBltEvent& e = *pEvent;
  const BYTE bRop = Rop3(e.dwForeRop);
  if (bRop == kRopDestination || e.ptSource.x < 0 || e.ptSource.y < 0) return 0;
  // A destination without area draws nothing (the clipped paths divide by
  // its size).
  if (e.lDstWidth == 0 || e.lDstHeight == 0) return 0;
  if (e.pSource && !BitsToRead(e.pSource)) {
    DebugPrint("%s", kDibFailed);
    return 0;
  }
  // The caller may fill the source again once this returns.
  struct ReleaseStrips {
    CPdlPclXL* pThis;
    const BitBltEvent& e;
    ~ReleaseStrips() { pThis->ReleaseQueuedStripsOf(e); }
  } release{this, e};
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  SendBrushFill(e.pBrush);
  if (e.dwFlags & 1u) w.SetSourceTxMode(1);
  if (!e.pBrush && (bRop & 0xF0) == 0xF0) w.SetNullBrush();
  w.SetNullPen();
  bool bShortcut = true;
  if (bRop == 0x00) SendSolidShortcut(0, false);
  else if (bRop == 0xFF) SendSolidShortcut(0, true);
  else {
    bShortcut = false;
    SendROP(e.dwForeRop);
  }
  if (bShortcut || !e.pSource) {
    SendClipRegion(e.pClip, 0);
    const RECTL rc{e.lDstLeft, e.lDstTop, SaturatedSum(e.lDstLeft, e.lDstWidth), SaturatedSum(e.lDstTop, e.lDstHeight)};
    SendRectPaint(&rc, 1);
    w.SetSourceTxMode(0);
    return 0;
  }
  if (IsJPEG(e.pSource)) {
    const INT r = EmitJPEGBlt(pEvent);
    w.SetSourceTxMode(0);
    return r;
  }
  bool bMark = false;
  if (((Rop3(e.dwForeRop) << 8) | Rop3(e.dwBackRop)) == kObjectTypeRops && m_nColorMode != 1) {
    const xl_detail::XlSettings s(m_pJob);
    const DWORD gen = s.header.DeviceClass();
    const DWORD model = s.header.Family();
    bMark = (gen == 2 && model >= 28) || (gen == 1 && model >= 33) || (gen == 3 && model >= 30);
  }
  m_wTextMode = (e.lDstWidth < 0 || e.lDstHeight < 0) ? 2 : 0;
  const RECT* pRect = m_pRender ? m_pRender->ShouldClipImage(e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight, e.pClip)
                                : nullptr;
  if (m_nColorMode != 1) m_wTextMode = 0;
  if (pRect) {
    w.SetClipToPage();
    const INT r = BitBltClip(pEvent, *pRect);
    w.SetSourceTxMode(0);
    return r;
  }
  SendClipRegion(e.pClip, 0);
  if (bMark) EmitMetadata(0, 2, 1);
  const INT r = SendImage(e.pSource, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                          e.lDstWidth, e.lDstHeight);
  if (bMark) EmitMetadata(1, 0, 0);
  w.SetSourceTxMode(0);
  return r;
}

INT CPdlPclXL::EmitStretchBlt(INT, StretchBltEvent* pEvent, INT) {
  Trace("CPdlPclXL::EmitStretchBlt()");
  m_bBlankPageCandidate = 0;
  if (!pEvent) {
    Trace("CPdlPclXL::EmitStretchBlt():return 1");
    return 0;
  }
  const StretchBltEvent& e = *pEvent;
  if (e.lSrcLeft < 0 || e.lSrcTop < 0 || e.lSrcWidth < 0 || e.lSrcHeight < 0) return 0;
  // No source or no area: nothing to draw (the clip choice divides by the
  // source size).
  if (!e.pSource || e.lSrcWidth == 0 || e.lSrcHeight == 0 || e.lDstWidth == 0 || e.lDstHeight == 0) return 0;
  if (!BitsToRead(e.pSource)) {
    DebugPrint("%s", kDibFailed);
    Trace("CPdlPclXL::EmitStretchBlt():return 2");
    return 0;
  }
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  SendBrushFill(e.pBrush);
  if (e.dwFlags & 1u) w.SetSourceTxMode(1);
  SendROP(e.dwForeRop);
  if (IsJPEG(e.pSource)) {
    const INT r = EmitJPEGBlt(pEvent);
    w.SetSourceTxMode(0);
    return r;
  }
  m_wTextMode = (e.lDstWidth < 0 || e.lDstHeight < 0) ? 2 : 0;
  const RECT* pRect = m_pRender ? m_pRender->ShouldClipImage(e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight, e.pClip)
                                : nullptr;
  if (m_nColorMode != 1) m_wTextMode = 0;
  if (!pRect || m_wTextMode != 0) {
    SendClipRegionCheckInner(e.pClip, 0, e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight);
  } else if ((e.lDstWidth % e.lSrcWidth != 0 && e.lDstHeight % e.lSrcHeight != 0) || m_bDeviceSpaceC) {
    w.SetClipToPage();
    const INT r = StretchBltClip(pEvent, *pRect);
    w.SetSourceTxMode(0);
    return r;
  } else {
    w.SetClipRectangle(0, static_cast<SHORT>(pRect->left), static_cast<SHORT>(pRect->top),
                       static_cast<SHORT>(pRect->right), static_cast<SHORT>(pRect->bottom));
  }
  const INT r = SendImage(e.pSource, e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft, e.lDstTop,
                          e.lDstWidth, e.lDstHeight);
  w.SetSourceTxMode(0);
  return r;
}

INT CPdlPclXL::EmitPatBlt(INT, PatBltEvent* pEvent) {
  Trace("CPdlPclXL::EmitPatBlt()");
  m_bBlankPageCandidate = 0;
  if (!pEvent) return 0;
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  RECT rc = pEvent->rcBounds;
  if (pEvent->pClip && pEvent->pClip->GetBounds(&rc) == 0) return 0;
  if (!SendROP2To3(pEvent->dwForeMix)) return 0;
  w.SetNullPen();
  SendBrushFill(pEvent->pBrush);
  SendClipRegion(pEvent->pClip, 0);
  SendRectPaint(&rc, 1);
  return 0;
}

INT CPdlPclXL::EmitLineTo(INT, LineToEvent* pEvent) {
  Trace("CPdlPclXL::EmitLineTo()");
  m_bBlankPageCandidate = 0;
  if (!pEvent) return 0;
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  const DWORD mix = pEvent->dwMix & 0xFFu;
  if (mix <= kR2Black) {
    w.SetROP(kRopSource);
    SetSolidColor(1, 0);
  } else if (mix == kR2White) {
    w.SetROP(kRopSource);
    SetSolidColor(1, kWhite);
  } else {
    if (!SendROP2To3(mix)) return 0;
    SendBrushPen(pEvent->pBrush);
  }
  w.SetNullBrush();
  SendLineCap(kLineToCap);
  SendLineJoin(kLineToJoin);
  // The record's own two points when it carries no list.
  const POINTL* pPoints = pEvent->pPoints ? pEvent->pPoints : &pEvent->ptStart;
  const DWORD dwCount = pEvent->pPoints ? pEvent->dwPointCount : 2;
  DWORD dwWidth = 1;
  if (GetThinLine() == kThinLineHorzVert && IsHorzVertLineOnly(pPoints, dwCount)) dwWidth = 0;
  SendPenWidth(dwWidth);
  SendClipRegion(pEvent->pClip, 0);
  w.SetFillMode(0);
  w.SetLineDash(0, nullptr, 0);
  SendLinePath(pPoints, dwCount);
  w.PaintPath();
  return 0;
}

INT CPdlPclXL::EmitFillRect(INT, FillRectEvent* pEvent) {
  Trace("CPdlPclXL::EmitFillRect()");
  m_bBlankPageCandidate = 0;
  if (!pEvent) return 0;
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  w.SetROP(kRopSourceOrDest);
  w.SetNullPen();
  SendBrushFill(pEvent->pBrush);
  SendClipRegion(pEvent->pClip, 0);
  w.SetFillMode(0);
  SendRectPaint(pEvent->pRects, pEvent->dwRectCount);
  return 0;
}

INT CPdlPclXL::EmitFillPath(INT nPhase, FillPathEvent* pEvent) {
  Trace("CPdlPclXL::EmitFillPath()");
  m_bBlankPageCandidate = 0;
  if (!pEvent) {
    Trace("CPdlPclXL::EmitFillPath()-return");
    return 0;
  }
  if (IsCopyMixFill(pEvent->pBrush, pEvent->dwForeMix, pEvent->dwBackMix)) {
    Trace("CPdlPclXL::EmitFillPath()-IsTransparentHatch");
    return EmitFillPathTransparent(nPhase, pEvent);
  }
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  if (m_pRender && m_pRender->NeedsRenderFallback(pEvent->pClip, pEvent->pPath) && m_nColorMode == 1) {
    Trace("CPdlPclXL::EmitFillPath()-FillPathByRender");
    return FillPathByRender(pEvent);
  }
  const DWORD mix = pEvent->dwForeMix & 0xFFu;
  if (mix == kR2Black) {
    Trace("CPdlPclXL::EmitFillPath()-SendROP R2_BLACK");
    SendSolidShortcut(0, false);
  } else if (mix == kR2White) {
    Trace("CPdlPclXL::EmitFillPath()-SendROP R2_WHITE");
    SendSolidShortcut(0, true);
  } else {
    if (!SendROP2To3(mix)) {
      Trace("CPdlPclXL::EmitFillPath()-SendROP PRT_FAILED");
      return 0;
    }
    SendBrushFill(pEvent->pBrush);
  }
  w.SetNullPen();
  SendClipRegion(pEvent->pClip, 0);
  w.SetFillMode(FillModeOf(pEvent->dwFillOptions));
  SendSubPath(pEvent->pPath);
  w.PaintPath();
  return 0;
}

INT CPdlPclXL::EmitFillPathTransparent(INT, FillPathEvent* pEvent) {
  if (!pEvent) return 0;
  CPclXLPrinter& w = *m_pWriter;
  w.SetNullPen();
  CApiObjBrush* pBrush = pEvent->pBrush;
  const LOGBRUSH* pLog = pBrush ? pBrush->GetLogBrush() : nullptr;
  if (!pLog) {
    Trace("CPdlPclXL::EmitFillPathTransparent - return");
    return 0;
  }
  WORD wId = HatchPatternId(6);
  if (pBrush->IsHatched()) {
    wId = HatchPatternId(pLog->lbHatch);
    const LONG n = GetPatternScale() * 8;
    if (!pBrush->CreateDIBHatchBrush(n, n, false, 1, 1)) {
      Trace("CPdlPclXL::EmitFillPathTransparent - return");
      return 0;
    }
  }
  const BITMAPINFOHEADER* pHeader = pBrush->GetPatternDIB();
  DWORD* pTable = static_cast<DWORD*>(pBrush->GetPatternColorTable());
  // Two entries: the hatch lines and the background.
  if (!pHeader || !pTable || pHeader->biClrUsed < 2) {
    Trace("CPdlPclXL::EmitFillPathTransparent - return");
    return 0;
  }
  SendClipRegion(pEvent->pClip, 0);
  w.SetFillMode(FillModeOf(pEvent->dwFillOptions));
  const DWORD saved[2] = {pTable[0], pTable[1]};
  struct Pass {
    DWORD dwLines;
    DWORD dwBackground;
    DWORD dwRop;
  };
  const Pass passes[2] = {{0x000000, kWhite, kHatchPassAnd}, {saved[0], 0x000000, kHatchPassOr}};
  for (const Pass& pass : passes) {
    pTable[0] = pass.dwLines;
    pTable[1] = pass.dwBackground;
    SendROP(pass.dwRop);
    SendDIBPattern(0, wId, 2, pBrush, pHeader);
    w.NewPath();
    SendSubPath(pEvent->pPath);
    w.PaintPath();
  }
  pTable[0] = saved[0];
  pTable[1] = saved[1];
  return 0;
}

INT CPdlPclXL::EmitStrokePath(INT, StrokePathEvent* pEvent) {
  Trace("CPdlPclXL::EmitStrokePath()");
  m_bBlankPageCandidate = 0;
  if (!pEvent || !pEvent->pPen) return 0;
  CApiObjPen* pPen = pEvent->pPen;
  const DWORD dwStyle = pPen->GetStyle();
  if ((dwStyle & 0xFFFFu) == kNullPenStyle) return 0;
  const DWORD dwPenWidth = pPen->GetWidth();
  if (pPen->GetColor() == kWhite && dwPenWidth == 0) return 0;
  DWORD dwWidth = dwPenWidth;
  if (dwWidth == 1 && GetThinLine() == kThinLineHorzVert && IsHorzVertLineOnly(pEvent->pPath)) dwWidth = 0;
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  const DWORD mix = pEvent->dwForeMix & 0xFFu;
  if (mix <= kR2Black) {
    w.SetROP(kRopSource);
    SetSolidColor(1, 0);
  } else if (mix == kR2White) {
    w.SetROP(kRopSource);
    SetSolidColor(1, kWhite);
  } else {
    if (!SendROP2To3(mix)) return 0;
    SendPenBrushStroke(pPen);
  }
  w.SetNullBrush();
  SendLineCap(dwStyle);
  SendLineJoin(dwStyle);
  SendPenWidth(dwWidth);
  SendMiterLimit(pEvent->fMiterLimit, dwPenWidth);
  SendClipRegion(pEvent->pClip, 0);
  w.SetFillMode(0);
  SendSubPath(pEvent->pPath);
  SendLineDash(pPen);
  w.PaintPath();
  return 0;
}

INT CPdlPclXL::EmitStrokeAndFillPath(INT nPhase, StrokeAndFillPathEvent* pEvent) {
  Trace("CPdlPclXL::EmitStrokeAndFillPath()");
  m_bBlankPageCandidate = 0;
  if (!pEvent) return 0;
  const StrokeAndFillPathEvent& e = *pEvent;
  FillPathEvent fill{e.pTarget, e.pFillBrush, e.pClip, e.pPath, e.rcBounds, e.dwForeMix, e.dwBackMix, e.dwFillOptions,
                     0};
  if (IsCopyMixFill(e.pFillBrush, e.dwForeMix, e.dwBackMix)) {
    StrokePathEvent stroke{e.pTarget,  e.pClip,     e.pPath,     e.pPen,         e.rcBounds,
                           e.fMiterLimit, e.dwForeMix, e.dwBackMix, e.dwFillOptions};
    CApiPDL* pSelf = this;
    pSelf->EmitFillPath(nPhase, &fill);
    return pSelf->EmitStrokePath(nPhase, &stroke);
  }
  // Without a pen there is nothing to stroke: the fill alone.
  if (!e.pPen) return EmitFillPath(nPhase, &fill);
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  if (!SendROP2To3(e.dwForeMix)) return 0;
  SendPenBrushStroke(e.pPen);
  SendBrushFill(e.pFillBrush);
  const DWORD dwStyle = e.pPen->GetStyle();
  const DWORD dwPenWidth = e.pPen->GetWidth();
  SendLineCap(dwStyle);
  SendLineJoin(dwStyle);
  DWORD dwWidth = dwPenWidth;
  if (dwWidth == 1 && GetThinLine() == kThinLineHorzVert && IsHorzVertLineOnly(e.pPath)) dwWidth = 0;
  SendPenWidth(dwWidth);
  SendMiterLimit(e.fMiterLimit, dwPenWidth);
  SendClipRegion(e.pClip, 0);
  w.SetFillMode(FillModeOf(e.dwFillOptions));
  SendSubPath(e.pPath);
  SendLineDash(e.pPen);
  w.PaintPath();
  return 0;
}

INT CPdlPclXL::EmitScanLines(INT, ScanLinesEvent* pEvent) {
  Trace("CPdlPclXL::EmitScanLines()");
  m_bBlankPageCandidate = 0;
  if (!pEvent) return 0;
  if (!SendROP2To3(pEvent->dwForeMix)) return 0;
  CPclXLPrinter& w = *m_pWriter;
  // A path clip is built in the current path: start it empty.
  w.NewPath();
  w.SetNullPen();
  SendBrushFill(pEvent->pBrush);
  SendClipRegion(pEvent->pClip, 0);
  w.SetFillMode(FillModeOf(pEvent->dwFillOptions));
  SendScanLines(pEvent->pPath);
  return 0;
}

INT CPdlPclXL::SendTextRectFill(TextOutEvent* pEvent) {
  Trace("CPdlPclXL::SendTextRectFill");
  if (!pEvent || !pEvent->prcOpaque || !pEvent->pBackBrush) return 1;
  if (!SendROP2To3(pEvent->dwBackMix)) return 1;
  CPclXLPrinter& w = *m_pWriter;
  w.NewPath();
  SendBrushFill(pEvent->pBackBrush);
  w.SetNullPen();
  w.SetFillMode(0);
  SendRectPaint(pEvent->prcOpaque, 1);
  return 1;
}
