// The device-font hooks: the printer's resident fonts made known to the
// graphics engine (count, metrics, glyph sets), their glyph and font
// extents and advance widths, the glyph form, and the font escapes (extended
// metrics, the PostScript face name, a font sent to the TPDL module).
//
// Widths come from each font's width table, which holds one entry for every
// handle of the font's own glyph set (the file check makes sure of that);
// a handle beyond it gets the font's average width.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/debug.h"
#include "framework/dev_fonts.h"
#include "framework/pdev_text.h"
#include "platform/wingdi_print.h"
#include "render/printer.h"

namespace {

constexpr BYTE kSymbolCharSet = 2;
constexpr BYTE kShiftJisCharSet = 128;
constexpr BYTE kFixedPitch = 0x01;      // jWinPitchAndFamily bit 0
constexpr BYTE kLeading2Points = 0x10;  // bit 4
constexpr BYTE kLeadingBySize = 0x20;   // bit 5
// Printer-setup word at 256, bit 3: symbol fonts use the first font's glyph
// set outside word-processor documents.
constexpr DWORD kSymbolUsesFirstGlyphSet = 1u << 3;
constexpr ULONG kDeviceMetricsSize = sizeof(FD_DEVICEMETRICS);

// The PDEV's device-font list while the PDEV uses device fonts.
CDevFonts* DeviceFonts(CPrinter* pPrinter) {
  if (!pPrinter || !pPrinter->m_pDevFonts || !pPrinter->UseDeviceFonts()) return nullptr;
  return pPrinter->m_pDevFonts;
}

ULONG FontCount(CPrinter* pPrinter, CDevFonts* pFonts) {
  return pFonts->GetFontCount(pPrinter->GetPdlClass(), pPrinter->IsNonJapaneseFontSet() ? FALSE : TRUE);
}

// The 0-based font of a 1-based face index; false for a face the list does
// not offer.
bool FontOfFace(CPrinter* pPrinter, CDevFonts* pFonts, ULONG iFace, ULONG* piFont) {
  if (iFace == 0 || iFace > FontCount(pPrinter, pFonts)) return false;
  *piFont = iFace - 1;
  return true;
}

// The number of widths the font's table holds: its glyph set's largest
// handle + 1.
ULONG WidthCount(const FD_GLYPHSET* pSet) {
  if (!pSet) return 0;
  ULONG cHandles = 0;
  for (ULONG r = 0; r < pSet->cRuns; ++r) {
    const WCRUN& run = pSet->awcrun[r];
    if (!run.phg) continue;
    for (USHORT g = 0; g < run.cGlyphs; ++g)
      if (run.phg[g] < 0xFFFFFFFFu) cHandles = std::max<ULONG>(cHandles, static_cast<ULONG>(run.phg[g]) + 1);
  }
  return cHandles;
}

// The width of a glyph handle in font units from the width table of the
// font object's face; the average width beyond the table or without one.
LONG TableWidth(CPrinter* pPrinter, CDevFonts* pFonts, const FONTOBJ* pfo, const IFIMETRICS& ifi, HGLYPH hg) {
  ULONG iFont = 0;
  if (pFonts && FontOfFace(pPrinter, pFonts, pfo->iFace, &iFont)) {
    const WORD* pWidths = pFonts->GetWidthTable(iFont);
    if (pWidths && hg < WidthCount(pFonts->GetGlyphSet(iFont))) return pWidths[hg];
  }
  return ifi.fwdAveCharWidth;
}

// T(x, y): the font transform applied to a vector of font units, 28.4 or
// whole units.
POINTL Apply(XFORMOBJ* pxo, LONG x, LONG y, ULONG iMode = XF_LTOFX) {
  POINTL in{x, y}, out{0, 0};
  if (!XFORMOBJ_bApplyXform(pxo, iMode, 1, &in, &out)) return POINTL{0, 0};
  return out;
}

LONG Length(const POINTL& v) { return IntegerHypot(v.x, v.y); }

// A 28.4 value rounded to a whole pixel.
LONG RoundPixel(LONGLONG v) {
  const LONGLONG r = (v + 8) & ~LONGLONG{15};
  return static_cast<LONG>(std::clamp<LONGLONG>(r, INT32_MIN, INT32_MAX & ~15));
}

LONGLONG HighWord(LONG v) { return static_cast<LONGLONG>(static_cast<uint64_t>(static_cast<uint32_t>(v)) << 32); }

bool IsWordProcessorDocument(LPCWSTR pszName) {
  LPCWSTR pDot = nullptr;
  for (LPCWSTR p = pszName; *p; ++p)
    if (*p == u'.') pDot = p;
  if (!pDot) return false;
  for (LPCWSTR ext : {u".do", u".DO", u".doc", u".DOC"})
    if (CompareWide(pDot, ext) == 0) return true;
  return false;
}

// A name of the metrics (bounded by the structure), or an empty one.
void MetricsName(const IFIMETRICS* pifi, LONG dp, WCHAR* pOut, size_t cchOut) {
  pOut[0] = 0;
  if (!pifi || dp < static_cast<LONG>(sizeof(IFIMETRICS)) || static_cast<ULONG>(dp) >= pifi->cjThis) return;
  const auto* p = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(pifi) + dp);
  const size_t cchMax = (pifi->cjThis - static_cast<ULONG>(dp)) / sizeof(WCHAR);
  size_t n = 0;
  while (n + 1 < cchOut && n < cchMax && p[n]) {
    pOut[n] = p[n];
    ++n;
  }
  pOut[n] = 0;
}

// Appends the low byte of each unit, cut to a buffer of cbBuffer bytes.
void AppendNarrow(char* pBuffer, size_t cbBuffer, const WCHAR* pszText) {
  size_t n = std::strlen(pBuffer);
  for (; *pszText && n + 1 < cbBuffer; ++pszText) pBuffer[n++] = static_cast<char>(*pszText & 0xFF);
  pBuffer[n] = 0;
}

void Append(char* pBuffer, size_t cbBuffer, const char* pszText) {
  size_t n = std::strlen(pBuffer);
  for (; *pszText && n + 1 < cbBuffer; ++pszText) pBuffer[n++] = *pszText;
  pBuffer[n] = 0;
}

bool NameCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= '@' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

IFIMETRICS* CNtKernel::DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR*) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryFont()");
  auto* pPrinter = reinterpret_cast<CPrinter*>(dhpdev);
  CDevFonts* pFonts = DeviceFonts(pPrinter);
  if (!pFonts) return nullptr;
  if (iFace == 0) {
    const ULONG cFonts = FontCount(pPrinter, pFonts);
    DebugPrint("num = %d\n", static_cast<int>(cFonts));
    return reinterpret_cast<IFIMETRICS*>(static_cast<ULONG_PTR>(cFonts));
  }
  ULONG iFont = 0;
  return FontOfFace(pPrinter, pFonts, iFace, &iFont) ? pFonts->GetIfiMetrics(iFont) : nullptr;
}

PVOID CNtKernel::DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryFontTree()");
  if (pid) *pid = 0;
  auto* pPrinter = reinterpret_cast<CPrinter*>(dhpdev);
  CDevFonts* pFonts = DeviceFonts(pPrinter);
  ULONG iFont = 0;
  if (!pFonts || iMode != QFT_GLYPHSET || !FontOfFace(pPrinter, pFonts, iFace, &iFont)) return nullptr;
  if (pPrinter->m_setup.dwUserLangID & kSymbolUsesFirstGlyphSet) {
    const IFIMETRICS* pifi = pFonts->GetIfiMetrics(iFont);
    if (pifi && pifi->jWinCharSet == kSymbolCharSet && !IsWordProcessorDocument(pPrinter->m_szDocName))
      return pFonts->GetGlyphSet(0);
  }
  return pFonts->GetGlyphSet(iFont);
}

LONG CNtKernel::DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                                 ULONG cjSize) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryFontData()");
  constexpr LONG kError = static_cast<LONG>(FD_ERROR);
  auto* pPrinter = reinterpret_cast<CPrinter*>(dhpdev);
  if (!pfo || (iMode != QFD_GLYPHANDBITMAP && iMode != QFD_MAXEXTENTS)) return kError;
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  if (!pxo || !pifi) return kError;
  const IFIMETRICS& f = *pifi;
  CDevFonts* pFonts = DeviceFonts(pPrinter);

  if (iMode == QFD_GLYPHANDBITMAP) {
    if (!pgd) return 0;
    LONG w = 0;
    if (f.jWinCharSet == kShiftJisCharSet)
      w = hg < 256 ? 500 : 1000;
    else
      w = TableWidth(pPrinter, pFonts, pfo, f, hg);
    const LONG bottom = RoundPixel(Length(Apply(pxo, 0, f.rclFontBox.bottom)));
    const LONG top = RoundPixel(Length(Apply(pxo, 0, f.rclFontBox.top)));
    pgd->fxInkBottom = f.rclFontBox.bottom < 0 ? -bottom : bottom;
    pgd->fxInkTop = f.rclFontBox.top < 0 ? -top : top;
    const POINTL base = Apply(pxo, 4096, 0);
    const LONG d = RoundPixel((static_cast<LONGLONG>(Length(base)) * w) >> 12);
    pgd->fxD = d;
    pgd->fxAB = d;
    pgd->fxA = 0;
    pgd->ptqD.x = HighWord(RoundPixel((static_cast<LONGLONG>(base.x) * w) >> 12));
    pgd->ptqD.y = HighWord(RoundPixel((static_cast<LONGLONG>(base.y) * w) >> 12));
    pgd->hg = hg;
    return 0;
  }

  // QFD_MAXEXTENTS
  if (!pv) return static_cast<LONG>(kDeviceMetricsSize);
  if (cjSize < kDeviceMetricsSize) return kError;
  FD_DEVICEMETRICS dm;
  std::memcpy(&dm, pv, sizeof dm);
  const LONG dpi = pPrinter && pPrinter->m_pDevMode ? pPrinter->m_pDevMode->dmPrintQuality : 0;
  const bool bFixed = (f.jWinPitchAndFamily & kFixedPitch) != 0;

  dm.flRealizedType = 0;
  const POINTL base = Apply(pxo, 1000, 0);
  const POINTL side = Apply(pxo, 0, -1000);
  const LONG lBase = Length(base), lSide = Length(side);
  dm.pteBase = POINTE{lBase ? static_cast<FLOAT>(base.x) / static_cast<FLOAT>(lBase) : 0.0f,
                      lBase ? static_cast<FLOAT>(base.y) / static_cast<FLOAT>(lBase) : 0.0f};
  dm.pteSide = POINTE{lSide ? static_cast<FLOAT>(side.x) / static_cast<FLOAT>(lSide) : 0.0f,
                      lSide ? static_cast<FLOAT>(side.y) / static_cast<FLOAT>(lSide) : 0.0f};
  const LONG m = lSide / 16;  // the em in pixels
  const LONG size = ScaleRounded(m, 72, dpi);
  LONG extPoints = 0;
  if (f.jWinPitchAndFamily & kLeading2Points)
    extPoints = 2;
  else if (f.jWinPitchAndFamily & kLeadingBySize)
    extPoints = size <= 12 ? 2 : size == 13 ? 3 : 4;
  else
    extPoints = ScaleRounded(size, 196, 1000);
  const LONG intLeading =
      std::max<LONG>(0, ScaleRounded(f.rclFontBox.top - f.rclFontBox.bottom - 1000, m, 1000));
  const LONGLONG ext = (static_cast<LONGLONG>(ScaleRounded(extPoints, dpi, 72)) - intLeading) * 16;
  dm.lNonLinearExtLeading = ext < 0 || bFixed ? 0 : static_cast<LONG>(std::min<LONGLONG>(ext, INT32_MAX));
  if (bFixed) dm.lNonLinearIntLeading = 0;
  const LONG cxMax = Length(Apply(pxo, f.fwdMaxCharInc, 0, XF_LTOL));
  dm.cxMax = static_cast<ULONG>(cxMax);
  const bool bSquareShiftJis = f.jWinCharSet == kShiftJisCharSet && f.fwdMaxCharInc == f.fwdAveCharWidth;
  const bool bFixedOther = f.jWinCharSet != kShiftJisCharSet && bFixed;
  dm.lD = bSquareShiftJis || bFixedOther ? cxMax : 0;
  dm.fxMaxAscender = RoundPixel(Length(Apply(pxo, 0, f.rclFontBox.top)));
  dm.fxMaxDescender = RoundPixel(Length(Apply(pxo, 0, f.rclFontBox.bottom < 0 ? -f.rclFontBox.bottom
                                                                                : f.rclFontBox.bottom)));
  dm.ptlUnderline1 = Apply(pxo, 0, -f.fwdUnderscorePosition, XF_LTOL);
  dm.ptlStrikeOut = Apply(pxo, 0, -f.fwdStrikeoutPosition, XF_LTOL);
  dm.ptlULThickness = Apply(pxo, 0, f.fwdUnderscoreSize, XF_LTOL);
  dm.ptlSOThickness = dm.ptlULThickness;
  std::memcpy(pv, &dm, sizeof dm);
  return static_cast<LONG>(kDeviceMetricsSize);
}

BOOL CNtKernel::DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                      ULONG cGlyphs) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryAdvanceWidths()");
  if (iMode != QAW_GETWIDTHS && iMode != QAW_GETEASYWIDTHS) return FALSE;
  if (cGlyphs == 0) return TRUE;
  if (!pfo || !phg || !pvWidths) return FALSE;
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  if (!pxo || !pifi) return FALSE;
  auto* pPrinter = reinterpret_cast<CPrinter*>(dhpdev);
  CDevFonts* pFonts = DeviceFonts(pPrinter);
  const LONGLONG s = Length(Apply(pxo, 4096, 0));
  auto* pOut = static_cast<USHORT*>(pvWidths);
  for (ULONG i = 0; i < cGlyphs; ++i) {
    LONG w = 0;
    if (pifi->jWinCharSet == kShiftJisCharSet)
      w = phg[i] < 256 ? pifi->fwdAveCharWidth : pifi->fwdMaxCharInc;
    else
      w = TableWidth(pPrinter, pFonts, pfo, *pifi, phg[i]);
    pOut[i] = static_cast<USHORT>(RoundPixel((w * s) >> 12));
  }
  return TRUE;
}

ULONG CNtKernel::DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo) {
  ZV_TRACE_SCOPE("CNtKernel::DrvGetGlyphMode()");
  auto* pPrinter = reinterpret_cast<CPrinter*>(dhpdev);
  return pPrinter ? pPrinter->GetGlyphMode(pfo) : FO_GLYPHBITS;
}

ULONG CNtKernel::DrvFontManagement(SURFOBJ* pso, FONTOBJ* pfo, ULONG iMode, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                   PVOID pvOut) {
  ZV_TRACE_SCOPE("CNtKernel::DrvFontManagement()");
  CPrinter* pPrinter = PrinterFromSurface(pso);
  switch (iMode) {
    case QUERYESCSUPPORT: {
      // The 32-bit escape number; an input of two or three bytes holds the
      // 16-bit form the older Escape call and the escape hook take.
      if (!pvIn || cjIn < sizeof(WORD)) return 0;
      ULONG iAsked = 0;
      if (cjIn >= sizeof(ULONG)) {
        std::memcpy(&iAsked, pvIn, sizeof iAsked);
      } else {
        WORD wAsked = 0;
        std::memcpy(&wAsked, pvIn, sizeof wAsked);
        iAsked = wAsked;
      }
      return iAsked == QUERYESCSUPPORT || iAsked == GETEXTENDEDTEXTMETRICS || iAsked == GETFACENAME ||
                     iAsked == DOWNLOADFACE
                 ? 1
                 : 0;
    }
    case GETEXTENDEDTEXTMETRICS: {
      const IFIMETRICS* pifi = pfo ? FONTOBJ_pifi(pfo) : nullptr;
      if (!pifi || !pvOut || cjOut < sizeof(EXTTEXTMETRIC)) return 0;
      const IFIMETRICS& f = *pifi;
      EXTTEXTMETRIC etm{};
      etm.emSize = static_cast<SHORT>(sizeof(EXTTEXTMETRIC));
      etm.emPointSize = 240;
      etm.emOrientation = 0;
      etm.emMasterHeight = 1000;
      etm.emMinScale = 0;
      etm.emMaxScale = 1000;
      etm.emMasterUnits = 1000;
      etm.emCapHeight = f.fwdCapHeight;
      etm.emXHeight = f.fwdXHeight;
      etm.emLowerCaseAscent = f.fwdTypoAscender;
      etm.emLowerCaseDescent = f.fwdTypoDescender;
      etm.emSlant = static_cast<SHORT>(f.lItalicAngle);
      etm.emSuperScript = f.fwdSuperscriptYOffset;
      etm.emSubScript = f.fwdSubscriptXOffset;
      etm.emSuperScriptSize = f.fwdSuperscriptYSize;
      etm.emSubScriptSize = f.fwdSubscriptYSize;
      etm.emUnderlineOffset = f.fwdUnderscorePosition;
      etm.emUnderlineWidth = f.fwdUnderscoreSize;
      etm.emDoubleUpperUnderlineOffset = static_cast<SHORT>(f.fwdUnderscorePosition / 2);
      etm.emDoubleLowerUnderlineOffset = f.fwdUnderscorePosition;
      etm.emDoubleUpperUnderlineWidth = static_cast<SHORT>(f.fwdUnderscoreSize / 2);
      etm.emDoubleLowerUnderlineWidth = static_cast<SHORT>(f.fwdUnderscoreSize / 2);
      etm.emStrikeOutOffset = f.fwdStrikeoutPosition;
      etm.emStrikeOutWidth = f.fwdStrikeoutSize;
      etm.emKernPairs = 0;
      etm.emKernTracks = 0;
      std::memcpy(pvOut, &etm, sizeof etm);
      return 1;
    }
    case GETFACENAME: {
      if (!pvOut || cjOut == 0) return 1;
      std::memset(pvOut, 0, cjOut);
      char szName[kPsFontNameBytes] = {};
      if (pfo && (pfo->flFontType & FO_TYPE_DEVICE)) {
        DebugPrint("CNtKernel::DrvFontManagement(): Device font!! \n");
        CDevFonts* pFonts = DeviceFonts(pPrinter);
        ULONG iFont = 0;
        LPCWSTR pszPs = pFonts && FontOfFace(pPrinter, pFonts, pfo->iFace, &iFont)
                            ? pFonts->GetPostScriptName(iFont)
                            : nullptr;
        if (pszPs) AppendNarrow(szName, sizeof szName, pszPs);
      } else if (pfo) {
        GetPSFontName(pPrinter, szName, pfo);
      }
      const size_t cb = std::min<size_t>(std::strlen(szName), cjOut - 1);
      std::memcpy(pvOut, szName, cb);
      DebugPrint("CNtKernel::DrvFontManagement(): GETFACENAME = %s \n", static_cast<const char*>(pvOut));
      return 1;
    }
    case DOWNLOADFACE:
      if (!pPrinter) return 0;
      if (pfo && !(pfo->flFontType & FO_TYPE_DEVICE)) SendTpdlFont(pPrinter, pfo);
      return 1;
    default:
      return 0;
  }
}

void CNtKernel::GetPSFontName(CPrinter*, LPSTR pszName, FONTOBJ* pfo) {
  pszName[0] = 0;
  if (!pfo) return;
  DebugPrint("CNtKernel::GetPSFontName(): pfo->flFontType = 0x%08X\n", static_cast<unsigned>(pfo->flFontType));
  const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  if (!pifi) return;
  WCHAR szText[kPsFontNameBytes];
  if ((pfo->flFontType & FO_POSTSCRIPT) && !(pfo->flFontType & FO_TYPE_OPENTYPE)) {
    MetricsName(pifi, pifi->dpwszFaceName, szText, kPsFontNameBytes);
    AppendNarrow(pszName, kPsFontNameBytes, szText);
    return;
  }
  MetricsName(pifi, pifi->dpwszFamilyName, szText, kPsFontNameBytes);
  AppendNarrow(pszName, kPsFontNameBytes, szText);
  Append(pszName, kPsFontNameBytes, ".");
  char szStyle[kPsStyleNameBytes] = {};
  MetricsName(pifi, pifi->dpwszStyleName, szText, kPsFontNameBytes);
  AppendNarrow(szStyle, sizeof szStyle, szText);
  Append(pszName, kPsFontNameBytes, szStyle);
  for (char* p = pszName; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (!NameCharacter(c)) *p = static_cast<char>(64 + c % 27);
  }
  const bool bBold = (pfo->flFontType & FO_SIM_BOLD) || pifi->usWinWeight > 400;
  const bool bItalic = (pfo->flFontType & FO_SIM_ITALIC) || (pifi->fsSelection & FM_SEL_ITALIC);
  Append(pszName, kPsFontNameBytes, bBold ? ".Bold" : ".Reg");
  Append(pszName, kPsFontNameBytes, bItalic ? ".Italic" : ".Reg");
  Append(pszName, kPsFontNameBytes, ".0");
  Append(pszName, kPsFontNameBytes, ".0");
}
