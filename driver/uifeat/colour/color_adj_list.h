// CColorAdjList: the colour-adjustment entries a colour dialog edits, in
// list order, with a cursor and a mode word. Entries are ColorAdjEntry
// records (framework/color_list_record.h); the list owns copies of them.
#pragma once

#include <vector>

#include "framework/color_list_record.h"
#include "platform/types.h"

class CColorAdjList {
 public:
  CColorAdjList() = default;
  ~CColorAdjList() { RemoveAll(); }
  CColorAdjList(const CColorAdjList&) = delete;
  CColorAdjList& operator=(const CColorAdjList&) = delete;

  // All integers and values 0; the hue boundaries 0, 48.6667, ... (each the
  // previous plus 48.6667 in single precision).
  static void InitEntry(ColorAdjEntry* pEntry);
  // Copies an entry's settings; the copy is linked to no list (its link
  // bytes zero). Nothing happens when either entry is missing.
  static void CopyEntry(ColorAdjEntry* pDest, const ColorAdjEntry* pSource);
  // An entry holds nothing to release.
  static void FreeEntry(ColorAdjEntry*) {}

  // Adds an entry after the cursor (first when the list is empty) and moves
  // the cursor to it; false for a negative id or without memory.
  bool Add(INT nId, const ColorAdjValues& values, INT nMode, INT nHue, INT nSample, const FLOAT* pfHuePoints);
  // Removes the cursor's entry; the cursor moves to the following entry, or
  // to the preceding one when the last was removed. False on an empty list.
  bool RemoveCurrent();
  // Moves the cursor to the first entry with the id; without one the cursor
  // goes to the first entry and the result is false.
  bool Find(INT nId);
  bool GetCurrent(ColorAdjEntry* pEntry) const;
  // Fields of the cursor's entry (the caller makes sure there is one).
  INT GetCurrentMode() const { return m_entries[m_nCursor].nMode; }
  INT GetCurrentSubMode() const { return m_entries[m_nCursor].nHue; }
  INT GetCurrentSetting() const { return m_entries[m_nCursor].nSample; }
  FLOAT GetCurrentPoint(INT nIndex) const { return m_entries[m_nCursor].fHuePoints[nIndex]; }

  bool IsEmpty() const { return m_entries.empty(); }
  INT GetCount() const { return static_cast<INT>(m_entries.size()); }
  void RemoveAll() {
    m_entries.clear();
    m_nCursor = -1;
  }
  void MoveFirst() { m_nCursor = m_entries.empty() ? -1 : 0; }
  bool MoveNext();
  bool IsLast() const { return m_entries.empty() || m_nCursor + 1 >= GetCount(); }
  void SetMode(DWORD dwMode) { m_dwMode = dwMode; }
  DWORD GetMode() const { return m_dwMode; }
  // A copy of another list: its entries in order, its cursor position and mode.
  bool CopyFrom(const CColorAdjList& other);
  // The entries in list order.
  const std::vector<ColorAdjEntry>& Entries() const { return m_entries; }

 private:
  std::vector<ColorAdjEntry> m_entries;
  INT m_nCursor = -1;  // -1: no cursor
  DWORD m_dwMode = 0;
};
