// CJobDrawingObjects.
#include "framework/drawing/job_objects.h"

#include "framework/print_job_api.h"

#include <algorithm>
#include <new>
#include <utility>

// Owns a job's drawing objects through unique_ptr and hands out raw pointers that stay valid while
// the owning list holds the object. Objects live in page pools, in lists searched by id, or in
// bounded brush and region caches kept in order of last use. Drawing code that needs a cached
// brush or region for the whole page goes through the Keep...ForPage methods, since the caches
// recycle their last entry. Several side tables hold plain addresses or positions into these
// lists, so EndPage empties them together with what they refer to.
DWORD RectangleHash(const RECT& r) {
  const auto u = [](LONG v) { return static_cast<DWORD>(v); };
  // The casts to DWORD make shifts of negative edges wrap instead of misbehaving. Left 1, top 2,
  // right 3, bottom 4 give 1024 ^ 64 ^ 98304 ^ 4 = 99396. Different rectangles can share a hash,
  // so a match still has to be compared edge by edge.
  return (u(r.left) << 10) ^ (u(r.top) << 5) ^ (u(r.right) << 15) ^ u(r.bottom);
}

// Takes ownership of p in every case: if the pool cannot grow, p is deleted and null comes back.
// Callers can therefore pass a nothrow new straight in and test only the result.
template <typename T>
T* CJobDrawingObjects::Keep(std::vector<std::unique_ptr<T>>& pool, T* p) {
  if (!p) return nullptr;
  try {
    pool.emplace_back(p);
  } catch (const std::bad_alloc&) {
    delete p;
    return nullptr;
  }
  return p;
}

// Moves entry i to the front and shifts those before it back by one: with i = 2, A B C D becomes C
// A B D. Only the unique_ptrs move, so raw pointers to the objects stay good. Index i must be
// inside the list.
template <typename T>
void CJobDrawingObjects::ToFront(std::vector<std::unique_ptr<T>>& list, size_t i) {
  std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

// With bKeep the page pool owns the bitmap until EndPage runs for a started page; without it the
// caller owns the result. The other Create methods share this rule.
CObjBitmap* CJobDrawingObjects::CreateBitmapObject(bool bKeep) {
  auto* p = new (std::nothrow) CObjBitmap();
  if (p) p->AttachJob(m_pJob, 0);
  return bKeep ? Keep(m_poolBitmaps, p) : p;
}

CObjBrush* CJobDrawingObjects::CreateBrushObject(bool bKeep) {
  // A pooled brush is made without the job, as are the copies made in KeepBrushForPage.
  auto* p = new (std::nothrow) CObjBrush(bKeep ? nullptr : m_pJob);
  return bKeep ? Keep(m_poolBrushes, p) : p;
}

CObjFont* CJobDrawingObjects::CreateFontObject(bool bKeep) {
  auto* p = new (std::nothrow) CObjFont(m_pJob ? m_pJob->GetPrinterData() : nullptr);
  return bKeep ? Keep(m_poolFonts, p) : p;
}

CObjPath* CJobDrawingObjects::CreatePathObject(bool bKeep) {
  auto* p = new (std::nothrow) CObjPath();
  return bKeep ? Keep(m_poolPaths, p) : p;
}

CObjPen* CJobDrawingObjects::CreatePenObject(bool bKeep) {
  auto* p = new (std::nothrow) CObjPen();
  return bKeep ? Keep(m_poolPens, p) : p;
}

CObjRegion* CJobDrawingObjects::CreateRegionObject(bool bKeep) {
  auto* p = new (std::nothrow) CObjRegion();
  return bKeep ? Keep(m_poolRegions, p) : p;
}

// Counts the page pools only; the id lists, the caches and the clip regions are left out.
size_t CJobDrawingObjects::PooledCount() const {
  return m_poolBitmaps.size() + m_poolBrushes.size() + m_poolFonts.size() + m_poolPaths.size() + m_poolPens.size() +
         m_poolRegions.size();
}

CObjBitmap* CJobDrawingObjects::AddBitmapObject() {
  // The bitmap removed last serves again (a text drawn as bitmaps sets up,
  // draws and removes one a glyph).
  if (m_pSpareBitmap) return Keep(m_bitmaps, m_pSpareBitmap.release());
  return Keep(m_bitmaps, new (std::nothrow) CObjBitmap());
}

// Id 0 and the page surface's id are refused before the search, so a bitmap carrying either cannot
// be found here. With duplicate ids the one added first wins.
CObjBitmap* CJobDrawingObjects::FindBitmapObject(LONG lId) {
  if (lId == 0 || lId == kBitmapIdPageSurface) return nullptr;
  for (auto& b : m_bitmaps)
    if (b->GetId() == lId) return b.get();
  return nullptr;
}

std::unique_ptr<CObjBitmap> CJobDrawingObjects::TakeBitmap(CObjBitmap* pBitmap) {
  auto it = std::find_if(m_bitmaps.begin(), m_bitmaps.end(), [pBitmap](const auto& b) { return b.get() == pBitmap; });
  if (it == m_bitmaps.end()) return nullptr;
  // The receive state points at the bitmap that is leaving, so it is reset here; otherwise later
  // data would go to a bitmap this list no longer owns.
  if (m_receive.pBitmap == pBitmap) m_receive = BitsReceiveState{};
  std::unique_ptr<CObjBitmap> taken = std::move(*it);
  m_bitmaps.erase(it);
  return taken;
}

bool CJobDrawingObjects::RemoveDrawObject(CObjBitmap* pBitmap) {
  std::unique_ptr<CObjBitmap> taken = TakeBitmap(pBitmap);
  if (!taken) return false;
  // Reuse runs only when the spare slot is empty. A bitmap that refuses it, or finds the slot
  // taken, is destroyed when taken goes out of scope.
  if (!m_pSpareBitmap && taken->Reuse()) m_pSpareBitmap = std::move(taken);
  return true;
}

bool CJobDrawingObjects::KeepBitmapForPage(CObjBitmap* pBitmap) {
  // Room in the pool first: a bitmap that cannot be kept stays where it is.
  try {
    m_poolBitmaps.reserve(m_poolBitmaps.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::unique_ptr<CObjBitmap> taken = TakeBitmap(pBitmap);
  if (!taken) return false;
  // Cannot throw, as the room was reserved above. The object itself does not move, so pointers to
  // it stay valid until the pool is emptied.
  m_poolBitmaps.push_back(std::move(taken));
  return true;
}

CObjFont* CJobDrawingObjects::AddFontObject(CObjFont* pFont) {
  if (pFont) return Keep(m_fonts, pFont);
  CObjFont* made = Keep(m_fonts, CreateFontObject(false));
  // A font made here gets its place in the list as index, so the third one gets 2. A font passed
  // in keeps the index it came with.
  if (made) made->SetIndex(static_cast<DWORD>(m_fonts.size() - 1));
  return made;
}

CObjFont* CJobDrawingObjects::FindFontObject(DWORD dwFontId) {
  for (auto& f : m_fonts)
    if (f->GetId() == dwFontId) return f.get();
  return nullptr;
}

bool CJobDrawingObjects::RemoveFontObject(DWORD dwFontId) {
  auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [dwFontId](const auto& f) { return f->GetId() == dwFontId; });
  if (it == m_fonts.end()) return false;
  m_fonts.erase(it);
  return true;
}

CObjGlyph* CJobDrawingObjects::AddGlyphObject(CObjGlyph* pGlyph) {
  return Keep(m_glyphs, pGlyph ? pGlyph : new (std::nothrow) CObjGlyph());
}

// Finds the cell for a glyph in a two-step table: the font's entry, then a page by the high byte,
// then a cell by the low byte. Handle 0x1234 is cell 0x34 of page 0x12. Without bMake nothing is
// allocated and a missing level gives null. Null also means a handle above 0xFFFF or no memory,
// and the caller then has to do without the index.
CObjGlyph** CJobDrawingObjects::GlyphIndexSlot(DWORD dwFontId, DWORD hGlyph, bool bMake) {
  if (hGlyph > 0xFFFF) return nullptr;
  GlyphIndexOfFont* pFont = nullptr;
  for (auto& f : m_glyphIndex) {
    if (f->dwFontId == dwFontId) {
      pFont = f.get();
      break;
    }
  }
  try {
    if (!pFont) {
      if (!bMake) return nullptr;
      auto made = std::make_unique<GlyphIndexOfFont>();
      made->dwFontId = dwFontId;
      pFont = m_glyphIndex.emplace_back(std::move(made)).get();
    }
    std::unique_ptr<GlyphIndexPage>& page = pFont->pages[hGlyph >> 8];
    if (!page) {
      if (!bMake) return nullptr;
      page = std::make_unique<GlyphIndexPage>();
    }
    return &page->glyphs[hGlyph & 0xFF];
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CObjGlyph* CJobDrawingObjects::FindGlyphObject(DWORD dwFontId, DWORD hGlyph) {
  // A glyph's header may be written after it was added, so the index only
  // remembers what a search found, and what it answers is checked against
  // the header; anything else is looked for in the list.
  const auto matches = [dwFontId, hGlyph](CObjGlyph* g) {
    const GlyphHeader* h = g->GetGlyphHeader(0);
    return h->dwFontId == dwFontId && h->hGlyph == hGlyph;
  };
  CObjGlyph** pSlot = GlyphIndexSlot(dwFontId, hGlyph, false);
  if (pSlot && *pSlot) {
    if (matches(*pSlot)) return *pSlot;
    *pSlot = nullptr;
  }
  for (auto& g : m_glyphs) {
    if (!matches(g.get())) continue;
    // If no cell can be had, the glyph is still returned and the next lookup simply walks the list
    // again.
    if (CObjGlyph** pNew = GlyphIndexSlot(dwFontId, hGlyph, true)) *pNew = g.get();
    return g.get();
  }
  return nullptr;
}

CObjTtf* CJobDrawingObjects::AddTtfObject(CObjTtf* pTtf) {
  return Keep(m_ttfs, pTtf ? pTtf : new (std::nothrow) CObjTtf());
}

CObjTtf* CJobDrawingObjects::FindTtfObject(DWORD dwTtfId) {
  for (auto& t : m_ttfs)
    if (t->GetId() == dwTtfId) return t.get();
  return nullptr;
}

// Gives a brush at the front of the cache for the caller to set up. When the cache is full the
// brush used longest ago is recycled: its remembered page copy shows the old state, so the link to
// it is dropped, while the copy itself stays in the page pool.
CObjBrush* CJobDrawingObjects::TakeBrushObject() {
  if (m_brushes.size() >= kJobBrushCacheSize) {
    ToFront(m_brushes, m_brushes.size() - 1);
    m_brushes.front()->Reset();
    m_brushCopies.erase(m_brushes.front().get());
    return m_brushes.front().get();
  }
  CObjBrush* p = Keep(m_brushes, new (std::nothrow) CObjBrush(m_pJob));
  if (p) ToFront(m_brushes, m_brushes.size() - 1);
  return p;
}

CObjBrush* CJobDrawingObjects::FindBrushObject(DWORD dwId, CApiObjBitmap* pTarget) {
  if (dwId == kNoBrushId) return nullptr;
  // Keys up to kBrushMaxColorKey are plain colours. A hatched brush stored under such a key must
  // not answer for the solid colour, so hatched brushes match only above that limit.
  auto eligible = [](CObjBrush& b) {
    return !(b.IsHatched() || b.IsHatchPattern()) || b.GetKey() > kBrushMaxColorKey;
  };
  for (size_t i = 0; i < m_brushes.size(); ++i) {
    CObjBrush& b = *m_brushes[i];
    if (b.GetKey() == dwId && b.GetTarget() == pTarget && eligible(b)) {
      ToFront(m_brushes, i);
      return m_brushes.front().get();
    }
  }
  // With a render present, a brush made for another target is pointed at this one instead of
  // taking a further cache entry.
  if (m_bHasRender) {
    for (size_t i = 0; i < m_brushes.size(); ++i) {
      CObjBrush& b = *m_brushes[i];
      if (b.GetKey() == dwId && eligible(b)) {
        b.SetTarget(pTarget);
        ToFront(m_brushes, i);
        return m_brushes.front().get();
      }
    }
  }
  if (dwId > kBrushMaxColorKey) return nullptr;  // brush ids come only from brush records
  CObjBrush* b = TakeBrushObject();
  if (!b) return nullptr;
  // The colour serves as key too, so the next request for it and this target is met by the first
  // loop.
  b->SetKey(dwId);
  b->SetTarget(pTarget);
  b->SetForeColor(dwId);
  *b->GetLogBrush() = LOGBRUSH{BS_SOLID, dwId, 0};
  return b;
}

CObjRegion* CJobDrawingObjects::TakeRegionObject() {
  if (m_regions.size() < kJobRegionCacheSize) {
    CObjRegion* p = Keep(m_regions, new (std::nothrow) CObjRegion());
    if (p) ToFront(m_regions, m_regions.size() - 1);
    return p;
  }
  // A region the page still draws through goes to the page's objects and a
  // new one takes its place.
  if (m_heldRegions.count(m_regions.back().get())) {
    auto* pNew = new (std::nothrow) CObjRegion();
    if (!pNew) return nullptr;
    try {
      m_poolRegions.reserve(m_poolRegions.size() + 1);
    } catch (const std::bad_alloc&) {
      delete pNew;
      return nullptr;
    }
    // The new region and the pool space were obtained first, so a failure leaves the cache as it
    // was. From here the pool owns the old region, and the held set tracks cached regions only.
    m_heldRegions.erase(m_regions.back().get());
    m_poolRegions.push_back(std::move(m_regions.back()));
    m_regions.back().reset(pNew);
    ToFront(m_regions, m_regions.size() - 1);
    return pNew;
  }
  ToFront(m_regions, m_regions.size() - 1);
  m_regions.front()->Clear();
  m_regions.front()->SetId(0);
  return m_regions.front().get();
}

// A cached brush may be reset or retargeted before the page is done, so the page gets a pooled
// copy. A copy is shared while the cached brush still has the same state; after a change a new one
// is made and the older stays for what already uses it. A brush from outside the cache is returned
// as it is.
CApiObjBrush* CJobDrawingObjects::KeepBrushForPage(CApiObjBrush* pBrush) {
  auto it = std::find_if(m_brushes.begin(), m_brushes.end(), [pBrush](const auto& b) { return b.get() == pBrush; });
  if (it == m_brushes.end()) return pBrush;
  CObjBrush* pCached = it->get();
  auto copy = m_brushCopies.find(pCached);
  if (copy != m_brushCopies.end() && copy->second->SameStateAs(*pCached)) return copy->second;
  try {
    m_brushCopies.reserve(m_brushCopies.size() + 1);
    m_poolBrushes.reserve(m_poolBrushes.size() + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  auto made = std::unique_ptr<CObjBrush>(new (std::nothrow) CObjBrush(nullptr));
  if (!made || !made->CopyStateOf(*pCached)) return nullptr;
  CObjBrush* p = made.get();
  m_poolBrushes.push_back(std::move(made));
  m_brushCopies[pCached] = p;
  return p;
}

// Regions are not copied: a cached one is only marked as held, and TakeRegionObject then moves it
// to the pool instead of clearing it.
CApiObjRegion* CJobDrawingObjects::KeepRegionForPage(CApiObjRegion* pRegion) {
  if (!pRegion) return nullptr;
  const bool bCached =
      std::any_of(m_regions.begin(), m_regions.end(), [pRegion](const auto& r) { return r.get() == pRegion; });
  if (bCached) {
    try {
      m_heldRegions.insert(static_cast<CObjRegion*>(pRegion));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return pRegion;
}

CObjRegion* CJobDrawingObjects::AddClipRegion(const RECT* pRect) {
  CObjRegion* region = Keep(m_clipRegions, new (std::nothrow) CObjRegion());
  if (!region) return nullptr;
  region->SetId(static_cast<DWORD>(-1));
  if (pRect && region->SetRects(pRect, 0, nullptr) && region->IsRectangle()) {
    const DWORD hash = RectangleHash(*pRect);
    // Inserting behind equal hashes keeps the index sorted for the binary search. The stored
    // position stays right because clip regions are only appended until EndPage clears both lists.
    auto at = std::upper_bound(m_rectIndex.begin(), m_rectIndex.end(), hash,
                               [](DWORD h, const RectIndexEntry& e) { return h < e.dwHash; });
    try {
      m_rectIndex.insert(at, RectIndexEntry{hash, m_clipRegions.size() - 1});
    } catch (const std::bad_alloc&) {
      // the region stays usable; it is only not found by its rectangle
    }
  }
  return region;
}

CObjRegion* CJobDrawingObjects::LookupClipRegion(const RECT& r) {
  const DWORD hash = RectangleHash(r);
  auto lo = std::lower_bound(m_rectIndex.begin(), m_rectIndex.end(), hash,
                             [](const RectIndexEntry& e, DWORD h) { return e.dwHash < h; });
  // Walks all entries of equal hash, since rectangles collide: top 1 alone and bottom 32 alone
  // both hash to 32.
  for (auto it = lo; it != m_rectIndex.end() && it->dwHash == hash; ++it) {
    CObjRegion* region = m_clipRegions[it->nPosition].get();
    const RECT* cr = region->IsRectangle() ? region->GetRectangle() : nullptr;
    if (cr && cr->left == r.left && cr->top == r.top && cr->right == r.right && cr->bottom == r.bottom) return region;
  }
  return nullptr;
}

CObjRegion* CJobDrawingObjects::FindRegionObject(LONG lId, const RECT* pRect) {
  if (lId == 0) return nullptr;
  if (lId == -1) {
    // A rectangle met before gives its clip region again, so that a page of
    // many bit-block transfers through one clip keeps one region.
    if (pRect)
      if (CObjRegion* clip = LookupClipRegion(*pRect)) return clip;
    return AddClipRegion(pRect);
  }
  for (size_t i = 0; i < m_regions.size(); ++i) {
    CObjRegion& region = *m_regions[i];
    if (region.GetId() != static_cast<DWORD>(lId)) continue;
    // The cached region is given itself when no rectangle is asked for or it has a complex shape.
    // For a simple rectangle the caller's pRect decides, through a shared clip region.
    if (!pRect || !region.IsRectangle()) {
      ToFront(m_regions, i);
      return m_regions.front().get();
    }
    if (CObjRegion* clip = LookupClipRegion(*pRect)) return clip;
    return AddClipRegion(pRect);
  }
  return nullptr;
}

void CJobDrawingObjects::EmptyBitmaps() {
  m_bitmaps.clear();
  m_receive = BitsReceiveState{};
}

// A started page gives up its pools, lists and side tables; an unstarted one loses its bitmaps
// only with several pages per sheet. Glyphs and TTF objects go in either case. The brush and
// region caches live on to the next page.
void CJobDrawingObjects::EndPage(bool bStarted, bool bSeveralPerSheet,
                                 const std::function<bool(CObjFont*)>& fontStillUsed) {
  if (bStarted) {
    EmptyBitmaps();
    m_poolBitmaps.clear();
    m_poolBrushes.clear();
    m_poolFonts.clear();
    if (fontStillUsed) std::erase_if(m_fonts, [&](const auto& f) { return !fontStillUsed(f.get()); });
    else m_fonts.clear();
    m_poolPaths.clear();
    m_poolPens.clear();
    m_poolRegions.clear();
    m_brushCopies.clear();
    m_heldRegions.clear();
    m_rectIndex.clear();
    m_clipRegions.clear();
  } else if (bSeveralPerSheet) {
    EmptyBitmaps();
  }
  // The index holds plain pointers into m_glyphs, so the two are emptied together.
  m_glyphIndex.clear();
  m_glyphs.clear();
  m_ttfs.clear();
}

// Also gives back the spare bitmap and the memory block it may have kept for reuse.
void CJobDrawingObjects::EndDocument() {
  EmptyBitmaps();
  m_pSpareBitmap.reset();
}

void CJobDrawingObjects::Clear() {
  // Runs first because it drops the copy table and the held set, which refer to the cached brushes
  // and regions by address.
  EndPage(true, false);
  m_brushes.clear();
  m_regions.clear();
}
