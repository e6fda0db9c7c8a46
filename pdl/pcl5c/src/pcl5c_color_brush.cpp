// The colour selection of brushes and pens for HP-GL/2 and PCL fills: a
// solid colour becomes the all-set 8 x 8 pattern painted in the colour as
// the foreground colour, a hatch of a copy-pen fill the printer's
// cross-hatch in the brush colour. Monochrome jobs take the grey and 1-bit
// pattern selection instead.
#include "framework/drawing_objects_api.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

constexpr UINT kStyleSolid = 0;
constexpr UINT kStyleHatched = 2;
constexpr UINT kStyleDibPattern = 6;
constexpr WORD kLastCounterPattern = 0xFEFF;
constexpr WORD kCounterAfterWrap = 101;
constexpr WORD kSolidPatternDpi = 600;

}  // namespace

INT CPdlPcl5C::SelectHpglBrush(CApiObjBrush* pBrush, BYTE bCopyMixFill) {
  if (!pBrush) return 0;
  if (m_nColorClass == 1) return SelectBrush(pBrush, bCopyMixFill);
  pcl5c::BrushPatternDesc desc;
  if (DescribeBrush(pBrush, &desc, bCopyMixFill) == 0) RealizeColorPattern(pBrush, &desc);
  return 0;
}

INT CPdlPcl5C::SelectHpglPen(CApiObjPen* pPen) {
  if (m_nColorClass == 1) return SelectPathBrush(pPen);
  if (!pPen) return 0;
  CApiObjBrush* pBrush = pPen->FindPenBrush();
  pcl5c::BrushPatternDesc desc;
  if (!pBrush && pPen->HasExactColor()) {
    desc.bKind = kPatternSolidColor;
    desc.dwNumber = pPen->GetColor();
    desc.bUseColor = 1;
    desc.color = pPen->GetColor();
    RealizeColorPattern(nullptr, &desc);
    return 0;
  }
  if (pBrush && DescribeBrush(pBrush, &desc, 0) == 0) RealizeColorPattern(pBrush, &desc);
  return 0;
}

INT CPdlPcl5C::SetHpglSolidPenColor() { return Printer().SelectPen(1); }

INT CPdlPcl5C::DescribeBrush(CApiObjBrush* pBrush, pcl5c::BrushPatternDesc* pDesc, BYTE bCopyMixFill) {
  const LOGBRUSH* pLog = pBrush ? pBrush->GetLogBrush() : nullptr;
  if (!pLog || !pDesc) return 1;
  pcl5c::BrushPatternDesc& d = *pDesc;
  d.bEncoding = 3;
  d.bColorSpace = 0;
  d.bBits = 8;
  switch (pLog->lbStyle) {
    case kStyleSolid:
      d.bUseColor = 1;
      d.color = pLog->lbColor;
      d.bKind = kPatternSolidColor;
      d.dwNumber = pLog->lbColor;
      return 0;
    case kStyleHatched:
      d.color = pLog->lbColor;
      if (bCopyMixFill) {
        d.bUseColor = 1;
        d.bKind = kPatternCrossHatch;
        d.dwNumber = static_cast<DWORD>(pLog->lbHatch);
        return 0;
      }
      // Colour hatch bitmaps come with the colour patterns.
      return 1;
    case kStyleDibPattern:
    default:
      d.bUseColor = 0;
      return 1;
  }
}

INT CPdlPcl5C::RealizeColorPattern(CApiObjBrush* /*pBrush*/, pcl5c::BrushPatternDesc* pDesc) {
  if (!pDesc) return 0;
  pcl5c::BrushPatternDesc& d = *pDesc;
  if (d.bKind == kPatternUser) return 0;
  CPcl5cPrinter& p = Printer();
  ConfigureImage(d.bColorSpace, d.bEncoding, d.bBits);
  if (d.bUseColor) {
    if (d.bKind == kPatternSolidColor) {
      static const BYTE kAllSet[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      m_wPatternCounter = static_cast<WORD>(m_wPatternCounter + 1);
      if (m_wPatternCounter > kLastCounterPattern) m_wPatternCounter = kCounterAfterWrap;
      p.SetPatternNumber(m_wPatternCounter);
      p.DownloadUserPattern(0, 1, 8, 8, kSolidPatternDpi, kSolidPatternDpi, sizeof kAllSet, kAllSet);
      d.bKind = kPatternUser;
      d.dwNumber = m_wPatternCounter;
    }
    SetForegroundColor(d.color);
  }
  m_bSolidPattern = d.bUseColor != 0;
  m_nPatternKind = d.bKind;
  m_nPatternNo = d.dwNumber;
  return 0;
}
