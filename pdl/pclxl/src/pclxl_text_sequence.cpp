// The text sequence every text path ends in (text brush, bounding clip,
// raster operation, character attributes, font, cursor, spacing, Text) and
// the character attributes and text origin derived from the run's font.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/soft_font_size.h"

namespace {

constexpr DWORD kResidentFont = 1u << 0;
constexpr DWORD kItalicFace = 1u << 6;
constexpr DWORD kSimulatedBold = 1u << 9;
constexpr DWORD kSimulatedItalic = 1u << 10;
constexpr DWORD kTransparentText = 0x00A803A9;
constexpr FLOAT kItalicShear = 0.3162f;
// Degrees to the cosine argument of the stretch rules (not pi / 180).
constexpr double kStretchRadians = 0.01766;
// The longest code list of one Text operator.
constexpr DWORD kMaxTextCodes = 65535;

// Null covers a missing event as well as a missing font, so one test of the result guards both for
// the callers below.
const FontDescription* FontOf(const TextOutEvent* pEvent) {
  return pEvent && pEvent->pFont ? pEvent->pFont->GetFontInfo() : nullptr;
}

// pEvent must not be null, so callers test FontOf first. Empty text gives 0, which the scale rules
// then treat as a narrow code.
WCHAR FirstCode(const TextOutEvent* pEvent) {
  return (pEvent->pText && pEvent->dwTextLength) ? pEvent->pText[0] : 0;
}

bool IsFullWidth(WCHAR c) { return c > 0xFF && c < 0xFF66; }

const DEVMODEW* DevModeOf(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  return pData ? pData->GetDevModeW() : nullptr;
}

// The font's transform with entries of at most 0.001 taken as 0.
struct Transform {
  double m11, m12, m21, m22;
  explicit Transform(const FontDescription& f) {
    // Small residues become an exact 0, because Uniform and the scale rules compare entries with 0
    // directly.
    const auto Clean = [](FLOAT v) { return std::fabs(v) <= 0.001f ? 0.0 : static_cast<double>(v); };
    m11 = Clean(f.xform.eM11);
    m12 = Clean(f.xform.eM12);
    m21 = Clean(f.xform.eM21);
    m22 = Clean(f.xform.eM22);
  }
  // Magnitudes are compared, so mirroring and rotation do not count as distortion: a 30 degree
  // turn has 0.866 in both m11 and m22 and is uniform. With just one of m11 and m22 zero the
  // result is false.
  bool Uniform() const {
    if (m11 != 0 && m22 != 0) return std::fabs(std::fabs(m11) - std::fabs(m22)) < 0.001;
    if (m11 == 0 && m22 == 0) return std::fabs(std::fabs(m12) - std::fabs(m21)) < 0.001;
    return false;
  }
};

// A scale value: m x h / c, 0 (or not a number) as 1, made positive.
FLOAT ScaleValue(double v) {
  // The result also serves as a divisor in GetTextOrigin, so 0 must never leave here.
  if (!std::isfinite(v) || v == 0) return 1.0f;
  return static_cast<FLOAT>(std::fabs(v));
}

// The division drops the last digit toward zero: -900 to -909 all give -90, while -899 gives -89.
INT Escapement10(const FontDescription& f) { return f.lEscapement / 10; }

bool FaceIsVertical(const FontDescription& f) { return f.pszFaceName && f.pszFaceName[0] == u'@'; }

}  // namespace

FLOAT CPdlPclXL::GetCharScaleY(TextOutEvent* pEvent, bool bVertical) {
  const FontDescription* pFont = FontOf(pEvent);
  if (!pFont) return 1.0f;
  const Transform t(*pFont);
  // Horizontal text keeps 1 here; its whole distortion is expressed by GetCharScaleX.
  if (t.Uniform() || !bVertical) return 1.0f;
  const WORD c = GetCharSize(pFont);
  if (c == 0) return 1.0f;
  const double h = static_cast<double>(pFont->lUnitsPerEm);
  double m = t.m12;
  // The matrix entry follows the run's direction: m11 unrotated, m21 for a narrow first code at
  // -90 degrees, otherwise m12. With m11 0.05, 2048 units and size 100 the scale is 1.024.
  if (pFont->lEscapement == 0) m = t.m11;
  else if (Escapement10(*pFont) == -90 && FirstCode(pEvent) < 0xFF) m = t.m21;
  return ScaleValue(static_cast<FLOAT>(m) * static_cast<FLOAT>(h) / static_cast<FLOAT>(c));
}

FLOAT CPdlPclXL::GetCharScaleX(TextOutEvent* pEvent, bool bVertical) {
  const FontDescription* pFont = FontOf(pEvent);
  if (!pFont) return 1.0f;
  const Transform t(*pFont);
  if (t.Uniform()) return 1.0f;
  const WORD c = GetCharSize(pFont);
  if (c == 0) return 1.0f;
  const double h = static_cast<double>(pFont->lUnitsPerEm);
  const INT e10 = Escapement10(*pFont);
  const bool bWideFirst = FirstCode(pEvent) > 0xFF;
  if (bVertical) {
    double m = t.m22;
    if (e10 == -90) m = bWideFirst ? t.m21 : t.m12;
    return ScaleValue(m * h / c);
  }
  // The test on the raw escapement also catches -899, which e10 holds as -89. Near a quarter turn
  // the cosine below is close to 0 and would blow the quotient up.
  if (e10 == -90 || pFont->lEscapement < -898) return ScaleValue((bWideFirst ? t.m21 : t.m12) * h / c);
  // Dividing by the cosine takes the rotation back out of m11. For escapement 300 and m11 1.732
  // the cosine is about 0.863, leaving a factor of about 2.007 before the size ratio.
  return ScaleValue(t.m11 / std::cos(e10 * kStretchRadians) * h / c);
}

FLOAT CPdlPclXL::GetFontStretch(TextOutEvent* pEvent) {
  const FontDescription* pFont = FontOf(pEvent);
  if (!pFont) return 1.0f;
  const Transform t(*pFont);
  if (t.Uniform()) return 1.0f;
  const DEVMODEW* pdm = DevModeOf(m_pJob);
  // This case accepts a wider mismatch than Uniform does: entries 1.000 and 1.003 differ by more
  // than 0.001 but still count as unstretched here.
  if (!(pFont->dwFlags & kResidentFont) && pFont->lEscapement == 0 && pFont->bCharSet == 128 && pdm &&
      pdm->dmTTOption == 3 && t.m11 != 0 && t.m22 != 0 && std::fabs(std::fabs(t.m11) - std::fabs(t.m22)) < 0.0046)
    return 1.0f;
  const WORD c = GetCharSize(pFont);
  if (c == 0) return 1.0f;
  return ScaleValue(t.m11 / std::cos(Escapement10(*pFont) * kStretchRadians) * pFont->lUnitsPerEm / c);
}

FLOAT CPdlPclXL::GetCharShearY(TextOutEvent* pEvent, bool bVertical) {
  const FontDescription* pFont = FontOf(pEvent);
  if (!pFont || !(pFont->dwFlags & kSimulatedItalic)) return 0.0f;
  // The vertical shear needs a character angle of exactly 0 and a wide first code; the first code
  // decides for the whole run.
  if (bVertical && GetCharAngle(pEvent, bVertical) == 0.0f && FirstCode(pEvent) > 0xFF) return -kItalicShear;
  return 0.0f;
}

FLOAT CPdlPclXL::GetCharBoldValue(const FontDescription* pFont) {
  return pFont && (pFont->dwFlags & kSimulatedBold) ? 0.01f : 0.0f;
}

POINT CPdlPclXL::GetTextOrigin(TextOutEvent* pEvent, bool bVertical) {
  POINT p{0, 0};
  if (!pEvent || !pEvent->pPositions) return p;
  p = pEvent->pPositions[0];
  const FontDescription* pFont = FontOf(pEvent);
  // Only vertical runs that start with a full-width code are shifted; the rest start at the
  // recorded first position.
  if (!pFont || !bVertical || !IsFullWidth(FirstCode(pEvent))) return p;
  const DEVMODEW* pdm = DevModeOf(m_pJob);
  const INT c = GetCharSize(pFont);
  // The point size the font is selected at: for a scale-only font that of
  // its em height, as GetCharSize takes it.
  const LONG yRes = pdm ? pdm->dmYResolution : 0;
  const FLOAT fF = static_cast<FLOAT>(pdl::SoftFontPointSize(*pFont, yRes)) * static_cast<FLOAT>(yRes) / 600.0f;
  // The range is checked before the cast, since converting an out-of-range float to an integer is
  // undefined. Without a DEVMODE the resolution is 0, so f is 0 too.
  const INT f = (std::isfinite(fF) && std::fabs(fF) < 65536.0f) ? static_cast<WORD>(static_cast<INT>(fF)) : 0;
  const FLOAT s = GetCharScaleY(pEvent, true);
  const auto Trunc = [](FLOAT v) {
    return (std::isfinite(v) && std::fabs(v) < 2147483648.0f) ? static_cast<LONG>(v) : 0;
  };
  if (pFont->lEscapement == 0) {
    // The size c is split into f and the remainder c - f. With c 100, f 88 and s 1 the origin
    // moves 12 right and 88 down.
    p.x += Trunc(static_cast<FLOAT>(c - f) * s);
    p.y += Trunc(static_cast<FLOAT>(f) / s);
  } else if (Escapement10(*pFont) == -90) {
    // The same split turned by a quarter: the numbers above give 88 to the left and 12 down.
    p.x -= Trunc(static_cast<FLOAT>(f) / s);
    p.y += Trunc(static_cast<FLOAT>(c - f) * s);
  } else {
    // GetCharAngle's degrees become tenths and then radians, 0.001745329 being pi / 1800. This
    // branch rounds where the two above truncate.
    const double a = GetCharAngle(pEvent, true) * 10.0 * 0.001745329;
    p.x += static_cast<LONG>(std::round(std::sin(a) * (c - f) / s));
    p.y += static_cast<LONG>(std::round(std::cos(a) * (c - f) / s));
  }
  return p;
}

// False means the run goes out without spacing arrays. On success pX has one entry per code, and
// pY is either as long or empty.
bool CPdlPclXL::GetTextSpacing(TextOutEvent* pEvent, std::vector<SHORT>* pX, std::vector<SHORT>* pY) {
  pX->clear();
  pY->clear();
  if (!pEvent || !pEvent->pText) return false;
  const DWORD count = pEvent->dwTextLength;
  const INT* pAdvances = static_cast<const INT*>(pEvent->pReserved[0]);
  if (count == 0 || (pEvent->dwGlyphCount <= 1 && !pAdvances)) return false;
  try {
    // With at most one glyph position the advances supply the spacing, and they must hold
    // dwTextLength entries. pY stays empty, so Text gets a null y array.
    if (pEvent->dwGlyphCount <= 1) {
      pX->resize(count);
      for (DWORD i = 0; i < count; ++i) (*pX)[i] = static_cast<SHORT>(pAdvances[i] & 0xFFFF);
      return true;
    }
    if (!pEvent->pPositions) return false;
    // Zero filling covers the last code, which has no successor, and codes beyond the recorded
    // positions.
    pX->assign(count, 0);
    pY->assign(count, 0);
  } catch (const std::bad_alloc&) {
    pX->clear();
    pY->clear();
    return false;
  }
  // Only the positions the record holds are read.
  const DWORD held = std::min(count, pEvent->dwGlyphCount);
  const POINT* p = pEvent->pPositions;
  // Each entry is the distance to the next position. Five codes with three positions at x 10, 25
  // and 45 give 15, 20, 0, 0, 0.
  for (DWORD i = 1; i < held; ++i) {
    (*pX)[i - 1] = static_cast<SHORT>(static_cast<WORD>(p[i].x - p[i - 1].x));
    (*pY)[i - 1] = static_cast<SHORT>(static_cast<WORD>(p[i].y - p[i - 1].y));
  }
  return true;
}

// A return of 0 does not mean nothing was written: brush, clip, raster operation and font may
// already be out when the run turns out to have no codes or positions.
INT CPdlPclXL::SendTextSequence(TextOutEvent* pEvent, XlTextPath ePath, bool bVertical, WORD wSymbolSet) {
  const FontDescription* pFont = FontOf(pEvent);
  if (!pFont || !m_pWriter) return 0;
  CTraceScope scope("CPdlPclXL::SendTextSequence");
  CPclXLPrinter& w = *m_pWriter;
  const DEVMODEW* pdm = DevModeOf(m_pJob);
  // Bitmap text stays opaque whatever the event's mix says.
  const bool bTransparent = ePath != XlTextPath::kBitmap && pEvent->dwForeMix == kTransparentText;

  SendBrushFill(pEvent->pForeBrush);
  if (ePath != XlTextPath::kResident) SendTextRctBoundClip(pEvent, 0, bVertical);
  if (bTransparent) {
    w.SetSourceTxMode(1);
    w.SetPaintTxMode(1);
    w.SetROP(0xA8);
  } else {
    w.SetROP(0xFC);
  }
  // The clip is sent once per run: after the raster operation for resident fonts, before it for
  // the other paths.
  if (ePath == XlTextPath::kResident) SendTextRctBoundClip(pEvent, 0, bVertical);

  const WORD wSize = GetCharSize(pFont);
  switch (ePath) {
    case XlTextPath::kTrueType:
      w.SetCharBoldValue(GetCharBoldValue(pFont));
      w.SetCharShear(GetCharShearX(pEvent, bVertical), GetCharShearY(pEvent, bVertical));
      w.SetCharScale(GetCharScaleX(pEvent, bVertical), GetCharScaleY(pEvent, bVertical));
      w.SetCharAngle(GetCharAngle(pEvent, bVertical));
      w.SelectFont(pEvent->pFont, wSize, wSymbolSet);
      break;
    case XlTextPath::kResident: {
      w.SelectFont(pEvent->pFont, wSize, wSymbolSet);
      w.SetCharScale(GetCharScaleX(pEvent, bVertical), GetCharScaleY(pEvent, bVertical));
      if (pFont->dwFlags & kItalicFace) {
        w.SetCharShear(0, 0);
      } else {
        // An '@' face of character set 128 with orientation 0 is sheared as horizontal text,
        // though its scale and angle still use bVertical.
        const bool bShearVertical =
            (pFont->bCharSet == 128 && FaceIsVertical(*pFont) && pFont->lOrientation == 0) ? false : bVertical;
        w.SetCharShear(GetCharShearX(pEvent, bShearVertical), GetCharShearY(pEvent, bShearVertical));
      }
      if (pFont->bCharSet == 128) {
        w.SetCharBoldValue(GetCharBoldValue(pFont));
        w.SetCharAngle(GetCharAngle(pEvent, bVertical));
      } else {
        // Other character sets take whole degrees straight from the escapement, so 455 becomes 45.
        w.SetCharAngle(static_cast<FLOAT>(Escapement10(*pFont)));
      }
      break;
    }
    case XlTextPath::kBitmap:
      // Neutral attributes are sent explicitly, so values set for an earlier run cannot distort
      // the bitmaps.
      w.SetCharScale(1, 1);
      w.SetCharAngle(0);
      w.SetCharBoldValue(0);
      w.SetCharShear(0, 0);
      w.SelectFont(pEvent->pFont, wSize, wSymbolSet);
      break;
  }

  // Cursor. A record without positions or codes is not placed and not
  // printed.
  if (!pEvent->pPositions || !pEvent->pText || pEvent->dwTextLength == 0) return 0;
  POINT origin = pEvent->pPositions[0];
  if (ePath == XlTextPath::kTrueType || (ePath == XlTextPath::kResident && pFont->bCharSet == 128))
    origin = GetTextOrigin(pEvent, bVertical);
  // The 32-bit form keeps coordinates above 32767, which a SHORT cannot hold.
  if (pdm && pdm->dmPrintQuality == 1200) w.SetCursor32(origin.x, origin.y);
  else w.SetCursor(static_cast<SHORT>(origin.x), static_cast<SHORT>(origin.y));

  // Spacing and the codes, in Text operators of at most 65535 codes.
  std::vector<SHORT>& x = m_textSpacingX;
  // These buffers are members and are refilled on every call, so their contents last only until
  // the next run.
  std::vector<SHORT>& y = m_textSpacingY;
  std::vector<WORD>& codes = m_textSequenceCodes;
  const bool bSpacing = GetTextSpacing(pEvent, &x, &y);
  try {
    codes.assign(pEvent->pText, pEvent->pText + pEvent->dwTextLength);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  DWORD done = 0;
  // Codes and spacing advance by the same offset to stay paired: 70000 codes go out as 65535 and
  // then 4465. The length is known to be nonzero here, so the first pass always has codes.
  do {
    const DWORD n = std::min<DWORD>(kMaxTextCodes, pEvent->dwTextLength - done);
    w.Text(static_cast<WORD>(n), codes.data() + done, bSpacing && !x.empty() ? x.data() + done : nullptr,
           bSpacing && !y.empty() ? y.data() + done : nullptr);
    done += n;
  } while (done < pEvent->dwTextLength);

  if (ePath != XlTextPath::kResident) w.EndText(pEvent->pFont);
  // Transparency is undone after the last Text operator, so that later drawing does not inherit
  // it.
  if (bTransparent) {
    w.SetSourceTxMode(0);
    w.SetPaintTxMode(0);
    w.SetROP(0xFC);
  }
  return 1;
}
