// The advanced colour dialog's painting: the hue strip with its range
// brackets, the three colour-balance strips, the preview picture and the
// sample-picture button.
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_metrics.h"
#include "uifeat/color_adv_dlg.h"
#include "uifeat/color_preview.h"

using namespace zv::uifeat::coloradv;

namespace {

// Edges that only touch do not count as meeting, in line with rectangles whose right and bottom
// lie outside.
bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void FillColumns(HDC hdc, LONG x0, LONG x1, LONG height, COLORREF colour) {
  if (HBRUSH h = CreateSolidBrush(colour)) {
    const RECT rc{x0, 0, x1, height};
    FillRect(hdc, &rc, h);
    DeleteObject(h);
  }
}

}  // namespace

void CCOLORADVDLG2::OnPaint(const PAINTSTRUCT* pPaint) {
  if (m_wPage == kPageBalance)
    PaintBalanceArea(pPaint);
  else if (m_wPage == kPageHue)
    PaintHueArea(pPaint);
  // RectVisible tests the clip region and Meets the paint rectangle; the preview is costly enough
  // to be drawn only when both agree.
  if (RectVisible(pPaint->hdc, &m_rcPreview) && Meets(pPaint->rcPaint, m_rcPreview)) DrawPreview(pPaint);
  DrawPngInDlgItem(m_hDlg, pPaint, kSamplePng, kSampleButton);
}

// The strip has to come before the brackets: drawing it runs ComputeBoundaries, which fills the
// two boundary arrays DrawHueBrackets reads. A selection still at -1 becomes 0, the rotation.
void CCOLORADVDLG2::PaintHueArea(const PAINTSTRUCT* pPaint) {
  if (!m_bHueShown || !Meets(pPaint->rcPaint, m_rcHue)) return;
  if (m_nSelectedHue == -1) m_nSelectedHue = 0;
  DrawStrip(pPaint->hdc, POINT{m_geo.L1, m_geo.T1});
  DrawHueBrackets(pPaint->hdc);
}

void CCOLORADVDLG2::PaintBalanceArea(const PAINTSTRUCT* pPaint) {
  if (!m_bBalanceShown || !Meets(pPaint->rcPaint, m_rcBalance)) return;
  // An index of -1 asks for all three strips. It is set for each in turn because FillStrip takes
  // the colour from it, then put back so the next paint is full again.
  if (m_nBalanceIndex == -1) {
    for (INT i = 0; i < 3; ++i) {
      m_nBalanceIndex = i;
      DrawStrip(pPaint->hdc, POINT{m_geo.L2 + 6, m_geo.Yi(i)});
    }
    m_nLastBalance = 2;
    m_nBalanceIndex = -1;
  } else if (m_nBalanceIndex <= 2) {
    DrawStrip(pPaint->hdc, POINT{m_geo.L2 + 6, m_geo.Yi(m_nBalanceIndex)});
  }
}

// Draws the sunken frame straight to the screen and the colours through a memory bitmap, so the
// many narrow fills do not flicker. m_hStripBitmap outlives the call and is replaced at the next
// strip.
void CCOLORADVDLG2::DrawStrip(HDC hdc, POINT ptFrame) {
  const bool bHue = m_wPage == kPageHue;
  const FLOAT left = bHue ? m_geo.X0 : m_geo.XB;
  const FLOAT right = bHue ? m_geo.X1 : m_geo.XB1;
  const FLOAT width = bHue ? m_geo.W : m_geo.WB;
  const FLOAT height = bHue ? m_geo.H : m_geo.HB;
  RECT rcFrame{ptFrame.x, ptFrame.y, static_cast<LONG>(right + 2.0f),
               static_cast<LONG>(static_cast<FLOAT>(ptFrame.y) + height + 4.0f)};
  DrawEdge(hdc, &rcFrame, EDGE_SUNKEN, BF_RECT);
  if (width < 2.0f || height < 1.0f) return;
  HDC hMem = CreateCompatibleDC(hdc);
  if (!hMem) return;
  if (m_hStripBitmap) {
    DeleteObject(m_hStripBitmap);
    m_hStripBitmap = nullptr;
  }
  // The bitmap is made to match hdc, since a fresh memory DC holds a monochrome one and would give
  // a strip without colour.
  m_hStripBitmap = CreateCompatibleBitmap(hdc, static_cast<INT>(width), static_cast<INT>(height));
  if (!m_hStripBitmap) {
    // The frame stays empty.
    DeleteDC(hMem);
    return;
  }
  HGDIOBJ hOld = SelectObject(hMem, m_hStripBitmap);
  const RECT rcStrip{0, 0, static_cast<LONG>(width - 1.0f), static_cast<LONG>(height)};
  FillStrip(hMem, rcStrip);
  BitBlt(hdc, static_cast<INT>(left), ptFrame.y + 2, static_cast<INT>(width - 1.0f), static_cast<INT>(height), hMem, 0,
         0, SRCCOPY);
  // The bitmap must be out of the DC before the next call deletes it.
  SelectObject(hMem, hOld);
  DeleteDC(hMem);
}

// Works out the column where each ramp begins: first the even sixths moved by the rotation, kept
// in m_afNominal, then the same moved by the single shifts, kept in m_pfHuePoints. With W 186 and
// no rotation they start at 0, 31, 62, 93, 124 and 155.
void CCOLORADVDLG2::ComputeBoundaries() {
  const StripGeometry& g = m_geo;
  const FLOAT R = static_cast<FLOAT>(static_cast<INT>(g.W - 1.0f));
  const FLOAT sixth = g.W / 6.0f;
  FLOAT b[6];
  // The rotation moves boundary 0 left when marker 0 is right of the centre.
  b[0] = static_cast<FLOAT>(m_aptHue[0].x) >= g.XC ? -m_fRotationOffset : m_fRotationOffset;
  // A rotation of 90 gives -46.5, which wraps to 139.5; the next boundaries are 170.5 and 15.5.
  b[0] = WrapHuePosition(b[0], R, 0.0f);
  for (INT j = 1; j < 6; ++j) b[j] = WrapHuePosition(b[j - 1] + sixth, R, 0.0f);
  std::copy(b, b + 6, m_afNominal);
  for (FLOAT& w : m_afSegment) w = sixth;
  if (m_nSelectedHue >= 1 && m_nSelectedHue <= 6) {
    for (INT j = 0; j < 6; ++j) {
      // Marker j steers boundary j, and marker 6 steers boundary 0, between segments 5 and 0.
      const FLOAT mx = static_cast<FLOAT>(m_aptHue[j == 0 ? 6 : j].x);
      const INT p = j == 0 ? 5 : j - 1;
      FLOAT& wp = m_afSegment[p];
      FLOAT& wj = m_afSegment[j];
      if (mx < g.XC) {
        // A marker 60 left of the centre moves its boundary by 20: boundary 2 goes from 62 to 41,
        // segment 1 shrinks to 11.5 and segment 2 grows to 51.5. The cap keeps the shrinking
        // segment more than one column wide.
        const FLOAT gap = std::min((g.XC - mx) / 3.0f, wp - 1.0f);
        b[j] = WrapHuePosition(static_cast<FLOAT>(static_cast<INT>(b[j] - gap - 0.5f)), R, 0.0f);
        wp -= gap - 0.5f;
        wj += gap + 0.5f;
      } else if (mx > g.XC) {
        const FLOAT gap = std::min((mx - g.XC) / 3.0f, wj - 1.0f);
        b[j] = WrapHuePosition(static_cast<FLOAT>(static_cast<INT>(b[j] + gap + 0.5f)), R, 0.0f);
        wp += gap + 0.5f;
        wj -= gap - 0.5f;
      }
    }
  }
  std::copy(b, b + 6, m_pfHuePoints);
}

void CCOLORADVDLG2::FillStrip(HDC hMem, const RECT& rcStrip) {
  const LONG height = rcStrip.bottom - rcStrip.top;
  if (m_wPage != kPageHue) {
    const INT i = std::clamp(m_nBalanceIndex, 0, 2);
    const FLOAT WB = m_geo.WB;
    FLOAT v = 0.0f;
    INT c = 0;
    // Each strip runs from the complement to the colour itself, for red from cyan to red. Steps
    // are two columns wide, and v is capped so the byte cannot overflow.
    for (INT x = 0; static_cast<FLOAT>(x) <= WB; x += 2) {
      const BYTE up = static_cast<BYTE>(c), down = static_cast<BYTE>(255 - c);
      const COLORREF colour = i == 0 ? RGB(up, down, down) : (i == 1 ? RGB(down, up, down) : RGB(down, down, up));
      FillColumns(hMem, x, x + 2, height, colour);
      v = std::min(v + 255.0f / (WB / 2.0f), 255.0f);
      c = static_cast<INT>(v);
    }
    return;
  }
  ComputeBoundaries();
  const LONG R = rcStrip.right;
  const FLOAT sixth = m_geo.W / 6.0f;
  const double d = 6.0 / (1.1796 * static_cast<double>(m_geo.hs1));
  const bool bShifted = m_nSelectedHue >= 1 && m_nSelectedHue <= 6;
  for (INT j = 0; j < 6; ++j) {
    double step = d;
    // A segment twice the normal width gets half the step, which spreads its ramp over twice as
    // many columns.
    if (bShifted && m_afSegment[j] != sixth) step = d * static_cast<double>(sixth) / static_cast<double>(m_afSegment[j]);
    LONG x = static_cast<LONG>(m_pfHuePoints[j]);
    FLOAT sum = 0.0f;
    INT e = 0;
    // A ramp covers at most 256 / step columns; 4096 is far beyond any.
    for (INT guard = 0; e <= 255 && guard < 4096; ++guard) {
      // Each fill is two columns wide and the next covers the second one; at R it is one wide, to
      // stay inside the bitmap. After R the ramp goes on at column 0.
      FillColumns(hMem, x, x == R ? x + 1 : x + 2, height, m_aRamps[j][e]);
      ++x;
      if (x > R) x = 0;
      sum += static_cast<FLOAT>(step);
      e = static_cast<INT>(sum);
    }
  }
}

void CCOLORADVDLG2::AddBracket(std::initializer_list<POINT> points) {
  // A fifth polyline, or one without 2 to 4 points, is silently dropped, which keeps the fixed
  // arrays in bounds.
  if (m_nBrackets >= 4 || points.size() < 2 || points.size() > 4) return;
  Polyline& line = m_aBrackets[m_nBrackets++];
  line.n = 0;
  for (const POINT& p : points) line.pt[line.n++] = p;
}

void CCOLORADVDLG2::DrawHueBrackets(HDC hdc) {
  const StripGeometry& g = m_geo;
  m_nBrackets = 0;
  const LONG Yt = g.T1 - 6;
  const LONG Yb = static_cast<LONG>(static_cast<FLOAT>(g.T1) + g.H + 8.0f);
  const LONG Ys = static_cast<LONG>(static_cast<FLOAT>(g.T1) + g.H + 5.0f);
  const LONG X0 = static_cast<LONG>(g.X0), X1 = static_cast<LONG>(g.X1);
  if (m_nSelectedHue <= 0) {
    const LONG s = X0 - 1, e = X1;
    // LineTo leaves out its end point, so the last leg aims one row further than the first began,
    // and both legs come out equally long.
    AddBracket({{s, g.T1 - 3}, {s, Yt}, {e, Yt}, {e, g.T1 - 2}});
    AddBracket({{s, Ys}, {s, Yb}, {e, Yb}, {e, Ys - 1}});
  } else {
    const INT k = std::min(m_nSelectedHue, 6);
    // The selected hue's range runs from the boundary before its own to the one after; p and n are
    // the next ones outwards, used to notice a wrap round the strip's end.
    const INT s = k - 1, t = (k + 1) % 6, p = (k + 4) % 6, n = (k + 2) % 6;
    const FLOAT* N = m_afNominal;
    const FLOAT* A = m_pfHuePoints;
    // The start is the further inward of nominal and shifted position. For hue 2 without rotation,
    // the nominal start is 31: a neighbour shifted to 20 keeps 31, one shifted to 40 gives 40. The
    // end works the same way in mirror image.
    FLOAT start = (N[s] > A[s] && A[s] > N[p] && N[s] > N[p]) || ((N[s] > A[s] || A[s] > N[p]) && N[p] > N[s])
                      ? g.X0 + N[s]
                      : g.X0 + A[s];
    FLOAT end = (A[t] > N[t] && N[n] > A[t] && N[n] > N[t]) || ((A[t] > N[t] || N[n] > A[t]) && N[t] > N[n])
                    ? g.X0 + N[t]
                    : g.X0 + A[t];
    // Column 0 and the right edge are the same place on the ring, so an end at 0 is drawn at the
    // right edge.
    if (end == g.X0) end = g.X1;
    if (start == g.X1) start = g.X0;
    const LONG ls = static_cast<LONG>(start), le = static_cast<LONG>(end);
    if (end > start) {
      AddBracket({{ls, g.T1 - 3}, {ls, Yt}, {le, Yt}, {le, g.T1 - 2}});
      AddBracket({{ls, Ys}, {ls, Yb}, {le, Yb}, {le, Ys - 1}});
    } else {
      // The range passes the strip's end, as for hue 6 from 155 round to 31, and is drawn as two
      // open pieces above and two below.
      AddBracket({{X0, Yt}, {le, Yt}, {le, g.T1 - 2}});
      AddBracket({{X0, Yb}, {le, Yb}, {le, Ys - 1}});
      AddBracket({{ls, g.T1 - 3}, {ls, Yt}, {X1, Yt}});
      AddBracket({{ls, Ys}, {ls, Yb}, {X1, Yb}});
    }
  }
  HPEN hPen = CreatePen(PS_SOLID, 1, RGB(40, 40, 40));
  if (!hPen) return;
  HGDIOBJ hOld = SelectObject(hdc, hPen);
  for (INT i = 0; i < m_nBrackets; ++i) {
    const Polyline& line = m_aBrackets[i];
    MoveToEx(hdc, line.pt[0].x, line.pt[0].y, nullptr);
    for (INT j = 1; j < line.n; ++j) LineTo(hdc, line.pt[j].x, line.pt[j].y);
  }
  // The old pen goes back first, because a pen still selected in a DC must not be deleted.
  SelectObject(hdc, hOld);
  DeleteObject(hPen);
}

void CCOLORADVDLG2::DrawPreview(const PAINTSTRUCT* pPaint) {
  // The preview object is made at the first paint and kept. If memory runs out, this paint goes
  // without it and the next one tries again.
  if (!m_pPreview) {
    m_pPreview.reset(new (std::nothrow) CColorPreview(m_pCtrlCollection, m_hDlg));
    if (!m_pPreview) return;
    m_pPreview->SetHost(CColorPreview::Host::kAdvancedDialog);
  }
  CColorPreview::Settings live;
  // The settings are gathered afresh for each paint, so the preview follows unsaved changes; the
  // clamp turns a selection of -1 into 0.
  live.nMode = m_wPage;
  live.nHue = std::clamp(m_nSelectedHue, 0, 6);
  live.nSample = m_nSample;
  live.values = m_values;
  m_pPreview->SetLiveSettings(live);
  m_bPageChanged = false;
  m_pPreview->Draw(pPaint, kPreviewArea, nullptr, nullptr, false);
}
