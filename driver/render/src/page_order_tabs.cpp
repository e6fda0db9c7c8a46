// CPageOrder: chapter starts and index-tab sheets in the page order.
#include <algorithm>
#include <cstring>

#include "framework/feature_set_api.h"
#include "framework/pdmain.h"
#include "platform/wingdi.h"
#include "render/page_order.h"
#include "render/print_job.h"

namespace {

// Entries that stand on a sheet of their own kind. A normal page in front of one cannot use it as
// its back side.
constexpr DWORD kSpecialSheet = kEntryInsert | kEntryCover | kEntryTab;
constexpr DWORD kFrontOutside = 0x04;
constexpr DWORD kFrontInside = 0x08;
constexpr DWORD kBackOutside = 0x10;
constexpr DWORD kBackInside = 0x20;

}  // namespace

// ---- chapters -------------------------------------------------------------------

void CPageOrder::CollectChapterPages() {
  // The list must be sorted, because IsChapterPage and RemoveChapterPage search it by halving. A
  // page named twice stays in twice.
  m_chapterPages.clear();
  for (size_t i = 0; i < kMaxChapterPages; ++i) {
    const WORD wPage = Pd().ChapterInsert.wPages[i];
    if (IsValidSpecialPage(wPage)) m_chapterPages.push_back(wPage);
  }
  std::sort(m_chapterPages.begin(), m_chapterPages.end());
  m_bChaptersCollected = true;
}

bool CPageOrder::IsChapterPage(DWORD dwPage) const {
  return dwPage && std::binary_search(m_chapterPages.begin(), m_chapterPages.end(), static_cast<WORD>(dwPage));
}

// Takes out one copy per call, and does nothing for page 0 or a page that is not listed.
void CPageOrder::RemoveChapterPage(DWORD dwPage) {
  if (!dwPage) return;
  auto it = std::lower_bound(m_chapterPages.begin(), m_chapterPages.end(), static_cast<WORD>(dwPage));
  if (it != m_chapterPages.end() && *it == dwPage) m_chapterPages.erase(it);
}

void CPageOrder::MarkChapterPages() {
  for (Node& node : m_list) node.dwFlags &= ~kEntryChapter;
  for (WORD wPage : m_chapterPages) {
    const size_t i = FindPage(wPage);
    if (i != kNone) m_list[i].dwFlags |= kEntryChapter;
  }
}

// With several pages per side, chapters are moved by filling the sheet with blanks. In plain
// duplex they are moved to front sides in one walk, and a second walk then repairs sheets next to
// inserts, covers and tabs. One-up simplex needs just the marks.
void CPageOrder::PlanChapters() {
  for (Node& node : m_list) node.dwFlags &= ~kEntryChapter;
  if (!m_bChaptersCollected) CollectChapterPages();
  MarkChapterPages();
  const WORD wPps = PagesPerSheetValue();
  if (wPps > 1) {
    PlanChaptersNup();
  } else if (Duplex()) {
    Cursor p(*this, 0);
    // The list grows while it is walked, so the number of steps is limited too. The pair step
    // comes first and may hand ChapterStep a later entry.
    for (size_t budget = WalkBudget(); p.i < Entries() && budget; --budget) p.i = ChapterStep(ChapterPairStep(p.i));
    AlignChapterSheets();
  }
}

void CPageOrder::PlanChaptersNup() {
  // g is the number of places on a sheet, counting both sides in duplex: 2 pages per side give 4.
  // i counts the places used on the current sheet.
  const size_t g = static_cast<size_t>(PagesPerSheetValue()) * (Duplex() ? 2 : 1);
  size_t i = 0;
  size_t c = 0;
  for (size_t q = 0; q < Entries() && c < m_chapterPages.size(); ++q) {
    const WORD wChapter = m_chapterPages[c];
    if (m_list[q].dwPage == wChapter) {
      if (i > 0 && i < g) {
        // The chapter opens the next side (or sheet).
        for (size_t k = i; k < g; ++k) InsertAt(q, Node{0, 0});
        // The blanks went in at q, so the chapter page has moved by the same number. With g = 4
        // and one place used, three blanks go in and q moves on by 3.
        q += g - i;
      }
      i = 1;
      // The next chapter page (a page named twice starts one chapter).
      while (c < m_chapterPages.size() && m_chapterPages[c] == wChapter) ++c;
      continue;
    }
    if (++i == g) i = 0;
  }
}

// Two chapter pages in a row need a sheet each, so a blank goes between them as the back of the
// first. Returns the new index of the second, or p unchanged if there was nothing to split.
size_t CPageOrder::ChapterPairStep(size_t p) {
  if (p + 1 >= Entries()) return p;
  const Node& a = m_list[p];
  const Node& b = m_list[p + 1];
  if (a.dwPage && b.dwPage && (a.dwFlags & kEntryChapter) && (b.dwFlags & kEntryChapter) &&
      !(a.dwFlags & (kEntryTab | kEntryInsert))) {
    const DWORD dwPage = a.dwPage;
    InsertAt(p + 1, Node{0, 0});
    RemoveChapterPage(dwPage);
    return p + 2;
  }
  return p;
}

// Takes p as the front side of a sheet and returns the index where the next sheet starts, or kNone
// at the end. Pages passed on the way are struck from m_chapterPages, so what remains there still
// lies ahead.
size_t CPageOrder::ChapterStep(size_t p) {
  if (p >= Entries()) return kNone;
  const DWORD dwFlags = m_list[p].dwFlags;
  auto coverNext = [&] { return (dwFlags & kEntryCoverTwoSided) ? p + 2 : p + 1; };
  if (m_list[p].dwPage) {
    RemoveChapterPage(m_list[p].dwPage);
    // These sheets use one entry, so the next front side is p + 1. A two-sided cover, or an insert
    // page in mode 2, uses two.
    if (dwFlags & (kEntrySingleSided | kEntryTab)) return p + 1;
    if ((dwFlags & kEntryInsert) && m_wInsertMode == 2) {
      if (p + 1 < Entries()) RemoveChapterPage(m_list[p + 1].dwPage);
      return p + 2;
    }
    if (dwFlags & kEntryCover) return coverNext();
    const size_t r = p + 1;
    if (r >= Entries()) return kNone;
    if (m_list[r].dwPage == 0 || !IsChapterPage(m_list[r].dwPage)) return r + 1;
    // A chapter would start on a back side: a blank after p moves it to
    // the next front side.
    RemoveChapterPage(m_list[r].dwPage);
    InsertAt(p + 1, Node{0, 0});
    const size_t r2 = p + 2;
    // The moved chapter page is now a front side. If an insert or cover follows, it gets a blank
    // back so that the special sheet starts on a sheet of its own.
    if (r2 + 1 < Entries() && (m_list[r2 + 1].dwFlags & (kEntryInsert | kEntryCover))) {
      InsertAt(r2 + 1, Node{0, 0});
      return r2 + 2;
    }
    // The entry after the moved chapter may be a chapter too, so the pair test is made from here.
    if (m_list[r2].dwFlags & kEntryChapter) return ChapterPairStep(r2);
    return r2 + 2;
  }
  if (dwFlags & (kEntrySingleSided | kEntryTab)) return p + 1;
  if (dwFlags & kEntryCover) return coverNext();
  const size_t r = p + 1;
  if (r >= Entries()) return kNone;
  // With a blank at p no further blank is added; the page behind it is just struck from the list.
  if (m_list[r].dwPage) RemoveChapterPage(m_list[r].dwPage);
  return r + 1;
}

// Walks the list sheet by sheet; bOpen means that a front side has been passed and the next entry
// is its back. Entries that are a whole sheet by themselves reset it.
void CPageOrder::AlignChapterSheets() {
  bool bOpen = false;
  size_t budget = WalkBudget();
  for (size_t i = 0; i < Entries() && budget; --budget) {
    const DWORD dwFlags = m_list[i].dwFlags;
    if ((dwFlags & (kEntrySingleSided | kEntryTab)) || ((dwFlags & kEntryCover) && !(dwFlags & kEntryCoverTwoSided))) {
      bOpen = false;
      ++i;
      continue;
    }
    if (bOpen) {
      bOpen = false;
      ++i;
      continue;
    }
    const bool bAlone = i + 1 >= Entries() || (m_list[i + 1].dwFlags & kSpecialSheet);
    if (!bAlone) {
      bOpen = true;
      ++i;
      continue;
    }
    // A front side without a back next to a special sheet: a page gets
    // its blank back, a blank leaves.
    if (m_list[i].dwPage) {
      InsertAt(i + 1, Node{0, 0});
      i += 2;
    } else if (i > 0) {
      // i stays where it is, because erasing has moved the next entry here. A blank at index 0 is
      // kept and stepped over instead.
      EraseAt(i);
    } else {
      ++i;
    }
    bOpen = false;
  }
}

// ---- index tabs -----------------------------------------------------------------

std::vector<PageOrderTab> CPageOrder::GetTabRecords(CPrintJob* pJob) {
  // Copies the records out, so the result does not depend on the block. It holds at least one
  // record: without a job, a main feature set or tab data, it is a single default one.
  std::vector<PageOrderTab> tabs;
  CPointerArray<CApiCommonFeatureSet*>* pSets = pJob ? pJob->GetFeatureSets() : nullptr;
  // The main feature set is asked whether or not other sets exist.
  for (INT i = 0; pSets && i < pSets->GetCount(); ++i) {
    CApiCommonFeatureSet* pFs = *pSets->GetAt(i);
    if (!pFs || !pFs->IsKind(kFeatureSetKindMain)) continue;
    DWORD cb = 0;
    auto* pBlock = static_cast<const BYTE*>(static_cast<CApiMainFeatureSet*>(pFs)->GetTabData(pJob->GetPrinterData(), &cb));
    if (pBlock) {
      // The division drops an incomplete record at the end of the block, and the count is capped
      // at kMaxTabRecords.
      const size_t n = std::min<size_t>(cb / kTabRecordSize, kMaxTabRecords);
      for (size_t k = 0; k < n; ++k) {
        const BYTE* pRecord = pBlock + k * kTabRecordSize;
        PageOrderTab tab;
        // Copied by bytes because a field at an offset in a byte block need not be aligned for its
        // type.
        std::memcpy(&tab.sType, pRecord + kTabRecordTypeOffset, sizeof(tab.sType));
        std::memcpy(&tab.wPage, pRecord + kTabRecordPageOffset, sizeof(tab.wPage));
        tab.bPrint = pRecord[kTabRecordPrintOffset];
        tabs.push_back(tab);
      }
      // The block is global memory that has to be released here. GlobalHandle gets the handle back
      // from the pointer, and the memory is unlocked before it is freed, after the last record is
      // copied.
      HGLOBAL hBlock = GlobalHandle(pBlock);
      GlobalUnlock(hBlock);
      GlobalFree(hBlock);
    }
    break;
  }
  if (tabs.empty()) tabs.push_back(PageOrderTab{});
  return tabs;
}

// Reads the records once and keeps them, so later changes to the job's tab data do not show up
// while m_bTabsRead is set.
const std::vector<PageOrderTab>& CPageOrder::TabRecords() {
  if (!m_bTabsRead) {
    m_tabs = GetTabRecords(m_pJob);
    m_bTabsRead = true;
  }
  return m_tabs;
}

// Returns the first matching record with printing on, or null. The pointer leads into m_tabs and
// is good until that list is replaced.
const PageOrderTab* CPageOrder::PrintedTabOf(DWORD dwPage) {
  for (const PageOrderTab& tab : TabRecords())
    if (tab.bPrint && tab.wPage == dwPage) return &tab;
  return nullptr;
}

// Whether entry i is the one before the tab page: the entry of page b - 1,
// or, when empty pages were left out, the entry followed by page b (or by
// a blank and then page b).
bool CPageOrder::IsEntryBeforeTabPage(size_t i, DWORD b) const {
  if (i >= Entries()) return false;
  const bool bGaps = m_bRemoveEmpty && m_pPlanJob && !m_pPlanJob->BlankPages().empty();
  // b must be at least 2: for b = 1 the search would be for page 0 and would match a blank entry.
  if (!bGaps) return b >= 2 && m_list[i].dwPage == b - 1;
  // With pages left out, b - 1 may not be in the list, so the entry is recognised by what follows
  // it.
  if (i + 1 < Entries() && m_list[i + 1].dwPage == b) return true;
  return i + 2 < Entries() && m_list[i + 1].dwPage == 0 && m_list[i + 2].dwPage == b;
}

size_t CPageOrder::EntryBeforeTabPage(DWORD b, size_t from) const {
  for (size_t i = from; i < Entries(); ++i)
    if (IsEntryBeforeTabPage(i, b)) return i;
  return kNone;
}

void CPageOrder::PlanTabs(bool bDuplex) {
  const std::vector<PageOrderTab> tabs = TabRecords();
  const DWORD dwPrinting = CoverPrinting();
  const bool bBo = dwPrinting & kBackOutside, bBi = dwPrinting & kBackInside;
  for (const PageOrderTab& tab : tabs) {
    if (!tab.bPrint || !tab.wPage) continue;
    const size_t i = FindPage(tab.wPage);
    if (i != kNone) {
      const size_t successors = Entries() - 1 - i;
      // A tab page that is on the back cover gets no tab. With both back faces printed that covers
      // the last two entries, with one the last entry.
      if ((bBo && bBi && successors < 2) || (bBi != bBo && successors == 0)) continue;
    }
    // Printing the document on the tab takes precedence over the record's type. Types other than
    // 2, 3 and 4 fall through to the first rule.
    if (Pd().TabPrintSettings.bDocumentOnTab || tab.sType == 2)
      TabRule2(tab.wPage, bDuplex);
    else if (tab.sType == 3)
      TabRule3(tab.wPage);
    else if (tab.sType == 4)
      TabRule4(tab.wPage);
    else
      TabRule1(tab.wPage, bDuplex);
  }
}

// Puts a separate tab sheet in front of page b. Page 1 has no entry before it, so it is handled
// first: the tab goes ahead of a leading cover entry if there is one, otherwise ahead of page 1.
void CPageOrder::TabRule1(DWORD b, bool bDuplex) {
  if (b == 1) {
    const size_t first = FindPage(1);
    if (!CoversOn()) {
      if (first == 0) InsertAt(0, Node{0, kEntryTab});
    } else {
      const DWORD dwFirst = Entries() ? m_list[0].dwFlags : 0;
      const bool bCoverFirst = Entries() && ((m_list[0].dwPage == 1 && (dwFirst & kEntryCover)) ||
                                             (m_list[0].dwPage == 0 && (dwFirst & kEntryCover) &&
                                              (dwFirst & kEntryCoverTwoSided)));
      if (bCoverFirst)
        InsertAt(0, Node{0, kEntryTab});
      else
        InsertBeforePage(1, Node{0, kEntryTab});
    }
    ++m_dwSingle;
    return;
  }
  // d counts sides up to the current entry, starting with the kept empty pages before b. In duplex
  // a tab entry does not count and a blank does. An odd d in duplex means the entry is a front
  // side whose back is still free.
  LONGLONG d = 0;
  if (m_bRemoveEmpty)
    for (WORD p : m_keptEmpty)
      if (p < b) ++d;
  const bool bGaps = m_bRemoveEmpty && m_pPlanJob && !m_pPlanJob->BlankPages().empty();
  Cursor q(*this, 0);
  for (size_t budget = WalkBudget(); q.i < Entries() && budget; --budget) {
    const Node node = m_list[q.i];
    if (node.dwPage)
      d += (bDuplex && (node.dwFlags & kEntryTab)) ? 0 : 1;
    else if (bDuplex && !(node.dwFlags & kEntryTab))
      d += 1;
    if (!IsEntryBeforeTabPage(q.i, b)) {
      ++q.i;
      continue;
    }
    const size_t p = q.i;
    // The sheet is complete, or there are no back sides, so the tab can follow at once. In duplex
    // with b = 3, pages 1 and 2 make d = 2 and the tab goes between 2 and 3.
    if (!(d & 1) || !bDuplex) {
      if (p + 1 < Entries() && InsertAt(p + 1, Node{0, kEntryTab})) ++m_dwSingle;
      if (!bDuplex && (d & 1)) return;
    } else if (p + 1 < Entries() && m_list[p + 1].dwPage == 0) {
      // The blank is normally the back of entry p, so the tab goes behind it. An insert in mode 3
      // belongs with the page after it, so then the tab goes in front of the insert.
      const bool bAfterP = (m_list[p + 1].dwFlags & kEntryInsert) && m_wInsertMode == 3;
      InsertAt(bAfterP ? p + 1 : p + 2, Node{0, kEntryTab});
      ++m_dwSingle;
    } else if (p + 1 < Entries() && m_list[p + 1].dwPage == b) {
      // Page b would have been the back of entry p, so the tab is marked single-sided: with b = 4,
      // page 3 makes d = 3.
      InsertAt(p + 1, Node{0, kEntryTab | kEntrySingleSided});
      if (!(node.dwFlags & kEntryTab)) ++m_dwSingle;
    }
    ++q.i;
    if (bGaps) ++q.i;
  }
}

// Page b itself is printed on the tab, so it is marked and no sheet is added. Blanks between the
// previous page and b are skipped to find it.
void CPageOrder::TabRule2(DWORD b, bool bDuplex) {
  if (b == 1) {
    const size_t i = FindPage(1);
    if (i != kNone) {
      m_list[i].dwFlags |= kEntryTab | kEntrySingleSided;
      ++m_dwSingle;
    }
    return;
  }
  const size_t p = EntryBeforeTabPage(b, 0);
  if (p == kNone) return;
  size_t i = p + 1;
  while (i < Entries() && m_list[i].dwPage == 0) ++i;
  if (i >= Entries()) return;
  // The insert mark is dropped so that PlanTabsDuplex treats the entry as a tab.
  m_list[i].dwFlags = (m_list[i].dwFlags | kEntryTab | kEntrySingleSided) & ~kEntryInsert;
  ++m_dwSingle;
  // The tab page takes a sheet with one entry, so a plain blank behind it is no longer needed as
  // its back. Inserts, covers and tabs there stay.
  if (bDuplex && i + 1 < Entries() && m_list[i + 1].dwPage == 0 &&
      !(m_list[i + 1].dwFlags & (kEntryInsert | kEntryCover | kEntryTab)))
    EraseAt(i + 1);
}

// Gives the tab a neighbour on its sheet. If page b - 1 is at an even position the result is b -
// 1, blank, tab, b; if odd, it is b - 1, tab, b, blank. Both insertions are behind p, so p still
// names page b - 1 at the end.
void CPageOrder::TabRule3(DWORD b) {
  if (b == 1) {
    if (InsertBeforePage(1, Node{0, kEntryTab}) && Entries()) m_list[0].dwFlags |= kEntryTab;
    return;
  }
  const size_t p = FindPage(b - 1);
  if (p == kNone) return;
  if ((p + 1) % 2 == 0) {
    InsertBeforePage(b, Node{0, 0});
    InsertBeforePage(b, Node{0, kEntryTab});
  } else {
    InsertBeforePage(b, Node{0, kEntryTab});
    InsertBeforePage(b + 1, Node{0, 0});
  }
  m_list[p].dwFlags |= kEntryTab;
}

// Marks page b and the entry after it, adding nothing to the list.
void CPageOrder::TabRule4(DWORD b) {
  const size_t i = FindPage(b);
  if (i == kNone) return;
  m_list[i].dwFlags |= kEntryTab;
  if (i + 1 < Entries()) m_list[i + 1].dwFlags |= kEntryTab;
}

// Last pass over the list in duplex with tabs: it adds or drops blanks so that covers, inserts and
// tabs start on a front side. It depends on the marks set by the earlier planning steps.
void CPageOrder::PlanTabsDuplex() {
  const DWORD dwPrinting = CoverPrinting();
  const DWORD dwCovers = Pd().Cover.dwFlags;
  const bool bFront = (dwCovers & 6u) != 0;
  const bool bBack = (dwCovers & 4u) != 0;
  const bool fo = bFront && (dwPrinting & kFrontOutside), fi = bFront && (dwPrinting & kFrontInside);
  const bool bo = bBack && (dwPrinting & kBackOutside), bi = bBack && (dwPrinting & kBackInside);
  const bool bSingleSided = !NeedSecondFace();
  const WORD wMode = m_wInsertMode;
  bool bFrontSeen = false, bBackSeen = false;
  // a counts the sides used so far. k counts the sides that have no entry, the backs of
  // single-sided sheets. The next side is h = a + 1 and its position in the list is h - k: after
  // one single-sided sheet a = 2 and k = 1, so side 3 is entry 2.
  LONGLONG a = 0, k = 0;
  // A position before the first entry names none: nothing is inserted there.
  auto pos = [&](LONGLONG v) { return v < 1 ? kNone : static_cast<size_t>(v); };
  auto moveCover = [&](size_t from) {
    // The cover marks of the entry go to the one after it.
    if (from + 1 >= Entries()) return;
    m_list[from].dwFlags &= ~(kEntryCover | kEntryCoverTwoSided);
    m_list[from + 1].dwFlags |= kEntryCover | kEntryCoverTwoSided;
  };
  auto isSheet = [&](size_t i, DWORD dwMask) { return i < Entries() && (m_list[i].dwFlags & dwMask); };
  Cursor q(*this, 0);
  for (size_t budget = WalkBudget(); q.i < Entries() && budget; --budget) {
    const LONGLONG h = a + 1;
    const bool bEven = (h & 1) == 0;
    const Node node = m_list[q.i];
    const bool bPage1 = node.dwPage == 1;
    size_t step = 1;
    bool bHandled = true;
    if (node.dwFlags & kEntryCover) {
      if (bEven) {
        if (bSingleSided) {
          InsertBlankBefore(pos(h - k), false, false, false);
          // One side for the blank and two for the cover sheet, whose back has no entry, so k
          // rises by one.
          a += 3, k += 1;
          // The old bFrontSeen is used before it is set: the first one-sided cover counts as the
          // front, a second one as the back.
          bBackSeen = bFrontSeen || bBackSeen;
          bFrontSeen = true;
        } else if (bo && !bBackSeen) {
          InsertBlankBefore(pos(h - k), false, false, false);
          a += 3, bBackSeen = true, step = 2;
        } else if (bi && !bo && !bBackSeen) {
          if (q.i > 0 && (m_list[q.i - 1].dwFlags & kEntryTab)) {
            InsertBlankAfter(pos(h - k), false, false, false);
            a += 2;
          } else {
            InsertBlankBefore(pos(h - k), false, false, false);
            // The back inside is the front of its sheet, so the cover page gets a blank before it
            // and a blank back. With a = 3 and k = 0 the first goes to position 4, the page to 5,
            // and the second follows position 5.
            InsertBlankAfter(pos(a + 2 - k), false, false, false);
            a += 3, bBackSeen = true, step = 2;
          }
        } else if (!bo && !bi && bBack && !bBackSeen) {
          InsertBlankBefore(pos(h - k), false, false, false);
          a += 3, bBackSeen = true, step = 2;
        } else {
          bHandled = false;
        }
      } else {
        if (bSingleSided) {
          a += 2, k += 1;
          bBackSeen = bFrontSeen || bBackSeen;
          bFrontSeen = true;
        } else if (!bFrontSeen && !fo && !fi) {
          bFrontSeen = true, a += 2, step = 2;
        } else if (fo && fi && !bFrontSeen) {
          // Both entries here belong to the front cover, so a cover mark on the second one is
          // passed to the entry behind it.
          if (isSheet(q.i + 1, kEntryCover) && q.i + 2 < Entries()) moveCover(q.i + 1);
          bFrontSeen = true, a += 2, step = 2;
        } else if (fi && !fo && !bFrontSeen) {
          // The sheet already starts on a front side, so two entries are passed and two sides
          // counted.
          bFrontSeen = true, a += 2, step = 2;
        } else if (bo && !bi && !bBackSeen && !bPage1) {
          bBackSeen = true, a += 2, step = 2;
        } else if (bi && !bo && !bBackSeen && !bPage1 && q.i + 1 < Entries()) {
          // This entry becomes an ordinary side, and the cover is dealt with when the walk reaches
          // the next entry, on an even side.
          moveCover(q.i);
          a += 1;
        } else if (bo && bi && !bBackSeen && !bPage1) {
          bBackSeen = true, a += 2, step = 2;
        } else {
          bHandled = false;
        }
      }
    } else {
      bHandled = false;
    }
    // Also reached by a cover entry that none of the cases above took.
    if (!bHandled && (node.dwFlags & kEntryInsert)) {
      bHandled = true;
      if (bEven) {
        if (wMode == 2) {
          InsertBlankBefore(pos(h - k), false, false, false);
          // The insert would share its sheet with the next special sheet, so a blank back is added
          // for it.
          if (isSheet(q.i + 1, kEntryTab | kEntryInsert)) InsertBlankAfter(pos(a + 2 - k), false, false, false);
          a += 3, step = 2;
        } else if (wMode == 0) {
          if (q.i > 0 && m_list[q.i - 1].dwPage == 0) {
            // Taking out the blank in front moves the insert to a front side without adding
            // another. At h = 6 five sides were used; one goes, the insert sheet adds two, and a
            // is 6 again.
            EraseAt(q.i - 1);
            a = h;
          } else {
            InsertBlankBefore(pos(h - k), false, false, false);
            a += 3;
          }
          k += 1;
        } else if (wMode == 1) {
          InsertBlankBefore(pos(h - k), false, false, false);
          a += 3, k += 1;
        } else {
          InsertBlankBefore(pos(h - k), false, false, false);
          a += 3, step = 2;
        }
      } else if (wMode == 0 || wMode == 1) {
        if (q.i + 1 < Entries() && m_list[q.i + 1].dwPage == 0 &&
            !(m_list[q.i + 1].dwFlags & (kEntryTab | kEntryCover)))
          RemovePosition(pos(h - k + 1));
        k += 1, a += 2;
      } else if (wMode == 3) {
        if (isSheet(q.i + 1, kEntryCover) && q.i + 2 < Entries()) moveCover(q.i + 1);
        a += 2, step = 2;
      } else {
        if (isSheet(q.i + 1, kSpecialSheet)) InsertBlankAfter(pos(h - k), false, false, false);
        a += 2, step = 2;
      }
    }
    if (!bHandled) {
      if (node.dwFlags & kEntryTab) {
        if (bEven) {
          // A tab counts as two sides but has one entry, so a blank fills the open sheet first and
          // a rises by 3 instead of 2.
          InsertBlankBefore(pos(h - k), false, false, false);
          a += 3;
        } else {
          a += 2;
        }
        k += 1;
      } else {
        a += 1;
      }
    }
    q.i += step;
  }
  // An odd side count leaves the last sheet open; a - k is the position of the last entry, and the
  // blank goes behind it.
  if (a & 1) InsertBlankAfter(pos(a - k), false, false, false);
}
