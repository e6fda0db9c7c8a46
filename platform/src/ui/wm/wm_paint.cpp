// Painting: update regions, WM_PAINT, window device contexts and the
// surfaces of top-level windows.
//
// Each visible top-level window (popups too) owns a 32-bpp top-down DIB
// section as large as its window rectangle. A device context of a window is
// a memory DC on a bitmap of the window's area. Mostly that bitmap is a view
// of the surface itself, which drawing changes only inside the window's
// visible region (inside its parents' client areas, outside siblings above
// it for WS_CLIPSIBLINGS, outside children for WS_CLIPCHILDREN). Otherwise
// (see MakeDcLocked) it starts as a copy of the surface; when the DC is
// given back, the pixels of its visible region go into the surface.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "gdi/gdi_internal.h"
#include "no_coverage.h"
#include "platform/screen.h"
#include "platform/threads.h"
#include "platform/wingdi.h"
#include "ui/present/present_port.h"
#include "ui/wm/wm_internal.h"

namespace zv::wm {

namespace {

// The 32-bpp top-down DIB sections of window DCs and surfaces given back,
// kept by size for the next DC or surface of the same size: windows paint
// again at the sizes they painted at before, and a new DIB costs its
// zeroed pages. Whoever takes one writes every pixel of it before use.
// Its lock is taken last (never held while calling out but to GDI).
class SpareDibs {
 public:
  HBITMAP Take(int w, int h, uint32_t** bits) {
    std::lock_guard<std::mutex> guard(mu_);
    for (auto it = spares_.rbegin(); it != spares_.rend(); ++it) {
      if (it->width != w || it->height != h) continue;
      const Spare s = *it;
      spares_.erase(std::next(it).base());
      bytes_ -= Bytes(w, h);
      *bits = s.bits;
      return s.bitmap;
    }
    return nullptr;
  }

  // Keeps a bitmap no DC holds (else deletes it), dropping the oldest kept
  // past the budget.
  void Give(HBITMAP bitmap, uint32_t* bits, int w, int h) {
    if (!bitmap) return;
    auto object = zv::gdi::Get<zv::gdi::BitmapObject>(bitmap);
    if (!object || object->selectedInto.load() || Bytes(w, h) > kBudget) {
      DeleteObject(bitmap);
      return;
    }
    std::vector<HBITMAP> dropped;
    {
      std::lock_guard<std::mutex> guard(mu_);
      spares_.push_back(Spare{bitmap, bits, w, h});
      bytes_ += Bytes(w, h);
      while (bytes_ > kBudget || spares_.size() > kCount) {
        dropped.push_back(spares_.front().bitmap);
        bytes_ -= Bytes(spares_.front().width, spares_.front().height);
        spares_.erase(spares_.begin());
      }
    }
    for (HBITMAP b : dropped) DeleteObject(b);
  }

 private:
  // A settings page and its dialogs paint at some hundred sizes, the
  // largest a few megabytes.
  static constexpr size_t kBudget = size_t{32} << 20;
  static constexpr size_t kCount = 128;
  static size_t Bytes(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
  struct Spare {
    HBITMAP bitmap;
    uint32_t* bits;
    int width, height;
  };
  std::mutex mu_;
  // The most recently given last. Its room is taken once, so that keeping
  // and handing out bitmaps allocates nothing after the first.
  std::vector<Spare> spares_ = [] {
    std::vector<Spare> v;
    v.reserve(kCount + 1);
    return v;
  }();
  size_t bytes_ = 0;
};

SpareDibs& Spares() {
  static auto* spares = new SpareDibs;
  return *spares;
}

// The pixel buffers window DCs keep of what they started from, kept by size
// as the DIBs are: a DC of a size painted before takes one back instead of
// new zeroed pages. Whoever takes one writes the pixels it reads.
class SpareBases {
 public:
  using Buffer = std::shared_ptr<std::vector<uint32_t>>;

  // A buffer of n pixels, kept or new; it goes back here when its last
  // holder lets it go.
  Buffer Take(size_t n) {
    std::vector<uint32_t>* v = nullptr;
    {
      std::lock_guard<std::mutex> guard(mu_);
      for (auto it = spares_.rbegin(); it != spares_.rend(); ++it) {
        if ((*it)->size() != n) continue;
        v = *it;
        spares_.erase(std::next(it).base());
        bytes_ -= Bytes(n);
        break;
      }
    }
    if (!v) v = new std::vector<uint32_t>(n);
    return Buffer(v, [this](std::vector<uint32_t>* b) { Give(b); });
  }

 private:
  void Give(std::vector<uint32_t>* b) {
    std::vector<std::vector<uint32_t>*> dropped;
    {
      std::lock_guard<std::mutex> guard(mu_);
      if (Bytes(b->size()) > kBudget) {
        dropped.push_back(b);
      } else {
        spares_.push_back(b);
        bytes_ += Bytes(b->size());
      }
      while (bytes_ > kBudget || spares_.size() > kCount) {
        dropped.push_back(spares_.front());
        bytes_ -= Bytes(spares_.front()->size());
        spares_.erase(spares_.begin());
      }
    }
    for (auto* v : dropped) delete v;
  }

  static constexpr size_t kBudget = size_t{16} << 20;
  static constexpr size_t kCount = 48;
  static size_t Bytes(size_t n) { return n * sizeof(uint32_t); }
  std::mutex mu_;
  // The most recently given last; its room is taken once.
  std::vector<std::vector<uint32_t>*> spares_ = [] {
    std::vector<std::vector<uint32_t>*> v;
    v.reserve(kCount + 1);
    return v;
  }();
  size_t bytes_ = 0;
};

SpareBases& Bases() {
  static auto* bases = new SpareBases;
  return *bases;
}

}  // namespace

struct Surface {
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  ~Surface() { Spares().Give(bitmap, bits, width, height); }
};

namespace {

struct WindowDc {
  HWND hwnd = nullptr;
  HWND top = nullptr;
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  RECT area{};                 // in surface coordinates
  RectList visible;            // in surface coordinates
  bool turned = false;         // a right-to-left client area: pixels held left for right
  // The DC's pixels as the surface showed them when the DC was made (or as
  // it last put them there): only pixels drawn on the DC since reach the
  // surface, so a DC held while another (of this thread or another) draws
  // never puts its old pixels back over the other's. Held as large as the
  // DC's bitmap, but only the pixels of the visible part are kept (no
  // other is read). None while the surface still shows them: it is taken
  // from the surface before anything else is put there (KeepBasesLocked).
  std::shared_ptr<std::vector<uint32_t>> base;
  // The surface a DC made while its window was not shown takes its pixels
  // from when they are first needed (TakePixelsLocked), or none. Until then
  // nothing drawn on it reaches its pixels, and the surface still shows
  // what it showed when the DC was made: it is taken before anything else
  // is put there (KeepBasesLocked), before the window is shown
  // (RefreshDcsShownLocked) and before the pixels are read (GDI's
  // TakePendingPixels). Most such DCs only measure text and are given back
  // untouched.
  std::shared_ptr<Surface> pending;
  // The DC draws on `onSurface` itself: its bitmap is a view of its area
  // there, which drawing changes only in the visible part, and `bits` point
  // at its first pixel (rows as far apart as the surface's). It has no base:
  // while it draws there, no other DC of its window is open (another one
  // made, or a new surface, gives it pixels of its own first: OwnPixelsLocked).
  bool direct = false;
  // The surface a DC drew on, kept until the DC is given back (a thread may
  // still be drawing there while it is given pixels of its own).
  std::shared_ptr<Surface> onSurface;
  // The DC's object behind its handle.
  std::shared_ptr<zv::gdi::DcObject> object;
};

// The open window DCs: a handful at a time (a paint DC and a GetDC or two
// inside it), held in one array whose room is kept, so that opening and
// giving back a DC allocates nothing for it here. Their order is of no
// account: what is done for each open DC concerns that DC alone.
class OpenDcs {
 public:
  using Entry = std::pair<HDC, WindowDc>;
  using Iterator = std::vector<Entry>::iterator;

  Iterator begin() { return dcs_.begin(); }
  Iterator end() { return dcs_.end(); }
  Iterator find(HDC dc) {
    return std::find_if(dcs_.begin(), dcs_.end(), [dc](const Entry& e) { return e.first == dc; });
  }
  // A new entry, last, for a DC being made (its handle null until it is).
  Entry& Open() { return dcs_.emplace_back(); }
  // Drops the last entry (one being made).
  void DropLast() { dcs_.pop_back(); }
  // The last one takes its place.
  void erase(Iterator it) {
    if (it != dcs_.end() - 1) *it = std::move(dcs_.back());
    dcs_.pop_back();
  }

 private:
  std::vector<Entry> dcs_ = [] {
    std::vector<Entry> v;
    v.reserve(16);
    return v;
  }();
};

OpenDcs& Dcs() {
  static auto* dcs = new OpenDcs;
  return *dcs;
}

// The DCs of window DCs given back, put back as new (the stock objects and
// the 1 x 1 bitmap selected, every attribute as a new memory DC has it) and
// handed out again for the next window DC, as a window paints a hundred
// times an interaction. Only a handful are open at a time, so a handful
// are kept. Used under the window manager's lock.
class KeptDcs {
 public:
  // A kept DC (its object in `object`), else a new one, or null.
  HDC Take(std::shared_ptr<zv::gdi::DcObject>* object) {
    while (!kept_.empty()) {
      auto [dc, kept] = std::move(kept_.back());
      kept_.pop_back();
      if (zv::gdi::ReuseDc(dc, kept)) {
        *object = std::move(kept);
        return dc;
      }
    }
    HDC dc = CreateCompatibleDC(nullptr);
    *object = zv::gdi::Get<zv::gdi::DcObject>(dc);
    if (dc && !*object) DeleteDC(dc);
    return *object ? dc : nullptr;
  }
  // Keeps the DC given back (its object `object`), else deletes it.
  void Give(HDC dc, std::shared_ptr<zv::gdi::DcObject> object) {
    if (kept_.size() < kCount && object && zv::gdi::KeepDc(*object)) {
      kept_.emplace_back(dc, std::move(object));
      return;
    }
    DeleteDC(dc);
  }

 private:
  static constexpr size_t kCount = 8;
  std::vector<std::pair<HDC, std::shared_ptr<zv::gdi::DcObject>>> kept_ = [] {
    std::vector<std::pair<HDC, std::shared_ptr<zv::gdi::DcObject>>> v;
    v.reserve(kCount);
    return v;
  }();
};

KeptDcs& Kept() {
  static auto* kept = new KeptDcs;
  return *kept;
}

// What the views of DCs drawing on a surface let drawing change, as a
// region, kept by the exact rectangles it was made from: a window paints
// again with the visible part it painted with before, and making the region
// again (and its room) costs more than finding it. A table of a fixed number
// of places, each rectangle list going to one place (the last there wins).
class ViewShapes {
 public:
  const zv::raster::Region& Of(const RectList& rects) {
    Place& p = places_[Slot(rects.begin(), rects.size())];
    if (!p.used || p.rects.size() != rects.size() ||
        std::memcmp(p.rects.begin(), rects.begin(), rects.size() * sizeof(RECT)) != 0) {
      p.rects = rects;
      p.region = zv::raster::Region::FromRects(rects.begin(), rects.size());
      p.used = true;
    }
    return p.region;
  }

 private:
  static constexpr size_t kPlaces = 256;
  // The place of a list of rectangles (FNV-1a over their coordinates).
  static ZV_NO_COVERAGE size_t Slot(const RECT* rects, size_t n) {
    uint64_t h = 0xcbf29ce484222325u;
    for (size_t i = 0; i < n; ++i) {
      const LONG v[4] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
      for (LONG x : v) h = (h ^ static_cast<uint32_t>(x)) * 0x100000001b3u;
    }
    return static_cast<size_t>(h ^ (h >> 32)) % kPlaces;
  }
  struct Place {
    bool used = false;
    RectList rects;
    zv::raster::Region region;
  };
  std::unique_ptr<Place[]> places_{new Place[kPlaces]};
};

// The same as KeptDcs for the views of surfaces that DCs drawing there are
// given back with (never handed out: a view handed out has pixels of its
// own). Each keeps the room of the region it let drawing change, which the
// next takes its region in.
class KeptViews {
 public:
  // A view of the pixels (its object in `object`) that lets drawing change
  // those of `writable` (in its coordinates), kept or new, or null.
  HBITMAP Take(BYTE* bits, int width, int height, size_t stride, const RectList& writable,
               std::shared_ptr<zv::gdi::BitmapObject>* object) {
    const zv::raster::Region& shape = shapes_.Of(writable);
    while (!kept_.empty()) {
      Kept k = std::move(kept_.back());
      kept_.pop_back();
      k.writable = shape;
      if (zv::gdi::ReuseView(k.view, k.object, bits, width, height, stride, std::move(k.writable))) {
        *object = std::move(k.object);
        return k.view;
      }
    }
    HBITMAP view = zv::gdi::NewPixelView(bits, width, height, stride, shape);
    *object = zv::gdi::Get<zv::gdi::BitmapObject>(view);
    return view;
  }
  // Keeps the view given back, else deletes it.
  void Give(HBITMAP view) {
    Kept k;
    if (kept_.size() < kCount && zv::gdi::KeepView(view, &k.object, &k.writable)) {
      k.view = view;
      kept_.push_back(std::move(k));
      return;
    }
    DeleteObject(view);
  }

 private:
  static constexpr size_t kCount = 8;
  struct Kept {
    HBITMAP view = nullptr;
    std::shared_ptr<zv::gdi::BitmapObject> object;
    zv::raster::Region writable;
  };
  std::vector<Kept> kept_ = [] {
    std::vector<Kept> v;
    v.reserve(kCount);
    return v;
  }();
  ViewShapes shapes_;
};

KeptViews& Views() {
  static auto* views = new KeptViews;
  return *views;
}

// Gives a DC drawing on its window's surface pixels of its own, a copy of
// its area there (which the surface still shows in its visible part: it has
// no base). One that cannot have them stays as it is.
void OwnPixelsLocked(HDC dc, WindowDc& d) {
  if (!d.direct) return;
  uint32_t* own = zv::gdi::OwnViewPixels(d.bitmap);
  if (!own) return;
  d.bits = own;
  d.direct = false;
  zv::gdi::SetOnSurface(dc, false);
}

// The same for each DC of the top-level window `top` that draws on its
// surface.
void OwnAllPixelsLocked(HWND top) {
  for (auto& [dc, o] : Dcs())
    if (o.top == top) OwnPixelsLocked(dc, o);
}

// A 32-bpp top-down DIB section of at least 1 x 1 pixels, kept or new; its
// pixels are left as they are.
HBITMAP NewDib(int w, int h, uint32_t** bits) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (HBITMAP kept = Spares().Take(w, h, bits)) return kept;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<uint32_t*>(p);
  return b;
}

// Copies n pixels from src to dst in the opposite order (dst[i] is
// src[n - 1 - i]), as a mirrored DC's rows are held. Its loop depends on n
// alone, so the fuzz builds leave it without coverage tracing, which would
// cost more than the copy itself.
ZV_NO_COVERAGE void CopyReversed(uint32_t* dst, const uint32_t* src, size_t n) {
  size_t i = 0;
  // Four pixels at a time, read and written whole: src[n - 4 - i] to
  // src[n - 1 - i] put in the opposite order.
  for (; i + 4 <= n; i += 4) {
    uint32_t in[4], out[4];
    std::memcpy(in, src + (n - 4 - i), sizeof in);
    out[0] = in[3], out[1] = in[2], out[2] = in[1], out[3] = in[0];
    std::memcpy(dst + i, out, sizeof out);
  }
  // Two pixels a word: the pair src[n - 2 - i], src[n - 1 - i] swapped.
  for (; i + 2 <= n; i += 2) {
    uint64_t pair;
    std::memcpy(&pair, src + (n - 2 - i), sizeof pair);
    pair = (pair << 32) | (pair >> 32);
    std::memcpy(dst + i, &pair, sizeof pair);
  }
  if (i < n) dst[i] = src[n - 1 - i];
}

// Most of what a window paints is what it showed before: the pixels are
// compared a run at a time, and one by one only in runs that differ.
constexpr size_t kCompareRun = 64;

// Puts on dst the pixels of `bits` that differ from `base` (n of each, in
// the same order).
ZV_NO_COVERAGE void PutDrawn(uint32_t* dst, const uint32_t* bits, const uint32_t* base, size_t n) {
  for (size_t at = 0; at < n; at += kCompareRun) {
    const size_t end = std::min(n, at + kCompareRun);
    if (std::memcmp(bits + at, base + at, (end - at) * sizeof(uint32_t)) == 0) continue;
    for (size_t i = at; i < end; ++i)
      if (bits[i] != base[i]) dst[i] = bits[i];
  }
}

// The same for a row held right to left: dst[i] comes from bits[-i] and is
// compared with base[-i] (bits and base point at the pixel of dst[0]).
ZV_NO_COVERAGE void PutDrawnReversed(uint32_t* dst, const uint32_t* bits, const uint32_t* base, size_t n) {
  for (size_t at = 0; at < n; at += kCompareRun) {
    const size_t end = std::min(n, at + kCompareRun);
    // The run's pixels lie from bits - (end - 1) to bits - at.
    if (std::memcmp(bits - (end - 1), base - (end - 1), (end - at) * sizeof(uint32_t)) == 0) continue;
    for (size_t i = at; i < end; ++i)
      if (*(bits - i) != *(base - i)) dst[i] = *(bits - i);
  }
}

// Sets n pixels to v: the first, then those set so far copied after
// themselves, doubling each time.
void FillPixels(uint32_t* p, size_t n, uint32_t v) {
  if (n == 0) return;
  p[0] = v;
  for (size_t done = 1; done < n; done *= 2) std::memcpy(p + done, p, std::min(done, n - done) * sizeof(uint32_t));
}

RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{MaxOf(a.left, b.left), MaxOf(a.top, b.top), MinOf(a.right, b.right),
              MinOf(a.bottom, b.bottom)};
}

// The index of the pixel of a DC (whose rows are `width` long) that shows
// the surface's pixel (x, y), which lies in the DC's area; a turned DC holds
// its rows right to left.
ZV_NO_COVERAGE size_t DcIndex(const WindowDc& d, int width, LONG y, LONG x) {
  const size_t row = static_cast<size_t>(y - d.area.top) * static_cast<size_t>(width);
  return row + static_cast<size_t>(d.turned ? width - 1 - (x - d.area.left) : x - d.area.left);
}

void TakePixelsLocked(HDC dc, WindowDc& d);

// Before pixels are put on (or a new surface is made for) the top-level
// window `top`, each of its DCs whose pixels are still pending takes them,
// and each that still finds what it started from on the surface takes those
// pixels of its visible part (all but `except`).
void KeepBasesLocked(HWND top, const Surface& surface, const WindowDc* except) {
  for (auto& [dc, o] : Dcs()) {
    if (o.top != top) continue;
    TakePixelsLocked(dc, o);
    if (&o == except || o.base || o.direct) continue;
    const int width = std::max<LONG>(o.area.right - o.area.left, 1);
    const int height = std::max<LONG>(o.area.bottom - o.area.top, 1);
    o.base = Bases().Take(static_cast<size_t>(width) * height);
    uint32_t* base = o.base->data();
    for (const RECT& v : o.visible) {
      const RECT r = Intersect(Intersect(v, o.area), RECT{0, 0, surface.width, surface.height});
      if (UpdateRegion::IsEmptyRect(r)) continue;
      const size_t n = static_cast<size_t>(r.right - r.left);
      for (LONG y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = surface.bits + static_cast<size_t>(y) * surface.width + r.left;
        if (o.turned)
          CopyReversed(base + DcIndex(o, width, y, r.right - 1), from, n);
        else
          std::memcpy(base + DcIndex(o, width, y, r.left), from, n * sizeof(uint32_t));
      }
    }
  }
}

// Makes or resizes the surface of a top-level window.
Surface* SurfaceLocked(Window& top) {
  RECT r = WindowScreenRectLocked(top);
  const int w = std::max<LONG>(r.right - r.left, 1), h = std::max<LONG>(r.bottom - r.top, 1);
  if (top.surface && top.surface->width == w && top.surface->height == h) return top.surface.get();
  auto s = std::make_shared<Surface>();
  s->bitmap = NewDib(w, h, &s->bits);
  if (!s->bitmap || !s->bits) return nullptr;
  s->width = w;
  s->height = h;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  FillPixels(s->bits, count, 0xFFF0F0F0u);
  if (top.surface) {
    OwnAllPixelsLocked(top.handle);
    KeepBasesLocked(top.handle, *top.surface, nullptr);
  }
  top.surface = s;
  return s.get();
}

// The window's visible region in screen coordinates.
UpdateRegion VisibleLocked(const Window& w, bool client) {
  UpdateRegion v;
  RECT r = client ? ClientScreenRectLocked(w) : WindowScreenRectLocked(w);
  v.Add(r);
  const Window* cur = &w;
  while (cur->parent) {
    Window* p = LiveLocked(cur->parent);
    if (!p) break;
    v.Intersect(ClientScreenRectLocked(*p));
    if (cur->style & WS_CLIPSIBLINGS) {
      for (HWND sib : p->children) {
        if (sib == cur->handle) break;
        Window* sw = LiveLocked(sib);
        if (sw && (sw->style & WS_VISIBLE)) v.Subtract(WindowScreenRectLocked(*sw));
      }
    }
    cur = p;
  }
  if (w.style & WS_CLIPCHILDREN) {
    for (HWND c : w.children) {
      Window* cw = LiveLocked(c);
      if (cw && (cw->style & WS_VISIBLE)) v.Subtract(WindowScreenRectLocked(*cw));
    }
  }
  return v;
}

bool ShownLocked(const Window& w);

// Copies the DC's pixels in its visible part from `from` to `to` (both as
// large as the DC's bitmap).
void CopyVisible(const WindowDc& d, int width, const uint32_t* from, uint32_t* to) {
  for (const RECT& v : d.visible) {
    const RECT r = Intersect(v, d.area);
    if (UpdateRegion::IsEmptyRect(r)) continue;
    const size_t n = static_cast<size_t>(r.right - r.left);
    for (LONG y = r.top; y < r.bottom; ++y) {
      // A turned DC holds the columns right to left: the run starts at the
      // one that shows column right - 1.
      const size_t at = DcIndex(d, width, y, d.turned ? r.right - 1 : r.left);
      std::memcpy(to + at, from + at, n * sizeof(uint32_t));
    }
  }
}

// Starts a window DC's pixels (width x height) from what the surface shows,
// a row at a time; outside the surface, 0. Its branches follow the DC's
// geometry alone.
ZV_NO_COVERAGE void StartFromSurface(const WindowDc& d, int width, int height, const Surface& surface) {
  const int x0 = std::max(0, -static_cast<int>(d.area.left));
  const int x1 = std::min(width, surface.width - static_cast<int>(d.area.left));
  // The rows the surface has: y0 to y1 - 1.
  int y0 = std::clamp(-static_cast<int>(d.area.top), 0, height);
  int y1 = std::clamp(surface.height - static_cast<int>(d.area.top), y0, height);
  if (x0 >= x1) y0 = y1 = height;
  if (y0 > 0) std::memset(d.bits, 0, static_cast<size_t>(y0) * width * sizeof(uint32_t));
  if (height > y1)
    std::memset(d.bits + static_cast<size_t>(y1) * width, 0, static_cast<size_t>(height - y1) * width * sizeof(uint32_t));
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = d.bits + static_cast<size_t>(y) * width;
    const int sy = d.area.top + y;
    if (d.turned) {
      // A mirrored DC shows the surface's row right to left: the surface's
      // columns x0 to x1 - 1 of the area land on width - x1 to width - x0 - 1.
      if (width > x1) std::memset(row, 0, static_cast<size_t>(width - x1) * sizeof(uint32_t));
      CopyReversed(row + (width - x1), surface.bits + static_cast<size_t>(sy) * surface.width + (d.area.left + x0),
                   static_cast<size_t>(x1 - x0));
      if (x0 > 0) std::memset(row + (width - x0), 0, static_cast<size_t>(x0) * sizeof(uint32_t));
      continue;
    }
    // (Empty parts are left out: each fill or copy is a call of its own.)
    if (x0 > 0) std::memset(row, 0, static_cast<size_t>(x0) * sizeof(uint32_t));
    std::memcpy(row + x0, surface.bits + static_cast<size_t>(sy) * surface.width + (d.area.left + x0),
                static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
    if (width > x1) std::memset(row + x1, 0, static_cast<size_t>(width - x1) * sizeof(uint32_t));
  }
}

// Takes a DC's pending pixels from the surface they wait on.
void TakePixelsLocked(HDC dc, WindowDc& d) {
  if (!d.pending) return;
  StartFromSurface(d, std::max<LONG>(d.area.right - d.area.left, 1), std::max<LONG>(d.area.bottom - d.area.top, 1),
                   *d.pending);
  d.pending.reset();
  zv::gdi::SetPixelsPending(dc, false);
}

HDC MakeDcLocked(HWND h, bool client, const UpdateRegion* limit, bool mirrorFrame = false) {
  Window* w = LiveLocked(h);
  if (!w) return nullptr;
  // Its top-level window (the last live one above it), and whether it is
  // shown (as ShownLocked finds), in one walk up.
  Window* top = w;
  bool shown = true;
  for (;;) {
    if (!(top->style & WS_VISIBLE)) shown = false;
    if (!top->parent) break;
    Window* p = LiveLocked(top->parent);
    if (!p) {
      shown = false;
      break;
    }
    top = p;
  }
  Surface* surface = SurfaceLocked(*top);
  if (!surface) return nullptr;
  RECT topRect = WindowScreenRectLocked(*top);
  RECT screenArea = client ? ClientScreenRectLocked(*w) : WindowScreenRectLocked(*w);
  // The DC is made in its entry (dropped when it cannot be made).
  OpenDcs::Entry& entry = Dcs().Open();
  WindowDc& d = entry.second;
  d.hwnd = h;
  d.top = top->handle;
  d.area = RECT{screenArea.left - topRect.left, screenArea.top - topRect.top, screenArea.right - topRect.left,
                screenArea.bottom - topRect.top};
  const int width = std::max<LONG>(d.area.right - d.area.left, 1), height = std::max<LONG>(d.area.bottom - d.area.top, 1);
  // A right-to-left window's client and window coordinates count from its
  // right edge.
  d.turned = MirroredLocked(*w) && (client || mirrorFrame);
  // A window that is not shown has no visible region: while it is not, what
  // is drawn on its DC reaches no pixel, of the DC or of the window (the
  // DC's region is its window's when shown: a DC kept follows the window).
  UpdateRegion vis = VisibleLocked(*w, client);
  if (limit) {
    // The update region on the screen (moved, or turned round: its
    // rectangles still do not overlap).
    RectList onScreen;
    for (const RECT& u : limit->Rects())
      onScreen.push_back(d.turned ? RECT{screenArea.right - u.right, u.top + screenArea.top, screenArea.right - u.left,
                                         u.bottom + screenArea.top}
                                  : RECT{u.left + screenArea.left, u.top + screenArea.top, u.right + screenArea.left,
                                         u.bottom + screenArea.top});
    vis = UpdateRegion::OverlapOf(onScreen, vis.Rects());
  }
  for (const RECT& r : vis.Rects()) {
    RECT s = Intersect(RECT{r.left - topRect.left, r.top - topRect.top, r.right - topRect.left, r.bottom - topRect.top},
                       RECT{0, 0, surface->width, surface->height});
    if (!UpdateRegion::IsEmptyRect(s)) d.visible.push_back(s);
  }
  // The window's other open DCs draw on pixels of their own from now on.
  bool othersOpen = false;
  for (auto& [other, o] : Dcs()) {
    if (&o == &d || o.top != top->handle) continue;
    OwnPixelsLocked(other, o);
    othersOpen = true;
  }
  // The DC draws on the surface itself when it can: its window shown, its
  // pixels held left to right, its area wholly on the surface, no other DC
  // of the window open (which would put its pixels over it), and no
  // presenter reading the surface meanwhile.
  PresentPort* port = CurrentPresentPort();
  const bool direct = shown && !d.turned && !othersOpen && !(port && port->ReadsSurfacesMeanwhile()) &&
                      d.area.left >= 0 && d.area.top >= 0 && d.area.left < d.area.right &&
                      d.area.top < d.area.bottom && d.area.right <= surface->width && d.area.bottom <= surface->height;
  std::shared_ptr<zv::gdi::BitmapObject> bitmap;
  if (direct) {
    // Drawing changes the visible part alone (in the DC's coordinates).
    RectList writable;
    for (const RECT& v : d.visible) {
      const RECT r = Intersect(v, d.area);
      if (!UpdateRegion::IsEmptyRect(r))
        writable.push_back(RECTL{r.left - d.area.left, r.top - d.area.top, r.right - d.area.left, r.bottom - d.area.top});
    }
    d.bits = surface->bits + static_cast<size_t>(d.area.top) * static_cast<size_t>(surface->width) + d.area.left;
    d.bitmap = Views().Take(reinterpret_cast<BYTE*>(d.bits), width, height,
                            static_cast<size_t>(surface->width) * sizeof(uint32_t), writable, &bitmap);
    if (!d.bitmap) {
      Dcs().DropLast();
      return nullptr;
    }
    d.direct = true;
    d.onSurface = top->surface;
  } else {
    d.bitmap = NewDib(width, height, &d.bits);
    if (!d.bitmap || !d.bits) {
      Dcs().DropLast();
      return nullptr;
    }
    bitmap = zv::gdi::Get<zv::gdi::BitmapObject>(d.bitmap);
    // A window not shown takes its pixels when they are first needed.
    if (shown)
      StartFromSurface(d, width, height, *surface);
    else
      d.pending = top->surface;
  }
  HDC dc = Kept().Take(&d.object);
  if (!dc) {
    DeleteObject(d.bitmap);
    Dcs().DropLast();
    return nullptr;
  }
  if (!zv::gdi::StartWindowDc(*d.object, std::move(bitmap), d.direct, d.turned, !shown)) {
    Kept().Give(dc, std::move(d.object));
    DeleteObject(d.bitmap);
    Dcs().DropLast();
    return nullptr;
  }
  entry.first = dc;
  return dc;
}

// Puts rows r.top to bottom - 1, columns r.left to right - 1, of a window
// DC's pixels on the surface: only those drawn on the DC (that differ from
// what it started from) when it keeps what it started from, else all. Its
// branches follow the DC's geometry alone.
ZV_NO_COVERAGE void PutRows(const WindowDc& d, int width, const RECT& r, LONG right, LONG bottom, Surface& surface) {
  const uint32_t* base = d.base ? d.base->data() : nullptr;
  const size_t n = r.left < right ? static_cast<size_t>(right - r.left) : 0;
  for (LONG y = r.top; y < bottom; ++y) {
    uint32_t* dst = surface.bits + static_cast<size_t>(y) * surface.width + r.left;
    // The DC's row is held right to left in a turned DC: the surface's
    // column x comes from its column width - 1 - (x - area left).
    const size_t i = DcIndex(d, width, y, r.left);
    if (d.turned) {
      if (base)
        PutDrawnReversed(dst, d.bits + i, base + i, n);
      else
        CopyReversed(dst, d.bits + i + 1 - n, n);
    } else if (base) {
      PutDrawn(dst, d.bits + i, base + i, n);
    } else {
      std::memcpy(dst, d.bits + i, n * sizeof(uint32_t));
    }
  }
}

// Puts the pixels of a window DC's visible part on its window's surface (of
// a window shown). A DC whose window is gone, or not shown, puts nothing on
// any surface: what it drew never shows, and its pixels may never have been
// taken from the surface (a DC made while its window was not shown).
void ShowDcLocked(const WindowDc& d) {
  if (Window* w = LiveLocked(d.hwnd); !w || !ShownLocked(*w)) return;
  Window* top = LiveLocked(d.top);
  Surface* surface = top ? top->surface.get() : nullptr;
  const int width = std::max<LONG>(d.area.right - d.area.left, 1);
  if (surface) {
    // The other DCs of the window that still read what they started from on
    // the surface keep it first.
    KeepBasesLocked(d.top, *surface, &d);
    RECT damage{0, 0, 0, 0};
    bool any = false;
    for (const RECT& r : d.visible) {
      const LONG right = std::min<LONG>(r.right, surface->width);
      const LONG bottom = r.left < right ? std::min<LONG>(r.bottom, surface->height) : r.top;
      // Only the pixels drawn on the DC (those that differ from what it
      // started from) are put on the surface: all that differ from the
      // surface's when it still shows what the DC started from. A DC drawing
      // on the surface itself has put them there already.
      if (!d.direct) PutRows(d, width, r, right, bottom, *surface);
      damage = any ? RECT{MinOf(damage.left, r.left), MinOf(damage.top, r.top), MaxOf(damage.right, r.right),
                          MaxOf(damage.bottom, r.bottom)}
                   : r;
      any = true;
    }
    if (any) {
      if (PresentPort* port = CurrentPresentPort()) port->SurfaceDamaged(d.top, damage);
    }
  }
}

bool ReleaseDcLocked(HDC dc) {
  auto it = Dcs().find(dc);
  if (it == Dcs().end()) return false;
  // Given back in its entry, dropped at the end (nothing below opens or
  // gives back a window DC).
  WindowDc& d = it->second;
  if (d.pending) {
    // Shown (it would have taken its pixels then), it puts them back as
    // they are; else (its window hidden or gone) they are not needed.
    if (Window* w = LiveLocked(d.hwnd); w && ShownLocked(*w)) {
      TakePixelsLocked(dc, d);
    } else {
      d.pending.reset();
      zv::gdi::SetPixelsPending(dc, false);
    }
  }
  // Its bitmap is taken out below, not handed out.
  if (d.direct) d.object->onSurface.store(false, std::memory_order_release);
  ShowDcLocked(d);
  const int width = std::max<LONG>(d.area.right - d.area.left, 1);
  // Its bitmap is free once the DC is kept (or deleted).
  Kept().Give(dc, std::move(d.object));
  // A view of the surface is no spare, nor are the pixels it took of its
  // own (so that what a DC takes, it gives back); a view that is one still
  // is kept for the next.
  if (d.direct)
    Views().Give(d.bitmap);
  else if (d.onSurface)
    DeleteObject(d.bitmap);
  else
    Spares().Give(d.bitmap, d.bits, width, std::max<LONG>(d.area.bottom - d.area.top, 1));
  Dcs().erase(it);
  return true;
}

// Adds the area (in w's client coordinates; pc is w's client rectangle on
// the screen) to the update regions of w's visible children and, as asked,
// theirs.
void InvalidateChildrenIn(Window& w, const RECT& pc, const RECT& clientRc, bool erase, bool all) {
  // The area on the screen.
  const RECT s = MirroredLocked(w) ? RECT{pc.right - clientRc.right, pc.top + clientRc.top, pc.right - clientRc.left,
                                          pc.top + clientRc.bottom}
                                   : RECT{pc.left + clientRc.left, pc.top + clientRc.top, pc.left + clientRc.right,
                                          pc.top + clientRc.bottom};
  for (HWND c : w.children) {
    Window* cw = LiveLocked(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    // A child's rectangles from w's (each found from the top otherwise).
    const bool under = cw->parent == w.handle && w.life != Life::kGone;
    // One the area misses on w's client coordinates misses on the screen
    // too (mirroring turns both alike).
    if (under && UpdateRegion::IsEmptyRect(Intersect(clientRc, cw->rc))) continue;
    const RECT wr = under ? ChildScreenRect(*cw, w, pc) : WindowScreenRectLocked(*cw);
    // A parent that does not clip its children paints over their frames
    // too: a frame the area reaches is painted again with the child.
    const RECT onWindow = Intersect(s, wr);
    if (UpdateRegion::IsEmptyRect(onWindow)) continue;
    const RECT cc = under ? ClientOfScreenRect(*cw, wr) : ClientScreenRectLocked(*cw);
    RECT i = Intersect(s, cc);
    if (UpdateRegion::IsEmptyRect(i) || i.left != onWindow.left || i.top != onWindow.top ||
        i.right != onWindow.right || i.bottom != onWindow.bottom)
      cw->ncPaint = true;
    if (UpdateRegion::IsEmptyRect(i)) continue;
    RECT local = MirroredLocked(*cw) ? RECT{cc.right - i.right, i.top - cc.top, cc.right - i.left, i.bottom - cc.top}
                                     : RECT{i.left - cc.left, i.top - cc.top, i.right - cc.left, i.bottom - cc.top};
    cw->update.Add(local);
    cw->erase = cw->erase || erase;
    if (all || !(cw->style & WS_CLIPCHILDREN)) InvalidateChildrenIn(*cw, cc, local, erase, all);
  }
}

void InvalidateChildrenLocked(Window& w, const RECT& clientRc, bool erase, bool all) {
  InvalidateChildrenIn(w, ClientScreenRectLocked(w), clientRc, erase, all);
}

RECT ClientSizeLocked(const Window& w) {
  RECT c = ClientScreenRectLocked(w);
  return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// Whether the window and every window above it are visible: a window
// hidden itself or under a hidden parent shows nothing and gets no WM_PAINT.
bool ShownLocked(const Window& w) {
  for (const Window* cur = &w; cur; cur = cur->parent ? LiveLocked(cur->parent) : nullptr) {
    if (!(cur->style & WS_VISIBLE)) return false;
    if (!cur->parent) return true;
  }
  return false;
}

// Sends WM_PAINT to the window when it needs painting and, with children,
// to each visible child below it (parents first, each window's children in
// z-order, as they were when the window was reached, before its own
// WM_PAINT); nothing when the window is not shown.
// The lock is held over the walk and let go only around each WM_PAINT, which
// goes to the procedure found under it (what SendMessage does on the
// window's own thread).
void PaintNow(HWND h, bool children) {
  // levels[d]: the children still to walk of the window reached at depth d;
  // a level's array is kept for the next window reached at that depth.
  struct Level {
    std::vector<HWND> kids;
    size_t next = 0;
  };
  std::vector<Level> levels;
  size_t depth = 0;
  const DWORD self = GetCurrentThreadId();
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  if (Window* w = LiveLocked(h); !w || !ShownLocked(*w)) return;
  for (HWND cur = h;;) {
    Window* w = LiveLocked(cur);
    if (w && (w->style & WS_VISIBLE)) {
      const bool needs = NeedsPaintLocked(*w);
      if (children && !w->children.empty()) {
        if (levels.size() == depth) levels.emplace_back();
        levels[depth].kids.assign(w->children.begin(), w->children.end());
        levels[depth].next = 0;
        ++depth;
      }
      if (needs) {
        const DWORD tid = w->thread;
        const WNDPROC proc = w->proc;
        const bool procUnicode = w->unicode;
        lock.unlock();
        if (tid == self)
          DeliverTo(cur, WM_PAINT, 0, 0, true, proc, procUnicode);
        else
          SendMessageW(cur, WM_PAINT, 0, 0);
        lock.lock();
      }
    }
    while (depth > 0 && levels[depth - 1].next == levels[depth - 1].kids.size()) --depth;
    if (depth == 0) return;
    Level& l = levels[depth - 1];
    cur = l.kids[l.next++];
  }
}

}  // namespace

namespace {

// Marks the frames of the window's visible descendants for painting.
void InvalidateFramesBelowLocked(const Window& w) {
  for (HWND c : w.children)
    if (Window* cw = LiveLocked(c); cw && (cw->style & WS_VISIBLE)) {
      cw->ncPaint = true;
      InvalidateFramesBelowLocked(*cw);
    }
}

}  // namespace

void InvalidateTreeLocked(Window& w) {
  RECT full = ClientSizeLocked(w);
  w.update.Add(full);
  w.erase = true;
  w.ncPaint = true;
  InvalidateChildrenLocked(w, full, true, true);
  // The children's frames too.
  InvalidateFramesBelowLocked(w);
}

void InvalidateLocked(Window& w, const RECT* rc, bool erase, bool children) {
  RECT full = ClientSizeLocked(w);
  RECT r = rc ? Intersect(*rc, full) : full;
  if (UpdateRegion::IsEmptyRect(r)) return;
  w.update.Add(r);
  w.erase = w.erase || erase;
  if (children && !(w.style & WS_CLIPCHILDREN)) InvalidateChildrenLocked(w, r, erase, false);
}

bool NeedsPaintLocked(const Window& w) { return !w.update.Empty() || w.internalPaint || w.ncPaint; }

void NotifyShownLocked(Window& w) {
  SurfaceLocked(w);
  if (PresentPort* port = CurrentPresentPort()) port->TopLevelShown(w.handle, WindowScreenRectLocked(w));
}

void NotifyMovedLocked(Window& w) {
  SurfaceLocked(w);
  if (PresentPort* port = CurrentPresentPort()) port->TopLevelMoved(w.handle, WindowScreenRectLocked(w));
}

void NotifyHiddenLocked(Window& w) {
  if (PresentPort* port = CurrentPresentPort()) port->TopLevelHidden(w.handle);
}

bool SurfacePixels(HWND top, std::vector<uint32_t>* pixels, int* width, int* height) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(top);
  if (!w || w->parent) return false;
  Surface* surface = SurfaceLocked(*w);
  if (!surface) return false;
  *width = surface->width;
  *height = surface->height;
  pixels->assign(surface->bits, surface->bits + static_cast<size_t>(surface->width) * surface->height);
  return true;
}

HDC WindowDcFor(HWND h, bool client, bool mirrorFrame) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return MakeDcLocked(h, client, nullptr, mirrorFrame);
}

void RefreshDcsShownLocked() {
  for (auto& [dc, d] : Dcs()) {
    Window* w = LiveLocked(d.hwnd);
    if (!w) continue;
    const bool shown = ShownLocked(*w);
    // What is drawn from now on reaches the DC's pixels.
    if (shown) TakePixelsLocked(dc, d);
    zv::gdi::ShowNothing(dc, !shown);
  }
}

bool ReleaseWindowDc(HDC dc) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return ReleaseDcLocked(dc);
}

bool ShowWindowDc(HDC dc) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = Dcs().find(dc);
  if (it == Dcs().end()) return false;
  WindowDc& d = it->second;
  if (Window* w = LiveLocked(d.hwnd); w && ShownLocked(*w)) TakePixelsLocked(dc, d);
  ShowDcLocked(d);
  // What it showed is the DC's starting point from now on.
  const int shownWidth = std::max<LONG>(d.area.right - d.area.left, 1);
  if (d.base) CopyVisible(d, shownWidth, d.bits, d.base->data());
  // The window's other open DCs (a paint DC around the call among them)
  // hold what the surface showed when they were made; they take the pixels
  // just shown, so that their release does not put the old ones back.
  Window* top = LiveLocked(d.top);
  Surface* surface = top ? top->surface.get() : nullptr;
  if (!surface || d.turned) return true;
  for (auto& [other, o] : Dcs()) {
    if (other == dc || o.top != d.top || o.turned || o.direct) continue;
    const int width = std::max<LONG>(o.area.right - o.area.left, 1);
    for (const RECT& r : d.visible) {
      const RECT area = Intersect(r, o.area);
      const LONG right = std::min<LONG>(area.right, surface->width);
      if (area.left >= right) continue;
      for (LONG y = area.top; y < area.bottom && y < surface->height; ++y) {
        const size_t at = static_cast<size_t>(y - o.area.top) * width + (area.left - o.area.left);
        const uint32_t* from = surface->bits + static_cast<size_t>(y) * surface->width + area.left;
        const size_t n = static_cast<size_t>(right - area.left);
        std::memcpy(o.bits + at, from, n * sizeof(uint32_t));
        if (o.base) std::memcpy(o.base->data() + at, from, n * sizeof(uint32_t));
      }
    }
  }
  return true;
}

}  // namespace zv::wm

namespace zv::gdi {

void FillPendingPixels(HDC hdc) {
  zv::wm::State& s = zv::wm::S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = zv::wm::Dcs().find(hdc);
  if (it != zv::wm::Dcs().end()) zv::wm::TakePixelsLocked(hdc, it->second);
}

void OwnSurfacePixels(HDC hdc) {
  zv::wm::State& s = zv::wm::S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = zv::wm::Dcs().find(hdc);
  if (it != zv::wm::Dcs().end()) zv::wm::OwnPixelsLocked(hdc, it->second);
}

}  // namespace zv::gdi

HWND WindowFromDC(HDC hdc) {
  zv::wm::State& s = zv::wm::S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = zv::wm::Dcs().find(hdc);
  return it == zv::wm::Dcs().end() ? nullptr : it->second.hwnd;
}

using namespace zv::wm;

// A window DC's visible part is what its window shows of the update region
// (BeginPaint) or of the window; any other DC draws wherever the rectangle
// lies.
BOOL RectVisible(HDC hdc, const RECT* lpRect) {
  if (!hdc || !lpRect || lpRect->right <= lpRect->left || lpRect->bottom <= lpRect->top) return FALSE;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  auto it = Dcs().find(hdc);
  if (it == Dcs().end()) return TRUE;
  const WindowDc& d = it->second;
  if (Window* w = LiveLocked(d.hwnd); w && !ShownLocked(*w)) return FALSE;
  const RECT r = d.turned ? RECT{d.area.right - lpRect->right, d.area.top + lpRect->top, d.area.right - lpRect->left,
                                 d.area.top + lpRect->bottom}
                          : RECT{d.area.left + lpRect->left, d.area.top + lpRect->top, d.area.left + lpRect->right,
                                 d.area.top + lpRect->bottom};
  for (const RECT& v : d.visible) {
    if (!UpdateRegion::IsEmptyRect(Intersect(r, v))) return TRUE;
  }
  return FALSE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!hWnd) {
    for (auto& [k, w] : s.windows)
      if (w->life != Life::kGone && !w->parent) InvalidateLocked(*w, nullptr, bErase != 0, true);
    return TRUE;
  }
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  InvalidateLocked(*w, lpRect, bErase != 0, true);
  return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  if (!hRgn) return InvalidateRect(hWnd, nullptr, bErase);
  RECT box;
  if (!GetRgnBox(hRgn, &box)) return TRUE;
  return InvalidateRect(hWnd, &box, bErase);
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (lpRect) {
    w->update.Subtract(*lpRect);
  } else {
    w->update.Clear();
    w->internalPaint = false;
  }
  if (w->update.Empty()) w->erase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL /*bErase*/) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) return FALSE;
  if (lpRect) *lpRect = w->update.Empty() ? RECT{0, 0, 0, 0} : w->update.Bounds();
  return w->update.Empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  if (!IsWindow(hWnd)) return FALSE;
  PaintNow(hWnd, true);
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
  if (!hWnd) hWnd = GetDesktopWindow();
  RECT box;
  const RECT* rc = lprcUpdate;
  if (!rc && hrgnUpdate && GetRgnBox(hrgnUpdate, &box)) rc = &box;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    auto redraw = [&](Window* w) {
      const bool children = !(flags & RDW_NOCHILDREN);
      if (flags & RDW_INVALIDATE) {
        RECT full = ClientSizeLocked(*w);
        RECT r = rc ? Intersect(*rc, full) : full;
        if (!UpdateRegion::IsEmptyRect(r)) {
          w->update.Add(r);
          if (flags & RDW_ERASE) w->erase = true;
          if (children && ((flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN)))
            InvalidateChildrenLocked(*w, r, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
        }
        if (flags & RDW_FRAME) w->ncPaint = true;
      }
      if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
      if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
      if (flags & RDW_VALIDATE) {
        if (rc)
          w->update.Subtract(*rc);
        else
          w->update.Clear();
        if (flags & RDW_NOFRAME) w->ncPaint = false;
      }
      if (flags & RDW_NOERASE) w->erase = false;
    };
    if (hWnd == Desktop()) {
      for (HWND t : s.topLevel)
        if (Window* w = LiveLocked(t)) redraw(w);
    } else if (Window* w = LiveLocked(hWnd)) {
      redraw(w);
    } else {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    if (hWnd == Desktop()) {
      std::vector<HWND> top;
      {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mu);
        top = s.topLevel;
      }
      for (HWND t : top) PaintNow(t, !(flags & RDW_NOCHILDREN));
    } else {
      PaintNow(hWnd, !(flags & RDW_NOCHILDREN));
    }
  }
  return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!lpPaint) return nullptr;
  CaretBeforePaint(hWnd);
  *lpPaint = PAINTSTRUCT{};
  UpdateRegion update;
  bool erase, nc;
  HDC dc = nullptr;
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    Window* w = LiveLocked(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    update = std::move(w->update);
    erase = w->erase;
    nc = w->ncPaint;
    w->update.Clear();
    w->erase = false;
    w->ncPaint = false;
    w->internalPaint = false;
    // With no frame to paint first, the DC is made under the same lock.
    if (!nc) dc = MakeDcLocked(hWnd, true, &update);
  }
  if (nc) {
    SendMessageW(hWnd, WM_NCPAINT, 1, 0);
    std::lock_guard<std::mutex> lock(s.mu);
    dc = MakeDcLocked(hWnd, true, &update);
  }
  if (!dc) {
    CaretAfterPaint(hWnd);
    return nullptr;
  }
  lpPaint->hdc = dc;
  lpPaint->rcPaint = update.Empty() ? RECT{0, 0, 0, 0} : update.Bounds();
  lpPaint->fErase = TRUE;
  if (erase && SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) lpPaint->fErase = FALSE;
  if (!erase) lpPaint->fErase = FALSE;
  return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (!lpPaint || !lpPaint->hdc) return FALSE;
  const BOOL ok = ReleaseWindowDc(lpPaint->hdc) ? TRUE : FALSE;
  CaretAfterPaint(hWnd);
  return ok;
}

HDC GetWindowDC(HWND hWnd) {
  if (!hWnd || hWnd == GetDesktopWindow()) return GetDC(nullptr);
  return WindowDcFor(hWnd, false, true);
}
