/*
 * Holds the entries in a vector and marks one by index, the cursor, which is -1 on an empty list.
 * Add and RemoveCurrent work at the cursor, and GetCurrent reads through it, so a caller positions
 * it first with Find or the move methods. Ids are not checked for duplicates; Find stops at the
 * first match.
 */
#include "colour/color_adj_list.h"

#include <cstring>
#include <new>

void CColorAdjList::InitEntry(ColorAdjEntry* pEntry) {
  std::memset(pEntry, 0, sizeof(*pEntry));
  FLOAT f = 0.0f;
  for (FLOAT& point : pEntry->fHuePoints) {
    point = f;
    f += 48.6667f;
  }
}

void CColorAdjList::CopyEntry(ColorAdjEntry* pDest, const ColorAdjEntry* pSource) {
  if (!pDest || !pSource || pDest == pSource) return;
  std::memcpy(pDest, pSource, sizeof(*pDest));
  std::memset(pDest->abLink, 0, sizeof(pDest->abLink));
}

bool CColorAdjList::Add(INT nId, const ColorAdjValues& values, INT nMode, INT nHue, INT nSample,
                        const FLOAT* pfHuePoints) {
  if (nId < 0) return false;
  ColorAdjEntry e;
  InitEntry(&e);
  e.nId = nId;
  e.nMode = nMode;
  e.nHue = nHue;
  e.nSample = nSample;
  e.values = values;
  if (pfHuePoints) std::memcpy(e.fHuePoints, pfHuePoints, sizeof(e.fHuePoints));
  try {
    const INT at = m_entries.empty() ? 0 : m_nCursor + 1;
    m_entries.insert(m_entries.begin() + at, e);
    // Moved only once the insert has succeeded, so a failed allocation leaves the cursor on its
    // old entry.
    m_nCursor = at;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CColorAdjList::RemoveCurrent() {
  if (m_entries.empty() || m_nCursor < 0) return false;
  m_entries.erase(m_entries.begin() + m_nCursor);
  // After the erase the same index already names the following entry; only removing the last one
  // needs a correction.
  if (m_entries.empty())
    m_nCursor = -1;
  else if (m_nCursor >= GetCount())
    m_nCursor = GetCount() - 1;
  return true;
}

bool CColorAdjList::Find(INT nId) {
  for (INT i = 0; i < GetCount(); ++i) {
    if (m_entries[i].nId == nId) {
      m_nCursor = i;
      return true;
    }
  }
  MoveFirst();
  return false;
}

bool CColorAdjList::GetCurrent(ColorAdjEntry* pEntry) const {
  if (m_nCursor < 0 || !pEntry) return false;
  *pEntry = m_entries[m_nCursor];
  return true;
}

bool CColorAdjList::MoveNext() {
  if (IsLast()) return false;
  ++m_nCursor;
  return true;
}

bool CColorAdjList::CopyFrom(const CColorAdjList& other) {
  if (&other == this) return true;
  try {
    m_entries = other.m_entries;
  } catch (const std::bad_alloc&) {
    // Emptying the list keeps the old cursor from being used with partly copied entries.
    RemoveAll();
    return false;
  }
  m_nCursor = other.m_nCursor;
  m_dwMode = other.m_dwMode;
  return true;
}
