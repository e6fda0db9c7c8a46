// The graphics-state cache of CPclXLPrinter: every setter writes its
// operator only when the value differs from the one last sent on the page.
#include <cstring>

#include "framework/debug.h"
#include "pdl/pclxl/pclxl_printer.h"

using namespace pclxl;

namespace {

// Put in the cached angle or shear when the other one is sent, so that the next request for it
// differs from the cache and is written.
constexpr FLOAT kTransformInvalid = 2147483648.0f;

void Trace(const char* pszName) {
  if (pszName) CTraceScope scope(pszName);
}

}  // namespace

// Sets the cache to the state a page is taken to start with and writes nothing. It has to be
// called when the printer's own state is reset, or setters would skip operators that are needed.
// Right afterwards SetPenWidth(1) and SetROP(252) write nothing, while SetPenWidth(2) does.
void CPclXLPrinter::ResetState() {
  m_nCurX = kUnknownPosition;
  m_nCurY = kUnknownPosition;
  // 0 matches neither a plain space nor the palette keys 5 and 6, so the next palette is sent even
  // if its bytes equal those still held in m_abPalette.
  m_bColorSpace = 0;
  m_brush = PaintSourceState{};
  m_pen = PaintSourceState{};
  m_nFillMode = 0;
  m_nClipMode = 0;
  m_nLineCap = 0;
  m_nLineJoin = 0;
  m_wMiterLimit = 10;
  m_wDashCount = 0;
  m_wPenWidth = 1;
  m_nPaintTxMode = 0;
  m_nSourceTxMode = 0;
  m_bRop = 252;
  m_fCharAngle = 0;
  m_fCharScaleX = 1;
  m_fCharScaleY = 1;
  m_fCharShearX = 0;
  m_fCharShearY = 0;
  m_fCharBold = 0;
  m_nSymbolSet = kUnknownPosition;
  m_fCharSize = kForgetReal;
  m_nClipKind = 0;
  m_pCurrentFont = nullptr;
  m_pDownloadFont = nullptr;
  m_pLastFoundFont = nullptr;
}

// Shared check and set for one-byte attributes. nForget is a value that is stored but not written,
// which makes the next real value differ and go out: with a fill mode of 0 cached, SetFillMode(2)
// writes nothing and a following SetFillMode(0) is sent. A forget value of -1 never matches, as
// nValue is 0 to 255.
INT CPclXLPrinter::SetByteState(INT* pnCached, UINT uValue, INT nForget, BYTE bAttr, BYTE bOp,
                                const char* pszTrace) {
  const INT nValue = static_cast<BYTE>(uValue);
  if (*pnCached == nValue) return 1;
  *pnCached = nValue;
  if (nValue == nForget) return 1;
  Trace(pszTrace);
  Rewind();
  AttrUByte(bAttr, static_cast<UINT>(nValue));
  WriteOperator(bOp);
  return 1;
}

INT CPclXLPrinter::SetColorSpace(BYTE bSpace) {
  // The member is a BYTE and SetByteState works on an INT, so the value goes through a local and
  // is stored back.
  INT nCached = m_bColorSpace;
  SetByteState(&nCached, bSpace, 0, kAttrColorSpace, kSetColorSpace, nullptr);
  m_bColorSpace = static_cast<BYTE>(nCached);
  return 1;
}

// Accepts palettes of 2, 16 or 256 entries, at one byte each for grey and three for RGB, so 48
// bytes is a 16-entry RGB palette. Other sizes, other spaces or a null palette return 0 and leave
// both the cache and the output alone.
INT CPclXLPrinter::SetColorSpacePalette(BYTE bSpace, WORD cbPalette, const BYTE* pPalette) {
  Trace("CPclXLPrinter::SetColorSpacePalette");
  const bool bGray = bSpace == 1 && (cbPalette == 2 || cbPalette == 16 || cbPalette == 256);
  const bool bRgb = bSpace == 2 && (cbPalette == 6 || cbPalette == 48 || cbPalette == 768);
  if ((!bGray && !bRgb) || !pPalette) return 0;
  // Palette spaces are cached under their own keys, so a later SetColorSpace(1) after a grey
  // palette differs from the cached 5 and is written.
  const BYTE bKey = bGray ? 5 : 6;
  if (m_bColorSpace == bKey && m_cbPalette == cbPalette && std::memcmp(m_abPalette, pPalette, cbPalette) == 0)
    return 1;
  m_bColorSpace = bKey;
  m_cbPalette = cbPalette;
  // The largest size accepted above is 768 bytes, which m_abPalette must be able to hold.
  std::memcpy(m_abPalette, pPalette, cbPalette);
  Rewind();
  AttrUByte(kAttrColorSpace, bSpace);
  AttrUByte(kAttrPaletteDepth, 2);
  AttrUByteArray(kAttrPaletteData, cbPalette, pPalette);
  WriteOperator(kSetColorSpace);
  return 1;
}

// Writes the source without looking at the cache; SetPaintSource decides whether it is needed.
// Attributes come before the operator that uses them, as PCL XL requires.
void CPclXLPrinter::WritePaintSource(const PaintSourceState& s, bool bPen) {
  Rewind();
  switch (s.nKind) {
    case PaintSourceState::kGray:
      AttrUByte(kAttrGrayLevel, s.abColor[0]);
      break;
    case PaintSourceState::kRGB:
      WriteUByteArray(3, s.abColor);
      AttrId(kAttrRGBColor);
      break;
    case PaintSourceState::kNull:
      AttrUByte(bPen ? kAttrNullPen : kAttrNullBrush, 0);
      break;
    default:
      // awPattern holds the download id, origin x, origin y, width and height, in the order the
      // pattern setters fill it.
      AttrSInt16(kAttrPatternSelectID, static_cast<SHORT>(s.awPattern[0]));
      AttrSInt16XY(kAttrPatternOrigin, static_cast<SHORT>(s.awPattern[1]), static_cast<SHORT>(s.awPattern[2]));
      AttrUInt16XY(kAttrNewDestinationSize, s.awPattern[3], s.awPattern[4]);
      break;
  }
  WriteOperator(bPen ? kSetPenSource : kSetBrushSource);
}

// Returns 1 if the source was written and 0 if it was already current. Pen and brush have separate
// caches, so pState and bPen must name the same one.
INT CPclXLPrinter::SetPaintSource(PaintSourceState* pState, const PaintSourceState& next, bool bPen) {
  bool bSame = pState->nKind == next.nKind;
  if (bSame) {
    // Only the values that belong to the kind are compared: two greys differ by their first byte
    // alone, and two null sources are always the same.
    switch (next.nKind) {
      case PaintSourceState::kGray:
        bSame = pState->abColor[0] == next.abColor[0];
        break;
      case PaintSourceState::kRGB:
        bSame = std::memcmp(pState->abColor, next.abColor, 3) == 0;
        break;
      case PaintSourceState::kPattern:
        bSame = std::memcmp(pState->awPattern, next.awPattern, sizeof(next.awPattern)) == 0;
        break;
      default:
        break;
    }
  }
  if (bSame) return 0;
  *pState = next;
  WritePaintSource(next, bPen);
  return 1;
}

namespace {

PaintSourceState GraySource(BYTE bLevel) {
  PaintSourceState s;
  s.nKind = PaintSourceState::kGray;
  s.abColor[0] = bLevel;
  return s;
}

PaintSourceState RgbSource(BYTE r, BYTE g, BYTE b) {
  PaintSourceState s;
  s.nKind = PaintSourceState::kRGB;
  s.abColor[0] = r;
  s.abColor[1] = g;
  s.abColor[2] = b;
  return s;
}

PaintSourceState NullSource() {
  PaintSourceState s;
  s.nKind = PaintSourceState::kNull;
  return s;
}

}  // namespace

INT CPclXLPrinter::SetGrayBrush(BYTE bLevel) {
  SetPaintSource(&m_brush, GraySource(bLevel), false);
  return 1;
}

INT CPclXLPrinter::SetGrayPen(BYTE bLevel) {
  SetPaintSource(&m_pen, GraySource(bLevel), true);
  return 1;
}

INT CPclXLPrinter::SetRGBBrush(BYTE r, BYTE g, BYTE b) {
  if (SetPaintSource(&m_brush, RgbSource(r, g, b), false)) Trace("CPclXLPrinter::SetRGBBrush");
  return 1;
}

INT CPclXLPrinter::SetRGBPen(BYTE r, BYTE g, BYTE b) {
  if (SetPaintSource(&m_pen, RgbSource(r, g, b), true)) Trace("CPclXLPrinter::SetRGBPen");
  return 1;
}

INT CPclXLPrinter::SetNullBrush() {
  SetPaintSource(&m_brush, NullSource(), false);
  return 1;
}

INT CPclXLPrinter::SetNullPen() {
  if (SetPaintSource(&m_pen, NullSource(), true)) Trace("CPclXLPrinter::SetNullPen");
  return 1;
}

// The cache holds the download id rather than wPattern, so a pattern that comes to have another id
// is sent again even with the same origin and size.
INT CPclXLPrinter::SetPatternBrush(WORD wPattern, WORD x, WORD y, WORD width, WORD height) {
  Trace("CPclXLPrinter::SetPatternBrush()");
  PaintSourceState s;
  s.nKind = PaintSourceState::kPattern;
  const WORD values[5] = {GetPatternDownloadId(wPattern), x, y, width, height};
  std::memcpy(s.awPattern, values, sizeof(values));
  if (SetPaintSource(&m_brush, s, false)) {
    DebugPrint("CPclXLPrinter::SetPatternBrush() : PatternDestinationX = %d\n", width);
    DebugPrint("CPclXLPrinter::SetPatternBrush() : PatternDestinationY = %d\n", height);
  }
  return 1;
}

INT CPclXLPrinter::SetPatternPen(WORD wPattern, WORD x, WORD y, WORD width, WORD height) {
  PaintSourceState s;
  s.nKind = PaintSourceState::kPattern;
  const WORD values[5] = {GetPatternDownloadId(wPattern), x, y, width, height};
  std::memcpy(s.awPattern, values, sizeof(values));
  SetPaintSource(&m_pen, s, true);
  return 1;
}

INT CPclXLPrinter::SetROP(BYTE bRop) {
  // Tested here as well as in SetByteState only so that a repeated value leaves its own trace.
  if (m_bRop == bRop) {
    Trace("CPclXLPrinter::SetROP CheckAndSet");
    return 1;
  }
  INT nCached = m_bRop;
  // -1 means there is no forget value: a raster operation can be any byte, so each change is
  // written.
  SetByteState(&nCached, bRop, -1, kAttrROP3, kSetROP, "CPclXLPrinter::SetROP");
  m_bRop = static_cast<BYTE>(nCached);
  return 1;
}

INT CPclXLPrinter::SetFillMode(BYTE bMode) {
  // Mode 2 is the forget value here and for the clip and transparency modes; line caps and joins
  // use 4.
  return SetByteState(&m_nFillMode, bMode, 2, kAttrFillMode, kSetFillMode, "CPclXLPrinter::SetFillMode");
}

INT CPclXLPrinter::SetClipMode(BYTE bMode) {
  return SetByteState(&m_nClipMode, bMode, 2, kAttrClipMode, kSetClipMode, nullptr);
}

INT CPclXLPrinter::SetLineCap(BYTE bCap) {
  return SetByteState(&m_nLineCap, bCap, 4, kAttrLineCapStyle, kSetLineCap, nullptr);
}

INT CPclXLPrinter::SetLineJoin(BYTE bJoin) {
  return SetByteState(&m_nLineJoin, bJoin, 4, kAttrLineJoinStyle, kSetLineJoin, nullptr);
}

INT CPclXLPrinter::SetPaintTxMode(BYTE bMode) {
  return SetByteState(&m_nPaintTxMode, bMode, 2, kAttrTxMode, kSetPaintTxMode, nullptr);
}

INT CPclXLPrinter::SetSourceTxMode(BYTE bMode) {
  return SetByteState(&m_nSourceTxMode, bMode, 2, kAttrTxMode, kSetSourceTxMode, nullptr);
}

// There is no forget value for the miter limit or the pen width, so each changed WORD is written,
// 0 included.
INT CPclXLPrinter::SetMiterLimit(WORD wLimit) {
  if (m_wMiterLimit == wLimit) return 1;
  m_wMiterLimit = wLimit;
  Rewind();
  AttrUInt16(kAttrMiterLength, wLimit);
  WriteOperator(kSetMiterLimit);
  return 1;
}

INT CPclXLPrinter::SetPenWidth(WORD wWidth) {
  if (m_wPenWidth == wWidth) return 1;
  m_wPenWidth = wWidth;
  Rewind();
  AttrUInt16(kAttrPenWidth, wWidth);
  WriteOperator(kSetPenWidth);
  return 1;
}

// A count of 0 selects a solid line. A nonzero count without values is ignored, leaving the cache
// as it was, and still returns 1.
INT CPclXLPrinter::SetLineDash(WORD wCount, const WORD* pValues, WORD wOffset) {
  if (wCount && !pValues) return 1;
  if (wCount <= kMaxCachedDash) {
    if (m_wDashCount == wCount && m_wDashOffset == wOffset &&
        (wCount == 0 || std::memcmp(m_awDash, pValues, wCount * sizeof(WORD)) == 0))
      return 1;
    m_wDashCount = wCount;
    m_wDashOffset = wOffset;
    if (wCount) std::memcpy(m_awDash, pValues, wCount * sizeof(WORD));
  } else {
    // Patterns too long for m_awDash are not remembered. The marker replaces the old count, so an
    // earlier short pattern is not mistaken for the current one when it is asked for again.
    m_wDashCount = kDashNotCached;
  }
  Rewind();
  if (wCount == 0) {
    AttrUByte(kAttrSolidLine, 0);
  } else {
    // A class of 2 selects the 16-bit array; other results go to the narrow writer.
    if (ClassifyArray(wCount, pValues) == 2) WriteUInt16Array(wCount, pValues);
    else WriteNarrowArray(wCount, pValues);
    AttrId(kAttrLineDashStyle);
    AttrUInt16(kAttrDashOffset, wOffset);
  }
  WriteOperator(kSetLineDash);
  return 1;
}

namespace {

// Check and set of a real value; true when the operator is to be written.
bool CheckReal(FLOAT* pCached, FLOAT fValue, bool bHasForget) {
  // A NaN never equals itself, so it would be written on each call.
  if (*pCached == fValue) return false;
  *pCached = fValue;
  // kForgetReal is stored but not sent, like nForget in SetByteState.
  return !(bHasForget && fValue == CPclXLPrinter::kForgetReal);
}

}  // namespace

// Sending an angle invalidates the cached shear, so shear (0.5, 0), angle 30, shear (0.5, 0)
// writes three operators. An unchanged or forgotten angle returns earlier and leaves the shear
// cache alone.
INT CPclXLPrinter::SetCharAngle(FLOAT fAngle) {
  if (!CheckReal(&m_fCharAngle, fAngle, true)) return 1;
  m_fCharShearX = kTransformInvalid;
  m_fCharShearY = kTransformInvalid;
  Rewind();
  AttrReal32(kAttrCharAngle, fAngle);
  WriteOperator(kSetCharAngle);
  return 1;
}

// Scale has no forget value and leaves the cached angle and shear valid; both factors are sent
// even if only one changed.
INT CPclXLPrinter::SetCharScale(FLOAT fX, FLOAT fY) {
  if (m_fCharScaleX == fX && m_fCharScaleY == fY) return 1;
  m_fCharScaleX = fX;
  m_fCharScaleY = fY;
  Rewind();
  AttrReal32XY(kAttrCharScale, fX, fY);
  WriteOperator(kSetCharScale);
  return 1;
}

INT CPclXLPrinter::SetCharShear(FLOAT fX, FLOAT fY) {
  if (m_fCharShearX == fX && m_fCharShearY == fY) return 1;
  m_fCharShearX = fX;
  m_fCharShearY = fY;
  // The counterpart of SetCharAngle: after a shear is sent, SetCharAngle(0) is written even if 0
  // was the last angle.
  m_fCharAngle = kTransformInvalid;
  Rewind();
  AttrReal32XY(kAttrCharShear, fX, fY);
  WriteOperator(kSetCharShear);
  return 1;
}

// Boldness does not touch the cached angle, scale or shear; passing kForgetReal only makes the
// next real value go out.
INT CPclXLPrinter::SetCharBoldValue(FLOAT fValue) {
  if (!CheckReal(&m_fCharBold, fValue, true)) return 1;
  Rewind();
  AttrReal32(kAttrCharBoldValue, fValue);
  WriteOperator(kSetCharBoldValue);
  return 1;
}
