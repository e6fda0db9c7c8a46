// Drawing state of the colour PCL5 emitter: clip regions as HP-GL/2 input
// windows or as clipped rectangle fills, the HP-GL/2 line attributes of a
// pen, the raster operations.
// Every command goes through the writer, which drops unchanged values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/drawing_objects_api.h"
#include "framework/modeldata/record.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/render_records.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

using pcl5::Point;

// GDI mix modes (1-16) to the ROP3 that applies the pen to the destination.
constexpr BYTE kMixRop3[17] = {0x00, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                               0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
constexpr BYTE kRopCopyPen = 0xF0;

// Pen style word.
constexpr DWORD kPenStyleMask = 0xF;
enum : DWORD { kStyleDash = 1, kStyleDot = 2, kStyleDashDot = 3, kStyleDashDotDot = 4, kStyleUser = 7, kStyleAlternate = 8 };
constexpr DWORD kEndCapMask = 0xF00;
constexpr DWORD kEndCapSquare = 0x100;
constexpr DWORD kJoinMask = 0xF000;
constexpr DWORD kJoinBevel = 0x1000;
// HP-GL/2 line ends and joins.
constexpr BYTE kLaButt = 1, kLaSquare = 2, kLaRound = 4;
constexpr BYTE kLaMiter = 1, kLaJoinRound = 4, kLaBevel = 5;
constexpr BYTE kSolidLineType = 9;
constexpr DWORD kMaxLineWidth = 65530;
// Dash entries of a thin pen that are 0 become this many pixels.
constexpr DWORD kThinPenWidth = 8;
constexpr FLOAT kZeroDashLength = 4.0f;
constexpr WORD kMaxUserLineEntries = 0xFF;

// GetClipRects' answer for "nothing visible".
constexpr DWORD kClipNothing = 0xFFFFFFFFu;

// A value narrowed to 16 bits, saturated rather than wrapped.
INT Sat16(LONG v) { return std::clamp<LONG>(v, std::numeric_limits<SHORT>::min(), std::numeric_limits<SHORT>::max()); }

// The renderer's clip rectangles of a region: a count, or kClipNothing.
DWORD ClipRectsOf(CApiRender* pRender, CApiObjRegion* pRegion, ClipRect** ppRects) {
  *ppRects = nullptr;
  if (!pRender) return 0;
  const DWORD n = pRender->GetClipRects(pRegion, ppRects);
  if (n & 0x80000000u) return kClipNothing;
  if (n && !*ppRects) return 0;
  return n;
}

}  // namespace

INT CPdlPcl5C::Resolution() const {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  return pDm ? static_cast<WORD>(pDm->dmPrintQuality) : 0;
}

BYTE CPdlPcl5C::MixToRop3(DWORD dwMix) {
  const DWORD i = dwMix & 0xFF;
  return i < std::size(kMixRop3) ? kMixRop3[i] : kRopCopyPen;
}

// --- clip windows -------------------------------------------------------------

INT CPdlPcl5C::SendClipRegionGL2(CApiObjRegion* pRegion) {
  CPcl5cPrinter& w = *m_pPrinter;
  if (!pRegion) return w.ResetInputWindow();
  if (pRegion->IsRectangle()) {
    RECT* pRect = pRegion->GetRectangle();
    if (!pRect) return 0;
    ClipRectToPage(pRect);
    w.SetInputWindow(Sat16(pRect->left), Sat16(pRect->top), Sat16(pRect->right), Sat16(pRect->bottom));
    return 1;
  }
  w.SetInputWindow(0, 0, 32767, 32767);
  return 1;
}

INT CPdlPcl5C::DrawPolylineClipped(const Point* pPoints, INT nCount, CApiObjRegion* pRegion) {
  ClipRect* pRects = nullptr;
  const DWORD n = ClipRectsOf(m_pRender, pRegion, &pRects);
  if (n == kClipNothing) return 0;
  CPcl5cPrinter& w = *m_pPrinter;
  if (n == 0) {
    w.ResetInputWindow();
    DrawPolyline(pPoints, nCount);
    return 0;
  }
  for (DWORD i = 0; i < n; ++i) {
    const ClipRect& rc = pRects[i];
    w.SetInputWindow(Sat16(rc.left) - 1, Sat16(rc.top) - 1, Sat16(rc.right), Sat16(rc.bottom));
    DrawPolyline(pPoints, nCount);
  }
  return 0;
}

INT CPdlPcl5C::DrawPolyline(const Point* pPoints, INT nCount) {
  if (!pPoints || nCount < 2) return 0;
  CPcl5cPrinter& w = *m_pPrinter;
  std::vector<Point> points(pPoints, pPoints + nCount);
  w.PolylineTo(1, points.data());
  for (size_t at = 1; at < points.size();) {
    const WORD n = static_cast<WORD>(std::min<size_t>(points.size() - at, 0xFFFF));
    w.PenDownTo(n, points.data() + at);
    at += n;
  }
  w.PenUpTo(0, nullptr);
  return 0;
}

// --- clipped rectangle fills ----------------------------------------------------

INT CPdlPcl5C::FillRectClipped(const RECT& rc, CApiObjRegion* pRegion) {
  BYTE bType = 0;
  switch (m_nPatternKind) {
    case 1:
      bType = 2;
      break;
    case 2:
      if (m_bSolidPattern) m_pPrinter->SelectFillPattern(4);
      else bType = 4;
      break;
    case 3:
      bType = 3;
      break;
    default:
      break;
  }
  ClipRect* pRects = nullptr;
  const DWORD n = ClipRectsOf(m_pRender, pRegion, &pRects);
  if (n == kClipNothing) return 0;
  if (n == 0) return FillRectArea(rc.left, rc.top, rc.right, rc.bottom, bType);
  for (DWORD i = 0; i < n; ++i) {
    // The renderer's right and bottom edges lie outside.
    const long long left = pRects[i].left, top = pRects[i].top;
    const long long right = static_cast<long long>(pRects[i].right) - 1;
    const long long bottom = static_cast<long long>(pRects[i].bottom) - 1;
    if (top > rc.bottom || left > rc.right || bottom < rc.top || right < rc.left) continue;
    FillRectArea(static_cast<INT>(std::max<long long>(left, rc.left)), static_cast<INT>(std::max<long long>(top, rc.top)),
                 static_cast<INT>(std::min<long long>(right, rc.right)),
                 static_cast<INT>(std::min<long long>(bottom, rc.bottom)),
                 bType);
  }
  return 0;
}

INT CPdlPcl5C::FillRectArea(INT nLeft, INT nTop, INT nRight, INT nBottom, BYTE bPatternType) {
  CPcl5cPrinter& w = *m_pPrinter;
  nLeft = std::max(nLeft, 0);
  nTop = std::max(nTop, 0);
  w.SetCursorPosition(nLeft, nTop);
  const long long width = std::max<long long>(static_cast<long long>(nRight) - nLeft + 1, 0);
  const long long height = std::max<long long>(static_cast<long long>(nBottom) - nTop + 1, 0);
  w.SetRectWidth(static_cast<INT>(width));
  w.SetRectHeight(static_cast<INT>(height));
  w.FillRectangle(bPatternType);
  return 0;
}

// --- line attributes -----------------------------------------------------------

INT CPdlPcl5C::SetLineAttributes(DWORD dwEndCapBits, DWORD dwJoinBits, FLOAT fMiterLimit) {
  const DWORD cap = dwEndCapBits & kEndCapMask;
  const DWORD join = dwJoinBits & kJoinMask;
  const BYTE bEnd = cap == 0 ? kLaRound : cap == kEndCapSquare ? kLaSquare : kLaButt;
  const BYTE bJoin = join == 0 ? kLaJoinRound : join == kJoinBevel ? kLaBevel : kLaMiter;
  // Truncated toward zero into 16 bits; a limit beyond them (or not a
  // number) is held at the ends.
  const double limit = std::isnan(fMiterLimit) ? 0.0 : std::clamp(static_cast<double>(fMiterLimit), 0.0, 65535.0);
  m_pPrinter->SendLineAttributes(bEnd, bJoin, static_cast<WORD>(limit));
  return 0;
}

INT CPdlPcl5C::SetLineWidth(DWORD dwWidth) {
  const INT res = Resolution();
  if (res <= 0) return 0;
  const DWORD width = dwWidth > kMaxLineWidth ? 0 : dwWidth;
  CPcl5cPrinter& w = *m_pPrinter;
  w.SetPenWidthUnit(0);
  w.SetPenWidth(static_cast<FLOAT>(static_cast<double>(static_cast<FLOAT>(width)) * (25.4 / res)), 1);
  return 0;
}

INT CPdlPcl5C::SetLineStyle(CApiObjPen* pPen) {
  const INT res = Resolution();
  if (!pPen || res <= 0) return 0;
  CPcl5cPrinter& w = *m_pPrinter;
  const DWORD dwStyle = pPen->GetStyle();
  const FLOAT u = static_cast<FLOAT>(res / 40.0);
  std::vector<FLOAT> entries;
  switch (dwStyle & kPenStyleMask) {
    case kStyleDash:
      entries = {4, 2};
      break;
    case kStyleDot:
    case kStyleAlternate:
      entries = {1, 2};
      break;
    case kStyleDashDot:
      entries = {4, 2, 1, 2};
      break;
    case kStyleDashDotDot:
      entries = {4, 2, 1, 2, 1, 2};
      break;
    case kStyleUser:
      break;
    default:
      w.SetLineType(kSolidLineType, 0, 0);
      return 0;
  }
  if ((dwStyle & kPenStyleMask) == kStyleUser) {
    CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
    m_penStyles.Apply(pData, pPen);
    // The entries as the pen now holds them, as reals.
    const FLOAT* pEntries = pPen->GetStyleArrayFloat();
    const DWORD count = pEntries ? std::min<DWORD>(pPen->GetStyleCount(), kMaxUserLineEntries) : 0;
    if (count == 0) {
      w.SetLineType(kSolidLineType, 0, 0);
      return 0;
    }
    const bool bThin = pPen->GetWidth() <= kThinPenWidth;
    for (DWORD i = 0; i < count; ++i) {
      const FLOAT v = std::isfinite(pEntries[i]) ? pEntries[i] : 0.0f;
      entries.push_back(bThin && v == 0 ? kZeroDashLength : v);
    }
  } else {
    for (FLOAT& v : entries) v *= u;
  }
  FLOAT length = 0;
  for (FLOAT v : entries) length += v;
  m_nLineTypeIndex = static_cast<BYTE>((m_nLineTypeIndex + 1) % 8);
  if (m_nLineTypeIndex == 0) m_nLineTypeIndex = 1;
  w.SetUserLineType(m_nLineTypeIndex, static_cast<WORD>(entries.size()), entries.data());
  w.SetLineType(m_nLineTypeIndex, length * static_cast<FLOAT>(25.4 / res), 1);
  return 0;
}

// --- raster operations ---------------------------------------------------------

INT CPdlPcl5C::SetRop3(DWORD dwRop) {
  m_pPrinter->SetPatternTransparency(1);
  m_pPrinter->SetLogicalOperation(static_cast<BYTE>((dwRop >> 16) & 0xFF));
  return 0;
}

INT CPdlPcl5C::SetRop2(DWORD dwMix) {
  m_pPrinter->SetPatternTransparency(1);
  m_pPrinter->SetLogicalOperation(MixToRop3(dwMix));
  return 0;
}

INT CPdlPcl5C::SetHpglRop2(DWORD dwMix) {
  m_pPrinter->SetTransparencyMode(0);
  m_pPrinter->SetMergeControl(MixToRop3(dwMix));
  return 0;
}

INT CPdlPcl5C::SetRop3ThroughSetBits(DWORD dwRop) {
  m_pPrinter->SetPatternTransparency(1);
  m_pPrinter->SetLogicalOperation(static_cast<BYTE>(((dwRop >> 16) & 0xCC) | 0x22));
  return 0;
}

INT CPdlPcl5C::SetRop3ThroughClearBits(DWORD dwRop) {
  m_pPrinter->SetPatternTransparency(1);
  m_pPrinter->SetLogicalOperation(static_cast<BYTE>(((dwRop >> 16) & 0x33) | 0x88));
  return 0;
}
