// The monochrome module's current fill handed to the writer: the PCL
// pattern number and type, and the HP-GL/2 fill type and screened vectors.
// There are no colour patterns here.
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

enum : BYTE { kPatternShading = 1, kPatternUser = 2, kPatternCrossHatch = 3 };
constexpr INT kFillTransparentHatch = 0x800;

}  // namespace

WORD CPdlPcl5e::CrossHatchOf(DWORD dwStyle) {
  static constexpr WORD kHatch[6] = {1, 2, 4, 3, 5, 6};
  return dwStyle < 6 ? kHatch[dwStyle] : 0;
}

INT CPdlPcl5e::SetPatternIdFromBrush() {
  CPcl5ePrinter& p = Printer();
  switch (m_nPatternKind) {
    case kPatternShading:
    case kPatternUser:
      return p.SetPatternNumber(m_nPatternNo);
    case kPatternCrossHatch:
      // A style outside the six hatches goes to the writer as it is.
      return p.SetPatternNumber(m_nPatternNo < 6 ? CrossHatchOf(m_nPatternNo) : m_nPatternNo);
    default:
      return 0;
  }
}

INT CPdlPcl5e::SelectPatternType() {
  CPcl5ePrinter& p = Printer();
  switch (m_nPatternKind) {
    case kPatternShading: return p.SelectFillPattern(2);
    case kPatternUser: return p.SelectFillPattern(4);
    case kPatternCrossHatch: return p.SelectFillPattern(3);
    default: return 0;
  }
}

INT CPdlPcl5e::SelectHpglFillType(INT nFillOptions) {
  CPcl5ePrinter& p = Printer();
  switch (m_nPatternKind) {
    case kPatternShading:
      return p.SetFillType(10, m_nPatternNo, 0);
    case kPatternUser:
      // The writer turns the number into the printer's pattern id; the
      // PCL pattern is not made current for it.
      return p.SetFillType(22, m_nPatternNo, 0);
    case kPatternCrossHatch:
      p.SetTransparencyMode((nFillOptions & kFillTransparentHatch) ? 0 : 1);
      return p.SetFillType(21, CrossHatchOf(m_nPatternNo), 0);
    default:
      return p.SetFillType(1, 0, 0);
  }
}

INT CPdlPcl5e::SelectHpglScreenedVectors() {
  CPcl5ePrinter& p = Printer();
  switch (m_nPatternKind) {
    case kPatternShading: return p.SetScreenedVectors(1, m_nPatternNo);
    case kPatternUser: return p.SetScreenedVectors(22, m_nPatternNo);
    case kPatternCrossHatch: return p.SetScreenedVectors(21, CrossHatchOf(m_nPatternNo));
    default: return p.SetScreenedVectors(0, 0);
  }
}
