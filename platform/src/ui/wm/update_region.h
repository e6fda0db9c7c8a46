// A region as a list of rectangles that do not overlap: what a window still
// has to paint.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/types.h"

namespace zv::wm {

// By value: RECT is a packed record, and its fields may not be bound to
// references.
inline LONG MinOf(LONG a, LONG b) { return a < b ? a : b; }
inline LONG MaxOf(LONG a, LONG b) { return a > b ? a : b; }

// A list of rectangles whose first few are held in place: most update and
// visible regions are one rectangle or a handful, and they are copied and
// made anew for every paint.
class RectList {
 public:
  RectList() = default;
  RectList(const RectList& other) { Append(other.begin(), other.size()); }
  RectList& operator=(const RectList& other) {
    if (this != &other) {
      size_ = 0;
      Append(other.begin(), other.size());
    }
    return *this;
  }
  RectList(RectList&& other) noexcept { Take(other); }
  RectList& operator=(RectList&& other) noexcept {
    if (this != &other) {
      heap_.reset();
      capacity_ = kInline;
      size_ = 0;
      Take(other);
    }
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const RECT* begin() const { return data(); }
  const RECT* end() const { return data() + size_; }
  RECT* begin() { return data(); }
  RECT* end() { return data() + size_; }
  const RECT& operator[](size_t i) const { return data()[i]; }
  RECT& operator[](size_t i) { return data()[i]; }
  void clear() { size_ = 0; }
  // Only ever to fewer rectangles.
  void shrink_to(size_t n) { size_ = std::min(size_, n); }
  void push_back(const RECT& r) {
    if (size_ == capacity_) Grow(size_ + 1);
    data()[size_++] = r;
  }
  void Append(const RECT* from, size_t n) {
    if (size_ + n > capacity_) Grow(size_ + n);
    if (n) std::memcpy(data() + size_, from, n * sizeof(RECT));
    size_ += n;
  }
  void swap(RectList& other) noexcept {
    RectList t(std::move(other));
    other = std::move(*this);
    *this = std::move(t);
  }

 private:
  static constexpr size_t kInline = 4;
  RECT* data() { return heap_ ? heap_.get() : inline_; }
  const RECT* data() const { return heap_ ? heap_.get() : inline_; }
  void Grow(size_t need) {
    size_t cap = std::max(need, capacity_ * 2);
    std::unique_ptr<RECT[]> bigger(new RECT[cap]);
    if (size_) std::memcpy(bigger.get(), data(), size_ * sizeof(RECT));
    heap_ = std::move(bigger);
    capacity_ = cap;
  }
  // Leaves other empty.
  void Take(RectList& other) {
    if (other.heap_) {
      heap_ = std::move(other.heap_);
      capacity_ = other.capacity_;
      size_ = other.size_;
    } else {
      Append(other.inline_, other.size_);
    }
    other.capacity_ = kInline;
    other.size_ = 0;
  }

  RECT inline_[kInline];
  std::unique_ptr<RECT[]> heap_;
  size_t size_ = 0;
  size_t capacity_ = kInline;
};

class UpdateRegion {
 public:
  bool Empty() const { return rects_.empty(); }
  const RectList& Rects() const { return rects_; }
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
    // One that lies within one held adds nothing; those held that lie within
    // it go (it covers them), and it goes in whole when it meets none left.
    for (const RECT& have : rects_)
      if (have.left <= r.left && have.top <= r.top && have.right >= r.right && have.bottom >= r.bottom) return;
    size_t kept = 0;
    bool meets = false;
    for (const RECT& have : rects_) {
      if (r.left <= have.left && r.top <= have.top && r.right >= have.right && r.bottom >= have.bottom) continue;
      meets = meets || (MaxOf(have.left, r.left) < MinOf(have.right, r.right) &&
                        MaxOf(have.top, r.top) < MinOf(have.bottom, r.bottom));
      rects_[kept++] = have;
    }
    rects_.shrink_to(kept);
    if (!meets) {
      rects_.push_back(r);
      return;
    }
    // Keep only the parts of r that are not covered yet.
    RectList pieces;
    pieces.push_back(r);
    RectList next;
    for (const RECT& have : rects_) {
      next.clear();
      for (const RECT& p : pieces) Cut(p, have, &next);
      pieces.swap(next);
      if (pieces.empty()) return;
    }
    rects_.Append(pieces.begin(), pieces.size());
  }

  void Subtract(const RECT& r) {
    if (IsEmptyRect(r) || !Intersects(r)) return;
    RectList next;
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
    rects_.shrink_to(kept);
  }

  // The pixels that lie in both lists of rectangles, neither of which
  // overlaps itself: the overlap of each pair, a before b, which do not
  // overlap each other either (what adding them one by one gives).
  static UpdateRegion OverlapOf(const RectList& a, const RectList& b) {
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
  static void Cut(const RECT& a, const RECT& b, RectList* out) {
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

  RectList rects_;
};

}  // namespace zv::wm
