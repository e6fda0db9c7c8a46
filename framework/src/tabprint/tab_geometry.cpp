// CTabPrint: where the tab of a bank position lies on the page, and how the
// outlines of up to three text lines are turned, centred and arranged on it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "framework/modeldata/record.h"
#include "framework/outline_geometry.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/tab_print.h"
#include "platform/devmode.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A float result as a coordinate: truncated toward zero, clamped to 32 bits.
LONG Trunc32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
  if (v >= static_cast<double>(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(v);
}

LONG Clamp64(int64_t v) {
  return static_cast<LONG>(std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

struct Stock {
  float fLengthCm;
  int nDepth;  // tenths of a millimetre
  float fFirst, fGap, fLast;  // millimetres
};

// Stock types 2 to 11.
constexpr Stock kStocks[10] = {
    {5.08f, 127, 12.7f, 0, 12.7f}, {3.175f, 127, 12.7f, 0, 12.7f}, {3.9f, 120, 33, 9, 33},
    {4.0f, 120, 32, 8.25f, 32},    {5.91f, 140, 0, 0, 0},           {5.94f, 300, 0, 0, 0},
    {4.95f, 300, 0, 0, 0},         {2.97f, 300, 0, 0, 0},           {2.475f, 300, 0, 0, 0},
    {2.955f, 150, 0, 0, 0},
};

constexpr size_t kMediaPaperCode = 16;
constexpr size_t kMediaMarginPortrait = 28;   // horizontal, vertical
constexpr size_t kMediaMarginLandscape = 36;  // horizontal, vertical
constexpr size_t kMediaRecordNeeds = 40;

WORD ReadWord(const ModelDataRecord* pRecord, size_t offset) {
  WORD w;
  std::memcpy(&w, reinterpret_cast<const BYTE*>(pRecord) + offset, sizeof(w));
  return w;
}

const ModelDataRecord* Usable(const ModelDataRecord* pRecord) {
  return pRecord && pRecord->dwLength >= kMediaRecordNeeds ? pRecord : nullptr;
}

// The media record of the page: pdMain's paper-size index, else the first
// of the stock's base paper, else the last one.
const ModelDataRecord* MediaRecord(CApiPrinterData* pData, const BYTE* pMain, bool bLetter) {
  if (!pData) return nullptr;
  if (pMain) {
    WORD wIndex;
    std::memcpy(&wIndex, pMain + offsetof(PDMAIN, Paper.wDestPaperSizeIdx), sizeof(wIndex));
    if (const ModelDataRecord* p = Usable(pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex))) return p;
  }
  const INT n = std::min(pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 0x10000);
  const WORD wCode = bLetter ? 1 : 9;
  for (INT i = 0; i < n; ++i) {
    const ModelDataRecord* p = Usable(pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i)));
    if (p && ReadWord(p, kMediaPaperCode) == wCode) return p;
  }
  return n > 0 ? Usable(pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(n - 1))) : nullptr;
}

void WriteFloat(BYTE* pMain, size_t offset, float v) {
  if (pMain) std::memcpy(pMain + offset, &v, sizeof(v));
}

}  // namespace

LONG CTabPrint::Resolution() const { return m_pDevMode ? m_pDevMode->dmPrintQuality : 0; }

bool CTabPrint::Rotated() const {
  if (!m_pMain) return false;
  DWORD dwFlags;
  std::memcpy(&dwFlags, m_pMain + offsetof(PDMAIN, dwFlags), sizeof(dwFlags));
  return (dwFlags & 0x4) != 0;
}

void CTabPrint::ComputeTabRect(INT p) {
  const TabSettings* s = Tab();
  if (!s || !m_pDevMode) return;
  const double r = Resolution();
  const float W = static_cast<float>(m_pDevMode->dmPaperWidth * r / 254);
  const float L = static_cast<float>(m_pDevMode->dmPaperLength * r / 254);
  const auto mm = [r](double v) { return static_cast<float>(v * 10 * r / 254); };
  const LONG nStock = s->nStock;
  float t, f, g, l;
  double d;  // tenths of a millimetre
  if (nStock >= 2 && nStock <= 11) {
    const Stock& k = kStocks[nStock - 2];
    d = k.nDepth;
    t = static_cast<float>(k.fLengthCm * 100 * r / 254);
    f = mm(k.fFirst);
    g = mm(k.fGap);
    l = mm(k.fLast);
    // The preset's length and offsets go into the job's settings.
    WriteFloat(m_pMain, offsetof(PDMAIN, TabPrintSettings.fTabLength), k.fLengthCm);
    WriteFloat(m_pMain, offsetof(PDMAIN, TabPrintSettings.fFirstOffset), k.fFirst);
    WriteFloat(m_pMain, offsetof(PDMAIN, TabPrintSettings.fGap), k.fGap);
    WriteFloat(m_pMain, offsetof(PDMAIN, TabPrintSettings.fLastOffset), k.fLast);
  } else {
    d = static_cast<double>(s->fDepth) * 10;
    f = mm(s->fFirstOffset);
    g = mm(s->fGap);
    l = mm(s->fLastOffset);
    const float k = static_cast<float>(std::max<int>(s->sPositions, 1));
    if (g < 0)
      t = ((L - (f + l)) / k - g) + g / k;
    else
      t = (L - (f + l) - (k - 1) * g) / k;
    t = std::max(t, static_cast<float>(25 * r / 254));
    if (nStock == 1 && s->sBase == 2) t -= mm(3.0 / (2.0 * k));
  }
  if (!std::isfinite(t)) t = 0;

  const bool bLetter = (nStock == 1 && s->sBase == 1) || nStock == 2 || nStock == 3;
  const bool bLandscape = m_pDevMode->dmOrientation == 2;
  const ModelDataRecord* pMedia = MediaRecord(m_pPrinterData, m_pMain, bLetter);
  const size_t at = bLandscape ? kMediaMarginLandscape : kMediaMarginPortrait;
  const LONG mx = pMedia ? Trunc32(ReadWord(pMedia, at) * r / 254) : 0;
  LONG my = pMedia ? Trunc32(ReadWord(pMedia, at + 2) * r / 254) : 0;
  const LONG rawLandVert = pMedia ? Trunc32(ReadWord(pMedia, kMediaMarginLandscape + 2) * r / 254) : 0;
  if (nStock == 6 || nStock == 11 || (nStock == 1 && s->sBase == 2)) my = Trunc32(20 * r / 254);
  const double depth = d * r / 254;
  const double along = static_cast<double>(p - 1) * (static_cast<double>(t) + g);

  RECT& rc = m_rcTab;
  if (!Rotated()) {
    if (bLandscape) {
      rc.left = Trunc32((f - mx) + along);
      rc.right = Trunc32(static_cast<double>(rc.left) + t);
      rc.top = Trunc32(0.0 - rawLandVert);
      rc.bottom = Trunc32(rc.top + depth);
    } else {
      rc.right = Trunc32(W - mx);
      rc.left = Trunc32(rc.right - depth);
      rc.top = Trunc32((f - my) + along);
      rc.bottom = Trunc32(static_cast<double>(rc.top) + t);
    }
  } else if (bLandscape) {
    rc.left = Trunc32(f + along - mx - mx / 2);
    rc.right = Trunc32(static_cast<double>(rc.left) + t);
    rc.bottom = Trunc32(static_cast<double>(W) - my);
    rc.top = Trunc32(rc.bottom - depth);
  } else {
    rc.left = -mx;
    rc.right = Trunc32(rc.left + depth);
    rc.top = Trunc32(f + along - my - my / 2);
    rc.bottom = Trunc32(static_cast<double>(rc.top) + t);
  }
}

void CTabPrint::PlaceLine(INT nCount, const BYTE* pOutline, INT nSlot, INT nPosition, INT nLines, bool bVertical) {
  SIZEL paper{0, 0};
  if (m_pPrinterData && m_pDevMode) m_pPrinterData->GetPaperSizeDevUnits(&paper, m_pDevMode->dmOrientation);
  ComputeTabRect(nPosition);
  const RECT& rc = m_rcTab;
  POINT centre;
  centre.x = Clamp64(int64_t{rc.left} + std::llround(0.5 * (static_cast<double>(rc.right) - rc.left)));
  centre.y = Clamp64(int64_t{rc.top} + std::llround(0.5 * (static_cast<double>(rc.bottom) - rc.top)));
  if (m_pDevMode && m_pDevMode->dmOrientation == 1) {
    const bool bLetter = Tab() && ((Tab()->nStock == 1 && Tab()->sBase == 1) || Tab()->nStock == 2 || Tab()->nStock == 3);
    const ModelDataRecord* pMedia = MediaRecord(m_pPrinterData, m_pMain, bLetter);
    const LONG mx = pMedia ? Trunc32(ReadWord(pMedia, kMediaMarginPortrait) * static_cast<double>(Resolution()) / 254) : 0;
    centre.x = Clamp64(int64_t{centre.x} - mx / 2);
  }
  LayoutLine(centre, nCount, pOutline, paper, nSlot, nLines, bVertical);
}

void CTabPrint::FreeLine(INT nSlot) {
  if (nSlot < 1 || nSlot > 3) return;
  LineBuffer& b = m_lines[nSlot - 1];
  delete[] b.pRaw;
  delete[] b.pTypes;
  delete[] b.pPlaced;
  b = LineBuffer{};
}

void CTabPrint::FreeLines() {
  for (INT i = 1; i <= 3; ++i) FreeLine(i);
}

void CTabPrint::LayoutLine(POINT ptCentre, INT n, const BYTE* pOutline, SIZEL paper, INT nSlot, INT nLines,
                           bool bVertical) {
  if (n <= 0 || !pOutline || nSlot < 1 || nSlot > 3) return;
  if (!m_pPrinterData || !m_pPrinterData->GetPrinterSetup() || !m_pMain || !m_pDevMode || !m_pJob || !Tab()) return;
  const SHORT dir = Tab()->sDirection;
  double a;
  if (m_pDevMode->dmOrientation == 2) {
    a = dir == 2 ? (bVertical ? -kPi / 2 : 0) : dir == 3 ? -kPi / 2 : dir == 4 ? -kPi : 0;
  } else if (!Rotated()) {
    a = dir == 1 ? -3 * kPi / 2 : dir == 2 ? (bVertical ? 0 : -3 * kPi / 2) : dir == 3 ? 0 : dir == 4 ? -kPi / 2 : -3 * kPi / 2;
  } else {
    a = dir == 1 ? -kPi / 2 : dir == 2 ? (bVertical ? 0 : -3 * kPi / 2) : dir == 3 ? 0 : dir == 4 ? -3 * kPi / 2 : -kPi / 2;
  }
  CMatrix3 m, step;
  m.SetScale(1);
  step.SetRotation(a);
  m.Multiply(step);
  step.SetTranslation(ptCentre.x, ptCentre.y);
  m.Multiply(step);

  FreeLine(nSlot);
  LineBuffer& b = m_lines[nSlot - 1];
  b.pRaw = new (std::nothrow) POINT[n];
  b.pTypes = new (std::nothrow) BYTE[n];
  b.pPlaced = new (std::nothrow) POINT[n];
  if (!b.pRaw || !b.pTypes || !b.pPlaced) {
    FreeLine(nSlot);
    return;
  }
  b.n = n;
  for (INT i = 0; i < n; ++i) {
    int32_t xy[2];
    std::memcpy(xy, pOutline + size_t{8} * i, sizeof(xy));
    b.pRaw[i] = POINT{xy[0], xy[1]};
    b.pTypes[i] = pOutline[size_t{8} * n + i];
    const CVector3 v = m.Transform(CVector3{static_cast<double>(xy[0]), static_cast<double>(xy[1]), 1});
    b.pPlaced[i] = POINT{RoundCoordinate(v.x), RoundCoordinate(v.y)};
  }
  if (nSlot < nLines) return;
  ArrangeLines(nLines);
  DrawLines(nLines, paper);
  FreeLines();
}

void CTabPrint::ArrangeLines(INT nLines) {
  const TabSettings* s = Tab();
  if (!s || !m_pDevMode) return;
  struct Box {
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    int64_t W() const { return maxX - minX; }
    int64_t H() const { return maxY - minY; }
  } box[3];
  for (int k = 0; k < 3; ++k) {
    const LineBuffer& b = m_lines[k];
    if (!b.n) continue;
    box[k].minX = box[k].maxX = b.pPlaced[0].x;
    box[k].minY = box[k].maxY = b.pPlaced[0].y;
    for (INT i = 1; i < b.n; ++i) {
      box[k].minX = std::min<int64_t>(box[k].minX, b.pPlaced[i].x);
      box[k].maxX = std::max<int64_t>(box[k].maxX, b.pPlaced[i].x);
      box[k].minY = std::min<int64_t>(box[k].minY, b.pPlaced[i].y);
      box[k].maxY = std::max<int64_t>(box[k].maxY, b.pPlaced[i].y);
    }
  }
  // A blank middle line stands as tall as the taller of its neighbours.
  if (m_lines[0].n && m_lines[2].n && !m_lines[1].n) box[1] = box[2].H() < box[0].H() ? box[0] : box[2];
  const double r = Resolution();
  const int64_t sp = Trunc32(static_cast<double>(s->fLineSpacing) * 10 * r / 254);
  const int64_t sh = Trunc32(static_cast<double>(s->fTextShift) * 10 * r / 254);
  const int64_t left = m_rcTab.left, top = m_rcTab.top, right = m_rcTab.right, bottom = m_rcTab.bottom;
  const int64_t Wt = right - left, Ht = bottom - top;
  const int64_t G = nLines - 1;
  const SHORT align = s->sAlignment;
  const auto X = [&](int64_t w) { return align == 1 ? left : align == 3 ? right - w : (Wt - w) / 2 + left; };
  const auto Y = [&](int64_t h) { return align == 1 ? top : align == 3 ? Ht - h + top : (Ht - h) / 2 + top; };
  int64_t dx[3] = {}, dy[3] = {};
  const int64_t w1 = box[0].W(), w2 = box[1].W(), w3 = box[2].W();
  const int64_t h1 = box[0].H(), h2 = box[1].H(), h3 = box[2].H();
  const int64_t Tw = w1 + w2 + w3 + G * sp, Th = h1 + h2 + h3 + G * sp;
  const SHORT dir = s->sDirection;
  const bool bLandscape = m_pDevMode->dmOrientation == 2;
  const auto minXTo = [&](int k, int64_t x) { dx[k] = x - box[k].minX; };
  const auto maxXTo = [&](int k, int64_t x) { dx[k] = x - box[k].maxX; };
  const auto minYTo = [&](int k, int64_t y) { dy[k] = y - box[k].minY; };
  const auto maxYTo = [&](int k, int64_t y) { dy[k] = y - box[k].maxY; };
  if (bLandscape && dir == 3) {
    const int64_t x0 = align == 1 ? left : align == 3 ? right - Tw : (Wt - Tw) / 2 + left;
    minXTo(0, x0);
    minXTo(1, x0 + w1 + sp);
    minXTo(2, x0 + w1 + w2 + 2 * sp);
  } else if (bLandscape && (dir == 2 || dir == 4)) {
    const int64_t yb = bottom - (Ht - Th) / 2;
    maxYTo(0, yb);
    maxYTo(1, yb - (h1 + sp));
    maxYTo(2, yb - (h1 + h2 + 2 * sp));
    for (int k = 0; k < 3; ++k) minXTo(k, X(box[k].W()));
  } else if (bLandscape) {
    const int64_t y0 = (Ht - Th) / 2 + top;
    minYTo(0, y0);
    minYTo(1, y0 + h1 + sp);
    minYTo(2, y0 + h1 + h2 + 2 * sp);
    for (int k = 0; k < 3; ++k) minXTo(k, X(box[k].W()));
  } else if (dir == 3) {
    const int64_t y0 = align == 1 ? top : align == 3 ? bottom - Th : (Ht - Th) / 2 + top;
    minYTo(0, y0);
    minYTo(1, y0 + h1 + sp);
    minYTo(2, y0 + h1 + h2 + 2 * sp);
  } else if (dir == 2 || dir == 4) {
    const int64_t x0 = (Wt - Tw) / 2 + left;
    minXTo(0, x0);
    minXTo(1, x0 + w1 + sp);
    minXTo(2, x0 + w1 + w2 + 2 * sp);
    for (int k = 0; k < 3; ++k) minYTo(k, Y(box[k].H()));
  } else {
    const int64_t xe = Tw + (Wt - Tw) / 2 + left;
    maxXTo(0, xe);
    maxXTo(1, xe - (w1 + sp));
    maxXTo(2, xe - (w1 + w2 + 2 * sp));
    for (int k = 0; k < 3; ++k) minYTo(k, Y(box[k].H()));
  }
  for (int k = 0; k < 3; ++k) {
    if (bLandscape)
      dy[k] -= sh;
    else
      dx[k] += sh;
    LineBuffer& b = m_lines[k];
    for (INT i = 0; i < b.n; ++i)
      b.pPlaced[i] = POINT{Clamp64(b.pPlaced[i].x + dx[k]), Clamp64(b.pPlaced[i].y + dy[k])};
  }
}
