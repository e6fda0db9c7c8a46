// The drawing-object cache of the PDEV.
//
// Every object a drawing call refers to (a bitmap, a font, a clip region, a
// glyph, a TrueType font or TrueType glyph) is written into the capture
// stream the first time it is used on a page; later records refer to it by
// its id. CCache remembers what was written since the last Reset, so that
// each object goes into the stream once per page.
//
// Every query is a find-or-add: true when the object is already known (the
// caller writes nothing), false when it was unknown and has now been added
// (the caller writes its record). An entry that cannot be allocated is not
// added; the caller then sees "not found" again next time.
//
// The lists have no size limit within a page; their storage grows in steps
// of kGrowBy entries and is freed by Reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"
#include "platform/winddi.h"

class CCache {
 public:
  static constexpr size_t kGrowBy = 32;

  struct BitmapEntry {
    HSURF hsurf;
    ULONG iUniq;     // the surface's uniqueness number
    LONG lXlateId;   // the translation's uniqueness number, -1 without one
    LONG lBitmapId;
  };
  struct FontEntry {
    FONTOBJ* pfo;
    ULONG iUniq;
  };
  struct RegionEntry {
    CLIPOBJ* pco;
    ULONG iUniq;     // ascending, compared unsigned
  };
  struct GlyphEntry {
    ULONG iFontUniq;
    ULONG hGlyph;
  };
  struct TrueTypeGlyphEntry {
    ULONG ulTrueTypeId;
    WORD wGlyphIndex;
  };
  // A glyph list again as one bit a 16-bit code per font, so that a text
  // page of thousands of glyphs finds each one at once.
  struct CodeSet {
    ULONG ulFont;
    std::unique_ptr<uint64_t[]> bits;  // 65536 bits
  };

  CCache();
  virtual ~CCache();
  CCache(const CCache&) = delete;
  CCache& operator=(const CCache&) = delete;

  // Empties every list (freeing their storage); bitmap ids restart at 1.
  void Reset();

  // The id of a surface (with its colour translation) in the stream.
  // No surface: id 0, true. A device surface: id BITMAP_MAIN (-1), true.
  // Otherwise the bitmap list is searched newest first for the same surface
  // handle, surface uniqueness number and translation id; found: its id,
  // *pbSeen set (when given), true. Not found: the next bitmap id is taken
  // (and advanced) and, when pbSeen is null or *pbSeen is set, remembered;
  // false. A bitmap whose pbSeen is clear gets a fresh id without being kept.
  bool FindOrAddSurface(const SURFOBJ* pso, const XLATEOBJ* pxlo, LONG* plBitmapId, BOOL* pbSeen);
  // Forgets every entry of the surface (all translations); used when a
  // surface already written changes its bits. Device surfaces are ignored.
  void RemoveSurface(const SURFOBJ* pso);

  bool FindOrAddFont(FONTOBJ* pfo);
  // The PDEV does not ask for clip objects whose uniqueness number is 0.
  bool FindOrAddRegion(CLIPOBJ* pco);
  bool FindOrAddGlyph(const FONTOBJ* pfo, ULONG hGlyph);
  // Whether FindOrAddGlyph would find the glyph; adds nothing.
  bool HasGlyph(const FONTOBJ* pfo, ULONG hGlyph) const;
  bool FindOrAddTrueTypeFont(ULONG ulTrueTypeId);
  bool FindOrAddTrueTypeGlyph(ULONG ulTrueTypeId, WORD wGlyphIndex);

  LONG NextBitmapId() const { return m_lNextBitmapId; }

  // Read access for the PDEV's diagnostics and for tests.
  const std::vector<BitmapEntry>& Bitmaps() const { return m_bitmaps; }
  const std::vector<FontEntry>& Fonts() const { return m_fonts; }
  const std::vector<RegionEntry>& Regions() const { return m_regions; }
  const std::vector<GlyphEntry>& Glyphs() const { return m_glyphs; }
  const std::vector<ULONG>& TrueTypeFonts() const { return m_trueTypeFonts; }
  const std::vector<TrueTypeGlyphEntry>& TrueTypeGlyphs() const { return m_trueTypeGlyphs; }

 private:
  std::vector<BitmapEntry> m_bitmaps;
  std::vector<FontEntry> m_fonts;
  std::vector<RegionEntry> m_regions;
  std::vector<GlyphEntry> m_glyphs;
  std::vector<ULONG> m_trueTypeFonts;
  std::vector<TrueTypeGlyphEntry> m_trueTypeGlyphs;
  // The glyph and TrueType glyph lists again as code sets (see CodeSet).
  std::vector<CodeSet> m_glyphSets;
  std::vector<CodeSet> m_trueTypeGlyphSets;
  LONG m_lNextBitmapId = 1;
};

// TrueType font ids of the PDEV chain: the key text of a font gives a small
// id, 1, 2, 3 ... in the order the keys are first seen. Never reset; it moves
// to a replacing PDEV so that ids stay stable for the whole process.
class CTrueTypeNameTable {
 public:
  CTrueTypeNameTable() = default;
  ~CTrueTypeNameTable();
  CTrueTypeNameTable(const CTrueTypeNameTable&) = delete;
  CTrueTypeNameTable& operator=(const CTrueTypeNameTable&) = delete;

  // Exact, case-sensitive comparison with each key in order. Found: *pulId
  // is its id, true. Otherwise a copy of the key is appended with id =
  // count + 1, *pulId is that id, false. A null key is taken as empty. When
  // the entry cannot be allocated *pulId is 0 and the result false.
  bool FindOrAdd(LPCWSTR pwszKey, ULONG* pulId);

  size_t GetCount() const { return m_entries.size(); }

 private:
  struct Entry {
    WCHAR* pwszKey;  // owned
    ULONG ulId;
  };
  std::vector<Entry> m_entries;
};
