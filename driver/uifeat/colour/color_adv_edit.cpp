// The advanced colour dialog's value editing: the strip geometry and the
// markers, sliders, edit boxes, the hue list, the resets, the repainted
// regions and the mouse.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/ui/dialog_helpers.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/winuser_rect.h"
#include "platform/commctrl_trackbar.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/color_adv_dlg.h"

using namespace zv::uifeat::coloradv;

namespace zv::uifeat::coloradv {

// Left to right, the hue anchor at 252,152 and the balance anchor at 252,110 are the reference
// layout, where the pixel sizes are used as written. Elsewhere an anchor's distance from the
// reference gives a scale: a hue left edge of 378 makes hs1 1.5 and Wn 285. The steps depend on
// each other, since Sp needs S, and the hue strip's H needs M from the balance part.
StripGeometry StripGeometry::Compute(const RECT& hueAnchor, const RECT& balanceAnchor, LONG nRedEditTop,
                                     LONG nGreenEditTop, bool bRtl, LANGID wSystemLanguage) {
  StripGeometry g;
  g.L1 = hueAnchor.left;
  g.T1 = hueAnchor.top;
  if (!bRtl) {
    if (g.L1 == 252) {
      g.hs1 = 1, g.Wn = 190;
    } else {
      g.hs1 = static_cast<FLOAT>(g.L1) / 252.0f;
      g.Wn = static_cast<INT>(190.0f * g.hs1);
    }
  } else if (g.L1 == 33) {
    g.hs1 = 1, g.Wn = 201;
  } else {
    g.hs1 = static_cast<FLOAT>(g.L1) / (wSystemLanguage == 0x0401 ? 32.0f : 31.0f);
    g.Wn = static_cast<INT>(190.0f * g.hs1);
  }
  if (g.T1 == 152) {
    g.vs1 = 1, g.S = 25, g.G = 2;
  } else {
    g.vs1 = static_cast<FLOAT>(g.T1) / 152.0f;
    g.S = static_cast<INT>(25.0f * g.vs1);
    g.G = static_cast<INT>(2.0f * g.vs1);
  }
  // The left edge only decides whether this is the reference layout, where the width is set to 185
  // whatever was measured. In the other case the scale comes from the measured width.
  g.L2 = balanceAnchor.left;
  g.T2 = balanceAnchor.top;
  g.Wc2 = balanceAnchor.right - balanceAnchor.left;
  if ((!bRtl && g.L2 == 252) || (bRtl && g.L2 == 53)) {
    g.hs2 = 1, g.Wc2 = 185;
  } else {
    g.hs2 = static_cast<FLOAT>(g.Wc2) / 185.0f;
  }
  if (g.T2 == 110) {
    g.vs2 = 1, g.Sp = 22, g.M = 6, g.Gb = 2;
  } else {
    g.vs2 = static_cast<FLOAT>(g.T2) / 110.0f;
    // The row gap is measured instead of scaled: edit boxes 40 apart with S at 30 leave a gap of
    // 10.
    g.Sp = static_cast<INT>(nGreenEditTop - nRedEditTop) - g.S;
    g.M = static_cast<INT>(6.0f * g.vs2);
    g.Gb = static_cast<INT>(2.0f * g.vs2);
  }
  // At the left-to-right reference this gives X0 254, W 186, X1 439, XC 347 and H 11, and for the
  // balance strips XB 260, WB 169, XB1 428 and HB 11. X1 and XB1 are the last columns inside a
  // strip, hence the minus one.
  g.X0 = static_cast<FLOAT>(g.L1 + 2);
  g.W = static_cast<FLOAT>(g.Wn) - 4.0f * g.hs1;
  g.X1 = g.X0 + g.W - 1.0f;
  g.XC = g.X0 + g.W / 2.0f;
  g.H = static_cast<FLOAT>(g.S - g.G - g.M - 6);
  g.XB = static_cast<FLOAT>(g.L2 + 8);
  g.WB = static_cast<FLOAT>(g.Wc2 - g.M) - 10.0f * g.hs2;
  g.XB1 = g.XB + g.WB - 1.0f;
  g.HB = static_cast<FLOAT>(g.S - g.Gb - g.M - 6);
  return g;
}

// Returns 0 for a usable number, 1 for text to reject and 2 for text that is empty or only begun,
// such as a lone minus, which the edit handlers leave alone so that typing can go on. A null
// pointer counts as empty. Only the form is judged: 999 gives 0, and the callers apply the limits.
INT CheckNumberText(bool bInteger, const char* pszText, size_t nLength) {
  if (!pszText) nLength = 0;
  // The classes are 0 for a digit, 1 for a minus, 2 for a point and 3 for the rest, so a plus
  // sign, a blank or an exponent letter is refused.
  const auto kind = [](char c) { return (c >= '0' && c <= '9') ? 0 : (c == '-' ? 1 : (c == '.' ? 2 : 3)); };
  if (nLength == 0) return 2;
  if (nLength == 1 && pszText[0] == '-') return 2;
  if (bInteger) {
    const INT k0 = kind(pszText[0]);
    if (k0 == 2 || k0 == 3) return 1;
    for (size_t i = 1; i < nLength; ++i)
      if (kind(pszText[i]) != 0) return 1;
    return 0;
  }
  if (nLength == 1 && pszText[0] == '.') return 2;
  // A minus or a point may come first; later on a minus or a second point is refused. So -1.5 and
  // .5 give 0, while 1-5 and 1.2.3 give 1.
  if (kind(pszText[0]) == 3) return 1;
  INT points = kind(pszText[0]) == 2 ? 1 : 0;
  for (size_t i = 1; i < nLength; ++i) {
    const INT k = kind(pszText[i]);
    if (k == 1 || k == 3) return 1;
    if (k == 2 && ++points > 1) return 1;
  }
  return 0;
}

namespace {

// A value read from outside (an entry, pdMain) as the dialog uses it: not
// a number counts as 0, others are held to -10..10.
FLOAT Limited(FLOAT v) { return std::isfinite(v) ? std::clamp(v, -10.0f, 10.0f) : 0.0f; }
INT LimitedRotation(INT r) { return std::clamp(r, -180, 180); }

}  // namespace

// Turns a value into slider hundredths. The cast drops the fraction, so half a hundredth is added
// away from zero first: 1.236 gives 124 and -1.236 gives -124. The limiting beforehand keeps the
// result within -1000..1000.
INT ValueToPosition(FLOAT v) {
  v = Limited(v);
  return v >= 0 ? static_cast<INT>((v + 0.005f) * 100.0f) : static_cast<INT>((v - 0.005f) * 100.0f);
}

// Treats the strip as a ring in which the column after hi is lo. With 0..185, 190 becomes 4 and -5
// becomes 181. It wraps only once, so p must lie less than one strip width outside.
FLOAT WrapHuePosition(FLOAT p, FLOAT hi, FLOAT lo) {
  if (p > hi) return lo - 1.0f + (p - hi);
  if (p < lo) return hi + 1.0f - (lo - p);
  return p;
}

}  // namespace zv::uifeat::coloradv

// Sets up the state the other methods build on: geometry, ramps, zero values, limits and centred
// markers. Marker y positions and the area rectangles are taken from m_geo and the dialog's
// controls, so the controls must exist and have their places by now.
void CCOLORADVDLG2::Layout() {
  RECT rcHueAnchor{}, rcBalanceAnchor{}, rcRed{}, rcGreen{};
  zv::ui::GetDlgItemClientRect(m_hDlg, kHueAnchor, &rcHueAnchor);
  zv::ui::GetDlgItemClientRect(m_hDlg, kBalanceAnchor, &rcBalanceAnchor);
  zv::ui::GetDlgItemClientRect(m_hDlg, kRedEdit, &rcRed);
  zv::ui::GetDlgItemClientRect(m_hDlg, kGreenEdit, &rcGreen);
  m_geo = StripGeometry::Compute(rcHueAnchor, rcBalanceAnchor, rcRed.top, rcGreen.top, IsRightToLeft(),
                                 GetSystemDefaultLangID());
  // Each ramp starts at the colour where the previous one ends, and the last leads back to the
  // first: magenta, red, yellow, green, cyan, blue, magenta. FillStrip relies on this order when
  // it lays ramp j from boundary j.
  for (INT i = 0; i < 256; ++i) {
    const BYTE b = static_cast<BYTE>(i), r = static_cast<BYTE>(255 - i);
    m_aRamps[0][i] = RGB(255, 0, r);
    m_aRamps[1][i] = RGB(255, b, 0);
    m_aRamps[2][i] = RGB(r, 255, 0);
    m_aRamps[3][i] = RGB(0, 255, b);
    m_aRamps[4][i] = RGB(0, r, 255);
    m_aRamps[5][i] = RGB(b, 0, 255);
  }
  m_values = ColorAdjValues{};
  m_backup = ColorAdjValues{};
  // The limits are in slider hundredths and in the shown sign, so they compare directly with a
  // trackbar position.
  for (INT k = 0; k < 7; ++k) m_afUpper[k] = 1000.0f, m_afLower[k] = -1000.0f;
  for (FLOAT& w : m_afSegment) w = m_geo.W / 6.0f;
  for (POINT& p : m_aptHue) p = POINT{static_cast<LONG>(m_geo.XC), m_geo.T1 + m_geo.G + 4};
  for (INT i = 0; i < 3; ++i)
    m_aptBalance[i] = POINT{static_cast<LONG>(m_geo.XB + m_geo.WB / 2.0f), m_geo.Ym(i)};
  std::memset(m_aptTriangles, 0, sizeof(m_aptTriangles));
  zv::ui::GetDlgItemClientRect(m_hDlg, kHueArea, &m_rcHue);
  zv::ui::GetDlgItemClientRect(m_hDlg, kBalanceArea, &m_rcBalance);
  zv::ui::GetDlgItemClientRect(m_hDlg, kPreviewArea, &m_rcPreview);
  InflateRect(&m_rcPreview, -2, -2);
}

// ---- Values shown ----------------------------------------------------------------------------

FLOAT CCOLORADVDLG2::ShownShift(INT nHue) const {
  // The two engines take opposite signs, so with the older one a stored 2.5 is shown as -2.5.
  // Sliders, edit boxes and limits use the shown sign, while the marker uses the stored one. nHue
  // must be 1..6, as 0 would index before the array.
  const FLOAT stored = m_values.fHueShift[nHue - 1];
  return NewEngine() ? stored : -stored;
}

void CCOLORADVDLG2::SetStoredShift(INT nHue, FLOAT fShown) {
  m_values.fHueShift[nHue - 1] = NewEngine() ? fShown : -fShown;
}

// Positions run against the stored value: 10 is the left end, 0 the centre and -10 the right end.
// With X0 254 and W 186, a stored 5 lands on 300.
void CCOLORADVDLG2::PlaceHueMarker(INT nHue) {
  if (nHue == 0) {
    PlaceRotationMarker();
    return;
  }
  // Both ends are set directly because the formula would put -10 at X0 + W, one column past X1.
  const FLOAT x = Limited(m_values.fHueShift[nHue - 1]);
  LONG px;
  if (x == 10.0f)
    px = static_cast<LONG>(m_geo.X0);
  else if (x == -10.0f)
    px = static_cast<LONG>(m_geo.X1);
  else
    px = static_cast<LONG>(m_geo.X0 + (10.0f - x) / 20.0f * m_geo.W);
  m_aptHue[nHue].x = px;
}

// m_fRotationOffset is a distance without sign; ComputeBoundaries finds the side by comparing
// marker 0 with the centre, so both must be set together. With half at 93, a rotation of 90 gives
// an offset of 46.5.
void CCOLORADVDLG2::PlaceRotationMarker() {
  const INT r = LimitedRotation(m_values.nHueRotation);
  const FLOAT half = m_geo.W / 2.0f;
  if (r == 180 || r == -180) {
    m_fRotationOffset = half;
    m_aptHue[0].x = static_cast<LONG>(r == 180 ? m_geo.X1 : m_geo.X0);
  } else if (r < 0) {
    m_fRotationOffset = static_cast<FLOAT>(r) / -180.0f * half;
    m_aptHue[0].x = static_cast<LONG>(m_geo.XC - m_fRotationOffset);
  } else {
    m_fRotationOffset = static_cast<FLOAT>(r) / 180.0f * half;
    m_aptHue[0].x = static_cast<LONG>(m_geo.XC + m_fRotationOffset);
  }
}

void CCOLORADVDLG2::CentreHueMarkers() {
  for (INT k = 1; k <= 6; ++k) m_aptHue[k].x = static_cast<LONG>(m_geo.XC);
}

void CCOLORADVDLG2::PlaceBalanceMarker(INT i) {
  const FLOAT v = Limited(*BalanceValue(i));
  // Unlike the hue markers these run left to right, with -10 at XB. At 10 the formula gives XB +
  // WB, which the clamp brings back to XB1.
  const LONG x = static_cast<LONG>(m_geo.XB + (v + 10.0f) / 20.0f * m_geo.WB);
  m_aptBalance[i].x = std::clamp(x, static_cast<LONG>(m_geo.XB), static_cast<LONG>(m_geo.XB1));
}

// Takes the id of either the slider or its edit box and points into m_values, so writing through
// the result changes the live value. Any other id yields the saturation.
FLOAT* CCOLORADVDLG2::ToneValue(INT nEditId) {
  switch (nEditId) {
    case kBrightnessEdit:
    case kBrightnessSlider:
      return &m_values.fBrightness;
    case kContrastEdit:
    case kContrastSlider:
      return &m_values.fContrast;
    default:
      return &m_values.fSaturation;
  }
}

FLOAT* CCOLORADVDLG2::BalanceValue(INT i) {
  return i == 0 ? &m_values.fRed : (i == 1 ? &m_values.fGreen : &m_values.fBlue);
}

void CCOLORADVDLG2::SetSlider(INT nId, INT nPosition) {
  SendDlgItemMessageW(m_hDlg, nId, TBM_SETPOS, TRUE, nPosition);
}

void CCOLORADVDLG2::SetSliderRange(INT nId, INT nLow, INT nHigh) {
  // The message carries both ends as 16-bit halves of one parameter; the WORD casts keep a
  // negative low end from spilling into the high half.
  SendDlgItemMessageW(m_hDlg, nId, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(nLow), static_cast<WORD>(nHigh)));
}

void CCOLORADVDLG2::SetEditValue(INT nEditId, FLOAT v, bool bInteger) {
  char szText[32];
  if (bInteger)
    std::snprintf(szText, sizeof szText, "%d", LimitedRotation(static_cast<INT>(v)));
  else
    std::snprintf(szText, sizeof szText, "%.2f", static_cast<double>(Limited(v)));
  // Setting the text sends the edit box's change notification before the call returns. The flag is
  // up exactly that long, to tell the dialog's own writing from typing.
  m_bWriting = true;
  SetDlgItemTextA(m_hDlg, nEditId, szText);
  m_bWriting = false;
}

// Pushes m_values out to the sliders, markers and edit boxes. A range is set before its position,
// because a trackbar holds positions to its current range. Values out of range are shown limited
// but stay as they are in m_values.
void CCOLORADVDLG2::RefreshControls() {
  // The hue slider, its markers and text.
  if (m_nSelectedHue <= 0) {
    SetSliderRange(kHueSlider, -180, 180);
    SetSlider(kHueSlider, LimitedRotation(m_values.nHueRotation));
    SetEditValue(kHueEdit, static_cast<FLOAT>(m_values.nHueRotation), true);
  } else {
    SetSliderRange(kHueSlider, -1000, 1000);
    SetSlider(kHueSlider, ValueToPosition(ShownShift(m_nSelectedHue)));
    SetEditValue(kHueEdit, ShownShift(m_nSelectedHue), false);
  }
  for (INT k = 0; k <= 6; ++k) PlaceHueMarker(k);
  const INT balance[3][2] = {{kRedSlider, kRedEdit}, {kGreenSlider, kGreenEdit}, {kBlueSlider, kBlueEdit}};
  for (INT i = 0; i < 3; ++i) {
    SetSliderRange(balance[i][0], -1000, 1000);
    SetSlider(balance[i][0], ValueToPosition(*BalanceValue(i)));
    PlaceBalanceMarker(i);
    SetEditValue(balance[i][1], *BalanceValue(i), false);
  }
  const INT tones[3][2] = {{kBrightnessSlider, kBrightnessEdit}, {kContrastSlider, kContrastEdit},
                           {kSaturationSlider, kSaturationEdit}};
  for (const auto& t : tones) {
    SetSliderRange(t[0], -1000, 1000);
    SetSlider(t[0], ValueToPosition(*ToneValue(t[1])));
    SetEditValue(t[1], *ToneValue(t[1]), false);
  }
  // From here on a rejected entry falls back to the values just shown.
  m_backup = m_values;
}

// ---- The backup groups ----------------------------------------------------------------------

namespace {

// The backup is copied by group, so accepting a change to one group leaves the fallback values of
// the other two untouched.
void CopyHuePart(ColorAdjValues* pTo, const ColorAdjValues& from) {
  pTo->nHueRotation = from.nHueRotation;
  std::memcpy(pTo->fHueShift, from.fHueShift, sizeof(from.fHueShift));
}
void CopyTonePart(ColorAdjValues* pTo, const ColorAdjValues& from) {
  pTo->fBrightness = from.fBrightness;
  pTo->fContrast = from.fContrast;
  pTo->fSaturation = from.fSaturation;
}
void CopyBalancePart(ColorAdjValues* pTo, const ColorAdjValues& from) {
  pTo->fRed = from.fRed;
  pTo->fGreen = from.fGreen;
  pTo->fBlue = from.fBlue;
}

}  // namespace

// ---- Sliders ---------------------------------------------------------------------------------

void CCOLORADVDLG2::OnHScroll(WORD wCode, HWND hSlider) {
  INT pos = 0;
  if (wCode <= 8) {
    // The position is asked of the trackbar itself, so one path serves thumb, key and page moves
    // alike.
    pos = static_cast<INT>(SendMessageW(hSlider, TBM_GETPOS, 0, 0));
    if (wCode <= 3 || wCode == 6 || wCode == 7) Sleep(0);
  }
  const INT id = GetDlgCtrlID(hSlider);
  switch (id) {
    case kBrightnessSlider:
    case kContrastSlider:
    case kSaturationSlider: {
      m_bToneMoving = true;
      *ToneValue(id) = static_cast<FLOAT>(pos) / 100.0f;
      const INT edit = id == kBrightnessSlider ? kBrightnessEdit : (id == kContrastSlider ? kContrastEdit : kSaturationEdit);
      SetEditValue(edit, *ToneValue(id), false);
      CopyTonePart(&m_backup, m_values);
      break;
    }
    case kHueSlider: {
      m_bHueMoving = true;
      const INT k = m_nSelectedHue;
      if (k >= 1 && k <= 6) {
        // The hue's limits may be tighter than the slider's range. Past a limit, the thumb is put
        // back on it, so slider, text and stored value agree.
        if (static_cast<FLOAT>(pos) > m_afUpper[k]) {
          pos = static_cast<INT>(m_afUpper[k]);
          SetSlider(kHueSlider, pos);
        } else if (static_cast<FLOAT>(pos) < m_afLower[k]) {
          pos = static_cast<INT>(m_afLower[k]);
          SetSlider(kHueSlider, pos);
        }
        // The neighbours' limits follow from the position after limiting, in the shown sign, so
        // this comes before the sign change in SetStoredShift.
        if (!NewEngine()) NeighbourRule(k, pos);
        SetStoredShift(k, static_cast<FLOAT>(pos) / 100.0f);
        SetEditValue(kHueEdit, ShownShift(k), false);
      } else {
        // Turning the whole circle discards the six single shifts and recentres their markers. The
        // reverse does not hold: moving a single hue keeps the rotation.
        m_values.nHueRotation = 0;
        for (FLOAT& f : m_values.fHueShift) f = 0.0f;
        CentreHueMarkers();
        m_values.nHueRotation = pos;
        SetEditValue(kHueEdit, static_cast<FLOAT>(pos), true);
      }
      // The marker must be placed first, because InvalidateHueStrip paints at once and
      // ComputeBoundaries reads the marker. A selection of -1 counts as the rotation.
      PlaceHueMarker(std::max(k, 0));
      InvalidateHueStrip();
      CopyHuePart(&m_backup, m_values);
      break;
    }
    case kRedSlider:
    case kGreenSlider:
    case kBlueSlider: {
      m_bBalanceMoving = true;
      const INT i = id == kRedSlider ? 0 : (id == kGreenSlider ? 1 : 2);
      *BalanceValue(i) = static_cast<FLOAT>(pos) / 100.0f;
      m_nBalanceIndex = i;
      SetEditValue(i == 0 ? kRedEdit : (i == 1 ? kGreenEdit : kBlueEdit), *BalanceValue(i), false);
      CopyBalancePart(&m_backup, m_values);
      break;
    }
    default:
      break;
  }
  RepaintPreview();
  // The flags are lowered only after the preview is repainted, so that they are still up during
  // that repaint.
  m_bHueMoving = m_bBalanceMoving = m_bToneMoving = false;
  m_nBalanceIndex = -1;
}

// Keeps a hue's shown position from being more than 1000 above that of the next hue on the ring,
// where 6 is followed by 1. At -300 the previous hue may go no higher than 700; at 300 the next
// may go no lower than -700. The limit on the other side is opened again.
void CCOLORADVDLG2::NeighbourRule(INT nHue, INT nPosition) {
  const INT prev = nHue == 1 ? 6 : nHue - 1;
  const INT next = nHue == 6 ? 1 : nHue + 1;
  if (nPosition < 0) {
    m_afUpper[prev] = 1000.0f + static_cast<FLOAT>(nPosition);
    m_afLower[next] = -1000.0f;
  } else {
    m_afLower[next] = static_cast<FLOAT>(nPosition) - 1000.0f;
    m_afUpper[prev] = 1000.0f;
  }
}

void CCOLORADVDLG2::OnHueListChange() {
  const LRESULT sel = SendDlgItemMessageW(m_hDlg, kHueList, CB_GETCURSEL, 0, 0);
  // No selection comes back as a negative number. Choosing the same entry again changes nothing
  // and is not repainted.
  if (sel < 0 || sel > 6 || sel == m_nSelectedHue) return;
  m_nSelectedHue = static_cast<INT>(sel);
  if (m_nSelectedHue == 0) {
    SetSliderRange(kHueSlider, -180, 180);
    SetSlider(kHueSlider, LimitedRotation(m_values.nHueRotation));
    SetEditValue(kHueEdit, static_cast<FLOAT>(m_values.nHueRotation), true);
  } else {
    SetSliderRange(kHueSlider, -1000, 1000);
    SetSlider(kHueSlider, ValueToPosition(ShownShift(m_nSelectedHue)));
    SetEditValue(kHueEdit, ShownShift(m_nSelectedHue), false);
  }
  PlaceHueMarker(m_nSelectedHue);
  // A new selection moves the range brackets, which lie above and below the strip, so the strip
  // alone would not be enough.
  InvalidateHueArea();
  ReportToPanel();
  RepaintPreview();
}

// ---- Edit boxes ------------------------------------------------------------------------------

void CCOLORADVDLG2::OnHueEdit() {
  char szText[8] = {};
  // A count of 7 includes the terminator, leaving six characters, just enough for -10.00.
  GetDlgItemTextA(m_hDlg, kHueEdit, szText, 7);
  const INT k = std::max(m_nSelectedHue, 0);
  const INT r = CheckNumberText(k == 0, szText, std::strlen(szText));
  if (r == 2) return;
  if (r == 1) {
    // Refused text is replaced by the last accepted value, and slider, marker and preview stay as
    // they were.
    if (k == 0) {
      m_values.nHueRotation = m_backup.nHueRotation;
      SetEditValue(kHueEdit, static_cast<FLOAT>(m_values.nHueRotation), true);
    } else {
      m_values.fHueShift[k - 1] = m_backup.fHueShift[k - 1];
      SetEditValue(kHueEdit, ShownShift(k), false);
    }
    return;
  }
  if (k == 0) {
    // As with the slider, any accepted rotation clears the single shifts, even when the number
    // typed is 0.
    m_values.nHueRotation = 0;
    for (FLOAT& f : m_values.fHueShift) f = 0.0f;
    CentreHueMarkers();
    const INT t = std::atoi(szText);
    if (t != m_values.nHueRotation) {
      // Entries from 180 or -180 outwards are set to that end and the text is rewritten, so 200
      // turns into 180.
      if (t < -179 || t > 179) {
        m_values.nHueRotation = t < -179 ? -180 : 180;
        SetEditValue(kHueEdit, static_cast<FLOAT>(m_values.nHueRotation), true);
      } else {
        m_values.nHueRotation = t;
      }
    }
    SetSlider(kHueSlider, m_values.nHueRotation);
  } else {
    FLOAT t = static_cast<FLOAT>(std::atof(szText));
    // The text has the shown sign, so it is turned into the stored sign before comparing. An
    // unchanged value skips the limits and the neighbour rule.
    const FLOAT candidate = NewEngine() ? t : -t;
    if (candidate != m_values.fHueShift[k - 1]) {
      // The limits are hundredths and are divided to match the text. An entry that reaches or
      // passes one is held there and the box rewritten: with an upper limit of 700, typing 9 shows
      // 7.00.
      if (t >= m_afUpper[k] / 100.0f) {
        t = m_afUpper[k] / 100.0f;
        SetStoredShift(k, t);
        SetEditValue(kHueEdit, t, false);
      } else if (t <= m_afLower[k] / 100.0f) {
        t = m_afLower[k] / 100.0f;
        SetStoredShift(k, t);
        SetEditValue(kHueEdit, t, false);
      } else {
        m_values.fHueShift[k - 1] = candidate;
      }
      if (!NewEngine()) NeighbourRule(k, static_cast<INT>(100.0f * t));
    }
    SetSlider(kHueSlider, ValueToPosition(ShownShift(k)));
  }
  PlaceHueMarker(k);
  InvalidateHueStrip();
  CopyHuePart(&m_backup, m_values);
  RepaintPreview();
}

// Serves the three tone boxes. An incomplete entry leaves everything alone, a refused one restores
// the last accepted value, and an accepted one moves the slider, updates the backup and repaints
// the preview.
void CCOLORADVDLG2::OnToneEdit(INT nEditId) {
  char szText[8] = {};
  GetDlgItemTextA(m_hDlg, nEditId, szText, 7);
  FLOAT* pValue = ToneValue(nEditId);
  const INT r = CheckNumberText(false, szText, std::strlen(szText));
  if (r == 2) return;
  // The matching backup field is found by its distance from fBrightness, which is the same in both
  // structures.
  if (r == 1) {
    *pValue = *(&m_backup.fBrightness + (pValue - &m_values.fBrightness));
    SetEditValue(nEditId, *pValue, false);
    return;
  }
  const FLOAT t = static_cast<FLOAT>(std::atof(szText));
  // Leaving early on an equal value spares a preview repaint when only the spelling changed, as
  // from 1.5 to 1.50.
  if (t == *pValue) return;
  if (t > 10.0f || t < -10.0f) {
    *pValue = t > 10.0f ? 10.0f : -10.0f;
    SetEditValue(nEditId, *pValue, false);
  } else {
    *pValue = t;
  }
  const INT slider = nEditId == kBrightnessEdit ? kBrightnessSlider
                                                : (nEditId == kContrastEdit ? kContrastSlider : kSaturationSlider);
  SetSlider(slider, ValueToPosition(*pValue));
  CopyTonePart(&m_backup, m_values);
  RepaintPreview();
}

void CCOLORADVDLG2::OnBalanceEdit(INT nEditId) {
  const INT i = nEditId == kRedEdit ? 0 : (nEditId == kGreenEdit ? 1 : 2);
  char szText[8] = {};
  GetDlgItemTextA(m_hDlg, nEditId, szText, 7);
  FLOAT* pValue = BalanceValue(i);
  const INT r = CheckNumberText(false, szText, std::strlen(szText));
  if (r == 1) {
    *pValue = i == 0 ? m_backup.fRed : (i == 1 ? m_backup.fGreen : m_backup.fBlue);
    SetEditValue(nEditId, *pValue, false);
  } else if (r == 0) {
    const FLOAT t = static_cast<FLOAT>(std::atof(szText));
    if (t != *pValue) {
      // Reaching an end also rewrites the text, so 10 becomes 10.00, where the tone boxes leave it
      // as typed.
      if (t <= -10.0f || t >= 10.0f) {
        *pValue = t <= -10.0f ? -10.0f : 10.0f;
        SetEditValue(nEditId, *pValue, false);
      } else {
        *pValue = t;
      }
      // The marker and slider are set before the row is invalidated, since that call paints before
      // it returns.
      PlaceBalanceMarker(i);
      SetSlider(i == 0 ? kRedSlider : (i == 1 ? kGreenSlider : kBlueSlider), ValueToPosition(*pValue));
      CopyBalancePart(&m_backup, m_values);
      InvalidateBalanceRow(i, m_geo.Ym(i));
      RepaintPreview();
    }
  }
  // This runs on each path, refused and incomplete text included, so no single strip stays chosen
  // and the next full paint draws all three.
  m_nLastBalance = i;
  m_nBalanceIndex = -1;
}

// ---- Resets ----------------------------------------------------------------------------------

void CCOLORADVDLG2::ResetHuePage() {
  bool bAllZero = m_nSelectedHue == 0 && m_values.nHueRotation == 0;
  for (FLOAT f : m_values.fHueShift) bAllZero = bAllZero && f == 0.0f;
  // With nothing to reset, only the text is rewritten, which clears a half-typed entry without
  // repainting. A selected single hue goes through the full reset even if its shift is 0.
  if (bAllZero) {
    CopyHuePart(&m_backup, m_values);
    SetEditValue(kHueEdit, 0.0f, true);
    return;
  }
  m_values.nHueRotation = 0;
  for (FLOAT& f : m_values.fHueShift) f = 0.0f;
  m_nSelectedHue = 0;
  // The neighbour limits came from the old shifts and would go on restricting the sliders if they
  // were kept.
  for (INT k = 0; k < 7; ++k) m_afUpper[k] = 1000.0f, m_afLower[k] = -1000.0f;
  SetSliderRange(kHueSlider, -180, 180);
  // Setting the list's selection from code sends no change notification, so OnHueListChange does
  // not run and the slider's range, position and text are set here.
  SendDlgItemMessageW(m_hDlg, kHueList, CB_SETCURSEL, 0, 0);
  SetSlider(kHueSlider, 0);
  PlaceRotationMarker();
  CentreHueMarkers();
  for (FLOAT& w : m_afSegment) w = m_geo.W / 6.0f;
  m_fRotationOffset = 0.0f;
  SetEditValue(kHueEdit, 0.0f, true);
  InvalidateHueArea();
  CopyHuePart(&m_backup, m_values);
  RepaintPreview();
}

void CCOLORADVDLG2::ResetToneSliders() {
  m_values.fBrightness = m_values.fContrast = m_values.fSaturation = 0.0f;
  // The backup is reset too; otherwise the next refused entry would bring the old value back.
  CopyTonePart(&m_backup, m_values);
  const INT tones[3][2] = {{kBrightnessSlider, kBrightnessEdit}, {kContrastSlider, kContrastEdit},
                           {kSaturationSlider, kSaturationEdit}};
  for (const auto& t : tones) {
    SetSlider(t[0], 0);
    SetEditValue(t[1], 0.0f, false);
  }
  RepaintPreview();
}

void CCOLORADVDLG2::ResetBalancePage() {
  m_values.fRed = m_values.fGreen = m_values.fBlue = 0.0f;
  CopyBalancePart(&m_backup, m_values);
  const INT balance[3][2] = {{kRedSlider, kRedEdit}, {kGreenSlider, kGreenEdit}, {kBlueSlider, kBlueEdit}};
  for (INT i = 0; i < 3; ++i) {
    PlaceBalanceMarker(i);
    // InvalidateBalanceRow paints at once, and the index tells PaintBalanceArea to draw just this
    // strip. It goes back to -1 after the loop so that later paints draw all three.
    m_nBalanceIndex = i;
    SetEditValue(balance[i][1], 0.0f, false);
    InvalidateBalanceRow(i, m_aptBalance[i].y);
  }
  for (const auto& b : balance) SetSlider(b[0], 0);
  RepaintPreview();
  m_nLastBalance = 2;
  m_nBalanceIndex = -1;
}

// ---- Repainted regions -----------------------------------------------------------------------

namespace {

// The right and bottom edges are outside the region. InvalidateRgn does not take the region over,
// so it is deleted here; if it cannot be created, nothing is invalidated.
void InvalidateBox(HWND hDlg, LONG l, LONG t, LONG r, LONG b, BOOL bErase) {
  if (HRGN h = CreateRectRgn(l, t, r, b)) {
    InvalidateRgn(hDlg, h, bErase);
    DeleteObject(h);
  }
}

}  // namespace

// Repaints the strip's inside without erasing, since the new picture covers it and erasing would
// flicker. UpdateWindow makes the paint happen now, so markers and values must already be final.
void CCOLORADVDLG2::InvalidateHueStrip() {
  const StripGeometry& g = m_geo;
  InvalidateBox(m_hDlg, static_cast<LONG>(g.X0), g.T1 + 2, static_cast<LONG>(g.X1),
                static_cast<LONG>(static_cast<FLOAT>(g.T1 + 2) + g.H), FALSE);
  UpdateWindow(m_hDlg);
}

void CCOLORADVDLG2::InvalidateHueArea() {
  const StripGeometry& g = m_geo;
  const LONG bottom = static_cast<LONG>(static_cast<FLOAT>(g.T1 + 2) + g.H);
  InvalidateBox(m_hDlg, static_cast<LONG>(g.X0), g.T1 + 2, static_cast<LONG>(g.X1), bottom, FALSE);
  // The bands above and below hold the brackets and are erased, because the old lines would
  // otherwise remain beside the new ones.
  InvalidateBox(m_hDlg, g.L1 - 1, g.T1 - 7, g.L1 + g.Wn, g.T1 + 2, TRUE);
  InvalidateBox(m_hDlg, g.L1 - 1, bottom, g.L1 + g.Wn, g.T1 + g.S, TRUE);
  UpdateWindow(m_hDlg);
}

// nYm is the top of the marker band below the strip, not of the strip. In the reference layout the
// erased band is 8 high and the strip box runs from 13 above nYm to 2 above it.
void CCOLORADVDLG2::InvalidateBalanceRow(INT, INT nYm) {
  const StripGeometry& g = m_geo;
  InvalidateBox(m_hDlg, g.L2, nYm, g.L2 + g.Wc2, nYm + g.M + 2, TRUE);
  const LONG u = nYm - static_cast<LONG>(static_cast<FLOAT>(g.S - g.M - 1)) + g.Gb + 3;
  InvalidateBox(m_hDlg, static_cast<LONG>(g.XB), u, static_cast<LONG>(static_cast<FLOAT>(g.L2 + (g.Wc2 - g.M)) - 4.0f),
                u + static_cast<LONG>(g.HB), FALSE);
  UpdateWindow(m_hDlg);
}

// ---- Mouse -----------------------------------------------------------------------------------
// The markers are not dragged: the triangles are drawn nowhere, so a press
// only captures and confines the pointer until it is released.

void CCOLORADVDLG2::OnLButtonDown(POINT pt) {
  m_bHueMoving = false;
  SetCapture(m_hDlg);
  RECT rc{};
  GetClientRect(m_hDlg, &rc);
  // ClipCursor expects screen coordinates, so both corners of the client area are converted.
  POINT tl{rc.left, rc.top}, br{rc.right, rc.bottom};
  ClientToScreen(m_hDlg, &tl);
  ClientToScreen(m_hDlg, &br);
  const RECT rcClip{tl.x, tl.y, br.x + 1, br.y + 1};
  ClipCursor(&rcClip);
  m_ptPress = pt;
}

void CCOLORADVDLG2::OnLButtonUp() {
  // Clip and capture are released on every button release, with or without a drag, so the pointer
  // cannot stay confined.
  ClipCursor(nullptr);
  ReleaseCapture();
  if (m_bDragging) {
    m_bDragging = false;
    // The index is saved before it is cleared to -1, and the dragged balance values become the new
    // fallback.
    m_nLastBalance = m_nBalanceIndex;
    CopyBalancePart(&m_backup, m_values);
    m_nBalanceIndex = -1;
  }
}

void CCOLORADVDLG2::OnMouseMove(WPARAM, POINT pt) {
  if (!m_bDragging) return;
  m_ptLast = pt;
}
