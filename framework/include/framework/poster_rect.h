// The poster's clip rule for tile clipping (CApiPoster::IntersectRect), also
// applied to index-tab sheets: a rectangle is cut to the clip rectangle when
// one of its corners lies inside it, and otherwise gives way to the clip
// rectangle altogether.
#pragma once

#include "platform/types.h"

// The two count as overlapping when the bottom-right corner of rcFirst lies
// strictly inside rcClip, or its top-left corner does. Overlapping: the
// result is their intersection (the larger left and top, the smaller right
// and bottom); otherwise it is rcClip. pOut may be either argument. False
// (and nothing written) when an argument is missing.
inline bool PosterIntersectRect(RECT* pOut, const RECT* pFirst, const RECT* pClip) {
  if (!pOut || !pFirst || !pClip) return false;
  const RECT& o = *pFirst;
  const RECT& c = *pClip;
  const bool bBottomRightInside = c.top < o.bottom && o.bottom < c.bottom && c.left < o.right && o.right < c.right;
  const bool bTopLeftInside = c.top < o.top && o.top < c.bottom && c.left < o.left && o.left < c.right;
  RECT result = c;
  if (bBottomRightInside || bTopLeftInside) {
    result.left = o.left > c.left ? o.left : c.left;
    result.top = o.top > c.top ? o.top : c.top;
    result.right = o.right < c.right ? o.right : c.right;
    result.bottom = o.bottom < c.bottom ? o.bottom : c.bottom;
  }
  *pOut = result;
  return true;
}
