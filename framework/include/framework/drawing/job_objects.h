// The drawing objects a print job owns: the page pools of objects modules
// keep for the current page, the list of replayed bitmaps (with the state of
// the bitmap now receiving its bits), the brush and region caches (most
// recently used first, recycled from the back), the clip regions made from
// rectangles with their ordered hash index, and the rules by which the
// lists are emptied at the end of a page and of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/drawing/obj_region.h"
#include "framework/drawing/obj_ttf.h"

inline constexpr size_t kJobBrushCacheSize = 256;
inline constexpr size_t kJobRegionCacheSize = 128;
// A brush id that names no brush.
inline constexpr DWORD kNoBrushId = 0xFFFFFFFE;

// The bitmap now receiving its bits from the replay.
struct BitsReceiveState {
  CObjBitmap* pBitmap;
  DWORD dwReceived;
  DWORD dwExpected;
  LONG lId;
};

// hash = (left << 10) ^ (top << 5) ^ (right << 15) ^ bottom, in 32 bits.
DWORD RectangleHash(const RECT& r);

class CJobDrawingObjects {
 public:
  explicit CJobDrawingObjects(CApiPrintJob* pJob) : m_pJob(pJob) {}
  ~CJobDrawingObjects() { Clear(); }
  CJobDrawingObjects(const CJobDrawingObjects&) = delete;
  CJobDrawingObjects& operator=(const CJobDrawingObjects&) = delete;

  // Whether the job has a render module: brushes are then also found by id
  // alone and take the asked target.
  void SetHasRenderModule(bool bHas) { m_bHasRender = bHas; }

  // Objects for modules; kept ones live until the end of the page and must
  // not be destroyed by the caller, others belong to the caller.
  CObjBitmap* CreateBitmapObject(bool bKeep);
  CObjBrush* CreateBrushObject(bool bKeep);
  CObjFont* CreateFontObject(bool bKeep);
  CObjPath* CreatePathObject(bool bKeep);
  CObjPen* CreatePenObject(bool bKeep);
  CObjRegion* CreateRegionObject(bool bKeep);

  // Replayed bitmaps (ids other than 0 and the page surface's -1).
  CObjBitmap* AddBitmapObject();
  CObjBitmap* FindBitmapObject(LONG lId);
  bool RemoveDrawObject(CObjBitmap* pBitmap);
  // Takes a replayed bitmap out of the list (its id no longer finds it and
  // may be set up again) and keeps it with the page's objects until the end
  // of the page: a record buffered for the page still draws from it. False
  // when it is not in the list or could not be moved (it then stays).
  bool KeepBitmapForPage(CObjBitmap* pBitmap);
  BitsReceiveState* GetBitsReceiveState() { return &m_receive; }

  // Replayed fonts: the list takes over a given font; without one a new font
  // is made and numbered by its position. Null when nothing could be added.
  CObjFont* AddFontObject(CObjFont* pFont);
  CObjFont* FindFontObject(DWORD dwFontId);
  bool RemoveFontObject(DWORD dwFontId);
  // Replayed glyphs (found by the first two words of their header) and
  // TrueType fonts: a given object is taken over, else a new one is made.
  CObjGlyph* AddGlyphObject(CObjGlyph* pGlyph);
  CObjGlyph* FindGlyphObject(DWORD dwFontId, DWORD hGlyph);
  CObjTtf* AddTtfObject(CObjTtf* pTtf);
  CObjTtf* FindTtfObject(DWORD dwTtfId);

  CObjBrush* TakeBrushObject();
  // The brush of this id (colour or brush id) realised for this target.
  CObjBrush* FindBrushObject(DWORD dwId, CApiObjBitmap* pTarget);

  CObjRegion* TakeRegionObject();
  // Id -1 makes a clip region of the rectangle; other ids are looked up in
  // the region cache, a rectangular one answering the clip region of its
  // rectangle when the caller gives it.
  CObjRegion* FindRegionObject(LONG lId, const RECT* pRect);

  // What a drawing event buffered for the page refers to, kept as it is now
  // until the end of the page, so that the caches may recycle their objects
  // and later calls may change them: a brush of the cache comes back as a
  // copy of it kept with the page's objects (the copy made for it last
  // while the brush has not changed since); a region of the cache stays
  // itself but is moved to the page's objects instead of being recycled.
  // Anything else (objects the page keeps anyway, null) comes back as
  // given.
  CApiObjBrush* KeepBrushForPage(CApiObjBrush* pBrush);
  CApiObjRegion* KeepRegionForPage(CApiObjRegion* pRegion);

  // bStarted: the page was opened; bSeveralPerSheet: pages per sheet is not 1.
  // Fonts for which fontStillUsed answers true (those a queued download
  // refers to) outlive a started page.
  void EndPage(bool bStarted, bool bSeveralPerSheet, const std::function<bool(CObjFont*)>& fontStillUsed = nullptr);
  void EndDocument();
  void Clear();

  size_t BrushCount() const { return m_brushes.size(); }
  size_t RegionCount() const { return m_regions.size(); }
  size_t ClipRegionCount() const { return m_clipRegions.size(); }
  size_t BitmapCount() const { return m_bitmaps.size(); }
  size_t FontCount() const { return m_fonts.size(); }
  size_t GlyphCount() const { return m_glyphs.size(); }
  size_t TtfCount() const { return m_ttfs.size(); }
  size_t PooledCount() const;
  CObjBrush* BrushAt(size_t i) { return i < m_brushes.size() ? m_brushes[i].get() : nullptr; }
  CObjRegion* RegionAt(size_t i) { return i < m_regions.size() ? m_regions[i].get() : nullptr; }

 private:
  struct RectIndexEntry {
    DWORD dwHash;
    size_t nPosition;  // in the clip-region list
  };
  CObjRegion* AddClipRegion(const RECT* pRect);
  CObjRegion* LookupClipRegion(const RECT& r);
  void EmptyBitmaps();
  // A bitmap of the job's list taken out of it, its receive state dropped;
  // null when the list does not hold it.
  std::unique_ptr<CObjBitmap> TakeBitmap(CObjBitmap* pBitmap);
  // The index slot of a glyph; null for codes above 16 bits, or when the
  // slot does not exist and bMake is false (or memory runs out).
  CObjGlyph** GlyphIndexSlot(DWORD dwFontId, DWORD hGlyph, bool bMake);
  template <typename T>
  static T* Keep(std::vector<std::unique_ptr<T>>& pool, T* p);
  template <typename T>
  static void ToFront(std::vector<std::unique_ptr<T>>& list, size_t i);

  CApiPrintJob* m_pJob;
  bool m_bHasRender = false;
  std::vector<std::unique_ptr<CObjBitmap>> m_bitmaps;
  // A removed bitmap made ready for the next one set up (see Reuse).
  std::unique_ptr<CObjBitmap> m_pSpareBitmap;
  BitsReceiveState m_receive{};
  std::vector<std::unique_ptr<CObjFont>> m_fonts;
  std::vector<std::unique_ptr<CObjGlyph>> m_glyphs;
  // Glyphs found before, by font and 16-bit code, in pages of 256 codes.
  struct GlyphIndexPage {
    CObjGlyph* glyphs[256] = {};
  };
  struct GlyphIndexOfFont {
    DWORD dwFontId = 0;
    std::unique_ptr<GlyphIndexPage> pages[256];
  };
  std::vector<std::unique_ptr<GlyphIndexOfFont>> m_glyphIndex;
  std::vector<std::unique_ptr<CObjTtf>> m_ttfs;
  std::vector<std::unique_ptr<CObjBrush>> m_brushes;
  std::vector<std::unique_ptr<CObjRegion>> m_regions;
  std::vector<std::unique_ptr<CObjRegion>> m_clipRegions;
  std::vector<RectIndexEntry> m_rectIndex;  // ascending by hash
  std::vector<std::unique_ptr<CObjBitmap>> m_poolBitmaps;
  std::vector<std::unique_ptr<CObjBrush>> m_poolBrushes;
  std::vector<std::unique_ptr<CObjFont>> m_poolFonts;
  std::vector<std::unique_ptr<CObjPath>> m_poolPaths;
  std::vector<std::unique_ptr<CObjPen>> m_poolPens;
  std::vector<std::unique_ptr<CObjRegion>> m_poolRegions;
  // Brushes of the cache and the copy made last for the page of each.
  std::unordered_map<CObjBrush*, CObjBrush*> m_brushCopies;
  // Regions of the cache that the page's buffered events refer to.
  std::unordered_set<CObjRegion*> m_heldRegions;
};
