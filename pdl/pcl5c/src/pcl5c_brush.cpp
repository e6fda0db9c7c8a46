// The selection of the current pattern for rectangle fills, HP-GL/2 fills
// and strokes, and the definition of user patterns through this module's
// writer. Brushes become patterns through the shared monochrome path.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "platform/devmode.h"

namespace {

constexpr BYTE kUserPatternFormat = 20;
constexpr INT kFillTransparentHatch = 0x800;

}  // namespace

// The mapping is not simply style plus one: 2 becomes 4 while 3 stays 3. Styles above 5 pass
// through, cut to 16 bits.
WORD CPdlPcl5C::CrossHatchOf(DWORD dwStyle) {
  switch (dwStyle) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 3;
    case 4: return 5;
    case 5: return 6;
    default: return static_cast<WORD>(dwStyle);
  }
}

// The number goes first because PCL stores a downloaded pattern under the current pattern number.
// One resolution serves both axes.
void CPdlPcl5C::DefineUserPattern(const PatternInfo& info, WORD wDpi) {
  CPcl5cPrinter& p = Printer();
  p.SetPatternNumber(info.wNumber);
  p.DownloadUserPattern(kUserPatternFormat, 1, info.wWidth, info.wHeight, wDpi, wDpi,
                        static_cast<WORD>(info.nDataLength), info.pData);
}

// Only hatch numbers are translated; the other kinds send theirs as stored, cut to 16 bits. An
// unlisted kind sends nothing and returns 0.
INT CPdlPcl5C::SetPatternIdFromBrush() {
  CPcl5cPrinter& p = Printer();
  switch (m_nPatternKind) {
    case kPatternShading:
    case kPatternUser:
    case kPatternSolidColor:
      return p.SetPatternNumber(static_cast<WORD>(m_nPatternNo));
    case kPatternCrossHatch:
      return p.SetPatternNumber(CrossHatchOf(m_nPatternNo));
    default:
      return 0;
  }
}

// Sends PCL's pattern type, the partner of the number from SetPatternIdFromBrush. A solid colour
// realised by RealizeColorPattern arrives as kPatternUser and so takes type 4, not 0.
INT CPdlPcl5C::SelectPatternType() {
  CPcl5cPrinter& p = Printer();
  switch (m_nPatternKind) {
    case kPatternShading: return p.SelectFillPattern(2);
    case kPatternUser: return p.SelectFillPattern(4);
    case kPatternCrossHatch: return p.SelectFillPattern(3);
    case kPatternSolidColor: return p.SelectFillPattern(0);
    default: return 0;
  }
}

// HP-GL/2 has its own fill type codes, unlike those in SelectPatternType. Every kind not listed,
// the solid colour included, falls back to solid fill type 0.
INT CPdlPcl5C::SelectHpglFillType(INT nFillOptions) {
  CPcl5cPrinter& p = Printer();
  const WORD wNumber = static_cast<WORD>(m_nPatternNo);
  switch (m_nPatternKind) {
    case kPatternShading:
      return p.SetFillType(10, wNumber, 0);
    case kPatternUser:
      // HP-GL/2 fills with the PCL pattern that is current.
      if (m_nColorClass != 1) {
        p.SetPatternNumber(wNumber);
        p.SelectFillPattern(4);
      }
      return p.SetFillType(22, wNumber, 0);
    case kPatternCrossHatch:
      p.SetTransparencyMode((nFillOptions & kFillTransparentHatch) ? 0 : 1);
      return p.SetFillType(21, CrossHatchOf(m_nPatternNo), 0);
    default:
      return p.SetFillType(0, 0, 0);
  }
}

// The stroke counterpart of SelectHpglFillType: user patterns and hatches keep codes 22 and 21,
// but shading is 1 here instead of 10.
INT CPdlPcl5C::SelectHpglScreenedVectors() {
  CPcl5cPrinter& p = Printer();
  switch (m_nPatternKind) {
    case kPatternShading: return p.SetScreenedVectors(1, m_nPatternNo);
    case kPatternUser: return p.SetScreenedVectors(22, m_nPatternNo);
    case kPatternCrossHatch: return p.SetScreenedVectors(21, CrossHatchOf(m_nPatternNo));
    default: return p.SetScreenedVectors(0, 0);
  }
}

INT CPdlPcl5C::SetForegroundColor(COLORREF color) {
  const BYTE r = static_cast<BYTE>(color & 0xFF);
  const BYTE g = static_cast<BYTE>((color >> 8) & 0xFF);
  const BYTE b = static_cast<BYTE>((color >> 16) & 0xFF);
  CPcl5cPrinter& p = Printer();
  // Entry 1 is overwritten for each colour and then selected again, since PCL applies a changed
  // palette entry to the foreground only on a new selection. COLORREF holds red in the low byte,
  // so 0x0000FF sends 255, 0, 0.
  p.SetColorEntry(1, r, g, b);
  p.SetForegroundColor(1);
  // The flag is only ever raised here, so a later grey cannot undo it. 0x808080 has equal parts
  // and leaves it alone.
  if (m_bDetectColor && !m_bColorPage && !m_bOnlyBlankText && (r != g || g != b)) m_bColorPage = true;
  return 0;
}

