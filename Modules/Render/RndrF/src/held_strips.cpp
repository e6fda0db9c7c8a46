// Strips of the page surface halftoned with the glyphs held for their rows:
// each strip on one worker, its glyph rows drawn, halftoned and erased a few
// rows at a time.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "framework/page_rows.h"
#include "platform/errors.h"
#include "rndrf/rndr.h"
#include "rndr_image/image_utils.h"

void CRndrF::ReleaseHeldSurface() {
  if (!m_held.empty()) return;
  m_heldWords.clear();
  if (m_pHeldFor) m_pHeldFor->SetPendingDrawing(nullptr);
  m_pHeldFor = nullptr;
}

bool CRndrF::DropHeldRows(std::vector<std::pair<LONG, LONG>> ranges) {
  if (m_held.empty() || ranges.empty()) return true;
  // The pieces go into the list the last drop left (its room kept: the next
  // page holds about as many glyphs as this one).
  std::vector<HeldGlyph> kept = std::move(m_heldSpare);
  kept.clear();
  try {
    std::sort(ranges.begin(), ranges.end());
    kept.reserve(m_held.size());
    // Each glyph keeps the pieces of its rows outside the ranges, in its
    // place among the others.
    auto keep = [&](const HeldGlyph& g, LONG a, LONG b) {
      HeldGlyph h = g;
      h.pFirstRow = g.pFirstRow + static_cast<std::ptrdiff_t>(a - g.lTop) * g.step;
      h.nFirstWord = g.nFirstWord + static_cast<size_t>(a - g.lTop);
      h.lTop = a;
      h.lBottom = b;
      kept.push_back(h);
    };
    for (const HeldGlyph& g : m_held) {
      LONG a = g.lTop;
      for (const auto& r : ranges) {
        if (r.second <= a) continue;
        if (r.first >= g.lBottom) break;
        if (r.first > a) keep(g, a, r.first);
        a = std::max(a, r.second);
        if (a >= g.lBottom) break;
      }
      if (a < g.lBottom) keep(g, a, g.lBottom);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_held.swap(kept);
  m_heldSpare = std::move(kept);
  ReleaseHeldSurface();
  return true;
}

bool CRndrF::HalftonePageStrips(CApiObjBitmap* pPage, const PageStripRequest* pStrips, size_t nStrips, BOOL bErase,
                                BOOL* pbErased) {
  if (pbErased) *pbErased = FALSE;
  if (!pStrips && nStrips) return false;
  CApiPageRows* pRows = PageRowsOf(pPage);
  const BITMAPINFOHEADER* pInfo = pPage ? pPage->GetBitmapInfo() : nullptr;
  // Strips of one width and tone, each inside the page's rows.
  bool bAlike = pRows && pInfo && pInfo->biBitCount == 8 && nStrips > 0;
  const LONGLONG llPageRows = pInfo ? (pInfo->biHeight < 0 ? -LONGLONG{pInfo->biHeight} : pInfo->biHeight) : 0;
  for (size_t i = 0; i < nStrips && bAlike; ++i) {
    const PageStripRequest& r = pStrips[i];
    bAlike = r.halftone.pSource && r.halftone.pDest && r.halftone.nWidth == pStrips[0].halftone.nWidth &&
             r.halftone.nWidth == pInfo->biWidth && r.halftone.nContrast == pStrips[0].halftone.nContrast &&
             r.halftone.nBrightness == pStrips[0].halftone.nBrightness && r.lTop >= 0 && r.lTop <= r.lBottom &&
             r.lBottom <= llPageRows && r.halftone.nHeight >= 0 &&
             LONGLONG{r.halftone.nHeight} <= LONGLONG{r.lBottom} - r.lTop;
  }
  if (!bAlike) return CApiRender::HalftonePageStrips(pPage, pStrips, nStrips, FALSE, pbErased);
  // Drawing another writer holds for the page goes in first.
  if (pRows->PendingDrawing() != static_cast<CApiPendingDrawing*>(this)) BitsToRead(pPage);

  std::lock_guard<std::mutex> lock(m_heldMutex);
  const bool bTopDown = pInfo->biHeight < 0;
  const size_t cbRow = static_cast<size_t>(rndr::RowStride(pInfo->biWidth, 8));
  const bool bHeld = m_pHeldFor == pRows && !m_held.empty();
  std::vector<rndr::HalftoneMatrix::Rows> images;
  std::vector<INT> rows;
  // The held glyphs that meet each strip's rows, in the order they came.
  std::vector<std::vector<size_t>> glyphsOf;
  std::vector<std::pair<LONG, LONG>> ranges;
  try {
    images.reserve(nStrips);
    rows.reserve(nStrips);
    ranges.reserve(nStrips);
    for (size_t i = 0; i < nStrips; ++i) {
      images.push_back({pStrips[i].halftone.pSource, pStrips[i].halftone.pDest, pStrips[i].halftone.nHeight});
      rows.push_back(static_cast<INT>(pStrips[i].lBottom - pStrips[i].lTop));
      ranges.emplace_back(pStrips[i].lTop, pStrips[i].lBottom);
    }
    if (bHeld) {
      glyphsOf.resize(nStrips);
      for (size_t i = 0; i < nStrips; ++i)
        for (size_t k = 0; k < m_held.size(); ++k)
          if (m_held[k].lTop < pStrips[i].lBottom && m_held[k].lBottom > pStrips[i].lTop) glyphsOf[i].push_back(k);
    }
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Stored row j of a strip is its row of drawing lTop + j (top-down) or
  // lBottom - 1 - j (bottom-up).
  auto drawnRows = [&](size_t i, INT j0, INT j1) {
    const PageStripRequest& r = pStrips[i];
    return bTopDown ? std::make_pair(r.lTop + j0, r.lTop + j1) : std::make_pair(r.lBottom - j1, r.lBottom - j0);
  };
  const rndr::HalftoneMatrix::StepHook step = [&](size_t i, INT j0, INT j1, bool bDone) {
    const auto [a, b] = drawnRows(i, j0, j1);
    if (!bDone) {
#if defined(__SSE2__)
      if (bHeld)
        for (size_t k : glyphsOf[i]) {
          const HeldGlyph& g = m_held[k];
          const LONG ga = std::max(a, g.lTop), gb = std::min(b, g.lBottom);
          if (ga < gb) DrawHeldGlyphRows(g, m_heldWords.data(), ga, gb);
        }
#endif
      return true;
    }
    // Only rows some writer marked hold anything but white.
    if (bErase && pRows->AnyRowMarked(a, b))
      std::memset(const_cast<BYTE*>(images[i].pSrc) + static_cast<size_t>(j0) * cbRow, 0xFF,
                  static_cast<size_t>(j1 - j0) * cbRow);
    // The strip is done: its caller takes its bits on this thread.
    if (j1 == rows[i] && pStrips[i].pfnHalftoned) return pStrips[i].pfnHalftoned(pStrips[i].pContext, i) != FALSE;
    return true;
  };
  const rndr::PartRunner runner = [this](size_t nParts, const std::function<bool(size_t)>& part) {
    return m_workers.Run(nParts, part);
  };
  const HalftoneRequest& first = pStrips[0].halftone;
  const bool bDone = m_halftone.HalftoneInSteps(images.data(), rows.data(), nStrips, first.nWidth, first.nContrast,
                                                first.nBrightness, &runner, step);
  // The glyphs' rows in the strips went into them. After a failure they
  // stay held: drawn again later, they go into rows still marked, which the
  // next erase fills.
  const DWORD dwLastError = GetLastError();
  const bool bDropped = bDone && DropHeldRows(std::move(ranges));
  SetLastError(dwLastError);
  if (pbErased) *pbErased = bDone && bErase && bDropped ? TRUE : FALSE;
  return bDone;
}
