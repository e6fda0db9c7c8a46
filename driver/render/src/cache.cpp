#include "render/cache.h"

#include <algorithm>
#include <new>

#include "render/jthd_record.h"

namespace {

// Appends or inserts one entry, growing the storage in steps of
// CCache::kGrowBy. False (list unchanged) when memory runs out.
template <typename T>
bool InsertEntry(std::vector<T>& list, size_t pos, const T& entry) {
  try {
    if (list.size() == list.capacity()) list.reserve(list.capacity() + CCache::kGrowBy);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), entry);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

template <typename T>
bool AppendEntry(std::vector<T>& list, const T& entry) {
  return InsertEntry(list, list.size(), entry);
}

// Whether a list with per-font code sets beside it holds the entry: by the
// font's code set for codes of 16 bits, by a search of the list for longer
// codes and for a font without a code set (one that could not be made).
template <typename T, typename Same>
bool FindCoded(const std::vector<T>& list, const std::vector<CCache::CodeSet>& sets, ULONG ulFont, ULONG code,
               Same same) {
  if (code <= 0xFFFF) {
    for (const CCache::CodeSet& set : sets)
      if (set.ulFont == ulFont) return (set.bits[code / 64] >> (code % 64)) & 1;
  }
  return std::any_of(list.begin(), list.end(), same);
}

// The font's code set, made when it has none; null when memory runs out.
CCache::CodeSet* FindOrMakeCodeSet(std::vector<CCache::CodeSet>& sets, ULONG ulFont) {
  constexpr size_t kWords = 65536 / 64;
  for (CCache::CodeSet& set : sets)
    if (set.ulFont == ulFont) return &set;
  try {
    return &sets.emplace_back(CCache::CodeSet{ulFont, std::make_unique<uint64_t[]>(kWords)});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Found as FindCoded finds it; otherwise the entry is appended and the code
// remembered in the font's set (neither when memory runs out). Codes above
// 16 bits are looked up in the list.
template <typename T, typename Same>
bool FindOrAddCoded(std::vector<T>& list, std::vector<CCache::CodeSet>& sets, ULONG ulFont, ULONG code,
                    const T& entry, Same same) {
  CCache::CodeSet* pSet = code <= 0xFFFF ? FindOrMakeCodeSet(sets, ulFont) : nullptr;
  if (FindCoded(list, sets, ulFont, code, same)) return true;
  if (AppendEntry(list, entry) && pSet) pSet->bits[code / 64] |= uint64_t{1} << (code % 64);
  return false;
}

template <typename T>
void Release(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

}  // namespace

CCache::CCache() = default;

CCache::~CCache() {
  Release(m_trueTypeGlyphs);
  Release(m_trueTypeFonts);
  Release(m_glyphs);
  Release(m_regions);
  Release(m_fonts);
  Release(m_bitmaps);
}

void CCache::Reset() {
  m_glyphSets.clear();
  m_trueTypeGlyphSets.clear();
  Release(m_bitmaps);
  Release(m_fonts);
  Release(m_regions);
  Release(m_glyphs);
  Release(m_trueTypeFonts);
  Release(m_trueTypeGlyphs);
  m_lNextBitmapId = 1;
}

bool CCache::FindOrAddSurface(const SURFOBJ* pso, const XLATEOBJ* pxlo, LONG* plBitmapId, BOOL* pbSeen) {
  LONG lId = 0;
  bool bFound = true;
  if (!pso) {
    lId = static_cast<LONG>(kBitmapIdNone);
  } else if (pso->iType == STYPE_DEVICE) {
    lId = static_cast<LONG>(BITMAP_MAIN);
  } else {
    const LONG lXlateId = pxlo ? static_cast<LONG>(pxlo->iUniq) : -1;
    bFound = false;
    for (auto it = m_bitmaps.rbegin(); it != m_bitmaps.rend(); ++it) {
      if (it->hsurf == pso->hsurf && it->iUniq == pso->iUniq && it->lXlateId == lXlateId) {
        lId = it->lBitmapId;
        if (pbSeen) *pbSeen = TRUE;
        bFound = true;
        break;
      }
    }
    if (!bFound) {
      lId = m_lNextBitmapId++;
      if (!pbSeen || *pbSeen) AppendEntry(m_bitmaps, BitmapEntry{pso->hsurf, pso->iUniq, lXlateId, lId});
    }
  }
  if (plBitmapId) *plBitmapId = lId;
  return bFound;
}

void CCache::RemoveSurface(const SURFOBJ* pso) {
  if (!pso || pso->iType == STYPE_DEVICE || m_bitmaps.empty()) return;
  std::erase_if(m_bitmaps, [pso](const BitmapEntry& e) { return e.hsurf == pso->hsurf && e.iUniq == pso->iUniq; });
}

bool CCache::FindOrAddFont(FONTOBJ* pfo) {
  if (!pfo) return false;
  for (const FontEntry& e : m_fonts) {
    if (e.iUniq == pfo->iUniq) return true;
  }
  AppendEntry(m_fonts, FontEntry{pfo, pfo->iUniq});
  return false;
}

bool CCache::FindOrAddRegion(CLIPOBJ* pco) {
  if (!pco) return false;
  const ULONG key = pco->iUniq;
  auto it = std::lower_bound(m_regions.begin(), m_regions.end(), key,
                             [](const RegionEntry& e, ULONG k) { return e.iUniq < k; });
  if (it != m_regions.end() && it->iUniq == key) return true;
  InsertEntry(m_regions, static_cast<size_t>(it - m_regions.begin()), RegionEntry{pco, key});
  return false;
}

bool CCache::FindOrAddGlyph(const FONTOBJ* pfo, ULONG hGlyph) {
  if (!pfo) return false;
  const ULONG iUniq = pfo->iUniq;
  return FindOrAddCoded(m_glyphs, m_glyphSets, iUniq, hGlyph, GlyphEntry{iUniq, hGlyph},
                        [&](const GlyphEntry& e) { return e.iFontUniq == iUniq && e.hGlyph == hGlyph; });
}

bool CCache::HasGlyph(const FONTOBJ* pfo, ULONG hGlyph) const {
  if (!pfo) return false;
  const ULONG iUniq = pfo->iUniq;
  return FindCoded(m_glyphs, m_glyphSets, iUniq, hGlyph,
                   [&](const GlyphEntry& e) { return e.iFontUniq == iUniq && e.hGlyph == hGlyph; });
}

bool CCache::FindOrAddTrueTypeFont(ULONG ulTrueTypeId) {
  if (std::find(m_trueTypeFonts.begin(), m_trueTypeFonts.end(), ulTrueTypeId) != m_trueTypeFonts.end()) return true;
  AppendEntry(m_trueTypeFonts, ulTrueTypeId);
  return false;
}

bool CCache::FindOrAddTrueTypeGlyph(ULONG ulTrueTypeId, WORD wGlyphIndex) {
  return FindOrAddCoded(m_trueTypeGlyphs, m_trueTypeGlyphSets, ulTrueTypeId, wGlyphIndex,
                        TrueTypeGlyphEntry{ulTrueTypeId, wGlyphIndex}, [](const TrueTypeGlyphEntry&) { return false; });
}

// ---- TrueType font-name table ----------------------------------------------

namespace {

size_t KeyLength(LPCWSTR p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

}  // namespace

CTrueTypeNameTable::~CTrueTypeNameTable() {
  for (Entry& e : m_entries) delete[] e.pwszKey;
}

bool CTrueTypeNameTable::FindOrAdd(LPCWSTR pwszKey, ULONG* pulId) {
  static const WCHAR kEmpty[] = u"";
  if (!pwszKey) pwszKey = kEmpty;
  const size_t cch = KeyLength(pwszKey);
  for (const Entry& e : m_entries) {
    if (KeyLength(e.pwszKey) == cch && std::equal(pwszKey, pwszKey + cch, e.pwszKey)) {
      if (pulId) *pulId = e.ulId;
      return true;
    }
  }
  WCHAR* pCopy = new (std::nothrow) WCHAR[cch + 1];
  const ULONG ulId = static_cast<ULONG>(m_entries.size() + 1);
  if (pCopy) {
    std::copy(pwszKey, pwszKey + cch + 1, pCopy);
    if (!AppendEntry(m_entries, Entry{pCopy, ulId})) {
      delete[] pCopy;
      pCopy = nullptr;
    }
  }
  if (pulId) *pulId = pCopy ? ulId : 0;
  return false;
}
