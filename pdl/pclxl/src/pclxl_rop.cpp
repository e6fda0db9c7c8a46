// Raster operations of the drawing entries: Windows raster operations and
// ROP2 mixes as PCL XL ROP3 values, solid colours as grey or RGB sources,
// and the black and white shortcuts.
#include "framework/debug.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

void Trace(const char* pszName) { CTraceScope scope(pszName); }

// ROP3 of each ROP2 mix (1 R2_BLACK .. 16 R2_WHITE); entry 0 is no mix.
constexpr BYTE kRop2To3[17] = {0x00, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                               0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
constexpr DWORD kR2Nop = 11;
constexpr BYTE kRopDestination = 0xAA;
constexpr BYTE kRopSource = 0xF0;

}  // namespace

INT CPdlPclXL::SendROP(DWORD dwRop) {
  const BYTE bRop3 = static_cast<BYTE>(dwRop >> 16);
  DebugPrint("CPdlPclXL::SendROP=%d", bRop3);
  if (bRop3 == kRopDestination) {
    Trace("CPdlPclXL::SendROP fail");
    return 0;
  }
  return m_pWriter->SetROP(bRop3);
}

INT CPdlPclXL::SendROP2To3(DWORD dwMix) {
  DebugPrint("CPdlPclXL::SendROP2To3  dwRop = %d", static_cast<int>(dwMix));
  const DWORD mix = dwMix & 0xFFu;
  if (mix == kR2Nop) return 0;
  // Mixes outside 1..16 are not made by the capture side; they leave the
  // destination as it is, like R2_NOP.
  if (mix == 0 || mix >= sizeof(kRop2To3)) return 0;
  m_pWriter->SetROP(kRop2To3[mix]);
  return 1;
}

void CPdlPclXL::SetSolidColor(INT nPen, COLORREF color) {
  Trace("CPdlPclXL::SetSolidColor");
  const BYTE r = static_cast<BYTE>(color);
  const BYTE g = static_cast<BYTE>(color >> 8);
  const BYTE b = static_cast<BYTE>(color >> 16);
  CPclXLPrinter& w = *m_pWriter;
  if (m_nColorMode == 1) {
    w.SetColorSpace(1);
    const BYTE level = TransferGrayBrightContrast(GrayOf(r, g, b));
    if (nPen) w.SetGrayPen(level);
    else w.SetGrayBrush(level);
    return;
  }
  w.SetColorSpace(2);
  if (m_bCountColorPages && !m_bColorPageSeen && (r != g || g != b)) m_bColorPageSeen = 1;
  if (nPen) w.SetRGBPen(r, g, b);
  else w.SetRGBBrush(r, g, b);
}

void CPdlPclXL::SendSolidShortcut(INT nPen, bool bWhite) {
  SetSolidColor(nPen, bWhite ? 0xFFFFFFu : 0u);
  m_pWriter->SetROP(kRopSource);
}
