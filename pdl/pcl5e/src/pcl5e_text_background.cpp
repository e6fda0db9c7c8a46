// The opaque rectangle of a text run: the background brush as the current
// pattern, the rectangle filled within each of the clip's rectangles.
#include <algorithm>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

// Returns 0 on every path. An empty rectangle leaves before the brush is selected, so the current
// pattern stays as it was.
INT CPdlPcl5e::ApplyBrushPattern(TextOutEvent* e) {
  if (!e || !e->prcOpaque || !e->pBackBrush) return 0;
  // The opaque rectangle's right and bottom edges lie outside it.
  const RECT rc = *e->prcOpaque;
  if (rc.right <= rc.left || rc.bottom <= rc.top) return 0;
  SelectBrush(e->pBackBrush, 0);
  SetPatternIdFromBrush();
  // Type 0 stays for every other kind, and FillRectangle then sends no pattern id.
  BYTE bType = 0;
  switch (m_nPatternKind) {
    case kPatternShading: bType = 2; break;
    case kPatternUser: bType = 4; break;
    case kPatternCrossHatch: bType = 3; break;
    default: break;
  }
  CPcl5ePrinter& w = Printer();
  // Works in 64 bits so that a width or height cannot overflow. A negative edge is cut, not
  // shifted: left -20 and right 100 fill from 0 with width 100.
  auto fill = [&](long long left, long long top, long long right, long long bottom) {
    left = std::max<long long>(left, 0);
    top = std::max<long long>(top, 0);
    if (right <= left || bottom <= top) return;
    w.SetCursorPosition(static_cast<INT>(std::min<long long>(left, 0x7FFFFFFF)),
                        static_cast<INT>(std::min<long long>(top, 0x7FFFFFFF)));
    w.SetRectWidth(static_cast<INT>(std::min<long long>(right - left, 0x7FFFFFFF)));
    w.SetRectHeight(static_cast<INT>(std::min<long long>(bottom - top, 0x7FFFFFFF)));
    w.FillRectangle(bType);
  };
  ClipRect* pRects = nullptr;
  const DWORD n = m_pRender ? m_pRender->GetClipRects(e->pClip, &pRects) : 0;
  // A count with the top bit set ends the call with nothing filled, whereas a count of 0 fills the
  // whole rectangle.
  if (n & 0x80000000u) return 0;
  if (n == 0 || !pRects) {
    fill(rc.left, rc.top, rc.right, rc.bottom);
    return 0;
  }
  // A clip rectangle that misses the opaque one gives crossed edges, which fill drops.
  for (DWORD i = 0; i < n; ++i)
    fill(std::max<long long>(pRects[i].left, rc.left), std::max<long long>(pRects[i].top, rc.top),
         std::min<long long>(pRects[i].right, rc.right), std::min<long long>(pRects[i].bottom, rc.bottom));
  return 0;
}
