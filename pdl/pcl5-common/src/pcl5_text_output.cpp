// Text output: the method of a run (command-language text, a device font,
// a TrueType or bitmap soft font, or raster images), the device-font path
// and the glyph images. The method choice may turn a font object away from
// its device font for good: the changes stay in its description.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/device_fonts.h"
#include "framework/draw_events.h"
#include "framework/drawing/bitmap_helpers.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/download_cache.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "pdl/soft_font_size.h"
#include "platform/devmode.h"
#include "platform/strings.h"
#include "rndr_image/image_utils.h"

namespace {

// Picks a way to print a text run and sends it. EmitTextOut first handles command-language text
// and drops runs off the page, then follows the number from ChooseTextMethod: 1 and 5 go to
// TextOutAsGraphics, 2 and 4 to a TrueType soft font, 3 to a device font, and others draw no text.
// TextOutAsGraphics then decides between a bitmap soft font and raster images. These steps share
// the FontDescription, which the choice may change, so the choice has to come before the drawing
// methods.
constexpr DWORD kResident = 1u << 0;
constexpr DWORD kTrueType = 1u << 3;
constexpr DWORD kGlyphIndexes = 1u << 4;
constexpr DWORD kItalic = 1u << 6;
constexpr DWORD kBoldSimulated = 1u << 9;
constexpr DWORD kItalicSimulated = 1u << 10;
constexpr BYTE kShiftJis = 128;
constexpr DWORD kOpaqueTextRop = 0x00A803A9;
constexpr DWORD kMainPoster = 1u << 28;
constexpr WORD kRomanUnicode = 629;  // 19U
// One glyph with a larger bitmap than this sends its whole run as raster images.
constexpr DWORD kLargeGlyphBytes = 65000;

const PDMAIN* MainOf(CApiPrinterData* pData) {
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  // The size is checked before the cast, so a shorter block counts as no settings instead of being
  // read past its end.
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

bool SameText(LPCWSTR p, const char16_t* q) {
  if (!p) return false;
  size_t i = 0;
  for (; q[i]; ++i)
    if (p[i] != q[i]) return false;
  // Both strings have to end together, so a longer name that merely starts with q does not match.
  return p[i] == 0;
}

void ClearDeviceFont(FontDescription* d) {
  // Flag and face number go together, because the method choice tests both.
  d->dwFlags &= ~kResident;
  d->dwDeviceFace = 0;
}

// The codes of the run: at most its count, up to the first 0.
DWORD CodeCount(const TextOutEvent* e) {
  if (!e->pText) return 0;
  DWORD n = 0;
  while (n < e->dwTextLength && e->pText[n]) ++n;
  return n;
}

// Clamps where a plain cast would wrap: 40000 becomes 32767, not -25536.
SHORT Saturate16(long long v) { return static_cast<SHORT>(std::clamp<long long>(v, -32768, 32767)); }

}  // namespace

INT CPdlPcl5::EmitTextOut(INT, TextOutEvent* e) {
  // The result is 0 on every path, so it does not tell whether anything was printed.
  if (!e || !e->pTarget || !e->pFont || !m_pPrintJob) return 0;
  FontDescription* d = e->pFont->GetFontInfo();
  if (!d) return 0;
  CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
  CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
  const DWORD nFonts = pFonts ? pFonts->GetFontCount() : 0;
  CPcl5Writer& w = Writer();

  // Command-language text goes out as bytes of the OEM code page.
  const bool bDevice = (d->dwFlags & kResident) != 0;
  // Face numbers count from 1, so one equal to the font count is the last device font. The nFonts
  // test keeps face 0 from matching an empty list.
  if ((!bDevice && d->dwDeviceFace == 0 && SameText(d->pszFaceName, u"QUILLCODE")) ||
      (bDevice && nFonts != 0 && d->dwDeviceFace == nFonts && d->bCharSet != kShiftJis)) {
    w.SelectTextFont(e->pFont, SelectedPointSize(d), kRomanUnicode, 0, 0);
    const DWORD n = std::min<DWORD>(e->pText ? e->dwTextLength : 0, 0xFFFF);
    w.SendOemText(static_cast<WORD>(n), e->pText);
    return 0;
  }

  // A run beyond the printable page is dropped.
  if (pData) {
    const PDMAIN* pMain = MainOf(pData);
    const DWORD* pState = m_pPrintJob->GetPageState();
    const INT nOrientation = pState ? static_cast<INT>((pState[0] >> 4) & 0xF) : 0;
    const bool bPortrait = pMain && pMain->bNo1200Dpi != 0;
    SHORT sSaved = 0;
    // Portrait is forced just for the size query and undone right after it, before any return.
    if (bPortrait) sSaved = m_pPrintJob->ForcePortrait();
    SIZEL size{};
    const bool bSize = pData->GetPrintableSizeDevUnits(&size, nOrientation, m_pPrintJob);
    if (bPortrait) m_pPrintJob->RestoreOrientation(sSaved);
    if (bSize) {
      const RECT& b = e->rcBounds;
      // A run that touches an edge is kept, and at the top one more unit is allowed: a bottom of
      // -1 stays, -2 is dropped. Without a size nothing is dropped.
      if (b.left > size.cx || b.right < 0 || b.top > size.cy || b.bottom < -1) return 0;
    }
  }

  // Stays true only while each run is a single space; two spaces in one run clear it, and once
  // false it is not tested again here.
  if (TracksBlankText() && m_bOnlyBlankText)
    m_bOnlyBlankText = e->pText && e->dwTextLength == 1 && !(d->dwFlags & kGlyphIndexes) && e->pText[0] == 0x20;

  const INT m = ChooseTextMethod(e);
  // With no text to draw, the opaque rectangle still needs its background.
  if (m == 255 && (e->pText ? e->dwTextLength : 0) == 0 && e->prcOpaque) ApplyBrushPattern(e);
  switch (m) {
    case 1:
    case 5:
      TextOutAsGraphics(e);
      break;
    case 2:
    case 4:
      TextOutTrueTypeFont(e);
      break;
    case 3:
      TextOutDeviceFont(e);
      break;
    default:
      break;
  }
  return 0;
}

// The first test that fits decides, so the order matters. ClearDeviceFont on the way changes what
// the later tests, and later runs with the same font object, will see.
INT CPdlPcl5::ChooseTextMethod(TextOutEvent* e) {
  FontDescription* d = e->pFont->GetFontInfo();
  CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  // The Windows values 1 to 4 stand for bitmap, download, device font substitution and outline
  // download; a missing devmode or 0 counts as 1.
  INT mode = pDm ? static_cast<SHORT>(pDm->dmTTOption) : 1;
  if (mode == 0) mode = 1;
  const bool bFace = d->pszFaceName != nullptr;
  const DWORD count = e->pText ? e->dwTextLength : 0;

  if ((mode == 2 || mode == 4) && !e->pGlyphIndexes && (bFace || d->dwDeviceFace == 0)) return 1;
  if (!(d->dwFlags & (kTrueType | kResident))) return 1;
  const PDMAIN* pMain = MainOf(pData);
  if (pMain && ((pMain->dwFlags & kMainPoster) || (pMain->wFullBleed & 1))) {
    // State 1 draws no text. State 2 gives 5, and TextOutAsGraphics asks for the state again and
    // goes to raster.
    const INT s = GetTextClipState(e);
    if (s == 1) return 255;
    if (s == 2) return 5;
  }
  if (mode == 3 && e->dwForeMix == kOpaqueTextRop && d->bCharSet != 0 && d->bCharSet != kShiftJis) {
    ClearDeviceFont(d);
    return 1;
  }
  if (mode == 3 && d->bCharSet == kShiftJis) {
    const UINT cp = CBasePrinter::GetFontCodePage(e->pFont);
    for (DWORD i = 0; i < count; ++i) {
      char mb[2] = {};
      const INT n = CBasePrinter::WideToMultiByteCP(cp, &e->pText[i], 1, mb, 2);
      // A lone '?' for a character that is not one means the code page lacks it, so the whole run
      // gives up the device font. A real question mark passes.
      if (n == 1 && mb[0] == '?' && e->pText[i] != u'?') {
        ClearDeviceFont(d);
        return 1;
      }
    }
    // Escapement is in tenths of a degree: 900 or 1800 passes, 450 goes as graphics.
    if (!(d->dwFlags & kResident) &&
        ((bFace && d->pszFaceName[0] == u'@') || d->lEscapement % 900 != 0 || GetTextScaleRatio(e) != 1.0f))
      return 1;
  }
  if (mode == 3 && SameText(d->pszFamilyName, u"Meiryo UI") && (d->bCharSet == kShiftJis || d->bCharSet == 0)) {
    ClearDeviceFont(d);
    return 1;
  }
  if (DownloadsByTrueTypeOption()) {
    // Shift-JIS runs take part in the substitution; glyph-index codes in a
    // TrueType font go as a TrueType soft font.
    if (mode == 3 && !(d->dwFlags & kGlyphIndexes)) FindFontSubstitution(e, 3);
    // Mode 2 is not final: the checks for scale, rotation and style below can still return 1.
    if (mode == 3 && (d->dwFlags & kGlyphIndexes) && !(d->dwFlags & kResident) && d->dwDeviceFace == 0) mode = 2;
  } else {
    // Shift-JIS runs are left out of the substitution.
    if (mode != 3 || (d->dwFlags & kGlyphIndexes) || d->bCharSet == kShiftJis) return 1;
    FindFontSubstitution(e, 3);
  }
  // The flags are read again here because the substitution step above works on the same font.
  if ((d->dwFlags & kResident) && d->dwDeviceFace != 0) {
    if (d->bCharSet != kShiftJis && bFace) {
      for (DWORD i = 0; i < count; ++i) {
        // One code from 0x100 up turns the whole run away from the device font: 0xE9 stays, 0x20AC
        // does not.
        if (e->pText[i] >= 0x100) {
          ClearDeviceFont(d);
          return 2;
        }
      }
    }
    return 3;
  }
  const bool bDevice = (d->dwFlags & kResident) != 0;
  if (!bDevice && (GetTextScaleRatio(e) != 1.0f || !(d->dwFlags & kTrueType))) return 1;
  // No device font was found for the substitution, so the run is to be downloaded; EmitTextOut
  // treats 4 like 2.
  if (mode == 3) mode = 4;
  // A soft font that is turned, italic, simulated in style or vertical goes as graphics instead of
  // as a TrueType download.
  if (!bDevice && (d->lEscapement != 0 || (d->dwFlags & (kBoldSimulated | kItalicSimulated | kItalic)) ||
                   (bFace && d->pszFaceName[0] == u'@')))
    return 1;
  return mode;
}

WORD CPdlPcl5::SelectedPointSize(const FontDescription* d) {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const double points = pdl::SoftFontPointSize(*d, pDm ? pDm->dmYResolution : 0);
  // NaN is no size.
  if (!(points > 0.0)) return 0;
  // Halves round up: 10.4 gives 10 and 10.5 gives 11. The cap comes before the cast, as 65536 does
  // not fit a WORD.
  return static_cast<WORD>(std::min(std::floor(points + 0.5), 65535.0));
}

// Returns exactly 1.0 when both axes scale alike, which is what the callers compare with.
FLOAT CPdlPcl5::GetTextScaleRatio(TextOutEvent* e) {
  const FontDescription* d = e->pFont->GetFontInfo();
  const FLOAT pt = TextScaleDivisor(d);
  auto cut = [](FLOAT f) { return std::fabs(f) <= 0.001f ? 0.0f : f; };
  const FLOAT a = cut(d->xform.eM11), b = cut(d->xform.eM12), c = cut(d->xform.eM21), dd = cut(d->xform.eM22);
  // Signs are ignored, so a mirrored transform counts as even; the next test does the same for a
  // quarter turn, where only eM12 and eM21 are left.
  if (a != 0 && dd != 0 && std::fabs(std::fabs(a) - std::fabs(dd)) < 0.001f) return 1.0f;
  if (a == 0 && dd == 0 && std::fabs(std::fabs(b) - std::fabs(c)) < 0.001f) return 1.0f;
  CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  // A wider tolerance for unrotated Shift-JIS soft fonts under substitution: factors 1.000 and
  // 1.002 fail the test above but pass here.
  if (!(d->dwFlags & kResident) && d->lEscapement == 0 && d->bCharSet == kShiftJis && pDm &&
      pDm->dmTTOption == 3 && a != 0 && dd != 0 && std::fabs(std::fabs(a) - std::fabs(dd)) < 0.00239f)
    return 1.0f;
  const LONG e10 = d->lEscapement / 10;
  // No size: nothing to relate the transform to.
  if (pt == 0) return 0.0f;
  return static_cast<FLOAT>(std::fabs(a / std::cos(e10 * 0.01766) * d->lUnitsPerEm / pt));
}

void CPdlPcl5::SelectTextForeground(TextOutEvent* e) {
  CPcl5Writer& w = Writer();
  SelectTextBrush(e->pForeBrush);
  const bool bOpaque = e->dwForeMix == kOpaqueTextRop;
  w.SetSourceTransparency(bOpaque ? 0 : 1);
  w.SetPatternTransparency(bOpaque ? 0 : 1);
  w.SetLogicalOperation(bOpaque ? 168 : 184);
}

void CPdlPcl5::RestoreTextTransparency(TextOutEvent* e) {
  // For other mixes SelectTextForeground has already set these same values, so there is nothing to
  // put back.
  if (e->dwForeMix != kOpaqueTextRop) return;
  CPcl5Writer& w = Writer();
  w.SetSourceTransparency(1);
  w.SetPatternTransparency(1);
  w.SetLogicalOperation(184);
}

INT CPdlPcl5::TextOutDeviceFont(TextOutEvent* e) {
  FontDescription* d = e->pFont->GetFontInfo();
  // Comes before the count check, so an empty run still gets its background.
  ApplyBrushPattern(e);
  const DWORD count = CodeCount(e);
  if (count == 0) return 0;
  CPcl5Writer& w = Writer();
  CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
  CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
  const DWORD nFonts = pFonts ? pFonts->GetFontCount() : 0;
  if (d->dwDeviceFace == nFonts && d->bCharSet != kShiftJis) {
    // Nothing is selected on this path: the codes go out in whatever font the writer has current.
    std::vector<WORD> codes(e->pText, e->pText + count);
    w.SendTextString(static_cast<WORD>(std::min<DWORD>(count, 0xFFFF)), codes.data());
    return 0;
  }
  // Face 1 is entry 0 of the list, and a face out of range keeps the pitch it has.
  if (pFonts && d->dwDeviceFace >= 1 && d->dwDeviceFace <= nFonts)
    d->bPitchAndFamily = pFonts->GetPitchAndFamily(d->dwDeviceFace - 1);
  SelectTextForeground(e);
  const WORD* pSet = pFonts && d->dwDeviceFace >= 1 && d->dwDeviceFace <= nFonts ? pFonts->GetSymbolSet(d->dwDeviceFace - 1)
                                                                                  : nullptr;
  // Brush, transparency and font have to be set before the run is sent below; without a symbol set
  // entry the id is 0.
  w.SelectTextFont(e->pFont, SelectedPointSize(d), pSet ? *pSet : 0, GetDeviceFontStyle(d),
                   static_cast<WORD>(GetDeviceFontStrokeWeight(d)));
  ClipGlyphRun(e);
  RestoreTextTransparency(e);
  return 0;
}

INT CPdlPcl5::TextOutAsGraphics(TextOutEvent* e) {
  FontDescription* d = e->pFont->GetFontInfo();
  const DWORD count = CodeCount(e);
  if (count == 0 && !(d->dwFlags & kGlyphIndexes)) return 0;
  const PageTransform* pTransform = m_pPrintJob->GetPageTransform();
  const FLOAT scale = pTransform && (pTransform->dwFlags & 1) ? pTransform->fScale : 1.0f;
  CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
  const PDMAIN* pMain = MainOf(pData);
  if (pMain && ((pMain->dwFlags & kMainPoster) || (pMain->wFullBleed & 1)) && GetTextClipState(e) == 2)
    return TextOutAsRaster(scale, e);

  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  // 0 asks for the glyph as it is; a turned page asks for -1 in portrait and 1 otherwise.
  const INT nTurn = pTransform && (pTransform->dwFlags & 4) ? (pDm && pDm->dmOrientation == 1 ? -1 : 1) : 0;
  unsigned long long total = 0;
  bool bLarge = false;
  for (DWORD i = 0; i < count; ++i) {
    CApiObjGlyph* pGlyph = m_pPrintJob->FindGlyphObject(d->dwFontId, e->pText[i]);
    GlyphHeader* h = pGlyph ? pGlyph->GetGlyphHeader(nTurn) : nullptr;
    if (!h) return 0;
    // The cap keeps a huge width from turning negative as a LONG.
    LONG wd = static_cast<LONG>(std::min<DWORD>(h->dwWidth, 0x7FFFFFFF));
    LONG ht = static_cast<LONG>(std::min<DWORD>(h->dwHeight, 0x7FFFFFFF));
    if (scale != 1.0f) {
      // A glyph scaled to less than one pixel still counts as one.
      wd = std::max<LONG>(1, static_cast<LONG>(wd * static_cast<double>(scale)));
      ht = std::max<LONG>(1, static_cast<LONG>(ht * static_cast<double>(scale)));
    }
    // Rows round up to whole bytes: 50 by 60 pixels take 7 * 60 = 420 bytes, and 436 with the 16
    // added per glyph.
    const unsigned long long bytes = (static_cast<unsigned long long>(wd) + 7) / 8 * static_cast<unsigned long long>(ht);
    if (bytes > kLargeGlyphBytes) bLarge = true;
    total += bytes + 16;
  }
  if (bLarge) return TextOutAsRaster(scale, e);
  std::vector<WORD> codes(e->pText, e->pText + count);
  // Memory is reserved before the download, and just when some glyph is still to be sent. The
  // total counts repeated and already downloaded glyphs too, so it errs on the high side.
  if (Writer().CountGlyphsToDownload(e->pFont, count, codes.data()) > 0) {
    if (Writer().GetFontDownloadState(e->pFont) != 2) total += 90;
    Writer().ReserveDownloadMemory(static_cast<DWORD>(std::min<unsigned long long>(total, 0xFFFFFFFFu)));
  }
  return TextOutBitmapFont(scale, e);
}

INT CPdlPcl5::TextOutAsRaster(FLOAT fScale, TextOutEvent* e) {
  FontDescription* d = e->pFont->GetFontInfo();
  ApplyBrushPattern(e);
  const DWORD count = CodeCount(e);
  if (count == 0) return 0;
  const DWORD dwSaved = d->dwFlags;
  // Cleared for the loop and put back at the end; a return in between would leave the font object
  // without its device flag for later runs.
  d->dwFlags &= ~kResident;
  SelectTextForeground(e);
  CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const PageTransform* pTransform = m_pPrintJob->GetPageTransform();
  const INT nTurn = pTransform && (pTransform->dwFlags & 4) ? (pDm && pDm->dmOrientation == 1 ? -1 : 1) : 0;
  const bool bSkipIdeographicSpace = GetACP() == 932 && !(d->dwFlags & kGlyphIndexes);
  for (DWORD i = 0; i < count; ++i) {
    // The ideographic space leaves no ink. With glyph indexes the same number can be a visible
    // glyph, so those are not skipped.
    if (bSkipIdeographicSpace && e->pText[i] == 0x3000) continue;
    CApiObjGlyph* pGlyph = m_pPrintJob->FindGlyphObject(d->dwFontId, e->pText[i]);
    GlyphHeader* h = pGlyph ? pGlyph->GetGlyphHeader(nTurn) : nullptr;
    const BYTE* pBits = pGlyph && h ? pGlyph->GetGlyphBits(nTurn) : nullptr;
    // A glyph without an image is passed over and the rest of the run still prints.
    if (!h || !pBits || h->dwWidth == 0 || h->dwHeight == 0) continue;
    // A glyph whose bits are fewer than its size needs is skipped.
    const unsigned long long need = (static_cast<unsigned long long>(h->dwWidth) + 7) / 8 * h->dwHeight;
    const DWORD have = pGlyph->GetBitsSize(nTurn != 0);
    if (need > have || need > (1ull << 31)) continue;
    const SIZEL size = ScaleSize(SIZEL{static_cast<LONG>(std::min<DWORD>(h->dwWidth, 0x7FFFFFFF)),
                                       static_cast<LONG>(std::min<DWORD>(h->dwHeight, 0x7FFFFFFF))},
                                 fScale);
    if (size.cx < 1 || size.cy < 1) continue;
    const DWORD wd = static_cast<DWORD>(size.cx), ht = static_cast<DWORD>(size.cy);
    // The image for the raster: rows padded to 4 bytes.
    const unsigned long long cbImage = static_cast<unsigned long long>(CalcAlignedRowBytes(wd, 1, 4)) * ht;
    if (cbImage == 0 || cbImage > (1ull << 31)) continue;
    std::vector<BYTE> image(static_cast<size_t>(cbImage), 0);
    // Source rows end on a byte and image rows on 4 bytes: a row of 50 pixels is 7 bytes in and 8
    // out.
    Scale1bppBitmap(pBits, 1, h->dwWidth, h->dwHeight, image.data(), 4, wd, ht);
    // A code beyond the given positions is placed at 0, 0 instead of reading past the array.
    const POINT pos = e->pPositions && i < e->dwGlyphCount ? e->pPositions[i] : POINT{0, 0};
    // The position is clamped before the scaled origin is added, and the sum again: 40000 with an
    // origin of -10 gives 32757.
    const SHORT x = Saturate16(static_cast<long long>(Saturate16(pos.x)) + static_cast<long long>(h->lOriginX * static_cast<double>(fScale)));
    const SHORT y = Saturate16(static_cast<long long>(Saturate16(pos.y)) + static_cast<long long>(h->lOriginY * static_cast<double>(fScale)));
    SendLargeBitmapFont(image.data(), image.size(), x, y, static_cast<INT>(wd), static_cast<INT>(ht), e->pClip, e->rcBounds);
  }
  RestoreTextTransparency(e);
  // Only this bit is restored; changes made to other flags in the meantime stay.
  d->dwFlags = (d->dwFlags & ~kResident) | (dwSaved & kResident);
  return 0;
}

// --- glyph images ---------------------------------------------------------------------

INT CPdlPcl5::SendLargeBitmapFont(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h,
                                  CApiObjRegion* pRegion, const RECT& rcBox) {
  // TextOutAsRaster ignores this result, so one glyph that fails does not stop the run.
  return SendGlyphRaster(pBits, cbBits, x, y, w, h, pRegion, rcBox);
}
