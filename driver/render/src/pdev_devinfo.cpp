// The device description the PDEV reports to the graphics engine: GDIINFO
// and DEVINFO from the DEVMODE copy, pdMain, the setup record and the model
// data.
#include <cstdlib>
#include <cstring>

#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/paper_units.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "render/printer.h"

namespace {

WORD MainWord(const PrivateBlockHeader* pMain, size_t offset) {
  return render_detail::BlockValue<WORD>(pMain, pMain ? pMain->dwSize : 0, offset);
}
DWORD MainDword(const PrivateBlockHeader* pMain, size_t offset) {
  return render_detail::BlockValue<DWORD>(pMain, pMain ? pMain->dwSize : 0, offset);
}

template <class T>
T RecordValue(const ModelDataRecord* pRecord, size_t offset) {
  return render_detail::BlockValue<T>(pRecord, pRecord ? pRecord->dwLength : 0, offset);
}

void SetFace(LOGFONTW* plf, const char16_t* pszFace) {
  std::memset(plf->lfFaceName, 0, sizeof(plf->lfFaceName));
  for (size_t i = 0; pszFace[i] && i + 1 < LF_FACESIZE; ++i) plf->lfFaceName[i] = pszFace[i];
}

BYTE CharSetOfCodePage(USHORT cp) {
  switch (cp) {
    case 866: return RUSSIAN_CHARSET;
    case 874: return THAI_CHARSET;
    case 932: return SHIFTJIS_CHARSET;
    case 936: return GB2312_CHARSET;
    case 949: return HANGUL_CHARSET;
    case 950: return CHINESEBIG5_CHARSET;
    case 1250: return EASTEUROPE_CHARSET;
    case 1253: return GREEK_CHARSET;
    case 1254: return TURKISH_CHARSET;
    case 1255: return HEBREW_CHARSET;
    case 1256: return ARABIC_CHARSET;
    case 1257: return BALTIC_CHARSET;
    case 1361: return JOHAB_CHARSET;
    default: return ANSI_CHARSET;
  }
}

}  // namespace

bool CPrinter::SetupGDIInfo(GDIINFO* pGdiInfo) {
  if (!pGdiInfo || !m_pDevMode || !m_pMain || !m_pModelHeader || !m_pResolution) {
    DebugPrint("CPrinter::SetupGdiInfo(): Error! - Invalid data!\n");
    return false;
  }
  const DEVMODEW& dm = *m_pDevMode;
  const bool bPortrait = dm.dmOrientation == 1;
  const LONG xdpi = bPortrait ? dm.dmPrintQuality : dm.dmYResolution;
  const LONG ydpi = bPortrait ? dm.dmYResolution : dm.dmPrintQuality;
  const LONG scale = dm.dmScale;
  const LONG baseX = RecordValue<WORD>(m_pModelHeader, 48);
  const LONG baseY = RecordValue<WORD>(m_pModelHeader, 50);

  GDIINFO& gi = m_gdiInfo;
  std::memset(&gi, 0, sizeof(gi));
  gi.ulVersion = GDIINFO_VERSION;
  gi.ulTechnology = DT_RASPRINTER;
  // pdMain +42 to +61: the source paper's size and margins in tenths of a
  // millimetre, its printable sizes in dots of the reference resolution.
  gi.ulHorzRes = static_cast<ULONG>(
      paper_units::RefDotsToDots(MainWord(m_pMain, bPortrait ? 50 : 58), dm.dmPrintQuality, baseX));
  gi.ulVertRes = static_cast<ULONG>(
      paper_units::RefDotsToDots(MainWord(m_pMain, bPortrait ? 52 : 60), dm.dmYResolution, baseY));
  gi.ulHorzSize = static_cast<ULONG>(paper_units::DotsToMm(static_cast<LONG>(gi.ulHorzRes), xdpi, scale));
  gi.ulVertSize = static_cast<ULONG>(paper_units::DotsToMm(static_cast<LONG>(gi.ulVertRes), ydpi, scale));

  const BYTE bColorKind = RecordValue<BYTE>(m_pResolution, 28);
  const bool bColorModel = (RecordValue<DWORD>(m_pModelHeader, 190) & 1u) != 0;
  if (bColorKind == 2)
    gi.cBitsPixel = 24;
  else if ((bColorKind == 1 || bColorKind == 3) && IsGdiMode() && !bColorModel)
    gi.cBitsPixel = 8;
  else
    gi.cBitsPixel = 1;
  gi.cPlanes = 1;
  gi.ulNumColors = 8;
  gi.flRaster = 0;
  gi.ulLogPixelsX = static_cast<ULONG>(MulDiv(xdpi, scale, 100));
  gi.ulLogPixelsY = static_cast<ULONG>(MulDiv(ydpi, scale, 100));
  gi.flTextCaps = TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_CR_ANY | TC_SA_DOUBLE | TC_SA_INTEGER |
                  TC_SA_CONTIN | TC_UA_ABLE | TC_SO_ABLE;
  static_assert((TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_CR_ANY | TC_SA_DOUBLE | TC_SA_INTEGER |
                 TC_SA_CONTIN | TC_UA_ABLE | TC_SO_ABLE) == 0x19D7);
  gi.ulAspectX = static_cast<ULONG>(xdpi);
  gi.ulAspectY = static_cast<ULONG>(ydpi);
  gi.ulAspectXY = static_cast<ULONG>(MulDiv(xdpi, 14142, 10000));
  gi.xStyleStep = 1;
  gi.yStyleStep = 1;
  gi.denStyleStep = xdpi / 25;
  gi.ptlPhysOffset.x = paper_units::TenthMmToDots(MainWord(m_pMain, bPortrait ? 46 : 54), xdpi);
  gi.ptlPhysOffset.y = paper_units::TenthMmToDots(MainWord(m_pMain, bPortrait ? 48 : 56), ydpi);
  gi.szlPhysSize.cx = paper_units::TenthMmToDots(MainWord(m_pMain, 42), xdpi);
  gi.szlPhysSize.cy = paper_units::TenthMmToDots(MainWord(m_pMain, 44), ydpi);
  if (dm.dmOrientation == 2) std::swap(gi.szlPhysSize.cx, gi.szlPhysSize.cy);
  gi.ulNumPalReg = 8;
  if (m_pModelHeader->dwLength >= 54 + sizeof(COLORINFO))
    std::memcpy(&gi.ciDevice, reinterpret_cast<const BYTE*>(m_pModelHeader) + 54, sizeof(COLORINFO));
  gi.ulDevicePelsDPI = static_cast<ULONG>(MulDiv(xdpi, scale, 100));
  gi.ulPrimaryOrder = PRIMARY_ORDER_ABC;
  gi.ulHTPatternSize = HT_PATSIZE_8x8;
  gi.ulHTOutputFormat = gi.cBitsPixel == 24 ? HT_FORMAT_24BPP : HT_FORMAT_1BPP;
  gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  gi.ulPanningHorzRes = gi.ulHorzRes;
  gi.ulPanningVertRes = gi.ulVertRes;

  if (MainWord(m_pMain, 1030) & 1u) {
    gi.ptlPhysOffset = {0, 0};
    gi.ulHorzRes = static_cast<ULONG>(gi.szlPhysSize.cx);
    gi.ulVertRes = static_cast<ULONG>(gi.szlPhysSize.cy);
    ULONG cxMm = static_cast<ULONG>(paper_units::TenthMmToMm(MainWord(m_pMain, 42)));
    ULONG cyMm = static_cast<ULONG>(paper_units::TenthMmToMm(MainWord(m_pMain, 44)));
    if (!bPortrait) std::swap(cxMm, cyMm);
    gi.ulHorzSize = cxMm;
    gi.ulVertSize = cyMm;
  }
  m_cxSurface = gi.ulHorzRes;
  m_cySurface = gi.ulVertRes;
  std::memcpy(pGdiInfo, &gi, sizeof(gi));
  return true;
}

bool CPrinter::SetupDevInfo(DEVINFO* pDevInfo) {
  if (!pDevInfo || !m_pDevMode || !m_pMain) {
    DebugPrint("CPrinter::SetupDevInfo(): Error! - m_pDevMode == NULL\n");
    return false;
  }
  // The palette of an earlier description goes with it.
  if (m_devInfo.hpalDefault) EngDeletePalette(m_devInfo.hpalDefault);
  DEVINFO& di = m_devInfo;
  std::memset(&di, 0, sizeof(di));

  constexpr FLONG kCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL |
                          GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_HORIZSTRIKE | GCAPS_VERTSTRIKE |
                          GCAPS_OPAQUERECT | GCAPS_MONO_DITHER | GCAPS_CMYKCOLOR | GCAPS_SCREENPRECISION;
  static_assert(kCaps == 0x240005FF);
  di.flGraphicsCaps = kCaps;
  if (IsGdiMode()) di.flGraphicsCaps &= ~(GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_CMYKCOLOR);

  if (render_detail::IsHostProcess(u"splwow64.exe")) {
    DebugPrint("CPrinter::SetupDevInfo - EMF type for 32-bit applications");
  } else {
    DebugPrint("CPrinter::SetupDevInfo - RAW type for 64-bit applications");
    const DWORD F = RecordValue<DWORD>(m_pModelHeader, 206);
    const bool E = (MainDword(m_pMain, 16) & (1u << 27)) != 0;
    const bool J = (MainWord(m_pMain, 64) & 0x2u) != 0;
    const BYTE C = GetPdlClass();
    const bool S = (render_detail::SetupWord(m_setup, 232) & 0x4u) != 0;
    const bool F12 = (F & (1u << 12)) != 0;
    const bool F24 = (F & (1u << 24)) != 0;
    const bool F31 = (F & (1u << 31)) != 0;
    bool bRaw;
    if (!F12 && !F24)
      bRaw = !J;
    else if (F31)
      bRaw = (F12 && (!F24 || E)) ? false : !J;
    else if (F24 && E)
      bRaw = !J && (C >= 4 || (C == 3 && S));
    else
      bRaw = !J;
    if (bRaw) di.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  }

  di.cFonts = 0xFFFFFFFFu;
  di.iDitherFormat = BMF_24BPP;
  di.cxDither = 0;
  di.cyDither = 0;
  di.hpalDefault = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  if (!di.hpalDefault)
    DebugPrint("CPrinter::SetupDevInfo(): EngCreatePalette() failed - error = %d\n", static_cast<int>(GetLastError()));

  di.lfDefaultFont.lfHeight = MulDiv(m_pDevMode->dmYResolution, 150, 1000);
  di.lfDefaultFont.lfWeight = 400;
  di.lfDefaultFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  SetFace(&di.lfDefaultFont, u"Courier");
  di.lfAnsiVarFont = di.lfDefaultFont;
  SetFace(&di.lfAnsiVarFont, u"Helvetica");
  di.lfAnsiVarFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  di.lfAnsiFixFont = di.lfDefaultFont;
  di.lfAnsiFixFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;

  USHORT cpAnsi = 0;
  EngGetCurrentCodePage(nullptr, &cpAnsi);
  di.lfDefaultFont.lfCharSet = CharSetOfCodePage(cpAnsi);

  di.flGraphicsCaps2 = GCAPS2_JPEG;
  std::memcpy(pDevInfo, &di, sizeof(di));
  return true;
}
