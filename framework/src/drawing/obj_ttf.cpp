// CObjTtf and CTtfTable.
#include "framework/drawing/obj_ttf.h"

#include <cstring>
#include <new>

#include "framework/debug.h"

// Keeps copies of font tables and glyph outlines as keyed byte blocks in two lists and finds them
// again by key. AddTable and AddGlyph both go through Append, which fills a block before it joins
// its list, so a failed copy leaves the list as it was. Find returns the first match, so of two
// blocks with one key the earlier wins. The pointers handed out lead into a block's own buffer and
// end with the next Set or the block's destruction.
bool CTtfTable::Set(DWORD dwKey, const BYTE* pData, DWORD cbLength) {
  m_pBytes.reset();
  m_cbLength = 0;
  m_dwKey = dwKey;
  if (cbLength == 0) return true;
  if (!pData) return false;
  const size_t padded = (static_cast<size_t>(cbLength) + 3) & ~static_cast<size_t>(3);
  m_pBytes.reset(new (std::nothrow) BYTE[padded]);
  if (!m_pBytes) return false;
  // The last word is cleared before the copy, so only the padding stays zero: 5 data bytes take a
  // buffer of 8 with 3 zeros behind them.
  std::memset(m_pBytes.get() + padded - 4, 0, 4);
  std::memcpy(m_pBytes.get(), pData, cbLength);
  m_cbLength = cbLength;
  return true;
}

const BYTE* CTtfTable::GetData(DWORD* pcbLength) const {
  if (pcbLength) *pcbLength = m_cbLength;
  return m_pBytes.get();
}

// Adds the data as big-endian 32-bit words, wrapping on overflow; the padding from Set lets the
// last word be read whole.
DWORD CTtfTable::CalcChecksum() const {
  DWORD sum = 0;
  const size_t padded = (static_cast<size_t>(m_cbLength) + 3) & ~static_cast<size_t>(3);
  for (size_t i = 0; i < padded; i += 4) {
    const BYTE* p = m_pBytes.get() + i;
    sum += (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) | p[3];
  }
  return sum;
}

bool CObjTtf::SetName(DWORD dwId, LPCWSTR pszName) {
  m_dwId = dwId;
  m_name.clear();
  if (!pszName) return true;
  size_t n = 0;
  while (pszName[n]) ++n;
  try {
    // The extra unit keeps the terminator inside m_name.
    m_name.assign(pszName, pszName + n + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CObjTtf::Append(TableList& list, DWORD dwKey, const BYTE* pData, DWORD cbLength) {
  std::unique_ptr<CTtfTable> table(new (std::nothrow) CTtfTable());
  if (!table || !table->Set(dwKey, pData, cbLength)) return false;
  try {
    list.push_back(std::move(table));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CObjTtf::AddTable(DWORD dwTag, const BYTE* pData, DWORD cbLength) {
  if (Append(m_tables, dwTag, pData, cbLength)) return true;
  DebugPrint("CObjTtf::AddTable(): Could not add a table\n");
  return false;
}

bool CObjTtf::AddGlyph(DWORD dwGlyphId, const BYTE* pData, DWORD cbLength) {
  // Glyph keys hold 16 bits, so 0x10005 is stored as 5, and FindGlyph masks in the same way.
  if (Append(m_glyphs, dwGlyphId & 0xFFFF, pData, cbLength)) return true;
  DebugPrint("CObjTtf::AddGlyph(): Could not add a glyph\n");
  return false;
}

const BYTE* CObjTtf::Find(const TableList& list, DWORD dwKey, DWORD dwKeyMask, DWORD* pcbLength) {
  for (const auto& t : list)
    if ((t->GetKey() & dwKeyMask) == (dwKey & dwKeyMask)) return t->GetData(pcbLength);
  if (pcbLength) *pcbLength = 0;
  return nullptr;
}

const BYTE* CObjTtf::FindTable(DWORD dwTag, DWORD* pcbLength) { return Find(m_tables, dwTag, 0xFFFFFFFF, pcbLength); }

const BYTE* CObjTtf::FindGlyph(DWORD dwGlyphId, DWORD* pcbLength) { return Find(m_glyphs, dwGlyphId, 0xFFFF, pcbLength); }

const BYTE* CObjTtf::GetTableAt(DWORD dwIndex, DWORD* pdwTag, DWORD* pcbLength, DWORD* pdwChecksum) {
  if (dwIndex >= m_tables.size()) return nullptr;
  const CTtfTable& t = *m_tables[dwIndex];
  if (pdwTag) *pdwTag = t.GetKey();
  if (pdwChecksum) *pdwChecksum = t.CalcChecksum();
  return t.GetData(pcbLength);
}

DWORD CObjTtf::GetMaxGlyphSize(const WORD* pGlyphIds, DWORD dwCount) {
  if (!pGlyphIds) return 0;
  DWORD largest = 0;
  for (DWORD i = 0; i < dwCount; ++i) {
    DWORD cb = 0;
    // A glyph that is not found sets cb to 0 and so never raises the maximum.
    FindGlyph(pGlyphIds[i], &cb);
    if (cb > largest) largest = cb;
  }
  return largest == 0xFFFFFFFF ? 0 : largest;
}
