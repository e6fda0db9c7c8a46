// A region as a list of rectangles that do not overlap: what a window still
// has to paint.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/types.h"

namespace zv::wm {

// By value: RECT is a packed record, and its fields may not be bound to
// references.
inline LONG MinOf(LONG a, LONG b) { return a < b ? a : b; }
inline LONG MaxOf(LONG a, LONG b) { return a > b ? a : b; }

class UpdateRegion {
 public:
  bool Empty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  void Clear() { rects_.clear(); }

  static bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

  RECT Bounds() const {
    RECT b{0, 0, 0, 0};
    bool first = true;
    for (const RECT& r : rects_) {
      if (first) {
        b = r;
        first = false;
        continue;
      }
      b.left = MinOf(b.left, r.left);
      b.top = MinOf(b.top, r.top);
      b.right = MaxOf(b.right, r.right);
      b.bottom = MaxOf(b.bottom, r.bottom);
    }
    return b;
  }

  void Add(const RECT& r) {
    if (IsEmptyRect(r)) return;
    // A rectangle that meets none held goes in whole.
    if (!Intersects(r)) {
      rects_.push_back(r);
      return;
    }
    // Keep only the parts of r that are not covered yet.
    std::vector<RECT> pieces{r};
    for (const RECT& have : rects_) {
      std::vector<RECT> next;
      for (const RECT& p : pieces) Cut(p, have, &next);
      pieces.swap(next);
      if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  }

  void Subtract(const RECT& r) {
    if (IsEmptyRect(r) || !Intersects(r)) return;
    std::vector<RECT> next;
    for (const RECT& have : rects_) Cut(have, r, &next);
    rects_.swap(next);
  }

  // In place: the pieces keep their order.
  void Intersect(const RECT& r) {
    size_t kept = 0;
    for (const RECT& have : rects_) {
      RECT i{MaxOf(have.left, r.left), MaxOf(have.top, r.top), MinOf(have.right, r.right),
             MinOf(have.bottom, r.bottom)};
      if (!IsEmptyRect(i)) rects_[kept++] = i;
    }
    rects_.resize(kept);
  }

  // The pixels that lie in both lists of rectangles, neither of which
  // overlaps itself: the overlap of each pair, a before b, which do not
  // overlap each other either (what adding them one by one gives).
  static UpdateRegion OverlapOf(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    UpdateRegion out;
    for (const RECT& x : a)
      for (const RECT& y : b) {
        const RECT i{MaxOf(x.left, y.left), MaxOf(x.top, y.top), MinOf(x.right, y.right), MinOf(x.bottom, y.bottom)};
        if (!IsEmptyRect(i)) out.rects_.push_back(i);
      }
    return out;
  }

  bool Intersects(const RECT& r) const {
    for (const RECT& have : rects_) {
      if (MaxOf(have.left, r.left) < MinOf(have.right, r.right) &&
          MaxOf(have.top, r.top) < MinOf(have.bottom, r.bottom))
        return true;
    }
    return false;
  }

 private:
  // The parts of a that lie outside b.
  static void Cut(const RECT& a, const RECT& b, std::vector<RECT>* out) {
    if (b.left >= a.right || b.right <= a.left || b.top >= a.bottom || b.bottom <= a.top) {
      out->push_back(a);
      return;
    }
    if (b.top > a.top) out->push_back(RECT{a.left, a.top, a.right, b.top});
    if (b.bottom < a.bottom) out->push_back(RECT{a.left, b.bottom, a.right, a.bottom});
    LONG top = MaxOf(a.top, b.top), bottom = MinOf(a.bottom, b.bottom);
    if (b.left > a.left) out->push_back(RECT{a.left, top, b.left, bottom});
    if (b.right < a.right) out->push_back(RECT{b.right, top, a.right, bottom});
  }

  std::vector<RECT> rects_;
};

}  // namespace zv::wm
