// The monochrome module's current fill handed to the writer: the PCL
// pattern number and type, and the HP-GL/2 fill type and screened vectors;
// the definition of user patterns. There are no colour patterns here.
#include "pdl/pcl5e/pdl_pcl5e.h"

#include "framework/model_header_words.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"

namespace {

constexpr INT kFillTransparentHatch = 0x800;
// The model series whose bitmap patterns keep the bitmap's size.
constexpr DWORD kSeriesUnscaledPatterns = 3;

}  // namespace

void CPdlPcl5e::DefineUserPattern(const PatternInfo& info, WORD wDpi) {
  CPcl5ePrinter& p = Printer();
  p.SetPatternNumber(info.wNumber);
  p.DownloadUserPattern(info.wWidth, info.wHeight, wDpi, wDpi, static_cast<WORD>(info.nDataLength), info.pData);
}

bool CPdlPcl5e::KeepsBitmapPatternSize() const {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  if (!pData) return false;
  const ModelHeaderWords header(pData->GetModelHeader());
  return header.ModelCode() == kSeriesUnscaledPatterns;
}

WORD CPdlPcl5e::CrossHatchOf(DWORD dwStyle) {
  static constexpr WORD kHatch[6] = {1, 2, 4, 3, 5, 6};
  return dwStyle < 6 ? kHatch[dwStyle] : 0;
}

INT CPdlPcl5e::SetPatternIdFromBrush() {
  CPcl5ePrinter& p = Printer();
  switch (m_nPatternKind) {
    case kPatternShading:
    case kPatternUser:
      return p.SetPatternNumber(static_cast<WORD>(m_nPatternNo));
    case kPatternCrossHatch:
      // A style outside the six hatches goes to the writer as it is.
      return p.SetPatternNumber(m_nPatternNo < 6 ? CrossHatchOf(m_nPatternNo) : static_cast<WORD>(m_nPatternNo));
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
      return p.SetFillType(10, static_cast<WORD>(m_nPatternNo), 0);
    case kPatternUser:
      // The writer turns the number into the printer's pattern id; the
      // PCL pattern is not made current for it.
      return p.SetFillType(22, static_cast<WORD>(m_nPatternNo), 0);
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
