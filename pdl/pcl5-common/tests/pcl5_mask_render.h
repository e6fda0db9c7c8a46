// The render fall-back tests of either PCL5 module: a test renderer derived
// from the real one that asks for every path to be rendered and draws known
// masks, and the runs of a mask as the fills they become.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "rndrf/rndr.h"

namespace pcl5mask {

// Black (0 bits) at the mask pixels where black(x, y).
inline void Paint(CApiObjBitmap* b, INT w, INT h, const std::function<bool(INT, INT)>& on, bool bSet) {
  auto* bits = static_cast<BYTE*>(b->GetBits());
  const BITMAPINFOHEADER* hdr = b->GetBitmapInfo();
  const DWORD stride = b->GetStride();
  for (INT y = 0; y < h && y < hdr->biHeight; ++y) {
    BYTE* row = bits + static_cast<size_t>(hdr->biHeight - 1 - y) * stride;
    for (INT x = 0; x < w; ++x)
      if (on(x, y)) {
        if (bSet) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
        else row[x / 8] = static_cast<BYTE>(row[x / 8] & ~(0x80 >> (x % 8)));
      }
  }
}

inline bool Inside(INT x, INT y) { return (x + 2 * y) % 5 < 2; }
inline bool Band(INT x, INT y) { return x == 0 || y == 0; }

// Asks for every path to be rendered and draws known masks.
class CMaskRender : public CRndrF {
 public:
  bool NeedsRenderFallback(CApiObjRegion*, CApiObjPath*) override { return true; }
  INT ClearRenderBitmap(CApiObjBitmap* b, BYTE v, INT, INT) override {
    auto* bits = static_cast<BYTE*>(b->GetBits());
    std::fill(bits, bits + static_cast<size_t>(b->GetStride()) * b->GetBitmapInfo()->biHeight, v);
    return 1;
  }
  void OffsetPathPoints(BYTE*, INT dx, INT dy) override { offsets.push_back({dx, dy}); }
  INT MixToRop(INT mix) override { return CPdlPcl5::MixToRop3(static_cast<DWORD>(mix)) << 16; }
  bool RenderFillPath(FillPathEvent* e) override {
    Note(e->pClip, e->pBrush, e->dwForeMix);
    Paint(e->pTarget, maskW, maskH, Inside, false);
    return answer;
  }
  bool RenderStrokePath(StrokePathEvent* e) override {
    Note(e->pClip, nullptr, e->dwForeMix);
    Paint(e->pTarget, maskW, maskH, Inside, false);
    return answer;
  }
  bool RenderStrokeAndFillPath(StrokeAndFillPathEvent* e) override {
    Note(e->pClip, e->pFillBrush, e->dwForeMix);
    pens.push_back(e->pPen);
    penWidths.push_back(e->pPen ? e->pPen->GetWidth() : 0);
    // Pass 1 on white: the inside less the band black; pass 2 on black:
    // the band white.
    if (clips.size() == 1) Paint(e->pTarget, maskW, maskH, [](INT x, INT y) { return !Band(x, y) && Inside(x, y); }, false);
    else Paint(e->pTarget, maskW, maskH, Band, true);
    return answer;
  }
  void Note(CApiObjRegion* clip, CApiObjBrush* brush, DWORD mix) {
    clips.push_back(clip);
    styles.push_back(brush && brush->GetLogBrush() ? brush->GetLogBrush()->lbStyle : 99);
    colors.push_back(brush && brush->GetLogBrush() ? brush->GetLogBrush()->lbColor : 0xFFFFFFFF);
    mixes.push_back(mix);
  }
  INT maskW = 0, maskH = 0;
  bool answer = true;
  std::vector<std::pair<INT, INT>> offsets;
  std::vector<CApiObjRegion*> clips;
  std::vector<UINT> styles;
  std::vector<COLORREF> colors;
  std::vector<DWORD> mixes;
  std::vector<CApiObjPen*> pens;
  std::vector<DWORD> penWidths;
};

// The runs of a mask row as fills: "x0-x1@y".
inline std::vector<std::string> Runs(INT w, INT h, INT x0, INT y0, const std::function<bool(INT, INT)>& on) {
  std::vector<std::string> out;
  for (INT y = 0; y < h; ++y)
    for (INT x = 0; x < w;) {
      if (!on(x, y)) {
        ++x;
        continue;
      }
      INT e = x;
      while (e + 1 < w && on(e + 1, y)) ++e;
      out.push_back(std::to_string(x0 + x) + "-" + std::to_string(x0 + e) + "@" + std::to_string(y0 + y));
      x = e + 1;
    }
  return out;
}

}  // namespace pcl5mask
